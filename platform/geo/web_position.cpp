// The web build's locator: the browser's navigator.geolocation (platform/geo/web_position.js).
// Each request is one getCurrentPosition; its answer comes on the page's own event, between the
// loop's turns, and the loop is woken. A refusal, no position to be had, a time-out or a browser
// without geolocation (a page that is not a secure context) answers the reason, which the asker
// treats as any failure to locate. Under Node there is no locator: the position given answers.
#include <emscripten.h>

#include <map>

#include "platform/geo/position_services.h"
#include "platform/geo/web_position.h"

extern "C" {
int respirello_geo_available();
void respirello_geo_locate(int request, int timeout_ms);
}

namespace platform::geo {

std::string location_failure(int code) {
    switch (code) {
        case kGeoRefused:
            return "The location is not available (the browser refused it)";
        case kGeoUnavailable:
            return "The location is not available (the browser found none)";
        case kGeoTimedOut:
            return "The location is not available (the browser took too long)";
        case kGeoUnsupported:
            return "The location is not available (the browser has no geolocation here)";
        default:
            return "The location is not available";
    }
}

namespace {

// How long the browser may look before the request fails as timed out.
constexpr int kLocateTimeoutMs = 15000;

class WebLocator;
WebLocator* g_locator = nullptr;  // the page has one

class WebLocator final : public Locator {
  public:
    WebLocator() { g_locator = this; }
    ~WebLocator() override {
        if (g_locator == this) g_locator = nullptr;
    }
    void locate(std::function<void(const LocationAnswer&)> done) override {
        const int request = next_++;
        pending_[request] = std::move(done);
        respirello_geo_locate(request, kLocateTimeoutMs);
    }
    void answered(int request, int code, double lat, double lon) {
        auto it = pending_.find(request);
        if (it == pending_.end()) return;
        auto done = std::move(it->second);
        pending_.erase(it);
        if (!done) return;
        if (code == kGeoFound)
            done(LatLon{lat, lon});
        else
            done(Error(location_failure(code)));
    }

  private:
    int next_ = 1;
    std::map<int, std::function<void(const LocationAnswer&)>> pending_;
};

}  // namespace

std::shared_ptr<Locator> make_device_locator() {
    if (!respirello_geo_available()) return nullptr;
    return std::make_shared<WebLocator>();
}

}  // namespace platform::geo

// From platform/geo/web_position.js: code 0 with the position, or the reason there is none.
extern "C" EMSCRIPTEN_KEEPALIVE void respirello_geo_answer(int request, int code, double lat,
                                                           double lon) {
    if (platform::geo::g_locator) platform::geo::g_locator->answered(request, code, lat, lon);
}
