/*
 * Turns a script's text into numbered commands with their arguments. parse_script cuts comments,
 * skips blank lines, takes the first word as the command and gives the remainder to split_words,
 * which calls take_quoted wherever a quote opens. An unterminated string on one line refuses the
 * whole script, so no partial list of lines comes back.
 */
#include "platform/automation/script.h"

#include <sstream>

namespace platform {

std::optional<std::pair<std::string, std::string>> take_quoted(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '"') return std::nullopt;
    std::string out;
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            out += n == 'n' ? '\n' : n;
        } else if (c == '"') {
            return std::make_pair(out, text.substr(i + 1));
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            auto q = take_quoted(text.substr(i));
            if (!q) return std::nullopt;
            words.push_back(q->first);
            // The remainder is the tail of text, so its length gives the place after the closing
            // quote: in "a b" c, 7 characters less the 2 left puts i at 5.
            i = text.size() - q->second.size();
            continue;
        }
        // A bare word; a selector like text="a b" keeps its quoted part whole.
        std::string word;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            if (text[i] == '"') {
                auto q = take_quoted(text.substr(i));
                if (!q) return std::nullopt;
                word += q->first;
                i = text.size() - q->second.size();
            } else {
                word += text[i++];
            }
        }
        words.push_back(word);
    }
    return words;
}

Result<std::vector<ScriptLine>> parse_script(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the number matches the line in the file.
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A "#" outside quotes starts a comment.
        bool quoted = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            // Skipping the escaped character keeps \" from ending the string, as take_quoted reads
            // it; a # after it is still quoted.
            if (raw[i] == '\\' && quoted) {
                ++i;
            } else if (raw[i] == '"') {
                quoted = !quoted;
            } else if (raw[i] == '#' && !quoted) {
                raw.resize(i);
                break;
            }
        }
        size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        size_t end = raw.find_first_of(" \t", start);
        ScriptLine line;
        line.number = number;
        line.command =
            raw.substr(start, end == std::string::npos ? std::string::npos : end - start);
        line.rest = end == std::string::npos ? "" : raw.substr(end + 1);
        auto words = split_words(line.rest);
        if (!words) return Error(std::to_string(number) + ": unterminated string");
        line.args = std::move(*words);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace platform
