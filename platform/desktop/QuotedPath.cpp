#include "platform/desktop/QuotedPath.h"

namespace dioravel {

namespace {

// Appends the byte, escaped when it is a control character (\n, \t, \r, \xNN).
void appendVisible(std::string& into, char c)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
    case '\n':
        into += "\\n";
        return;
    case '\t':
        into += "\\t";
        return;
    case '\r':
        into += "\\r";
        return;
    default:
        if (byte < 0x20 || byte == 0x7f) {
            into += "\\x";
            into += hexDigits[byte >> 4];
            into += hexDigits[byte & 0xf];
            return;
        }
        into += c;
    }
}

}

std::string quotedPath(const std::filesystem::path& path)
{
    std::string quoted = "\"";
    for (char c : path.native()) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        appendVisible(quoted, c);
    }
    return quoted + "\"";
}

std::string oneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        appendVisible(line, c);
    return line;
}

}
