// The two folders an app has on a phone: its read-only resources (assets/, the seed database) and
// its documents folder, where it may write.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace platform {

struct Folders {
    std::filesystem::path resources;
    std::filesystem::path documents;
    std::filesystem::path device;  // the device's own storage: pending notifications, badge

    std::filesystem::path resource(const std::string& relative) const {
        return resources / relative;
    }
    std::filesystem::path document(const std::string& relative) const {
        return documents / relative;
    }
};

// data_dir holds the device storage; its "Documents" folder is the app's documents folder.
Folders make_folders(const std::filesystem::path& resources, const std::filesystem::path& data_dir);
// The per-user app folder of the desktop (SDL_GetPrefPath), or nothing.
std::optional<std::filesystem::path> default_data_dir();
// The folder of the running executable.
std::filesystem::path executable_dir();

// The whole content of a regular file of at most `limit` bytes; refused, with the reason, for a
// missing or unreadable file, a folder, a device or pipe (which could be read for ever) and a file
// beyond the limit.
Result<std::string> read_file(const std::filesystem::path& path, size_t limit);

}  // namespace platform
