// The device's position services: where the device is (or that it cannot tell), and the offline
// reverse geocoder, whose boundary data is read once, the first time anything needs it. The device
// outlives launches; each launch asks through PositionServices, whose answers come later on the
// event thread, as a phone's do, and are dropped when the asker lets go of its ticket.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/geo/geo_types.h"
#include "platform/geo/reverse_geocoder.h"

namespace platform::geo {

// What a location request is answered with: a position, or an error text.
struct LocationAnswer {
    std::optional<LatLon> position;
    std::string error;
};

struct AddressAnswer {
    std::optional<Address> address;
    std::string error;
};

struct BoundaryData {
    std::filesystem::path file;  // GeoJSON, see province_data.h
    std::string country;
    std::string country_code;
};

class GeoDevice {
  public:
    explicit GeoDevice(BoundaryData data, std::optional<LatLon> position)
        : data_(std::move(data)), position_(position) {}

    // The position the device reports; nothing: every request answers an error.
    std::optional<LatLon> position() const { return position_; }
    void set_position(std::optional<LatLon> position) { position_ = position; }

    // The next reverse geocoding answers this error instead of an address, once.
    void fail_next_geocode(std::string text) { geocode_error_ = std::move(text); }
    std::optional<std::string> take_geocode_error();

    // The geocoder, read from the boundary file the first time; nothing (with *error saying why)
    // when the file is missing or refused, and then every later call says the same.
    std::shared_ptr<const ReverseGeocoder> geocoder(std::string* error);

  private:
    BoundaryData data_;
    std::optional<LatLon> position_;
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
