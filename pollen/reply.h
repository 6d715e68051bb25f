// Reading the pollen service's reply: what kind of outcome it is, and the pollen report a reply
// read as data gives. Pure: no console, no alerts, no state.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "pollen/pollen_report.h"

namespace pollen {

enum class ReplyKind {
    TransportFailure,  // no reply at all
    NotAnObject,       // a body that is not a JSON object (garbage, an HTML page, an array)
    Refusal,           // success is the boolean false
    Data,              // anything else: read as far as it goes
};

struct Reply {
    ReplyKind kind = ReplyKind::TransportFailure;
    std::optional<nlohmann::json> success;  // as delivered, when the body had one
    PollenReport report;                    // for Data: what the reply fills, the rest absent
};

// The HTTP status is not looked at: an error status with a JSON body is read like any other.
Reply read_reply(const platform::HttpResponse& response);

}  // namespace pollen
