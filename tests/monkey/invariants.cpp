#include "invariants.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/core/json_bounds.h"
#include "reminders/payloads.h"

namespace monkey {

namespace {

// Rows of a query through the app's own database hook, split at ";".
std::optional<std::vector<std::string>> rows(platform::Host& host, const std::string& sql,
                                             std::string* error) {
    auto text = host.app().run_sql(sql, error);
    if (!text) return std::nullopt;
    std::vector<std::string> out;
    std::istringstream in(*text);
    std::string row;
    while (std::getline(in, row, ';')) out.push_back(row);
    return out;
}

std::string alert_of(reminders::ReminderKind kind) {
    return reminders::payload_for(kind, 0).alert;
}

// How many times a line puts a finger down (each may touch one delete button).
int touches(const std::string& line) {
    for (const auto& [command, n] :
         {std::pair<const char*, int>{"tap ", 1}, {"double-tap ", 2}, {"press ", 1}, {"drag ", 1}})
        if (line.rfind(command, 0) == 0) return n;
    return 0;
}

long count(const std::vector<std::string>& r) {
    return r.empty() ? 0 : std::stol(r.front());
}

}  // namespace

std::optional<std::string> Invariants::check(platform::Host& host, platform::Driver& driver,
                                             const std::string& line) {
    // Between quit and restart there is no launch to look at.
    if (!host.running()) {
        screen_.clear();
        overlay_.clear();
        return std::nullopt;
    }
    auto& rt = host.runtime();
    // A lost row first: it would show as a reminder left over too.
    auto failure = rows_kept(host, line);
    if (!failure) failure = check_shown(host, driver);
    if (!failure) failure = results_stored(host, line);
    screen_ = rt.scenes.current();
    overlay_ = rt.scenes.overlay();
    return failure;
}

std::optional<std::string> Invariants::check_shown(platform::Host& host, platform::Driver& driver) {
    auto& rt = host.runtime();

    // Only a screen with something behind its name is ever shown.
    const auto& current = rt.scenes.current();
    if (!current.empty() && !rt.scenes.available(current))
        return "screens: " + current + " shown without a screen behind it";

    // Past the privacy gate, the tab bar is always there.
    if (!rt.scenes.current().empty() && driver.find("tabBar").empty())
        return "tab bar: missing on " + rt.scenes.current();

    // The pollen report lives only while its board is shown.
    if (current != "manuale" && rt.scenes.available("manuale")) {
        for (const char* name : {"settimana", "localita"}) {
            auto value = host.app().state(name);
            if (value && !value->is_null())
                return "pollen report: " + std::string(name) + " = " + platform::dump_json(*value) +
                       " with " + (current.empty() ? "the gate" : current) + " shown";
        }
    }

    // A question shows two answers at most: no radio button outlives its screen.
    if (rt.radios.count() > 2)
        return "radio buttons: " + std::to_string(rt.radios.count()) + " alive on " +
               (current.empty() ? "the gate" : current);

    // An alert always shows its "OK", or nothing could ever close it.
    if (rt.alerts.any() && driver.find("alert-ok").empty())
        return "alert: \"" + rt.alerts.front()->title + "\" shown without its OK";

    // At most one pending reminder per stored therapy, and one re-test.
    std::string error;
    auto therapies = rows(host, "SELECT count(*) FROM tabella", &error);
    if (!therapies) return "database: " + error;
    const size_t stored = std::stoul(therapies->empty() ? "0" : therapies->front());
    // The list takes four therapies at most (the add button says so with a fifth).
    if (stored > 4)
        return "therapies: " + std::to_string(stored) +
               " stored, more than the four the list takes";
    size_t therapy_pending = 0, retest_pending = 0;
    const std::string therapy_alert = alert_of(reminders::ReminderKind::Therapy);
    const std::string retest_alert = alert_of(reminders::ReminderKind::Retest);
    for (const auto& n : host.notifications().pending()) {
        if (n.payload.alert == therapy_alert) ++therapy_pending;
        if (n.payload.alert == retest_alert) ++retest_pending;
    }
    if (therapy_pending > stored)
        return "reminders: " + std::to_string(therapy_pending) + " therapy reminders pending for " +
               std::to_string(stored) + " stored therapies";
    if (retest_pending > 1)
        return "reminders: " + std::to_string(retest_pending) + " re-test reminders pending";
    const size_t pending = host.notifications().pending().size();
    if (pending > stored + 1)
        return "reminders: " + std::to_string(pending) + " pending for " + std::to_string(stored) +
               " stored therapies and one re-test";

    auto integrity = rows(host, "PRAGMA integrity_check", &error);
    if (!integrity) return "database: " + error;
    if (integrity->size() != 1 || integrity->front() != "ok")
        return "database: integrity check says " + (integrity->empty() ? "" : integrity->front());
    return std::nullopt;
}

// No row a session stored is ever lost: no test ever, and a therapy only through a touch on the
// therapy list, one for each finger put down, and then the row the touched delete button was on.
// The accepted notice is never forgotten.
std::optional<std::string> Invariants::rows_kept(platform::Host& host, const std::string& line) {
    std::set<std::string> now;
    std::vector<std::string> therapies;
    for (const char* table : {"test", "tabella"}) {
        std::string error;
        auto ids = rows(host, std::string("SELECT id FROM ") + table + " ORDER BY rowid", &error);
        if (!ids) return "database: " + error;
        for (const auto& id : *ids) now.insert(std::string(table) + ":" + id);
        if (std::string(table) == "tabella") therapies = *ids;
    }
    const bool on_list = screen_ == "notifica" && overlay_.empty();
    std::vector<std::string> deleted;
    for (const auto& row : seen_rows_) {
        if (now.count(row)) continue;
        if (!on_list || row.rfind("tabella:", 0) != 0) return "database: row " + row + " was lost";
        deleted.push_back(row.substr(std::string("tabella:").size()));
    }
    if (deleted.size() > static_cast<size_t>(touches(line)))
        return "therapies: " + std::to_string(deleted.size()) + " deleted by \"" + line + "\"";
    // A touch on the delete button of the N-th row deletes the N-th therapy stored.
    int n = 0;
    if (deleted.size() == 1 && std::sscanf(line.c_str(), "tap row=%d/delete", &n) == 1 && n >= 1 &&
        static_cast<size_t>(n) <= therapies_.size() &&
        therapies_[static_cast<size_t>(n - 1)] != deleted.front())
        return "therapies: \"" + line + "\" deleted tabella:" + deleted.front() +
               ", not tabella:" + therapies_[static_cast<size_t>(n - 1)];
    for (const auto& id : deleted) seen_rows_.erase("tabella:" + id);
    seen_rows_.insert(now.begin(), now.end());
    therapies_ = therapies;

    // The notice once accepted stays accepted: the flag is the last archivio2 row.
    std::string error;
    auto flags = rows(host, "SELECT zona FROM archivio2 ORDER BY rowid", &error);
    if (!flags) return "database: " + error;
    const bool accepted = !flags->empty() && flags->back() == "letto";
    if (accepted_ && !accepted) return "database: the accepted notice was forgotten";
    accepted_ = accepted_ || accepted;
    return std::nullopt;
}

// A finished test stores exactly one result in archivio and one moment in test; only the result
// screen stores either, and never one without the other.
std::optional<std::string> Invariants::results_stored(platform::Host& host,
                                                      const std::string& line) {
    std::string error;
    auto results = rows(host, "SELECT count(*) FROM archivio", &error);
    if (!results) return "database: " + error;
    auto tests = rows(host, "SELECT count(*) FROM test", &error);
    if (!tests) return "database: " + error;
    const long r = count(*results), t = count(*tests);
    const bool first = results_ < 0;
    const long added_results = r - results_, added_tests = t - tests_;
    results_ = r;
    tests_ = t;
    // What the session itself writes is not the app's doing.
    if (first || line.rfind("sql ", 0) == 0) return std::nullopt;
    const std::string& shown = host.runtime().scenes.current();
    const bool finished = shown == "zona" && (screen_ == "autovaluta5" || screen_ == "autovaluta6");
    if (finished && (added_results != 1 || added_tests != 1))
        return "results: a finished test stored " + std::to_string(added_results) +
               " archivio rows and " + std::to_string(added_tests) + " test rows";
    if (added_results != added_tests || added_results < 0 || added_results > 1 ||
        (added_results == 1 && shown != "zona"))
        return "results: " + std::to_string(added_results) + " archivio rows and " +
               std::to_string(added_tests) + " test rows stored with " +
               (shown.empty() ? "the gate" : shown) + " shown";
    return std::nullopt;
}

}  // namespace monkey
