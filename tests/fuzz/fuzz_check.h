// What every fuzz harness needs beside libFuzzer: a property check that stops the run loudly (the
// input that broke it is kept by libFuzzer as a crash file), and a few readers of raw input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void property_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

// Checked in every build type: a harness exists to find where this fails.
#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : fuzz::property_failed(#condition, __FILE__, __LINE__))
