// The reply's fields, read through checked access so that any shape of body fills what it can.
#include "pollen/reply.h"

#include "platform/net/json.h"
#include "pollen/week_text.h"

namespace pollen {

using platform::json_element;
using platform::json_member;

namespace {

// Entries 1..11 of an array, as delivered; positions the array does not reach stay absent.
void fill(std::array<std::optional<nlohmann::json>, kTaxa>& out, const nlohmann::json* array) {
    if (!array) return;
    for (size_t k = 0; k < kTaxa; ++k)
        if (const auto* entry = json_element(*array, k)) out[k] = *entry;
}

// A member of a member, or nothing.
const nlohmann::json* member(const nlohmann::json* object, const std::string& key) {
    return object ? json_member(*object, key) : nullptr;
}

}  // namespace

Reply read_reply(const platform::HttpResponse& response) {
    Reply reply;
    if (!response) return reply;
    auto body = platform::decode_json(response->body);
    if (!body || !body->is_object()) {
        reply.kind = ReplyKind::NotAnObject;
        return reply;
    }
    if (const auto* success = json_member(*body, "success")) reply.success = *success;
    if (reply.success && reply.success->is_boolean() && !reply.success->get<bool>()) {
        reply.kind = ReplyKind::Refusal;
        return reply;
    }
    reply.kind = ReplyKind::Data;
    const auto* data = json_member(*body, "data");
    auto& r = reply.report;
    if (const auto* week = member(data, "week"); week && week->is_string())
        r.settimana = week_text(week->get<std::string>());
    if (const auto* locality = member(data, "locality")) r.localita = *locality;
    const auto* previous = member(data, "previous_week");
    fill(r.valore, member(previous, "values"));
    fill(r.livello, member(previous, "levels"));
    fill(r.trend, member(member(data, "current_week"), "trend"));
    return reply;
}

}  // namespace pollen
