// The device's position services: where the device is (or that it cannot tell), and the offline
// reverse geocoder, whose boundary and territory data are read once, the first time anything
// needs them. The device
// outlives launches; each launch asks through PositionServices, whose answers come later on the
// event thread, as a phone's do, and are dropped when the asker lets go of its ticket.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/core/result.h"
#include "platform/geo/geo_types.h"
#include "platform/geo/reverse_geocoder.h"

namespace platform::geo {

// What a location request is answered with: a position, or an error text.
using LocationAnswer = Result<LatLon>;
// What a reverse geocoding is answered with: an address, or an error text.
using AddressAnswer = Result<Address>;

struct BoundaryData {
    BoundaryData() = default;
    BoundaryData(std::filesystem::path boundaries, std::string country_name, std::string iso_code,
                 std::filesystem::path territory_file = {})
        : file(std::move(boundaries)),
          country(std::move(country_name)),
          country_code(std::move(iso_code)),
          territory(std::move(territory_file)) {}

    std::filesystem::path file;  // GeoJSON, see province_data.h
    std::string country;
    std::string country_code;
    // GeoJSON, see territory_data.h: what lies in the country. None: the provinces decide.
    std::filesystem::path territory;
};

// Where the device's own position comes from, when it has a way of its own to find it (a
// browser's geolocation): each request is answered once, later, on the event thread, with a
// position or the reason there is none (refused, unavailable, timed out).
class Locator {
  public:
    virtual ~Locator() = default;
    virtual void locate(std::function<void(const LocationAnswer&)> done) = 0;
};

// The device's own locator, or nothing when it has none (the simulator and Node, whose position
// is the one given).
std::shared_ptr<Locator> make_device_locator();

class GeoDevice {
  public:
    explicit GeoDevice(BoundaryData data, std::optional<LatLon> position)
        : data_(std::move(data)), position_(position) {}

    // The position the device reports; nothing: every request answers an error. A device with a
    // locator of its own answers with what the locator finds instead.
    std::optional<LatLon> position() const { return position_; }
    // A position given by hand (a script's) replaces the device's own locator.
    void set_position(std::optional<LatLon> position) {
        position_ = position;
        locator_.reset();
    }
    void set_locator(std::shared_ptr<Locator> locator) { locator_ = std::move(locator); }
    const std::shared_ptr<Locator>& locator() const { return locator_; }

    // The next reverse geocoding answers this error instead of an address, once.
    void fail_next_geocode(std::string text) { geocode_error_ = std::move(text); }
    std::optional<std::string> take_geocode_error();

    // The geocoder, read from the boundary and territory files the first time; refused, saying
    // why, when either is missing or refused, and then every later call says the same.
    Result<std::shared_ptr<const ReverseGeocoder>> geocoder();

  private:
    BoundaryData data_;
    std::optional<LatLon> position_;
    std::shared_ptr<Locator> locator_;
    std::optional<std::string> geocode_error_;
    bool loaded_ = false;
    std::shared_ptr<const ReverseGeocoder> geocoder_;
    std::string load_error_;
};

class PositionServices {
  public:
    using Ticket = std::shared_ptr<void>;

    PositionServices(EventLoop& loop, GeoDevice& device) : loop_(loop), device_(device) {}

    // The device's current position, answered on a later turn of the loop while the ticket is
    // held.
    [[nodiscard]] Ticket locate(std::function<void(const LocationAnswer&)> done);
    // The address of a position, answered likewise.
    [[nodiscard]] Ticket reverse_geocode(LatLon position,
                                         std::function<void(const AddressAnswer&)> done);

    GeoDevice& device() { return device_; }
    // The boundaries for drawing, or nothing when they could not be read.
    std::shared_ptr<const ReverseGeocoder> boundaries();

  private:
    EventLoop& loop_;
    GeoDevice& device_;
};

}  // namespace platform::geo
