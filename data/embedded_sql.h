// The text of schema.sql and seed.sql, compiled in so that the in-memory database used when nothing
// can be stored needs no file.
#pragma once

#include <string_view>

namespace data {

std::string_view embedded_schema();
std::string_view embedded_seed();

}  // namespace data
