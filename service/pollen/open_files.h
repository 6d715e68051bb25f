// The open-file limit and the number of connections the service holds within it. A connection is
// an open file; when accept(2) meets the limit the library stops accepting until one closes, so
// the connection limit stays below it, with room for the files that are no connection.
#pragma once

#include <sys/resource.h>

namespace pollini {

inline constexpr unsigned kMostConnections = 2048;

// Raises the soft limit of open files towards what kMostConnections needs, as far as the hard
// limit allows; returns the soft limit in force afterwards.
rlim_t raise_open_file_limit(unsigned threads);

// How many connections fit with this soft limit: what is left after the standard streams, the
// listening socket and each thread's event descriptors, at most kMostConnections, at least 1.
unsigned connection_limit(rlim_t open_files, unsigned threads);

// Past this many open connections the service is crowded: room is made for new clients.
unsigned crowded_above(unsigned connection_limit);

}  // namespace pollini
