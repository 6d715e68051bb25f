// The pollen service client: one GET for a region's weekly report, and the handling of its
// outcome on the event thread: console lines, the two alerts, and the report handed to the one
// who asked. The service key never reaches the console, an alert or an error text.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "appkit/context.h"
#include "platform/net/http_client.h"
#include "pollen/pollen_choice.h"
#include "pollen/pollen_report.h"

namespace pollen {

// The request's address: the base, "/floravento/service?loc=", the code, "&key=", the key,
// "&t=wpt,r". A three-letter code goes in as it is; any byte of a code that could change the
// address (not a letter, digit or one of "-._~") is percent-encoded.
std::string report_url(const std::string& base, const std::string& code, const std::string& key);

// What a reply hands over: the report of a good reply, or nothing for a refusal (the report is
// then absent). A reply that never came hands over nothing at all.
using ReportHandler = std::function<void(std::optional<PollenReport>)>;

// Sends the request for the region code chosen. The outcome is handled when it comes, unless the
// handle was dropped or cancelled first; the console lines show the region chosen then.
[[nodiscard]] platform::HttpRequest request_report(appkit::AppContext& ctx,
                                                   const PollenChoice& choice,
                                                   ReportHandler on_report);

// The handling of one outcome, in its order.
void handle_outcome(appkit::AppContext& ctx, const platform::HttpResponse& response,
                    const PollenChoice& choice, const ReportHandler& on_report);

// A value as a console line shows it: a text as it is (control characters as spaces), anything
// else as JSON, at most 200 characters; an absent value as "(assente)". The service key, when
// given, is masked (whole or in pieces, as mask_key does) before the value is cut, so that no
// piece of it is left at the cut.
std::string console_value(const std::optional<nlohmann::json>& value, const std::string& key = {});

}  // namespace pollen
