/*
 * Parses a C string with strtod and accepts it only when the parse reaches the terminator, so
 * "12px" gives none and "1.5" passes.
 */
#include "core/Primitives/WholeNumber.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace dioravel {

std::optional<double> wholeNumber(const char* text)
{
    // strtod skips leading white space itself, so it is refused here first.
    if (!text || !*text || std::string_view(" \t\n\v\f\r").find(*text) != std::string_view::npos)
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}
