// A device that finds its position by itself (a browser's geolocation): its locator answers each
// request in its own time, a position or the reason there is none; an asker that let go of its
// ticket hears nothing, and a position given by hand (a script's) replaces the locator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/geo/position_services.h"

namespace {

using namespace platform;
using namespace platform::geo;

// Holds each request until the test answers it, as a browser's callback comes later.
class HeldLocator final : public Locator {
  public:
    void locate(std::function<void(const LocationAnswer&)> done) override {
        requests.push_back(std::move(done));
    }
    std::vector<std::function<void(const LocationAnswer&)>> requests;
};

class LocatorTest : public ::testing::Test {
  protected:
    LocatorTest() { device.set_locator(locator); }
    void run() { loop.run_due(); }

    VirtualClock clock{1'000'000};
    EventLoop loop{clock};
    GeoDevice device{{}, LatLon{45.4642, 9.19}};
    std::shared_ptr<HeldLocator> locator = std::make_shared<HeldLocator>();
    PositionServices services{loop, device};
    std::vector<LocationAnswer> answers;
    std::function<void(const LocationAnswer&)> hear = [this](const LocationAnswer& a) {
        answers.push_back(a);
    };
};

TEST_F(LocatorTest, TheLocatorsPositionOrItsReasonIsTheAnswer) {
    auto first = services.locate(hear);
    auto second = services.locate(hear);
    run();
    EXPECT_TRUE(answers.empty()) << "the given position does not answer for the locator";
    ASSERT_EQ(locator->requests.size(), 2u);
    locator->requests[1](Error("The location is not available (the browser refused it)"));
    locator->requests[0](LatLon{41.9028, 12.4964});
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_FALSE(answers[0]);
    EXPECT_EQ(answers[0].error(), "The location is not available (the browser refused it)");
    ASSERT_TRUE(answers[1]);
    EXPECT_DOUBLE_EQ(answers[1]->lat, 41.9028);
    EXPECT_DOUBLE_EQ(answers[1]->lon, 12.4964);
}

TEST_F(LocatorTest, ATicketLetGoHearsNothingAndAGivenPositionReplacesTheLocator) {
    auto dropped = services.locate(hear);
    dropped.reset();
    locator->requests.at(0)(LatLon{41.9, 12.5});
    EXPECT_TRUE(answers.empty());

    device.set_position(LatLon{44.4949, 11.3426});
    EXPECT_FALSE(device.locator());
    auto given = services.locate(hear);
    run();
    EXPECT_EQ(locator->requests.size(), 1u) << "the locator is no longer asked";
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_DOUBLE_EQ(answers[0]->lat, 44.4949);
}

}  // namespace
