#include "platform/automation/driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/core/folders.h"

namespace platform {

namespace {

// A tap holds the finger down this long; the taps of a double tap are this far apart.
constexpr int64_t kTapHoldMs = 50;
constexpr int64_t kDoubleTapGapMs = 100;
constexpr int kDragSteps = 10;
constexpr int64_t kDragStepMs = 16;
constexpr int64_t kDragRestMs = 100;

std::string quote(const std::string& s) {
    return nlohmann::json(s).dump();
}

struct Visibility {
    Rect area;
    bool shown;
};

// Walks the tree front to back, keeping for each node the part of it inside the content area and
// its clipping ancestors.
void walk(
    const NodePtr& node, const Transform& parent, Rect clip, bool shown,
    const std::function<void(const NodePtr&, const Rect& bounds, const Rect& visible, bool)>& fn,
    bool front_first) {
    Transform world = parent.child(node->x, node->y, node->x_scale, node->y_scale, node->alpha);
    bool here = shown && node->visible && world.alpha > 0;
    Rect bounds = world.map(node->local_bounds());
    Group* g = node->as_group();
    Rect inner = clip;
    if (g && g->clip) inner = clip.intersect(world.map(*g->clip));
    auto visit_children = [&] {
        if (!g) return;
        const auto& kids = g->children();
        if (front_first) {
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                walk(*it, world, inner, here, fn, true);
        } else {
            for (const auto& k : kids) walk(k, world, inner, here, fn, false);
        }
    };
    if (front_first) {
        visit_children();
        fn(node, bounds, bounds.intersect(clip), here);
    } else {
        fn(node, bounds, bounds.intersect(clip), here);
        visit_children();
    }
}

}  // namespace

Driver::Driver(Host& host) : host_(host) {
    register_builtins();
}

void Driver::add_command(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

std::vector<Driver::Match> Driver::find(const std::string& selector) {
    std::vector<Match> out;
    if (!host_.running()) return out;
    auto& rt = host_.runtime();
    const auto& m = rt.display.metrics();
    Rect content{0, 0, m.content_width, m.content_height};

    if (selector.rfind("at=", 0) == 0) {
        float x = 0, y = 0;
        if (std::sscanf(selector.c_str() + 3, "%f,%f", &x, &y) != 2) return out;
        auto n = rt.stage.hit(x, y, false);
        if (!n) n = rt.stage.hit(x, y, true);
        if (n) out.push_back({n, Rect{x, y, 0.001f, 0.001f}});
        return out;
    }

    std::function<bool(const Node&)> matches;
    std::string child;
    int row = 0;
    if (selector.rfind("text=", 0) == 0) {
        std::string want = selector.substr(5);
        matches = [want](const Node& n) {
            return n.text_value() == want && n.type().find("text") != std::string_view::npos;
        };
    } else if (selector.rfind("row=", 0) == 0) {
        std::string spec = selector.substr(4);
        auto slash = spec.find('/');
        if (slash != std::string::npos) {
            child = spec.substr(slash + 1);
            spec = spec.substr(0, slash);
        }
        row = std::atoi(spec.c_str());
        matches = [](const Node& n) { return n.type() == "row"; };
    } else {
        matches = [selector](const Node& n) { return n.id == selector; };
    }
    std::vector<Match> rows;
    walk(
        rt.stage.root().shared_from_this(), Transform{}, content, true,
        [&](const NodePtr& n, const Rect&, const Rect& visible, bool shown) {
            if (shown && !visible.empty() && matches(*n))
                (row ? rows : out).push_back({n, visible});
        },
        row == 0);
    if (row) {
        // Rows count from the top of the list, in tree order.
        if (row < 1 || static_cast<size_t>(row) > rows.size()) return out;
        Match r = rows[static_cast<size_t>(row) - 1];
        if (child.empty()) {
            out.push_back(r);
        } else {
            walk(
                r.node, r.node->parent() ? r.node->parent()->world_transform() : Transform{},
                content, true,
                [&](const NodePtr& n, const Rect&, const Rect& visible, bool shown) {
                    if (shown && !visible.empty() && n->id == child) out.push_back({n, visible});
                },
                true);
        }
    }
    return out;
}

std::optional<Driver::Match> Driver::find_one(const std::string& selector, std::string* error) {
    auto all = find(selector);
    if (all.empty()) {
        *error = "a visible object " + selector + ", found none";
        return std::nullopt;
    }
    return all.front();
}

void Driver::touch(TouchPhase phase, float x, float y) {
    last_x_ = x;
    last_y_ = y;
    auto& rt = host_.runtime();
    rt.stage.touch(phase, x, y, host_.clock().now_ms());
    host_.settle();
}

nlohmann::json Driver::dump() const {
    if (!host_.running()) return nullptr;
    auto& rt = const_cast<Host&>(host_).runtime();
    const auto& m = rt.display.metrics();
    Rect content{0, 0, m.content_width, m.content_height};
    std::function<nlohmann::json(const NodePtr&, const Transform&, Rect, bool)> node_json =
        [&](const NodePtr& n, const Transform& parent, Rect clip, bool shown) {
            Transform world = parent.child(n->x, n->y, n->x_scale, n->y_scale, n->alpha);
            bool here = shown && n->visible && world.alpha > 0;
            Rect b = world.map(n->local_bounds());
            nlohmann::json j;
            j["id"] = n->id.empty() ? nlohmann::json(nullptr) : nlohmann::json(n->id);
            j["type"] = std::string(n->type());
            j["x"] = b.x;
            j["y"] = b.y;
            j["width"] = b.w;
            j["height"] = b.h;
            j["visible"] = here && !b.intersect(clip).empty();
            auto text = n->text_value();
            j["text"] = text ? nlohmann::json(*text) : nlohmann::json(nullptr);
            auto image = n->image_path();
            j["image"] = image ? nlohmann::json(*image) : nlohmann::json(nullptr);
            j["children"] = nlohmann::json::array();
            if (Group* g = n->as_group()) {
                Rect inner = g->clip ? clip.intersect(world.map(*g->clip)) : clip;
                for (const auto& k : g->children())
                    j["children"].push_back(node_json(k, world, inner, here));
            }
            return j;
        };
    return node_json(rt.stage.root().shared_from_this(), Transform{}, content, true);
}

int Driver::run_file(const std::filesystem::path& file) {
    std::string why;
    auto text = read_file(file, kScriptLimit, &why);
    if (!text) {
        std::cerr << file.string() << ":0: cannot read the script: " << why << "\n";
        return 1;
    }
    base_ = file.parent_path();
    return run_text(*text, file.string());
}

int Driver::run_text(const std::string& text, const std::string& name) {
    std::string error;
    auto lines = parse_script(text, &error);
    if (!lines) {
        std::cerr << name << ":" << error << "\n";
        return 1;
    }
    for (const auto& line : *lines) {
        auto it = commands_.find(line.command);
        Result result;
        if (it == commands_.end()) {
            result = "a known command, found \"" + line.command + "\"";
        } else if (!host_.running() && line.command != "restart") {
            result = "a running app for " + line.command + ", found it closed";
        } else {
            result = it->second(line);
        }
        if (result) {
            std::cerr << name << ":" << line.number << ": expected " << *result << "\n";
            host_.terminate();
            return 1;
        }
        if (quit_) break;
    }
    host_.terminate();
    return 0;
}

void Driver::register_builtins() {
    auto args = [](const ScriptLine& l, size_t n) -> Result {
        if (l.args.size() < n)
            return std::to_string(n) + " argument(s) for " + l.command + ", found " +
                   std::to_string(l.args.size());
        return std::nullopt;
    };

    add_command("tap", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::string error;
        auto m = find_one(l.args[0], &error);
        if (!m) return error;
        float x = m->visible.cx(), y = m->visible.cy();
        touch(TouchPhase::Began, x, y);
        host_.advance(kTapHoldMs);
        touch(TouchPhase::Ended, x, y);
        return std::nullopt;
    });
    add_command("double-tap", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::string error;
        auto m = find_one(l.args[0], &error);
        if (!m) return error;
        float x = m->visible.cx(), y = m->visible.cy();
        for (int i = 0; i < 2; ++i) {
            if (i) host_.advance(kDoubleTapGapMs);
            touch(TouchPhase::Began, x, y);
            host_.advance(kTapHoldMs);
            touch(TouchPhase::Ended, x, y);
        }
        return std::nullopt;
    });
    add_command("press", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::string error;
        auto m = find_one(l.args[0], &error);
        if (!m) return error;
        touch(TouchPhase::Began, m->visible.cx(), m->visible.cy());
        return std::nullopt;
    });
    add_command("release", [this](const ScriptLine&) -> Result {
        touch(TouchPhase::Ended, last_x_, last_y_);
        return std::nullopt;
    });
    add_command("drag", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 3)) return e;
        std::string error;
        auto m = find_one(l.args[0], &error);
        if (!m) return error;
        float dx = std::strtof(l.args[1].c_str(), nullptr);
        float dy = std::strtof(l.args[2].c_str(), nullptr);
        float x = m->visible.cx(), y = m->visible.cy();
        touch(TouchPhase::Began, x, y);
        for (int i = 1; i <= kDragSteps; ++i) {
            host_.advance(kDragStepMs);
            touch(TouchPhase::Moved, x + dx * static_cast<float>(i) / kDragSteps,
                  y + dy * static_cast<float>(i) / kDragSteps);
        }
        // The finger rests before it lifts, so the content stays where it was dragged.
        host_.advance(kDragRestMs);
        touch(TouchPhase::Ended, x + dx, y + dy);
        return std::nullopt;
    });
    add_command("wait", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        if (!host_.advance(std::atoll(l.args[0].c_str())))
            return "a wait of 0 ms or more that keeps the clock before the year 10000, found " +
                   l.args[0];
        return std::nullopt;
    });
    add_command("expect-screen", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::string cur = host_.runtime().scenes.current();
        if (cur.empty()) cur = "none";
        if (cur != l.args[0]) return "screen " + l.args[0] + ", found " + cur;
        return std::nullopt;
    });
    add_command("expect-overlay", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::string cur = host_.runtime().scenes.overlay();
        if (cur.empty()) cur = "none";
        if (cur != l.args[0]) return "overlay " + l.args[0] + ", found " + cur;
        return std::nullopt;
    });
    add_command("expect-view", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 2)) return e;
        bool has = host_.runtime().scenes.has_view(l.args[0]);
        if (has != (l.args[1] == "yes"))
            return l.args[0] + (l.args[1] == "yes" ? " with a view" : " without a view") +
                   ", found " + (has ? "one" : "none");
        return std::nullopt;
    });
    add_command("expect-bounds", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 5)) return e;
        auto all = find(l.args[0]);
        if (all.empty()) return "a visible object " + l.args[0] + ", found none";
        Rect b = all.front().node->world_bounds();
        const float want[4] = {
            std::strtof(l.args[1].c_str(), nullptr), std::strtof(l.args[2].c_str(), nullptr),
            std::strtof(l.args[3].c_str(), nullptr), std::strtof(l.args[4].c_str(), nullptr)};
        const float have[4] = {b.x, b.y, b.w, b.h};
        for (int i = 0; i < 4; ++i) {
            if (std::abs(want[i] - have[i]) > 0.5f) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "%s at %g,%g size %gx%g, found %g,%g size %gx%g",
                              l.args[0].c_str(), want[0], want[1], want[2], want[3], have[0],
                              have[1], have[2], have[3]);
                return std::string(buf);
            }
        }
        return std::nullopt;
    });
    add_command("expect-alert", [this](const ScriptLine& l) -> Result {
        const AlertText* a = host_.runtime().alerts.front();
        if (!a) return std::string("an alert, found none");
        if (l.args.size() >= 2 && (a->title != l.args[0] || a->message != l.args[1]))
            return "alert " + quote(l.args[0]) + " " + quote(l.args[1]) + ", found " +
                   quote(a->title) + " " + quote(a->message);
        if (l.args.size() == 1 && a->title != l.args[0])
            return "alert titled " + quote(l.args[0]) + ", found " + quote(a->title);
        return std::nullopt;
    });
    add_command("expect-no-alert", [this](const ScriptLine&) -> Result {
        const AlertText* a = host_.runtime().alerts.front();
        if (a) return "no alert, found " + quote(a->title) + " " + quote(a->message);
        return std::nullopt;
    });
    add_command("dismiss", [this](const ScriptLine&) -> Result {
        if (!host_.runtime().alerts.any()) return std::string("an alert to dismiss, found none");
        // Press the alert's own button, as a finger would.
        std::string error;
        auto ok = find_one("alert-ok", &error);
        if (!ok) {
            host_.runtime().alerts.dismiss();
            host_.settle();
            return std::nullopt;
        }
        touch(TouchPhase::Began, ok->visible.cx(), ok->visible.cy());
        touch(TouchPhase::Ended, ok->visible.cx(), ok->visible.cy());
        return std::nullopt;
    });
    add_command("expect-visible", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        if (find(l.args[0]).empty()) return l.args[0] + " visible, found it hidden or absent";
        return std::nullopt;
    });
    add_command("expect-hidden", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        if (!find(l.args[0]).empty()) return l.args[0] + " hidden, found it visible";
        return std::nullopt;
    });
    add_command("expect-count", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 2)) return e;
        size_t n = find(l.args[0]).size();
        if (std::to_string(n) != l.args[1])
            return l.args[1] + " visible " + l.args[0] + ", found " + std::to_string(n);
        return std::nullopt;
    });
    add_command("expect-text", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 2)) return e;
        std::string error;
        auto m = find_one(l.args[0], &error);
        if (!m) return error;
        auto t = m->node->text_value();
        if (t != l.args[1])
            return l.args[0] + " with text " + quote(l.args[1]) + ", found " +
                   (t ? quote(*t) : std::string("no text"));
        return std::nullopt;
    });
    add_command("expect-state", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::string rest = l.rest;
        size_t name_end = rest.find_first_not_of(" \t");
        rest = name_end == std::string::npos ? "" : rest.substr(name_end);
        rest = rest.substr(std::min(rest.size(), l.args[0].size()));
        auto want = nlohmann::json::parse(rest, nullptr, false);
        if (want.is_discarded())
            return "a JSON value after " + l.args[0] + ", found " + quote(rest);
        auto have = host_.app().state(l.args[0]);
        if (!have) return "a state value named " + l.args[0] + ", found none";
        if (*have != want) return l.args[0] + " = " + want.dump() + ", found " + have->dump();
        return std::nullopt;
    });
    add_command("expect-sound", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        const auto& played = host_.audio().played();
        if (played.size() <= sound_mark_) return "sound " + l.args[0] + ", found no sound played";
        std::string last = played.back();
        sound_mark_ = played.size();
        if (last != l.args[0]) return "sound " + l.args[0] + ", found " + last;
        return std::nullopt;
    });
    add_command("expect-no-sound", [this](const ScriptLine&) -> Result {
        const auto& played = host_.audio().played();
        if (played.size() > sound_mark_) {
            std::string last = played.back();
            sound_mark_ = played.size();
            return "no sound, found " + last;
        }
        return std::nullopt;
    });
    add_command("expect-console", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        const auto& lines = host_.console().lines();
        for (size_t i = console_mark_; i < lines.size(); ++i) {
            if (lines[i] == l.args[0]) {
                console_mark_ = i + 1;
                return std::nullopt;
            }
        }
        std::string seen = console_mark_ < lines.size() ? quote(lines.back()) : "nothing new";
        return "console line " + quote(l.args[0]) + ", found " + seen + " last";
    });
    add_command("push", [this](const ScriptLine& l) -> Result {
        auto q = take_quoted(l.rest);
        if (!q) return std::string("a quoted text for push");
        std::optional<nlohmann::json> data;
        std::string json = q->second;
        if (json.find_first_not_of(" \t") != std::string::npos) {
            auto parsed = nlohmann::json::parse(json, nullptr, false);
            if (parsed.is_discarded()) return "JSON data for push, found " + quote(json);
            data = std::move(parsed);  // moved, not copied: a copy recurses into the data
        }
        host_.runtime().push.deliver(q->first, data);
        host_.runtime().stage.mark_dirty();
        host_.settle();
        return std::nullopt;
    });
    add_command("shot", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::string error;
        if (!host_.shot(l.args[0], &error)) return "a screenshot in " + l.args[0] + ", " + error;
        return std::nullopt;
    });
    add_command("dump", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        std::ofstream out(l.args[0]);
        if (!out) return "a writable file " + l.args[0];
        out << dump().dump(1) << "\n";
        return std::nullopt;
    });
    add_command("reset-frame-times", [this](const ScriptLine&) -> Result {
        host_.reset_frame_times();
        return std::nullopt;
    });
    add_command("expect-pending", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        const auto& pending = host_.notifications().pending();
        if (std::to_string(pending.size()) == l.args[0]) return std::nullopt;
        std::string found = std::to_string(pending.size()) + " pending";
        for (const auto& n : pending) found += "\n  " + to_json(n).dump();
        return l.args[0] + " pending notification(s), found " + found;
    });
    add_command("expect-notification", [this](const ScriptLine& l) -> Result {
        // The N-th pending notification, in due order from 1, has these fields.
        std::istringstream in(l.rest);
        size_t index = 0;
        if (!(in >> index) || index == 0) return std::string("a position from 1 and JSON fields");
        std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto want = nlohmann::json::parse(json, nullptr, false);
        if (!want.is_object()) return "JSON fields for expect-notification, found " + quote(json);
        const auto& pending = host_.notifications().pending();
        if (index > pending.size())
            return "a pending notification " + std::to_string(index) + ", found " +
                   std::to_string(pending.size()) + " pending";
        auto have = nlohmann::json::parse(to_json(pending[index - 1]).dump());
        for (const auto& [key, value] : want.items())
            if (!have.contains(key) || have[key] != value)
                return "notification " + std::to_string(index) + " with " + key + " " +
                       value.dump() + ", found " + have.dump();
        return std::nullopt;
    });
    add_command("notifications", [this](const ScriptLine&) -> Result {
        for (const auto& n : host_.notifications().pending())
            std::cout << to_json(n).dump() << "\n";
        std::cout.flush();
        return std::nullopt;
    });
    add_command("deliver-next", [this](const ScriptLine&) -> Result {
        if (!host_.deliver_next_notification())
            return std::string("a pending notification for deliver-next, found none");
        return std::nullopt;
    });
    add_command("set-badge", [this, args](const ScriptLine& l) -> Result {
        // What another app's message or the user's settings could leave on the icon.
        if (auto e = args(l, 1)) return e;
        if (l.args[0] == "none") {
            host_.notifications().set_badge(std::nullopt);
        } else {
            char* end = nullptr;
            long v = std::strtol(l.args[0].c_str(), &end, 10);
            if (*end || end == l.args[0].c_str() || !badge_in_range(v))
                return "a badge number or none, found " + l.args[0];
            host_.notifications().set_badge(static_cast<int>(v));
        }
        return std::nullopt;
    });
    add_command("expect-badge", [this, args](const ScriptLine& l) -> Result {
        if (auto e = args(l, 1)) return e;
        auto badge = host_.notifications().badge();
        std::string found = badge ? std::to_string(*badge) : "none";
        if (found != l.args[0]) return "badge " + l.args[0] + ", found " + found;
        return std::nullopt;
    });
    add_command("restart", [this](const ScriptLine& l) -> Result {
        // With a duration, the app stays closed that long first.
        int64_t closed_ms = l.args.empty() ? 0 : std::atoll(l.args[0].c_str());
        if (!host_.restart(closed_ms))
            return "a closed time of 0 ms or more that keeps the clock before the year 10000, "
                   "found " +
                   l.args[0];
        return std::nullopt;
    });
    add_command("quit", [this](const ScriptLine&) -> Result {
        host_.terminate();
        quit_ = true;
        return std::nullopt;
    });
}

}  // namespace platform
