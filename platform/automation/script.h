// The automation script: one command a line, "#" starts a comment, strings in double quotes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform {

struct ScriptLine {
    int number;
    std::string command;
    std::vector<std::string> args;  // quoted strings unquoted; bare words as they stand
    std::string rest;               // the text after the command (for JSON arguments)
};

// Splits a line into words; quoted strings keep their spaces and may escape \" and \\.
// Nothing on an unterminated string.
std::optional<std::vector<std::string>> split_words(const std::string& text);
// Parses the whole script; a malformed line refuses it ("LINE: why").
Result<std::vector<ScriptLine>> parse_script(const std::string& text);

// Reads one quoted string at the start of text (after spaces); returns it and the remainder.
std::optional<std::pair<std::string, std::string>> take_quoted(const std::string& text);

}  // namespace platform
