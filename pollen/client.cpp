// The client's request and the handling of its outcome.
#include "pollen/client.h"

#include "platform/core/json_bounds.h"
#include "pollen/key_mask.h"
#include "pollen/reply.h"
#include "pollen/settings.h"

namespace pollen {

using appkit::AppContext;

namespace {

// Counted in bytes, before the ellipsis is added.
constexpr size_t kConsoleValueLimit = 200;

// A console line of the client, with the service key masked wherever it would appear, whole or in
// pieces (a reply that echoes the key back in its locality must not print it).
void say(AppContext& ctx, const std::string& line) {
    // Masks the finished line, so this also covers text that did not pass through console_value.
    ctx.print(mask_key(line, ctx.rt.settings.get(kKeySetting)));
}

void trace(AppContext& ctx, const std::string& label, const std::string& value) {
    say(ctx, label + " " + value);
}

}  // namespace

std::string report_url(const std::string& base, const std::string& code, const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string loc;
    for (char ch : code) {
        // Unsigned, so that a byte above 0x7F shifts to a table index from 0 to 15 and not to a
        // negative one.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            loc += ch;
        } else {
            // Each other byte becomes a percent sign and two hex digits, high half first: "A&B"
            // turns into "A%26B", as "&" is 0x26.
            loc += '%';
            loc += hex[c >> 4];
            loc += hex[c & 0xF];
        }
    }
    return base + "/floravento/service?loc=" + loc + "&key=" + key + "&t=wpt,r";
}

std::string console_value(const std::optional<nlohmann::json>& value, const std::string& key) {
    if (!value) return "(assente)";
    std::string text = value->is_string() ? value->get<std::string>() : platform::dump_json(*value);
    // A string that is not valid UTF-8 is shown in its JSON form instead of raw.
    if (value->is_string() && !platform::is_utf8(text)) text = platform::dump_json(*value);
    // Line breaks and other control characters become spaces, so a value from the service cannot
    // split or fake a console line.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    // Masked before the cut: a key across the cut would otherwise leave its first characters.
    text = mask_key(text, key);
    if (text.size() > kConsoleValueLimit) {
        // Moves back over UTF-8 continuation bytes so no character is split: if a two-byte
        // character fills bytes 199 and 200, the cut falls at 199.
        size_t cut = kConsoleValueLimit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "…";
    }
    return text;
}

// A missing region code is sent as an empty loc. The callback holds ctx and choice by reference,
// so both must outlive the request unless the returned handle is dropped or cancelled first.
platform::HttpRequest request_report(AppContext& ctx, const PollenChoice& choice,
                                     ReportHandler on_report) {
    const auto& settings = ctx.rt.settings;
    const std::string url = report_url(settings.get(kUrlSetting), choice.region_code.value_or(""),
                                       settings.get(kKeySetting));
    return ctx.rt.http.get(
        url, [&ctx, &choice, on_report = std::move(on_report)](const platform::HttpResponse& r) {
            handle_outcome(ctx, r, choice, on_report);
        });
}

// A transport failure only prints and alerts, without calling on_report, so the caller's report
// stays as it was. An unreadable reply or a refusal calls on_report with nothing before the alert
// appears. Good data is printed first and handed over last. An empty on_report is skipped.
void handle_outcome(AppContext& ctx, const platform::HttpResponse& response,
                    const PollenChoice& choice, const ReportHandler& on_report) {
    const Reply reply = read_reply(response);
    const std::string& key = ctx.rt.settings.get(kKeySetting);
    auto shown = [&key](const std::optional<nlohmann::json>& value) {
        return console_value(value, key);
    };
    switch (reply.kind) {
        case ReplyKind::TransportFailure:
            say(ctx, "Network error!");
            ctx.rt.alerts.show("Attenzione!", "E' necessaria una connessione internet attiva!");
            return;
        case ReplyKind::NotAnObject:
            // Not a reply the service would send: handled as a refusal.
            say(ctx, "Risposta non leggibile dal servizio pollini");
            if (on_report) on_report(std::nullopt);
            ctx.rt.alerts.show("Errore Server!", "Dati non pervenuti!");
            return;
        case ReplyKind::Refusal:
            say(ctx, shown(reply.success));
            if (on_report) on_report(std::nullopt);
            ctx.rt.alerts.show("Errore Server!", "Dati non pervenuti!");
            return;
        case ReplyKind::Data:
            break;
    }
    say(ctx, shown(reply.success));
    const auto& p = reply.report;
    // Only the first taxon is traced, as a sample of the report.
    const std::string first = kTaxonNames[0];
    trace(ctx, "Località:", shown(p.localita));
    trace(ctx, "Settimana:",
          shown(p.settimana ? nlohmann::json(*p.settimana) : std::optional<nlohmann::json>()));
    trace(ctx, first + "_valore:", shown(p.valore[0]));
    trace(ctx, first + "_livello:", shown(p.livello[0]));
    trace(ctx, first + "_trend:", shown(p.trend[0]));
    trace(ctx, "Regione:",
          shown(choice.region_name ? nlohmann::json(*choice.region_name)
                                   : std::optional<nlohmann::json>()));
    trace(ctx, "Sigla:",
          shown(choice.region_code ? nlohmann::json(*choice.region_code)
                                   : std::optional<nlohmann::json>()));
    // Passes a copy, because reply is const and local to this call.
    if (on_report) on_report(reply.report);
}

}  // namespace pollen
