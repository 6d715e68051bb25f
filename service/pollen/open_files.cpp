// The open-file budget of the service.
#include "service/pollen/open_files.h"

#include <algorithm>

namespace pollini {

namespace {

// Standard streams, the listening socket, a few the libraries open; each polling thread holds an
// epoll descriptor and an event channel.
constexpr rlim_t kFixedFiles = 32;
constexpr rlim_t kFilesPerThread = 4;

rlim_t reserved(unsigned threads) {
    return kFixedFiles + kFilesPerThread * threads;
}

}  // namespace

rlim_t raise_open_file_limit(unsigned threads) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return RLIM_INFINITY;
    rlim_t wanted = kMostConnections + reserved(threads);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur;
}

unsigned connection_limit(rlim_t open_files, unsigned threads) {
    rlim_t room = open_files > reserved(threads) ? open_files - reserved(threads) : 1;
    return static_cast<unsigned>(std::clamp<rlim_t>(room, 1, kMostConnections));
}

unsigned crowded_above(unsigned connection_limit) {
    // An eighth of the places stays free for clients that arrive while the rest wait on heads.
    return connection_limit - connection_limit / 8;
}

}  // namespace pollini
