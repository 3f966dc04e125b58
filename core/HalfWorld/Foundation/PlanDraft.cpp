/*
 * Builds a layout plan from a model's written answer, one line at a time. feed() judges a line by
 * its key and by where the draft stands: before the map, inside it, among the props after it, or
 * past the end. inMap, mapDone and finished hold that place, so lines must be fed in their written
 * order. Usable lines are stored in the draft and reported as events, while unusable ones are
 * dropped without ending the reading. plan() gathers what has arrived, once there are enough map
 * rows.
 */
#include "core/HalfWorld/Foundation/PlanDraft.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>

namespace dioravel {

namespace {

constexpr int defaultDecorCount = 8;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The value of "KEY:" lines: the upper-cased line must begin with the key and a colon; the value
// is the rest of the trimmed line, in the model's own letter case, trimmed again.
std::optional<std::string_view> keyValue(std::string_view trimmed, std::string_view upper, std::string_view key)
{
    // The colon must follow the key directly, so "STYLES: x" is no STYLE line.
    if (!startsWith(upper, key) || upper.substr(key.size(), 1) != ":")
        return std::nullopt;
    std::vector<std::string_view> characters = Text::graphemes(trimmed);
    // Nothing after the colon is still a match, with an empty value; nullopt means that the key is
    // absent.
    if (characters.size() <= key.size() + 1)
        return std::string_view();
    // Counted in graphemes of the original line, because upper-casing can change byte lengths. For
    // "NAME: Fen", character 5 is the blank after the colon, and trimming leaves "Fen".
    std::string_view rest = trimmed.substr(std::size_t(characters[key.size() + 1].data() - trimmed.data()));
    return Text::trimmingWhitespace(rest);
}

// Cut at every bar, empty pieces dropped, each piece trimmed (a piece of blanks survives empty).
std::vector<std::string> parts(std::string_view value)
{
    std::vector<std::string> pieces;
    for (std::string_view piece : Text::split(value, "|"))
        pieces.emplace_back(Text::trimmingWhitespace(piece));
    return pieces;
}

std::vector<std::string_view> words(std::string_view value) { return Text::split(value, " "); }

std::optional<std::string> firstWord(std::string_view value)
{
    std::vector<std::string_view> all = words(value);
    if (all.empty())
        return std::nullopt;
    return std::string(all.front());
}

// The number characters of a text, in order.
std::string numberCharacters(std::string_view text)
{
    std::string digits;
    for (std::string_view character : Text::graphemes(text)) {
        if (Text::isNumber(character))
            digits += character;
    }
    return digits;
}

std::string withoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// Clamped in 64 bits before narrowing, so a huge number cannot wrap: 30 with a limit of 24 gives
// 23, and -3 gives 0.
int clampedCoordinate(std::int64_t value, int limit) { return int(std::clamp<std::int64_t>(value, 0, limit - 1)); }

}

// Strict: one optional sign, then ASCII digits only. "+7" gives 7 and "-3" gives -3; "", "5," and
// numbers too big for 64 bits give nullopt.
std::optional<std::int64_t> PlanDraft::wholeNumber(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    // from_chars takes a minus sign but no plus sign.
    std::string_view number = text.front() == '+' ? digits : text;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

// The order of the tests is the grammar. Section marks come first, then the keys allowed anywhere,
// even between map rows, then map rows, then props, and last the header keys.
std::optional<PlanDraft::Event> PlanDraft::feed(std::string_view line)
{
    const std::string_view t = Text::trimmingWhitespace(line);
    if (t.empty() || startsWith(t, "```"))
        return std::nullopt;
    const std::string upper = Text::uppercased(t);
    const std::size_t length = Text::graphemeCount(t);

    // One extra character after the colon is tolerated; a longer line does not open the map.
    if (upper == "MAP:" || (startsWith(upper, "MAP:") && length <= 5)) {
        inMap = true;
        return std::nullopt;
    }

    // A map without a single kept row does not count as done, so no prop lines are read after it.
    auto closeMap = [this] {
        if (inMap)
            mapDone = !grid.empty();
        else if (!grid.empty())
            mapDone = true;
        inMap = false;
    };
    if (startsWith(upper, "PROPS") && t.back() == ':') {
        closeMap();
        return grid.empty() ? std::nullopt : std::optional(Event::of(Event::Kind::mapDone));
    }
    // The length limit lets "END." through but keeps a prop line such as "end table 3 4" from
    // ending the draft.
    if (startsWith(upper, "END") && length <= 4) {
        closeMap();
        finished = true;
        return Event::of(Event::Kind::end);
    }

    if (auto value = keyValue(t, upper, "STYLE")) {
        std::vector<std::string> pieces = parts(*value);
        // "Soft Ink | thin lines" gives the style "softink" and the note "thin lines". A later
        // STYLE line replaces both, clearing the note if it has none.
        style = pieces.empty() ? std::nullopt : std::optional(withoutBlanks(Text::lowercased(pieces[0])));
        styleNote = pieces.size() < 2 ? std::nullopt : std::optional(pieces[1]);
        return Event::ofHeader("STYLE");
    }
    if (auto value = keyValue(t, upper, "LIQUID")) {
        // firstWord returns a string of its own, which is needed because the lower-cased text is a
        // temporary.
        liquid = firstWord(Text::lowercased(*value));
        return Event::ofHeader("LIQUID");
    }
    if (auto value = keyValue(t, upper, "BUILDING")) {
        std::vector<std::string> pieces = parts(*value);
        if (pieces.size() < 2 || pieces[0].empty() || buildings.size() >= maxBuildings)
            return std::nullopt;
        // Buildings carry no position of their own on the line, so the cell is 0, 0; "house" marks
        // the building design.
        LayoutPlan::CustomProp building { pieces[0], pieces[1], 0, 0, "house", 0 };
        buildings.push_back(building);
        return Event::ofCustom(std::move(building));
    }
    if (auto value = keyValue(t, upper, "DECOR"))
        return decorLine(*value);
    if (auto value = keyValue(t, upper, "CUSTOM"))
        return customLine(*value);

    // While the map is open, any line not matched above is tried as a row, so the header keys
    // further down are not recognized here.
    if (inMap)
        return mapRow(t);

    // Between the map and END each remaining line is tried as a prop, whatever it looks like.
    if (mapDone && !finished)
        return propLine(t);

    if (auto value = keyValue(t, upper, "NAME")) {
        name = std::string(*value);
        return Event::ofHeader("NAME");
    }
    if (auto value = keyValue(t, upper, "BIOME")) {
        biome = firstWord(*value);
        return Event::ofHeader("BIOME");
    }
    if (auto value = keyValue(t, upper, "SNOW")) {
        // Any value that begins with y counts as yes; everything else, an empty value included, is
        // no.
        snow = startsWith(Text::lowercased(*value), "y");
        return Event::ofHeader("SNOW");
    }
    if (auto value = keyValue(t, upper, "WALLS")) {
        walls = Text::lowercased(*value);
        return Event::ofHeader("WALLS");
    }
    if (auto value = keyValue(t, upper, "LIGHT")) {
        light = firstWord(Text::lowercased(*value));
        return Event::ofHeader("LIGHT");
    }
    if (auto value = keyValue(t, upper, "COLORS")) {
        for (std::string_view word : words(*value)) {
            std::vector<std::string_view> pieces = Text::split(word, "=");
            // A malformed pair is skipped alone and the others on the line still count; a repeated
            // name keeps its last valid colour.
            if (pieces.size() != 2)
                continue;
            if (std::optional<RGBA> colour = RGBA::fromHex(pieces[1]))
                colors[Text::lowercased(pieces[0])] = *colour;
        }
        return Event::ofHeader("COLORS");
    }
    return std::nullopt;
}

std::optional<PlanDraft::Event> PlanDraft::decorLine(std::string_view value)
{
    std::vector<std::string> pieces = parts(value);
    if (pieces.size() < 2 || pieces[0].empty())
        return std::nullopt;
    std::int64_t count = defaultDecorCount;
    // "about 10" gives 10. No digits, digits outside ASCII or an overflowing number give the
    // default of 8.
    if (pieces.size() > 2)
        count = wholeNumber(numberCharacters(pieces[2])).value_or(defaultDecorCount);
    std::string size = pieces.size() >= 4 ? Text::lowercased(pieces[3]) : "small";
    if (size != "small" && size != "medium")
        size = "small";
    // The count is held between 2 and 24, so a request for 1 becomes 2.
    LayoutPlan::CustomProp item { pieces[0], pieces[1], 0, 0, size, int(std::clamp<std::int64_t>(count, 2, 24)) };
    if (decor.size() < maxDecor)
        decor.push_back(item);
    return Event::ofCustom(std::move(item));
}

std::optional<PlanDraft::Event> PlanDraft::customLine(std::string_view value)
{
    // A custom prop after at least one row means that the map is over, even without a PROPS line.
    // This happens before the line is checked, so a rejected line closes the map too.
    if (inMap && !grid.empty()) {
        mapDone = true;
        inMap = false;
    }
    std::vector<std::string> pieces = parts(value);
    if (pieces.size() < 3)
        return std::nullopt;
    std::vector<std::int64_t> numbers;
    // Splitting at everything that is not a number reads "(12, 7)" and "c12 r7" alike as 12 and 7.
    // Extra numbers are ignored.
    for (std::string_view piece : Text::split(pieces[2], [](std::string_view c) { return !Text::isNumber(c); })) {
        if (std::optional<std::int64_t> number = wholeNumber(piece))
            numbers.push_back(*number);
    }
    if (numbers.size() < 2 || pieces[0].empty())
        return std::nullopt;
    std::string size = pieces.size() >= 4 ? Text::lowercased(pieces[3]) : "medium";
    if (size != "small" && size != "medium" && size != "large")
        size = "medium";
    // Out-of-range cells are moved to the edge: 30, 20 becomes 23, 15. The count stays unset, as
    // it is only for decor.
    LayoutPlan::CustomProp item { pieces[0], pieces[1], clampedCoordinate(numbers[0], LayoutPlan::columns),
        clampedCoordinate(numbers[1], LayoutPlan::rows), size, std::nullopt };
    customs.push_back(item);
    return Event::ofCustom(std::move(item));
}

std::optional<PlanDraft::Event> PlanDraft::mapRow(std::string_view t)
{
    std::string cleaned = LayoutPlan::stripRow(t);
    if (grid.size() >= LayoutPlan::rows)
        return std::nullopt;
    std::string kept;
    for (std::string_view character : Text::graphemes(cleaned)) {
        // b, R and t are not in the legend but are kept for normalize, which handles misspellings.
        // The size test drops characters of more than one byte.
        if (character.size() == 1 && (LayoutPlan::isLegend(character[0]) || character == "b" || character == "R" || character == "t"))
            kept += character;
    }
    // Rows have 24 cells; with fewer than 20 usable characters the line is taken for prose and
    // skipped.
    if (kept.size() < 20)
        return std::nullopt;
    std::optional<std::string_view> above;
    if (!grid.empty())
        above = grid.back();
    // above views the last stored row. normalize has returned its own string before push_back can
    // move the rows in memory, so the view is not used afterwards.
    grid.push_back(LayoutPlan::normalize(kept, above));
    // The sixteenth row closes the map by itself, so props may follow without a PROPS line.
    if (grid.size() == LayoutPlan::rows) {
        mapDone = true;
        inMap = false;
        return Event::ofRow(LayoutPlan::rows - 1);
    }
    return Event::ofRow(int(grid.size()) - 1);
}

std::optional<PlanDraft::Event> PlanDraft::propLine(std::string_view t)
{
    std::vector<std::string_view> all = words(t);
    if (all.size() < 3)
        return std::nullopt;
    // The last two words are the cell and all words before them the kind: "Street Lamp 5 7" gives
    // "street lamp" at 5, 7. The kind is not checked against the built-in ones here.
    std::optional<std::int64_t> c = wholeNumber(all[all.size() - 2]);
    std::optional<std::int64_t> r = wholeNumber(all[all.size() - 1]);
    if (!c || !r)
        return std::nullopt;
    std::string kind;
    for (std::size_t i = 0; i + 2 < all.size(); ++i)
        kind += (i ? " " : "") + std::string(all[i]);
    props.push_back({ Text::lowercased(kind), clampedCoordinate(*c, LayoutPlan::columns), clampedCoordinate(*r, LayoutPlan::rows) });
    return Event::of(Event::Kind::prop);
}

std::optional<LayoutPlan> PlanDraft::plan() const
{
    // Half of the 16 rows is the least that makes a plan; below that the caller gets none.
    if (grid.size() < 8)
        return std::nullopt;
    LayoutPlan plan;
    plan.grid.assign(grid.begin(), grid.begin() + std::ptrdiff_t(std::min<std::size_t>(grid.size(), LayoutPlan::rows)));
    const std::string last = plan.grid.back();
    // Missing southern rows repeat the last one: 10 rows are followed by six copies of the tenth.
    plan.grid.resize(LayoutPlan::rows, last);
    plan.props = props;
    plan.customs = customs;
    plan.biome = biome;
    plan.light = light;
    plan.style = style;
    plan.styleNote = styleNote;
    plan.liquid = liquid;
    // Empty lists leave the optional unset, so the plan tells "none given" apart from a list. The
    // draft's name, snow, walls and colors have no place in LayoutPlan and stay here.
    if (!decor.empty())
        plan.decor = decor;
    if (!buildings.empty())
        plan.buildings = buildings;
    return plan;
}

}
