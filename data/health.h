// Whether an opened database file is one the app can use.
#pragma once

#include <sqlite3.h>

namespace data {

enum class Health {
    Sound,    // a database that passes its quick check and has every table and column the app uses
    Damaged,  // not a database, corrupt, or lacking a table or column: it will never work as it is
    Busy,     // held by another program (locked past the busy time-out): its data is there, unread
    Unavailable,  // could not be read now (input/output error, out of memory): may work later
};

// What a failed statement's result code says about the file.
Health health_from_error(int rc);

Health check_health(sqlite3* db);

}  // namespace data
