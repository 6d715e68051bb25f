#include "invariants.h"

#include <sstream>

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

}  // namespace

std::optional<std::string> Invariants::check(platform::Host& host, platform::Driver& driver) {
    // Between quit and restart there is no launch to look at.
    if (!host.running()) return std::nullopt;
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
    size_t therapy_pending = 0, retest_pending = 0;
    const std::string therapy_alert = alert_of(reminders::ReminderKind::terapia);
    const std::string retest_alert = alert_of(reminders::ReminderKind::retest);
    for (const auto& n : host.notifications().pending()) {
        if (n.payload.alert == therapy_alert) ++therapy_pending;
        if (n.payload.alert == retest_alert) ++retest_pending;
    }
    if (therapy_pending > stored)
        return "reminders: " + std::to_string(therapy_pending) + " therapy reminders pending for " +
               std::to_string(stored) + " stored therapies";
    if (retest_pending > 1)
        return "reminders: " + std::to_string(retest_pending) + " re-test reminders pending";

    auto integrity = rows(host, "PRAGMA integrity_check", &error);
    if (!integrity) return "database: " + error;
    if (integrity->size() != 1 || integrity->front() != "ok")
        return "database: integrity check says " + (integrity->empty() ? "" : integrity->front());
    return rows_kept(host);
}

// No row a session stored is ever lost (no screen that exists deletes tests or therapies), and
// the accepted notice is never forgotten.
std::optional<std::string> Invariants::rows_kept(platform::Host& host) {
    std::set<std::string> now;
    for (const char* table : {"test", "tabella"}) {
        std::string error;
        auto ids = rows(host, std::string("SELECT id FROM ") + table, &error);
        if (!ids) return "database: " + error;
        for (const auto& id : *ids) now.insert(std::string(table) + ":" + id);
    }
    for (const auto& row : seen_rows_)
        if (!now.count(row)) return "database: row " + row + " was lost";
    seen_rows_.insert(now.begin(), now.end());

    // The notice once accepted stays accepted: the flag is the last archivio2 row.
    std::string error;
    auto flags = rows(host, "SELECT zona FROM archivio2 ORDER BY rowid", &error);
    if (!flags) return "database: " + error;
    const bool accepted = !flags->empty() && flags->back() == "letto";
    if (accepted_ && !accepted) return "database: the accepted notice was forgotten";
    accepted_ = accepted_ || accepted;
    return std::nullopt;
}

}  // namespace monkey
