#include "platform/desktop/QuotedPath.h"

namespace dioravel {

std::string quotedPath(const std::filesystem::path& path)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    const std::string& text = path.native();
    std::string quoted = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        case '\r': quoted += "\\r"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                quoted += "\\x";
                quoted += hexDigits[byte >> 4];
                quoted += hexDigits[byte & 0xf];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

}
