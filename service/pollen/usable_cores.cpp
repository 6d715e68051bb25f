/*
 * Counts the cores in the calling thread's affinity mask and clamps the count to the pool's range.
 */
#include "service/pollen/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace pollini {

unsigned pool_threads() {
    // Stands only when the affinity call fails; it may be 0, which the clamp raises to 2.
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
    return std::clamp(cores, 2u, 8u);
}

}  // namespace pollini
