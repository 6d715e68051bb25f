// The alerts shown to the user when the database cannot be used as it is.
#pragma once

#include <optional>
#include <string>

namespace data {

// An Italian modal alert for the user, shown with the single button "OK".
struct OpenFault {
    std::string title;
    std::string message;

    friend bool operator==(const OpenFault&, const OpenFault&) = default;
};

// Nothing can be stored on this device: the app runs on an in-memory database for this session.
OpenFault cannot_store_fault();

// The stored file is held by another program: the app runs on an in-memory database for this
// session, and leaves the file and the reminders armed before as they are.
OpenFault in_use_fault();

// A change could not be written because another program holds the file.
OpenFault in_use_write_fault();

// The stored file was damaged; it was kept under `aside_name` and a new archive was created.
OpenFault damaged_fault(const std::string& aside_name);

// The stored file was damaged and no new archive could be put in its place: the app runs on an
// in-memory database. `aside_name` is where the damaged file was kept, or nothing when it could not
// be moved and is still in place.
OpenFault damaged_not_stored_fault(const std::optional<std::string>& aside_name);

}  // namespace data
