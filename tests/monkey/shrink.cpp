/*
 * Cuts a failing script down by replaying ever smaller versions of it and keeping those that fail
 * with the same kind of message. Each trial is a whole new session, so the trial budget bounds the
 * cost.
 */
#include "shrink.h"

namespace monkey {

// Without a colon, find gives npos and the whole text is the kind. All lines the driver refuses
// share one kind, whatever it expected.
std::string failure_kind(const std::string& what) {
    return what.substr(0, what.find(':'));
}

std::vector<std::string> shrink(const Start& start, std::vector<std::string> lines,
                                const Failure& failure, const std::filesystem::path& resources,
                                int trials) {
    const std::string kind = failure_kind(failure.what);
    // Nothing after the failing line matters.
    lines.resize(std::min(lines.size(), failure.step + 1));
    // Then drop chunks, halving their size, as long as the same fault still shows.
    for (size_t chunk = lines.size() / 2; chunk >= 1 && trials > 0; chunk /= 2) {
        size_t i = 0;
        while (i < lines.size() && trials > 0) {
            std::vector<std::string> candidate(lines.begin(), lines.begin() + static_cast<long>(i));
            candidate.insert(candidate.end(),
                             lines.begin() + static_cast<long>(std::min(lines.size(), i + chunk)),
                             lines.end());
            --trials;
            auto f = replay(start, candidate, resources);
            if (f && failure_kind(f->what) == kind) {
                // The shorter script may fail sooner, so its tail is cut too. The index i stays
                // put, because the next chunk has slid into its place.
                candidate.resize(f->step + 1);
                lines = std::move(candidate);
            } else {
                i += chunk;
            }
        }
        if (chunk == 1) break;
    }
    return lines;
}

}  // namespace monkey
