/*
 * Counts the requests to sync storage, passes them to the browser in an Emscripten build, and
 * carries failures back to the registered handlers. A handle owns its registration through an id
 * in one process-wide map; moving the handle passes the id on, and resetting it erases the entry.
 * Neither the map nor the counter has a lock, so all of this belongs on one thread.
 */
#include "platform/core/storage_sync.h"

#include <map>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// platform/core/web_storage.js
extern "C" void respirello_sync_storage();
#endif

namespace platform {

namespace {

struct Listeners {
    // Starts at 1 because 0 marks a handle that holds no registration. Ids only grow, so the map's
    // order is the order of registration.
    uint64_t next_id = 1;
    std::map<uint64_t, StorageFailureHandler> handlers;
};

Listeners& listeners() {
    static Listeners l;
    return l;
}

uint64_t g_syncs = 0;

}  // namespace

void sync_storage() {
    ++g_syncs;
#ifdef __EMSCRIPTEN__
    respirello_sync_storage();
#endif
}

uint64_t storage_syncs_requested() {
    return g_syncs;
}

StorageFailureListener::StorageFailureListener(StorageFailureListener&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

StorageFailureListener& StorageFailureListener::operator=(StorageFailureListener&& other) noexcept {
    if (this != &other) {
        // The old registration goes before its id is overwritten, or no handle would be left to
        // remove it.
        reset();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void StorageFailureListener::reset() {
    if (id_ != 0) listeners().handlers.erase(id_);
    id_ = 0;
}

StorageFailureListener on_storage_failure(StorageFailureHandler handler) {
    auto& l = listeners();
    const uint64_t id = l.next_id++;
    l.handlers[id] = std::move(handler);
    return StorageFailureListener(id);
}

void report_storage_failure(const std::string& why) {
    // A handler may drop listeners, its own included: each is looked up afresh.
    std::vector<uint64_t> ids;
    // A handler registered during the run is not in this list and hears only of later failures.
    for (const auto& [id, h] : listeners().handlers) ids.push_back(id);
    for (uint64_t id : ids) {
        auto it = listeners().handlers.find(id);
        if (it == listeners().handlers.end()) continue;
        // Called through a copy: a handler that drops its own listener erases the stored function
        // while it is still running.
        auto handler = it->second;
        handler(why);
    }
}

}  // namespace platform

#ifdef __EMSCRIPTEN__
// Called by platform/core/web_storage.js when IndexedDB refused a sync (its quota reached).
extern "C" EMSCRIPTEN_KEEPALIVE void respirello_storage_sync_failed() {
    platform::report_storage_failure("the browser's storage refused to keep the data");
}
#endif
