#include "data/connection.h"

#include "platform/core/storage_sync.h"

namespace data {

namespace {

// How long a statement waits for a lock held by another connection before giving up.
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

Connection open_connection(const std::filesystem::path& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection db(raw);  // sqlite3_open_v2 may hand back a handle even when it fails
    if (rc != SQLITE_OK) return nullptr;
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Every commit is a durable write: in the browser the storage is synced once it is done.
    sqlite3_commit_hook(
        db.get(),
        [](void*) {
            platform::sync_storage();
            return 0;
        },
        nullptr);
    return db;
}

Connection open_memory_connection() {
    return open_connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

}  // namespace data
