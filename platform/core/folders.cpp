#include "platform/core/folders.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

namespace platform {

Folders make_folders(const std::filesystem::path& resources,
                     const std::filesystem::path& data_dir) {
    return Folders{resources, data_dir / "Documents", data_dir};
}

std::optional<std::filesystem::path> default_data_dir() {
    char* pref = SDL_GetPrefPath("Respirello", "respirello");
    if (!pref) return std::nullopt;
    std::filesystem::path p(pref);
    SDL_free(pref);
    return p;
}

std::filesystem::path executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace platform
