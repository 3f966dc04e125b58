#include "platform/desktop/IconLabel.h"

#include "platform/stage/Font.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace dioravel::IconLabel {

namespace {

constexpr std::string_view ellipsis = "\u2026";
// Longer endings after the last dot are part of the name, not an extension to keep.
constexpr std::size_t maxExtensionCharacters = 8;

using Characters = std::vector<std::string_view>;

// The text of characters [first, last) of the name.
std::string_view span(const Characters& characters, std::size_t first, std::size_t last)
{
    if (first >= last)
        return {};
    const char* begin = characters[first].data();
    const char* end = characters[last - 1].data() + characters[last - 1].size();
    return { begin, std::size_t(end - begin) };
}

int widthOf(std::string_view text, int pixelSize) { return Font::width(text, pixelSize, Font::Style::sans); }

// The most characters of [first, last), followed by `tail`, that fit; widths grow with the count.
std::size_t fitting(const Characters& characters, std::size_t first, std::size_t last, std::string_view tail, int pixelSize,
    int maxWidth)
{
    std::size_t low = 0;
    std::size_t high = last - first;
    while (low < high) {
        std::size_t middle = (low + high + 1) / 2;
        if (widthOf(std::string(span(characters, first, first + middle)) + std::string(tail), pixelSize) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// Not after a dot: that would leave the extension alone on the second line.
bool breaksAfter(std::string_view character)
{
    return character == " " || character == "-" || character == "_" || character == ",";
}

// Where the extension starts: the last dot that has a few characters after it and a name before.
std::size_t extensionStart(const Characters& characters)
{
    for (std::size_t k = characters.size(); k-- > 1;) {
        if (characters[k] != ".")
            continue;
        std::size_t after = characters.size() - k - 1;
        return after >= 1 && after <= maxExtensionCharacters ? k : characters.size();
    }
    return characters.size();
}

}

std::vector<std::string> lines(std::string_view name, int pixelSize, int maxWidth)
{
    if (name.empty() || widthOf(name, pixelSize) <= maxWidth)
        return { std::string(name) };
    Characters characters = Text::graphemes(name);
    // Always at least one character a line, even one wider than the line.
    std::size_t first = std::max<std::size_t>(1, fitting(characters, 0, characters.size(), {}, pixelSize, maxWidth));
    for (std::size_t k = first; k > first / 2; --k) {
        if (breaksAfter(characters[k - 1]) && k < characters.size()) {
            first = k;
            break;
        }
    }
    std::string firstLine(span(characters, 0, first));
    std::string_view rest = span(characters, first, characters.size());
    if (widthOf(rest, pixelSize) <= maxWidth)
        return { firstLine, std::string(rest) };

    std::size_t extension = std::max(first, extensionStart(characters));
    std::string tail = std::string(ellipsis) + std::string(span(characters, extension, characters.size()));
    if (widthOf(tail, pixelSize) > maxWidth) {
        extension = characters.size();
        tail = ellipsis;
    }
    std::size_t kept = fitting(characters, first, extension, tail, pixelSize, maxWidth);
    return { firstLine, std::string(span(characters, first, first + kept)) + tail };
}

}
