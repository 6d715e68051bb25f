// Decoded copies of pictures at the size they are drawn, kept in a folder beside the resources, so
// that a start draws its first frame without decoding or scaling its pictures: a copy is the
// texture's rows as they were made, with the size and modification time of the file they came
// from, and counts only while that file still has both. Copies are written whole or not at all
// (a temporary file renamed), so processes starting at once never read half of one; a folder that
// cannot be written leaves the pictures to be decoded as before. At most kMostCopies are kept,
// the oldest removed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/backend/picture_file.h"

namespace platform {

class DecodedCopies {
  public:
    static constexpr size_t kMostCopies = 64;

    explicit DecodedCopies(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Reads the copy of `file` made for drawing at width × height (its own size is within a pixel
    // of that) into the rows the sink gives; false when there is none, it is damaged, or the file
    // changed since (its size or its time).
    bool load(const std::filesystem::path& file, int width, int height, const PixelSink& sink,
              bool* alpha) const;
    // Keeps a copy, for drawing at width × height, of the rows made from `file` (32-bit pixels,
    // `rows.w` × `rows.h`, `pitch` bytes apart); quietly nothing when the folder cannot be written.
    struct Rows {
        const void* pixels;
        int w, h, pitch;
        bool alpha;
    };
    void save(const std::filesystem::path& file, int width, int height, const Rows& rows) const;

    // Where the copy of `file` for drawing at width × height is kept.
    std::filesystem::path copy_path(const std::filesystem::path& file, int width, int height) const;

  private:
    std::filesystem::path folder_;
};

}  // namespace platform
