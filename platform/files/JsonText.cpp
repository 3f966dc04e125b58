#include "platform/files/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace dioravel::JsonText {

namespace {

std::string where(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    std::string_view before = text.substr(0, offset);
    std::size_t line = std::size_t(std::count(before.begin(), before.end(), '\n')) + 1;
    std::size_t lineStart = before.rfind('\n');
    std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the first bracket that opens a level beyond maxDepth, if any. Brackets inside
// strings do not count; the text need not be valid.
std::size_t tooDeepAt(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The parser's own reason without its exception name, position and echo of the text read:
// "invalid literal; expected end of input".
std::string reasonOf(const nlohmann::json::exception& error)
{
    std::string_view text = error.what();
    std::string_view expected;
    if (std::size_t at = text.rfind("; expected "); at != std::string_view::npos)
        expected = text.substr(at);
    if (std::size_t dash = text.find(" - "); dash != std::string_view::npos)
        text.remove_prefix(dash + 3);
    else if (std::size_t bracket = text.find("] "); bracket != std::string_view::npos)
        text.remove_prefix(bracket + 2);
    text = text.substr(0, text.find(';'));
    return std::string(text).append(expected);
}

}

Result<nlohmann::json> parse(std::string_view text)
{
    if (std::size_t deep = tooDeepAt(text); deep != std::string_view::npos)
        return Error { "nested deeper than " + std::to_string(maxDepth) + " levels at " + where(text, deep) };
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // byte counts from 1 and points at the last character read.
        return Error { "not valid JSON at " + where(text, error.byte == 0 ? 0 : error.byte - 1) + ": " + reasonOf(error) };
    } catch (const nlohmann::json::exception& error) {
        return Error { "not valid JSON: " + reasonOf(error) };
    }
}

}
