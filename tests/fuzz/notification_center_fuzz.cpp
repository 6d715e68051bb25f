// Fuzz harness for the device's notification centre, driven by random operations: arming with
// any due instant and payload (texts of any bytes, badges of any number, data of any shape and
// number), cancelling, setting the badge, delivering, storing now or later, and relaunching. After
// every relaunch the centre must hold exactly what it held before, read back from its file; the
// first launch after a file the centre wrote must never find it damaged.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/core/console.h"
#include "platform/notify/notification_center.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/notification_compare.h"

namespace {

namespace fs = std::filesystem;
using platform::NotificationCenter;

// A folder of its own for the run, in memory where there is a memory file system, removed at exit.
struct StoreFolder {
    fs::path dir;
    StoreFolder() {
        const fs::path base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        dir = base / ("respirello-fuzz-centre-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    ~StoreFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& store_file() {
    static const StoreFolder folder;
    static const fs::path file = folder.dir / "notifications.json";
    return file;
}

// Numbers near the edges of every range the record has, and anything else.
int64_t any_instant(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return in.ConsumeIntegralInRange<int64_t>(1'700'000'000, 1'900'000'000);
        case 1:
            return platform::kLatestInstant - in.ConsumeIntegralInRange<int64_t>(-2, 2);
        case 2:
            return in.ConsumeIntegralInRange<int64_t>(-2, 2);
        default:
            return in.ConsumeIntegral<int64_t>();
    }
}

// What the device's clock can read: no clock goes before the epoch nor past the last second the
// record spells.
int64_t clock_reading(FuzzedDataProvider& in) {
    return std::clamp<int64_t>(any_instant(in), 0, platform::kLatestSecond);
}

std::string text(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 15) != 0) return in.ConsumeRandomLengthString(64);
    return std::string(in.ConsumeIntegralInRange<size_t>(4090, 4100), 'a');
}

nlohmann::json scalar(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return nullptr;
        case 1:
            return in.ConsumeBool();
        case 2:
            return in.ConsumeIntegral<int64_t>();
        case 3:
            return in.ConsumeIntegral<uint64_t>();
        case 4:
            return in.ConsumeFloatingPoint<double>();
        case 5: {
            const double special[] = {
                std::numeric_limits<double>::quiet_NaN(),  std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(),  -0.0,
                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
            return special[in.ConsumeIntegralInRange<size_t>(0, std::size(special) - 1)];
        }
        default:
            return in.ConsumeRandomLengthString(32);
    }
}

// A value of any shape, nested at most a little deeper than the record allows and a little larger;
// budget counts down the values still to make.
nlohmann::json value(FuzzedDataProvider& in, int depth, int& budget) {
    const int shape = in.ConsumeIntegralInRange(0, 3);
    if (--budget <= 0 || depth > 18 || shape >= 2) return scalar(in);
    nlohmann::json out = shape == 0 ? nlohmann::json::object() : nlohmann::json::array();
    const int items = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < items && budget > 0; ++i) {
        if (shape == 0)
            out[in.ConsumeRandomLengthString(16)] = value(in, depth + 1, budget);
        else
            out.push_back(value(in, depth + 1, budget));
    }
    return out;
}

platform::NotificationPayload payload(FuzzedDataProvider& in) {
    platform::NotificationPayload p;
    p.alert = text(in);
    if (in.ConsumeBool())
        p.badge =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 1'000'002) : in.ConsumeIntegral<int>();
    p.sound = in.ConsumeBool() ? "alarm.caf" : text(in);
    // Now and then as many values as the record holds, and a few more.
    int budget = in.ConsumeIntegralInRange(0, 15) == 0 ? 1100 : 40;
    p.data = in.ConsumeBool() ? value(in, 1, budget) : nlohmann::json::object();
    if (p.data.is_object() && in.ConsumeBool()) p.data["id"] = in.ConsumeIntegral<int64_t>();
    return p;
}

struct Device {
    // FUZZ_ECHO=1 shows the centre's console lines while an input is replayed.
    platform::Console console{std::getenv("FUZZ_ECHO") != nullptr};
    std::unique_ptr<NotificationCenter> centre;
    bool deferred = false;  // stores when told, as a running launch does

    void launch() {
        centre = std::make_unique<NotificationCenter>(console, store_file());
        if (deferred) centre->on_change = [] {};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::error_code ec;
    fs::remove(store_file(), ec);
    Device device;
    device.deferred = in.ConsumeIntegralInRange(0, 3) != 0;
    device.launch();
    std::vector<platform::NotificationHandle> given;

    // Enough operations to fill the pending list and empty it again; most launches store when told,
    // as a running one does, since storing at every change costs a whole file each time.
    for (int step = 0; step < 96 && in.remaining_bytes() > 0; ++step) {
        auto& centre = *device.centre;
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:
            case 1: {
                const auto before = centre.pending().size();
                if (auto handle = centre.schedule(any_instant(in), payload(in))) {
                    for (auto h : given) FUZZ_CHECK(h != *handle);
                    given.push_back(*handle);
                    FUZZ_CHECK(centre.pending().size() == before + 1);
                    FUZZ_CHECK(before < NotificationCenter::kPendingLimit);
                }
                break;
            }
            case 2:
                if (!centre.pending().empty() && in.ConsumeBool()) {
                    const auto i =
                        in.ConsumeIntegralInRange<size_t>(0, centre.pending().size() - 1);
                    FUZZ_CHECK(centre.cancel(centre.pending()[i].handle));
                } else {
                    centre.cancel(in.ConsumeIntegral<platform::NotificationHandle>());
                }
                break;
            case 3:
                centre.cancel_all();
                FUZZ_CHECK(centre.pending().empty());
                break;
            case 4: {
                std::optional<int> badge;
                if (in.ConsumeBool()) badge = in.ConsumeIntegralInRange(-2, 1'000'002);
                const bool set = centre.set_badge(badge);
                FUZZ_CHECK(set == (!badge || platform::badge_in_range(*badge)));
                break;
            }
            case 5: {
                const auto now = clock_reading(in);
                for (const auto& n : centre.deliver_due(now, in.ConsumeBool()))
                    FUZZ_CHECK(n.due <= now);
                FUZZ_CHECK(!centre.next_due() || *centre.next_due() > now);
                FUZZ_CHECK(centre.delivered().size() <= NotificationCenter::kDeliveredKept);
                break;
            }
            case 6:
                centre.flush();
                break;
            default: {
                // A new launch on the same storage holds what the last one held.
                const auto pending = centre.pending();
                const auto delivered = centre.delivered();
                const auto badge = centre.badge();
                device.centre.reset();
                device.deferred = in.ConsumeIntegralInRange(0, 3) != 0;
                device.launch();
                FUZZ_CHECK(!device.centre->kept_in_memory());
                FUZZ_CHECK(device.centre->badge() == badge);
                FUZZ_CHECK(fuzz::same_lists(pending, delivered, device.centre->pending(),
                                            device.centre->delivered()));
                break;
            }
        }
    }
    // The storage never failed, nor found what the centre wrote damaged.
    for (const auto& line : device.console.lines())
        FUZZ_CHECK(line.find("kept in memory") == std::string::npos);
    return 0;
}
