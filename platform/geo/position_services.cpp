/*
 * Answers requests for a position or an address through the event loop, and builds the boundary
 * geocoder on first use. The ticket handed back owns the callback while queued work holds only a
 * weak pointer, so letting go of the ticket cancels the answer without touching the queue. What
 * goes through the loop is worked out when its turn comes, not when it was asked for. Addresses
 * and the boundaries for drawing share the one geocoder the device keeps.
 */
#include "platform/geo/position_services.h"

#include "platform/core/folders.h"
#include "platform/geo/province_data.h"
#include "platform/geo/territory_data.h"

namespace platform::geo {

namespace {

// Runs make only if the ticket still lives, so a dropped request neither reads files nor uses up a
// forced error.
template <class Answer>
PositionServices::Ticket answer_later(EventLoop& loop, std::function<Answer()> make,
                                      std::function<void(const Answer&)> done) {
    auto ticket = std::make_shared<std::function<void(const Answer&)>>(std::move(done));
    std::weak_ptr<std::function<void(const Answer&)>> weak = ticket;
    loop.post([weak, make = std::move(make)] {
        // Locking keeps the callback alive through its own call, even if it drops the ticket that
        // owned it.
        auto alive = weak.lock();
        if (!alive || !*alive) return;
        (*alive)(make());
    });
    return ticket;
}

}  // namespace

std::optional<std::string> GeoDevice::take_geocode_error() {
    // Moving out of an optional leaves it engaged, so the reset below is what makes the error
    // count once.
    auto e = std::move(geocode_error_);
    geocode_error_.reset();
    return e;
}

Result<std::shared_ptr<const ReverseGeocoder>> GeoDevice::geocoder() {
    if (!loaded_) {
        // Set before reading, so a failure is remembered too and later calls do not try the files
        // again.
        loaded_ = true;
        if (auto bytes = read_file(data_.file, DecodeLimits{}.max_bytes); !bytes) {
            load_error_ = "the boundary file cannot be read (" + bytes.error() + ")";
        } else if (auto set = decode_provinces(*bytes); !set) {
            load_error_ = "boundary data refused: " + set.error();
        } else if (data_.territory.empty()) {
            geocoder_ = std::make_shared<const ReverseGeocoder>(std::move(*set), data_.country,
                                                                data_.country_code);
        } else if (auto outline = read_file(data_.territory, TerritoryLimits{}.max_bytes);
                   !outline) {
            // A territory file that was named but fails leaves no geocoder at all, although the
            // provinces decoded.
            load_error_ = "the territory file cannot be read (" + outline.error() + ")";
        } else if (auto territory = decode_territory(*outline); !territory) {
            load_error_ = "territory data refused: " + territory.error();
        } else {
            geocoder_ = std::make_shared<const ReverseGeocoder>(
                std::move(*set), std::move(*territory), data_.country, data_.country_code);
        }
    }
    if (!geocoder_) return Error(load_error_);
    return geocoder_;
}

PositionServices::Ticket PositionServices::locate(std::function<void(const LocationAnswer&)> done) {
    if (auto locator = device_.locator()) {
        // The locator answers on a later turn by itself; a ticket let go drops the answer.
        auto ticket = std::make_shared<std::function<void(const LocationAnswer&)>>(std::move(done));
        std::weak_ptr<std::function<void(const LocationAnswer&)>> weak = ticket;
        locator->locate([weak](const LocationAnswer& answer) {
            auto alive = weak.lock();
            if (alive && *alive) (*alive)(answer);
        });
        return ticket;
    }
    // The task captures the device, not this object, so this object may go before the task runs.
    GeoDevice* device = &device_;
    return answer_later<LocationAnswer>(
        loop_,
        [device]() -> LocationAnswer {
            if (auto position = device->position()) return *position;
            return Error("The location is not available");
        },
        std::move(done));
}

PositionServices::Ticket PositionServices::reverse_geocode(
    LatLon position, std::function<void(const AddressAnswer&)> done) {
    GeoDevice* device = &device_;
    return answer_later<AddressAnswer>(
        loop_,
        [device, position]() -> AddressAnswer {
            // Taken before the position is checked, so a request with an invalid position uses up
            // the forced error too.
            if (auto e = device->take_geocode_error()) return Error(*e);
            if (!valid(position)) return Error("Not a position on the globe");
            auto geocoder = device->geocoder();
            if (!geocoder)
                return Error("Reverse geocoding is not available (" + geocoder.error() + ")");
            return (*geocoder)->lookup(position);
        },
        std::move(done));
}

#ifndef __EMSCRIPTEN__
// The simulator's position is the one given (or none).
std::shared_ptr<Locator> make_device_locator() {
    return nullptr;
}
#endif

std::shared_ptr<const ReverseGeocoder> PositionServices::boundaries() {
    return device_.geocoder().value_or(nullptr);
}

}  // namespace platform::geo
