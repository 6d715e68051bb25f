#include "pollen/key_mask.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pollen {

namespace {

bool is_separator(unsigned char c, std::string_view key) {
    const bool ascii_alnum =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c < 0x80 && !ascii_alnum && key.find(static_cast<char>(c)) == std::string_view::npos;
}

// A stretch of the text, first to last byte, that is masked.
struct Span {
    size_t first, last;
};

// Every run of the key's characters long enough to mask, by the text's positions, in the order of
// their last characters. The run ending at a character with the key's character at s continues
// the run ending at the text's previous non-separator with the key's character at s - 1; so a run
// is a piece of the key, its characters in the key's order, whatever separators lie between them.
std::vector<Span> key_runs(std::string_view text, std::string_view key) {
    const size_t n = key.size();
    const size_t shortest = std::min(kMaskedRun, n);
    // For each place in the key: the length and the first text position of the run ending at the
    // latest non-separator character with that key character; 0 for none.
    std::vector<size_t> length(n, 0), first(n, 0), next_length(n), next_first(n);
    std::vector<Span> runs;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (is_separator(c, key)) continue;
        size_t longest = 0, longest_first = 0;
        for (size_t s = 0; s < n; ++s) {
            if (static_cast<unsigned char>(key[s]) != c) {
                next_length[s] = 0;
                continue;
            }
            const bool continues = s > 0 && length[s - 1] > 0;
            next_length[s] = continues ? length[s - 1] + 1 : 1;
            next_first[s] = continues ? first[s - 1] : i;
            if (next_length[s] > longest) {
                longest = next_length[s];
                longest_first = next_first[s];
            }
        }
        std::swap(length, next_length);
        std::swap(first, next_first);
        if (longest >= shortest) runs.push_back({longest_first, i});
    }
    return runs;
}

// The longest piece of the key that the text holds from p on, its characters side by side as the
// key has them: how many, and the text position of the last.
struct Piece {
    size_t count = 0, last = 0;
};
Piece longest_piece(std::string_view text, std::string_view key, size_t p) {
    Piece best{0, p};
    for (size_t s = key.find(text[p]); s != std::string_view::npos; s = key.find(text[p], s + 1)) {
        size_t count = 1;
        while (p + count < text.size() && s + count < key.size() &&
               text[p + count] == key[s + count])
            ++count;
        if (count > best.count) best = {count, p + count - 1};
    }
    return best;
}

// Pieces of the key of two characters or more, each written whole, in any order, one after another
// with only separators between them ("3c-e9-45fc"): as soon as they hold kMaskedRun of its
// characters in all, the stretch from the first to the last is masked too, whether the pieces came
// in the key's order or not. A lone character of the key, or any other letter or digit, ends such a
// chain, so numbers written with separators ("0.7,5,1,9") are no pieces.
std::vector<Span> key_piece_chains(std::string_view text, std::string_view key) {
    const size_t shortest = std::min(kMaskedRun, key.size());
    std::vector<Span> chains;
    Span chain{0, 0};
    size_t held = 0;
    auto close = [&] {
        if (held >= shortest) chains.push_back(chain);
        held = 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (is_separator(c, key)) continue;
        const Piece piece = longest_piece(text, key, i);
        if (piece.count < 2 || piece.count >= shortest) {
            // A piece long enough on its own is one of the runs in the key's order.
            close();
            if (piece.count >= shortest) i = piece.last;
            continue;
        }
        if (held == 0) chain.first = i;
        chain.last = piece.last;
        held += piece.count;
        i = piece.last;
    }
    close();
    return chains;
}

// The runs joined where they overlap or touch, in the text's order.
std::vector<Span> joined(const std::vector<Span>& runs) {
    std::vector<Span> spans;
    // From the last run back: each ends no later than the span being joined, so a run that ends
    // before that span begins touches no later one either.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (!spans.empty() && it->last + 1 >= spans.back().first)
            spans.back().first = std::min(spans.back().first, it->first);
        else
            spans.push_back(*it);
    }
    std::reverse(spans.begin(), spans.end());
    return spans;
}

}  // namespace

std::string mask_key(std::string_view text, std::string_view key) {
    if (key.empty()) return std::string(text);
    std::string out;
    size_t from = 0;
    std::vector<Span> spans = key_runs(text, key);
    for (const Span& chain : key_piece_chains(text, key)) spans.push_back(chain);
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.last < b.last; });
    for (const Span& span : joined(spans)) {
        out.append(text.substr(from, span.first - from));
        out.append(kKeyMask);
        from = span.last + 1;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace pollen
