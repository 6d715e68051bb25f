// What the geo tests share: the shipped boundary and territory data, decoded once for the whole
// run into the geocoder the app builds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/folders.h"
#include "platform/geo/province_data.h"
#include "platform/geo/reverse_geocoder.h"
#include "platform/geo/territory_data.h"

namespace geo_test {

inline const platform::geo::ReverseGeocoder& italy() {
    static const std::shared_ptr<const platform::geo::ReverseGeocoder> geocoder = [] {
        auto bytes = platform::read_file(RESPIRELLO_GEO_DATA, 1u << 24);
        EXPECT_TRUE(bytes.has_value()) << bytes.error();
        auto set = platform::geo::decode_provinces(bytes.value_or(""));
        EXPECT_TRUE(set.has_value()) << set.error();
        bytes = platform::read_file(RESPIRELLO_GEO_TERRITORY, 1u << 24);
        EXPECT_TRUE(bytes.has_value()) << bytes.error();
        auto territory = platform::geo::decode_territory(bytes.value_or(""));
        EXPECT_TRUE(territory.has_value()) << territory.error();
        return std::make_shared<const platform::geo::ReverseGeocoder>(
            set.value_or(platform::geo::ProvinceSet{}),
            territory.value_or(platform::geo::Territory({})), "Italia", "IT");
    }();
    return *geocoder;
}

}  // namespace geo_test
