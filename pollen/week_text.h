// The week text of the pollen report: the reply's week date YYYY-MM-DD written DD-MM-YYYY.
#pragma once

#include <string>

namespace pollen {

// Characters 9-10, a hyphen, characters 6-7, a hyphen, characters 1-4 (counted from 1, in UTF-8
// characters); the separators and whatever follows the tenth character are not looked at, and a
// shorter text gives shorter or empty pieces, with both hyphens always there.
std::string week_text(const std::string& week);

}  // namespace pollen
