// Sound files SDL_mixer cannot read itself (Core Audio Format, the usual form of a phone's
// notification sound) are decoded with libsndfile, opened only when such a file is loaded, and
// handed to the mixer as an in-memory WAV.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform {

// True for the files that go through libsndfile.
bool needs_sndfile(const std::string& path);

// The whole file as a 16-bit PCM WAV image; refused, saying why, when it cannot be read or
// decoded.
Result<std::vector<uint8_t>> decode_to_wav(const std::filesystem::path& file);

}  // namespace platform
