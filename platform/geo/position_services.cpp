#include "platform/geo/position_services.h"

#include "platform/core/folders.h"
#include "platform/geo/province_data.h"
#include "platform/geo/territory_data.h"

namespace platform::geo {

namespace {

template <class Answer>
PositionServices::Ticket answer_later(EventLoop& loop, std::function<Answer()> make,
                                      std::function<void(const Answer&)> done) {
    auto ticket = std::make_shared<std::function<void(const Answer&)>>(std::move(done));
    std::weak_ptr<std::function<void(const Answer&)>> weak = ticket;
    loop.post([weak, make = std::move(make)] {
        auto alive = weak.lock();
        if (!alive || !*alive) return;
        (*alive)(make());
    });
    return ticket;
}

}  // namespace

std::optional<std::string> GeoDevice::take_geocode_error() {
    auto e = std::move(geocode_error_);
    geocode_error_.reset();
    return e;
}

std::shared_ptr<const ReverseGeocoder> GeoDevice::geocoder(std::string* error) {
    if (!loaded_) {
        loaded_ = true;
        std::string why;
        std::optional<ProvinceSet> set;
        std::optional<Territory> territory;
        if (auto bytes = read_file(data_.file, DecodeLimits{}.max_bytes, &why); !bytes) {
            load_error_ = "the boundary file cannot be read (" + why + ")";
        } else if (set = decode_provinces(*bytes, &why); !set) {
            load_error_ = "boundary data refused: " + why;
        } else if (data_.territory.empty()) {
            geocoder_ = std::make_shared<const ReverseGeocoder>(std::move(*set), data_.country,
                                                                data_.country_code);
        } else if (bytes = read_file(data_.territory, TerritoryLimits{}.max_bytes, &why); !bytes) {
            load_error_ = "the territory file cannot be read (" + why + ")";
        } else if (territory = decode_territory(*bytes, &why); !territory) {
            load_error_ = "territory data refused: " + why;
        } else {
            geocoder_ = std::make_shared<const ReverseGeocoder>(
                std::move(*set), std::move(*territory), data_.country, data_.country_code);
        }
    }
    if (!geocoder_ && error) *error = load_error_;
    return geocoder_;
}

PositionServices::Ticket PositionServices::locate(std::function<void(const LocationAnswer&)> done) {
    GeoDevice* device = &device_;
    return answer_later<LocationAnswer>(
        loop_,
        [device] {
            LocationAnswer a;
            a.position = device->position();
            if (!a.position) a.error = "The location is not available";
            return a;
        },
        std::move(done));
}

PositionServices::Ticket PositionServices::reverse_geocode(
    LatLon position, std::function<void(const AddressAnswer&)> done) {
    GeoDevice* device = &device_;
    return answer_later<AddressAnswer>(
        loop_,
        [device, position] {
            AddressAnswer a;
            if (auto e = device->take_geocode_error()) {
                a.error = *e;
                return a;
            }
            if (!valid(position)) {
                a.error = "Not a position on the globe";
                return a;
            }
            std::string why;
            auto geocoder = device->geocoder(&why);
            if (!geocoder) {
                a.error = "Reverse geocoding is not available (" + why + ")";
                return a;
            }
            a.address = geocoder->lookup(position);
            return a;
        },
        std::move(done));
}

std::shared_ptr<const ReverseGeocoder> PositionServices::boundaries() {
    return device_.geocoder(nullptr);
}

}  // namespace platform::geo
