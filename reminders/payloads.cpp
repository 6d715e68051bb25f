#include "reminders/payloads.h"

#include <algorithm>

namespace reminders {

namespace {

struct PayloadRow {
    ReminderKind kind;
    const char* alert;  // the same for every therapy: it names neither the therapy nor its time
};

const PayloadRow kPayloads[] = {
    {ReminderKind::Therapy, "Ora Terapia!"},
    {ReminderKind::Retest, "E' ora di rifare il Test!"},
};

}  // namespace

platform::NotificationPayload payload_for(ReminderKind kind, int badge_count) {
    platform::NotificationPayload p;
    for (const auto& row : kPayloads)
        if (row.kind == kind) p.alert = row.alert;
    // One more than the badge shows, up to the largest number a badge holds.
    p.badge = std::clamp(badge_count, 0, platform::kBadgeMax - 1) + 1;
    p.sound = kReminderSound;
    p.data = {{"scene", kReminderScene}};
    return p;
}

}  // namespace reminders
