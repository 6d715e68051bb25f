// Durable writes and the storage under them. On the desktop a write that must outlive the app is
// durable once the file system has it (a TempFile's flush and rename, SQLite's own syncs at a
// commit). In the browser the data folder is a copy in memory of what IndexedDB keeps (Emscripten's
// IDBFS, read in before start-up): every durable write asks for that copy to be synced back, and a
// sync the browser refuses (its storage quota reached) is a write that failed, which listeners
// hear of on the event thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// After a durable write (a commit, a file saved whole): in the browser, the data folder is synced
// to IndexedDB once the current turn of the loop is over, one sync for every request made
// meanwhile. Elsewhere nothing: the write was durable already.
void sync_storage();
// How many syncs were asked for since the start (for tests).
uint64_t storage_syncs_requested();

using StorageFailureHandler = std::function<void(const std::string& why)>;

// A listener stays registered while its handle lives.
class StorageFailureListener {
  public:
    StorageFailureListener() = default;
    explicit StorageFailureListener(uint64_t id) : id_(id) {}
    StorageFailureListener(StorageFailureListener&& other) noexcept;
    StorageFailureListener& operator=(StorageFailureListener&& other) noexcept;
    StorageFailureListener(const StorageFailureListener&) = delete;
    StorageFailureListener& operator=(const StorageFailureListener&) = delete;
    ~StorageFailureListener() { reset(); }
    void reset();

  private:
    uint64_t id_ = 0;
};

// The handler runs for every failed sync, with why it failed, in the order listeners came.
[[nodiscard]] StorageFailureListener on_storage_failure(StorageFailureHandler handler);
// What the browser's sync calls when the storage refused it; also how a test plays one.
void report_storage_failure(const std::string& why);

}  // namespace platform
