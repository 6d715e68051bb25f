// The self-assessment under way: the answer chosen on the question shown, counted when that
// question is left, and the total of the answers counted so far. A test ends (both go back to
// nothing) when it begins again at the first question, when its result has been shown, and when a
// screen outside the test is built.
#pragma once

#include <optional>

namespace selftest {

struct RunningTest {
    std::optional<int> pending_answer;
    int total = 0;

    void end() {
        pending_answer.reset();
        total = 0;
    }
};

}  // namespace selftest
