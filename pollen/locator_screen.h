// The position locator `locazione`: a map that, 3000 ms after the screen is built (or a view kept
// from an earlier visit is entered again), asks for the device's position, shows the region around
// it, turns it into an address and the address's region into the region's name and code, then
// opens the pollen board. A failure says so in an alert; the button "Aggiorna la posizione", kept
// out of view until an attempt fails, tries again.
#pragma once

#include <memory>
#include <optional>

#include "appkit/app_screen.h"
#include "platform/geo/map_view.h"
#include "platform/widget/text_button.h"
#include "pollen/pollen_choice.h"

namespace pollen {

// Where things lie, in content units.
inline constexpr float kMapWidth = 300, kMapHeight = 220;
inline constexpr float kMapAboveMiddle = 50;  // the map's centre lies this far above the middle
inline constexpr float kRetryHiddenY = 3000;
inline constexpr float kRetryY = 380;
inline constexpr int64_t kLocateAfterMs = 3000;
// The map's first centre, and the span shown around a position found.
inline constexpr platform::geo::LatLon kFirstCentre{37.331692, -122.030456};
inline constexpr platform::geo::Span kFoundSpan{0.01, 0.01};

inline constexpr const char* kRetryLabel = "Aggiorna la posizione";
inline constexpr const char* kNoLocationTitle = "Errore";
inline constexpr const char* kNoLocationMessage = "Locazione non trovata! Riprova";
inline constexpr const char* kGeocodeErrorTitle = "Error";
inline constexpr const char* kAbroadMessage =
    "Posizione fuori dall'Italia: scegli la regione sulla mappa";

class LocatorScreen final : public appkit::AppScreen {
  public:
    LocatorScreen(appkit::AppContext& ctx, PollenChoice& choice)
        : appkit::AppScreen(ctx), choice_(choice), loop_(ctx.rt.loop) {}
    ~LocatorScreen() override;
    void init() override;
    void build(platform::Group& view) override;
    void enter() override;
    void exit() override;

  private:
    // An arrival: the retry button out of view and the one attempt 3000 ms later. Made as the view
    // is built, and on entering a view kept from before.
    void arrive();
    void attempt();
    void located(const platform::geo::LocationAnswer& answer);
    void addressed(const platform::geo::AddressAnswer& answer);
    void show_retry();
    void stop();

    PollenChoice& choice_;
    platform::EventLoop& loop_;
    std::shared_ptr<platform::geo::MapView> map_;
    std::shared_ptr<platform::TextButton> button2_;  // "Aggiorna la posizione"
    std::optional<platform::TimerId> timer_;
    std::optional<platform::geo::LatLon> found_;  // the last position an attempt found
    // This visit has armed its attempt.
    bool arrived_ = false;
};

}  // namespace pollen
