// How many threads answer requests: as many as the cores the service may run on (its CPU affinity,
// so a service held to two cores runs two, as on a machine of two), at least 2 and at most 8.
#pragma once

namespace pollini {

unsigned pool_threads();

}  // namespace pollini
