// Every screen of the app by name, and what entering each one discards.
#pragma once

#include <string>
#include <vector>

namespace appkit {

const std::vector<std::string>& screen_names();
// The screens discarded, in order, when the named screen is entered.
const std::vector<std::string>& discard_list(const std::string& entered);

}  // namespace appkit
