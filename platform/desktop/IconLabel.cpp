#include "platform/desktop/IconLabel.h"

#include "platform/stage/Font.h"
#include "platform/text/Text.h"
#include "platform/text/VisibleText.h"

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

// Widths in the label's face, of lines laid out in the name's direction.
struct Measure {
    int pixelSize = 0;
    Text::Direction direction = Text::Direction::leftToRight;

    int operator()(std::string_view text) const { return Font::width(text, pixelSize, Font::Style::sans, direction); }
};

// The most characters of [first, last), followed by `tail`, that fit; widths grow with the count.
std::size_t fitting(const Characters& characters, std::size_t first, std::size_t last, std::string_view tail,
    const Measure& widthOf, int maxWidth)
{
    std::size_t low = 0;
    std::size_t high = last - first;
    while (low < high) {
        std::size_t middle = (low + high + 1) / 2;
        if (widthOf(std::string(span(characters, first, first + middle)) + std::string(tail)) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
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

// The characters after which the first line may end, in increasing order: where the Unicode
// line-breaking rules allow, and after an underscore, which joins the words of file names where
// the rules see one word. Never inside the extension, nor at the end.
std::vector<std::size_t> breakPoints(std::string_view text, const Characters& characters, std::size_t extension)
{
    std::vector<std::size_t> points;
    std::size_t count = 0;
    std::size_t offset = 0;
    for (std::size_t at : Text::lineBreaks(text)) {
        // Breaks inside a character (none the rules allow) are skipped.
        for (; count < characters.size() && offset < at; ++count) {
            offset += characters[count].size();
            if (characters[count] == "_" && offset < at && count < extension && count + 1 < characters.size())
                points.push_back(count + 1);
        }
        if (offset == at && count <= extension && count < characters.size())
            points.push_back(count);
    }
    return points;
}

// The characters of the first line, when the name takes two or more lines of `fit` characters.
std::size_t firstLineEnd(std::string_view text, const Characters& characters, std::size_t fit, std::size_t extension,
    const Measure& widthOf, int maxWidth)
{
    std::vector<std::size_t> points = breakPoints(text, characters, extension);
    auto last = std::find_if(points.rbegin(), points.rend(), [fit](std::size_t point) { return point <= fit; });
    if (last != points.rend()) {
        // Where a reader expects it when the rest fits the second line, or when it keeps more
        // than half of what fits: the name is cut anyway.
        bool restFits = widthOf(span(characters, *last, characters.size())) <= maxWidth;
        if (restFits || *last > fit / 2)
            return *last;
    }
    // As many characters as fit, the extension kept whole.
    return fit > extension ? extension : fit;
}

// What the label shows of a name: a name that draws nothing a reader could see shows its scalars
// escaped; any other shows its hidden characters' stand-ins.
struct Shown {
    std::string text;
    bool escaped = false;
};

Shown shownText(std::string_view name, int pixelSize)
{
    // A visible ASCII character draws in the label's face: most names need no trial drawing.
    bool drawsAscii = std::any_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (name.empty() || drawsAscii)
        return { Text::withVisibleControls(name), false };
    auto drawn = Font::draw(name, pixelSize, Font::Style::sans);
    if (!drawn || drawn->inkedGlyphs > 0)
        return { Text::withVisibleControls(name), false };
    return { Text::escaped(name), true };
}

// The characters lines break between: grapheme clusters, or whole escapes.
Characters charactersOf(const Shown& shown)
{
    if (!shown.escaped)
        return Text::graphemes(shown.text);
    Characters escapes;
    std::string_view text = shown.text;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t next = std::min(text.find('\\', start + 1), text.size());
        escapes.push_back(text.substr(start, next - start));
        start = next;
    }
    return escapes;
}

}

Label layOut(std::string_view name, int pixelSize, int maxWidth)
{
    Shown shown = shownText(name, pixelSize);
    Measure widthOf { pixelSize, Text::paragraphDirection(shown.text) };
    if (shown.text.empty() || widthOf(shown.text) <= maxWidth)
        return { { shown.text }, widthOf.direction };
    Characters characters = charactersOf(shown);
    std::size_t extension = extensionStart(characters);
    // Always at least one character a line, even one wider than the line.
    std::size_t fit = std::max<std::size_t>(1, fitting(characters, 0, characters.size(), {}, widthOf, maxWidth));
    std::size_t first = std::max<std::size_t>(1, firstLineEnd(shown.text, characters, fit, extension, widthOf, maxWidth));
    std::string firstLine(span(characters, 0, first));
    std::string_view rest = span(characters, first, characters.size());
    if (widthOf(rest) <= maxWidth)
        return { { firstLine, std::string(rest) }, widthOf.direction };

    std::size_t tailStart = std::max(first, extension);
    std::string tail = std::string(ellipsis) + std::string(span(characters, tailStart, characters.size()));
    if (widthOf(tail) > maxWidth) {
        tailStart = characters.size();
        tail = ellipsis;
    }
    std::size_t kept = fitting(characters, first, tailStart, tail, widthOf, maxWidth);
    return { { firstLine, std::string(span(characters, first, first + kept)) + tail }, widthOf.direction };
}

}
