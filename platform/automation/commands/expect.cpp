// Expectations on what the app shows and plays: screens, the display tree, sounds, console lines;
// and the requests it sent.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/automation/arguments.h"
#include "platform/automation/commands/families.h"

namespace platform {

namespace {

// How far from the origin a bounds check may reach, in content units.
constexpr double kFar = 1e6;

// The image an object shows: its own, or that of its frontmost shown descendant (the pressed or
// normal picture of a button, the tick of a check box).
std::optional<std::string> shown_image(const NodePtr& node) {
    // The object's own image wins; otherwise children are searched from last to first, depth
    // first. A hidden or fully transparent child is skipped with all below it: for a button
    // holding a normal and then a hidden pressed picture, the normal one is found. The object
    // passed in is not itself tested for visibility.
    if (auto own = node->image_path()) return own;
    if (Group* g = node->as_group()) {
        const auto& kids = g->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            const Node& k = **it;
            if (!k.visible || k.alpha <= 0) continue;
            if (auto found = shown_image(*it)) return found;
        }
    }
    return std::nullopt;
}

}  // namespace

// A table of the family's commands, each a short handler of its own: read as one list, it is
// longer than a function should be.
void add_expect_commands(Driver& d) {  // NOLINT(readability-function-size)
    using Result = Driver::Result;
    using Match = Driver::Match;
    // Captured by reference in the handlers, so the host must outlive them.
    Host& host = d.host();
    // How far the sound and console checks have read: each check looks only at what came after.
    struct Marks {
        uint64_t console = 0;  // the number of the console line after the last one matched
        // The play count when a sound check last found something new.
        uint64_t sound = 0;
    };
    // Shared, because the handlers run after this function has returned and the sound and console
    // checks must see each other's updates to the marks.
    auto marks = std::make_shared<Marks>();

    d.add_command("expect-requests", 1, [&host](const ScriptLine& l) -> Result {
        Args a(l);
        // The count is the total since the start, not since the last check: after two requests and
        // then one more, the script must expect 3.
        auto want = a.integer(0, 0, std::numeric_limits<int32_t>::max(), "a number of requests");
        if (!a.ok()) return a.status();
        const auto sent = host.requests_started();
        if (static_cast<int64_t>(sent) != want)
            return Error(l.args[0] + " request(s) sent since start, found " + std::to_string(sent));
        return {};
    });
    d.add_command("expect-screen", 1, [&host](const ScriptLine& l) -> Result {
        std::string cur = host.runtime().scenes.current();
        // Scripts write "none" for no screen, so an empty name is turned into that word before
        // comparing.
        if (cur.empty()) cur = "none";
        if (cur != l.args[0]) return Error("screen " + l.args[0] + ", found " + cur);
        return {};
    });
    d.add_command("expect-overlay", 1, [&host](const ScriptLine& l) -> Result {
        std::string cur = host.runtime().scenes.overlay();
        if (cur.empty()) cur = "none";
        if (cur != l.args[0]) return Error("overlay " + l.args[0] + ", found " + cur);
        return {};
    });
    d.add_command("expect-view", 2, [&host](const ScriptLine& l) -> Result {
        Args a(l);
        bool want = a.yes_no(1);
        if (!a.ok()) return a.status();
        // Checked first, so that a misspelled screen name fails even when the script expects no
        // view.
        if (!host.runtime().scenes.available(l.args[0]))
            return Error("a screen named " + l.args[0] + ", found none by that name");
        bool has = host.runtime().scenes.has_view(l.args[0]);
        if (has != want)
            return Error(l.args[0] + (want ? " with a view" : " without a view") + ", found " +
                         (has ? "one" : "none"));
        return {};
    });
    d.add_match_command("expect-bounds", 5, [](const ScriptLine& l, const Match& m) -> Result {
        Args a(l);
        // Argument 0 is the selector, so the numbers start at 1. Braced initialisers are evaluated
        // left to right, so the first malformed number is the one reported.
        const float want[4] = {a.number(1, -kFar, kFar, "a left edge"),
                               a.number(2, -kFar, kFar, "a top edge"),
                               a.number(3, 0, kFar, "a width"), a.number(4, 0, kFar, "a height")};
        if (!a.ok()) return a.status();
        Rect b = m.node->world_bounds();
        const float have[4] = {b.x, b.y, b.w, b.h};
        for (int i = 0; i < 4; ++i) {
            // Half a unit of difference is allowed: 10 matches 10.5 but not 10.6. Written as a
            // negated <=, the test also fails when the object's bound is NaN, which a plain >
            // would let pass.
            if (!(std::abs(want[i] - have[i]) <= 0.5f)) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "at %g,%g size %gx%g, found %g,%g size %gx%g",
                              double(want[0]), double(want[1]), double(want[2]), double(want[3]),
                              double(have[0]), double(have[1]), double(have[2]), double(have[3]));
                return Error(l.args[0] + " " + buf);
            }
        }
        return {};
    });
    d.add_command("expect-visible", 1, [&d](const ScriptLine& l) -> Result {
        Args a(l);
        a.selector(0);
        if (!a.ok()) return a.status();
        // The check needs at least one match, and several are fine; expect-count is the one that
        // fixes the number.
        if (d.find(l.args[0]).empty())
            return Error(l.args[0] + " visible, found it hidden or absent");
        return {};
    });
    d.add_command("expect-hidden", 1, [&d](const ScriptLine& l) -> Result {
        Args a(l);
        // Called for its check alone. Without it a malformed selector that matched nothing would
        // make this expectation pass.
        a.selector(0);
        if (!a.ok()) return a.status();
        // An object that is absent passes just as a hidden one does.
        if (!d.find(l.args[0]).empty()) return Error(l.args[0] + " hidden, found it visible");
        return {};
    });
    d.add_command("expect-count", 2, [&d](const ScriptLine& l) -> Result {
        Args a(l);
        a.selector(0);
        // A malformed count comes back as 0, the lower bound, so the cast never sees a negative
        // number; the ok() check then stops the command.
        auto want = static_cast<size_t>(a.integer(1, 0, 100000, "a count"));
        if (!a.ok()) return a.status();
        size_t n = d.find(l.args[0]).size();
        if (n != want)
            return Error(l.args[1] + " visible " + l.args[0] + ", found " + std::to_string(n));
        return {};
    });
    d.add_match_command("expect-text", 2, [](const ScriptLine& l, const Match& m) -> Result {
        auto t = m.node->text_value();
        // An object without text differs even from an expected empty string, so "" matches only an
        // object that has a text and whose text is empty.
        if (t != l.args[1])
            return Error(l.args[0] + " with text " + quote(l.args[1]) + ", found " +
                         (t ? quote(*t) : std::string("no text")));
        return {};
    });
    d.add_match_command("expect-image", 2, [](const ScriptLine& l, const Match& m) -> Result {
        auto shown = shown_image(m.node);
        // As with the text, an object showing no image does not match an empty path.
        if (shown != l.args[1])
            return Error(l.args[0] + " showing " + quote(l.args[1]) + ", found " +
                         (shown ? quote(*shown) : std::string("no image")));
        return {};
    });
    d.add_match_command("expect-selected", 2, [](const ScriptLine& l, const Match& m) -> Result {
        Args a(l);
        bool want = a.yes_no(1);
        if (!a.ok()) return a.status();
        auto state = m.node->selected_state();
        // An object that has no selected state is an error of its own; otherwise expecting "no"
        // could pass on something that can never be selected.
        if (!state)
            return Error(l.args[0] + " with a selected state, found a " +
                         std::string(m.node->type()) + " without one");
        if (*state != want)
            return Error(l.args[0] + (want ? " selected" : " not selected") + ", found it " +
                         (*state ? "selected" : "not selected"));
        return {};
    });
    d.add_command("expect-sound", 1, [&host, marks](const ScriptLine& l) -> Result {
        const auto& audio = host.audio();
        // plays() is compared with the mark to see whether anything has played since the last
        // check; an older sound does not count again.
        if (audio.plays() <= marks->sound)
            return Error("sound " + l.args[0] + ", found no sound played");
        const std::string last = audio.last_played();
        // The mark moves before the comparison and past all sounds so far. If a and then b have
        // played, expecting a fails with b found, and neither can satisfy a later check.
        marks->sound = audio.plays();
        if (last != l.args[0]) return Error("sound " + l.args[0] + ", found " + last);
        return {};
    });
    d.add_command("expect-no-sound", [&host, marks](const ScriptLine&) -> Result {
        const auto& audio = host.audio();
        if (audio.plays() > marks->sound) {
            const std::string last = audio.last_played();
            // The sound just reported is marked as seen, so the next check does not fail on it
            // again. When the check passes the mark is already up to date.
            marks->sound = audio.plays();
            return Error("no sound, found " + last);
        }
        return {};
    });
    // Lines are counted by their number since the start, since the console keeps only the latest.
    d.add_command("expect-console", 1, [&host, marks](const ScriptLine& l) -> Result {
        const auto& console = host.console();
        const auto& lines = console.lines();
        const uint64_t first = console.first_kept();
        for (uint64_t n = std::max<uint64_t>(marks->console, first); n < console.printed(); ++n) {
            if (lines[static_cast<size_t>(n - first)] == l.args[0]) {
                // A match also passes over the unmatched lines before it, so expected lines must
                // be given in the order they were printed, though others may come between. A
                // failed check leaves the mark where it was.
                marks->console = n + 1;
                return {};
            }
        }
        std::string seen =
            marks->console < console.printed() ? quote(lines.back()) + " last" : "nothing new";
        if (marks->console < first)
            seen += " (the " + std::to_string(first - marks->console) + " lines before the last " +
                    std::to_string(lines.size()) + " are no longer kept)";
        return Error("console line " + quote(l.args[0]) + ", found " + seen);
    });
    // No such line since the one the latest expect-console matched; it moves nothing, so the
    // next expect-console still sees every later line.
    d.add_command("expect-no-console", 1, [&host, marks](const ScriptLine& l) -> Result {
        const auto& console = host.console();
        // The search covers the same range as expect-console: from the mark, or from the oldest
        // kept line if that is later.
        const uint64_t first = console.first_kept();
        for (uint64_t n = std::max<uint64_t>(marks->console, first); n < console.printed(); ++n)
            if (console.lines()[static_cast<size_t>(n - first)] == l.args[0])
                return Error("no console line " + quote(l.args[0]) + ", found it");
        return {};
    });
}

}  // namespace platform
