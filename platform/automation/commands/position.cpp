// Position commands: what the device's position services answer next (a position, no location,
// a failing reverse geocoding).
#include "platform/automation/commands/families.h"

namespace platform {

// Sets the answers of the device's position services through host.geo(), so a script gives the
// answer before the step that makes the app ask. A position and its absence go through the same
// setter, so the later command replaces the earlier one.
void add_position_commands(Driver& d) {
    using Result = Driver::Result;
    Host& host = d.host();

    d.add_command("location", 2, [&host](const ScriptLine& l) -> Result {
        // The size is tested before the arguments are read; a wrong count and unreadable degrees
        // both end as an empty p.
        auto p =
            l.args.size() == 2 ? geo::parse_lat_lon(l.args[0] + " " + l.args[1]) : std::nullopt;
        if (!p) return Error("LAT LON in degrees for location, found " + quote(l.rest));
        host.geo().set_position(p);
        return {};
    });
    d.add_command("location-error", [&host](const ScriptLine& l) -> Result {
        if (!l.args.empty()) return Error("nothing after location-error, found " + quote(l.rest));
        host.geo().set_position(std::nullopt);
        return {};
    });
    d.add_command("geocode-error", 1, [&host](const ScriptLine& l) -> Result {
        if (l.args.size() != 1 || l.args[0].empty())
            return Error("one quoted error text for geocode-error, found " + quote(l.rest));
        host.geo().fail_next_geocode(l.args[0]);
        return {};
    });
}

}  // namespace platform
