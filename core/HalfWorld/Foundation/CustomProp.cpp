/*
 * Works out a custom prop's key, drawing size and footprint from its name and size word. Only the
 * drawing size looks at both; a size word other than small, large or house falls through to the
 * middle values for drawing and footprint.
 */
#include "core/HalfWorld/Foundation/LayoutPlan.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <string_view>

namespace dioravel {

namespace {

constexpr std::string_view tallWords[] = { "lighthouse", "tower", "obelisk", "spire", "totem", "pillar", "mast", "flag", "column", "minaret", "beacon" };
constexpr std::string_view wideWords[] = { "ship", "wreck", "boat", "galleon", "bridge", "wall", "train", "whale", "dragon" };

template<std::size_t N>
bool mentionsAny(const std::string& text, const std::string_view (&words)[N])
{
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

}

// Lowercases the name and joins its letter and number pieces with hyphens: "Red Ship" becomes
// "red-ship", and a name with neither gives an empty key.
std::string LayoutPlan::CustomProp::key() const
{
    std::string lower = Text::lowercased(name);
    std::string joined;
    for (std::string_view piece : Text::split(lower, [](std::string_view c) { return !Text::isLetter(c) && !Text::isNumber(c); })) {
        if (!joined.empty())
            joined += '-';
        joined += piece;
    }
    return joined;
}

LayoutPlan::CustomProp::Size LayoutPlan::CustomProp::artSize() const
{
    if (size == "house")
        return { 76, 78 };
    std::string lower = Text::lowercased(name);
    bool tall = mentionsAny(lower, tallWords);
    // Tall wins over wide: "flagship" contains both "flag" and "ship", so at large it gets 56 by
    // 128.
    bool wide = !tall && mentionsAny(lower, wideWords);
    // Small has no wide shape, so a small boat gets 24 by 30.
    if (size == "small")
        return tall ? Size { 20, 40 } : Size { 24, 30 };
    if (size == "large")
        return tall ? Size { 56, 128 } : (wide ? Size { 128, 88 } : Size { 108, 120 });
    return tall ? Size { 32, 70 } : (wide ? Size { 64, 48 } : Size { 44, 54 });
}

int LayoutPlan::CustomProp::footTiles() const
{
    if (size == "small")
        return 1;
    if (size == "large")
        return 6;
    return size == "house" ? 4 : 3;
}

int LayoutPlan::CustomProp::footDepth() const
{
    if (size == "small")
        return 1;
    if (size == "large")
        return 4;
    return size == "house" ? 3 : 2;
}

}
