// The driver's position commands against a small app that, as it starts, asks a map view for the
// device's position and then for the address there: location, location-error and geocode-error
// change what the next launch hears, the device keeps them across launches, and malformed
// arguments fail their line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/automation/driver.h"
#include "platform/backend/backend.h"
#include "platform/geo/map_view.h"
#include "platform/host.h"

namespace {

using namespace platform;

// Each launch builds a new Locator, so values_ starts empty and holds only what this launch was
// told. The script reads it through state.
class Locator final : public Application {
  public:
    explicit Locator(Runtime& rt) : rt_(rt) {}
    void start() override {
        map_ = std::make_shared<geo::MapView>(rt_.loop, rt_.stage, rt_.position, 300, 220);
        rt_.stage.screens().insert(map_);
        map_->request_location([this](const geo::LocationAnswer& a) {
            // A failed position ends the chain here: no address is asked for, so neither region
            // nor geocode_error is set in that launch.
            if (!a) {
                values_["location_error"] = a.error();
                return;
            }
            map_->nearest_address(*a, [this](const geo::AddressAnswer& b) {
                if (b)
                    values_["region"] = b->region;
                else
                    values_["geocode_error"] = b.error();
            });
        });
    }
    // An unset name gives JSON null rather than an empty optional, so a script can expect null for
    // an answer that never came. That differs from "", which is an address whose region is empty.
    std::optional<nlohmann::json> state(const std::string& name) const override {
        auto it = values_.find(name);
        return it == values_.end() ? nlohmann::json(nullptr) : nlohmann::json(it->second);
    }

  private:
    Runtime& rt_;
    std::shared_ptr<geo::MapView> map_;
    std::map<std::string, std::string> values_;
};

// Plays the script on a host of its own and returns the driver's result, 0 for a pass and 1 for a
// failed line. Passing nullopt starts the device without a position.
int run(const std::string& script,
        std::optional<geo::LatLon> position = geo::LatLon{45.4642, 9.19}) {
    HostOptions o;
    o.device = *find_device("iphone5");
    // The process id keeps test processes running side by side apart. Calls within one process
    // reuse the name, so the folder is removed at the end of each, or the next would start with
    // its leftovers.
    auto dir = std::filesystem::temp_directory_path() /
               ("respirello-driver-position-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    o.folders = make_folders(dir, dir);
    o.virtual_clock = true;
    o.start_ms = 1'800'000'000'000;
    o.echo_console = false;
    o.boundaries = {RESPIRELLO_GEO_DATA, "Italia", "IT"};
    o.position = position;
    auto backend = make_headless_backend(o.device);
    EXPECT_TRUE(backend) << backend.error();
    Host host(std::move(o), std::move(*backend),
              [](Runtime& rt) { return std::make_unique<Locator>(rt); });
    host.launch();
    Driver driver(host);
    const int rc = driver.run_text(script, "position.script");
    std::filesystem::remove_all(dir);
    return rc;
}

// The geocode error is used up by one request: the first restart after it hears the error, and the
// second gets Emilia-Romagna again with no new location line, which also shows that the position
// was kept. The last point does get an address, but one without a region, hence "" and not null.
TEST(DriverPosition, TheCommandsChangeWhatTheDeviceAnswersAcrossLaunches) {
    EXPECT_EQ(run("wait 0\n"
                  "expect-state region \"Lombardia\"\n"
                  "location 44.4949 11.3426\n"
                  "restart\n"
                  "wait 0\n"
                  "expect-state region \"Emilia-Romagna\"\n"
                  "geocode-error \"Servizio non raggiungibile\"\n"
                  "restart\n"
                  "wait 0\n"
                  "expect-state region null\n"
                  "expect-state geocode_error \"Servizio non raggiungibile\"\n"
                  "restart\n"
                  "wait 0\n"
                  "expect-state region \"Emilia-Romagna\"\n"
                  "location-error\n"
                  "restart\n"
                  "wait 0\n"
                  "expect-state region null\n"
                  "expect-state location_error \"The location is not available\"\n"
                  "location 47.3769 8.5417\n"
                  "restart\n"
                  "wait 0\n"
                  "expect-state region \"\"\n"),
              0);
}

// No location-error line is needed here: a missing position gives the same message as that command
// does.
TEST(DriverPosition, WithoutAPositionFromTheStartEveryRequestIsAnError) {
    EXPECT_EQ(run("wait 0\nexpect-state location_error \"The location is not available\"\n",
                  std::nullopt),
              0);
}

// Covers missing, extra and unreadable arguments and values just out of range, such as latitude 95
// (the limit is 90) and longitude 181 (the limit is 180). The geocode-error command needs exactly
// one text, and not an empty one.
TEST(DriverPosition, MalformedArgumentsFailTheirLine) {
    for (const char* line :
         {"location", "location 45", "location 95 9", "location 45 181", "location abc 9",
          "location 45 9 3", "location 45,9", "location nan 9", "location-error now",
          "geocode-error", "geocode-error \"\"", "geocode-error \"a\" \"b\""}) {
        // Every line gets its own run, so one failure cannot hide the next, and the message names
        // the line that was wrongly accepted.
        EXPECT_EQ(run(std::string(line) + "\n"), 1) << line;
    }
}

}  // namespace
