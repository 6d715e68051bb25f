// Build-time tool: makes the shipped database file from the schema and seed scripts.
//
//     make_seed SCHEMA.sql SEED.sql OUTPUT.sqlite

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "data/seed_file.h"

namespace {

// Gives nothing when the file cannot be opened. An empty file is a successful read of an empty
// text, which main() tells apart from a failure.
std::optional<std::string> read_whole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

// Exits with 2 for a wrong call and 1 for a failed read or write, so a build step stops on either.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_seed SCHEMA.sql SEED.sql OUTPUT.sqlite\n";
        return 2;
    }
    const std::optional<std::string> schema = read_whole(argv[1]);
    const std::optional<std::string> seed = read_whole(argv[2]);
    if (!schema || !seed) {
        // If neither script could be read, only the schema is named.
        std::cerr << "make_seed: cannot read " << (schema ? argv[2] : argv[1]) << "\n";
        return 1;
    }
    if (const auto written = data::write_seed_database(argv[3], *schema, *seed); !written) {
        std::cerr << "make_seed: " << written.error() << "\n";
        return 1;
    }
    return 0;
}
