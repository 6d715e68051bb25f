#include "reminders/payloads.h"

namespace reminders {

namespace {

struct PayloadRow {
    ReminderKind kind;
    const char* alert;  // the same for every therapy: it names neither the therapy nor its time
};

const PayloadRow kPayloads[] = {
    {ReminderKind::terapia, "Ora Terapia!"},
    {ReminderKind::retest, "E' ora di rifare il Test!"},
};

}  // namespace

platform::NotificationPayload payload_for(ReminderKind kind, int badge_count) {
    platform::NotificationPayload p;
    for (const auto& row : kPayloads)
        if (row.kind == kind) p.alert = row.alert;
    p.badge = badge_count + 1;
    p.sound = kReminderSound;
    p.data = {{"scene", kReminderScene}};
    return p;
}

}  // namespace reminders
