// The week text, taken character by character so that a strange reply never splits a character.
#include "pollen/week_text.h"

#include <vector>

namespace pollen {

namespace {

// The first `limit` characters of text, each as its bytes; a byte that starts no valid UTF-8
// sequence counts as one character.
std::vector<std::string> characters(const std::string& text, size_t limit) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size() && out.size() < limit) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t n = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 1;
        if (i + n > text.size()) n = 1;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string week_text(const std::string& week) {
    const auto c = characters(week, 10);
    // Characters from..to, counted from 1, as far as there are any.
    auto piece = [&](size_t from, size_t to) {
        std::string out;
        for (size_t k = from; k <= to && k <= c.size(); ++k) out += c[k - 1];
        return out;
    };
    return piece(9, 10) + "-" + piece(6, 7) + "-" + piece(1, 4);
}

}  // namespace pollen
