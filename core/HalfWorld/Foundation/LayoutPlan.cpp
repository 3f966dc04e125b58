#include "core/HalfWorld/Foundation/LayoutPlan.h"

#include "core/HalfWorld/Foundation/Hasher.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace dioravel {

namespace {

char fittedCharacter(std::string_view character)
{
    if (character.size() != 1)
        return '.';
    char c = character[0];
    switch (c) {
    case 'b':
        return 'B';
    case 't':
        return 'T';
    case 'R':
        return 'r';
    default:
        return LayoutPlan::isLegend(c) ? c : '.';
    }
}

int score(std::string_view candidate, const std::vector<std::string_view>& above)
{
    int matches = 0;
    std::size_t length = std::min(candidate.size(), above.size());
    for (std::size_t i = 0; i < length; ++i)
        matches += above[i].size() == 1 && above[i][0] == candidate[i];
    return matches;
}

}

char LayoutPlan::cell(int c, int r) const
{
    c = std::clamp(c, 0, columns - 1);
    r = std::clamp(r, 0, rows - 1);
    if (std::size_t(r) >= grid.size())
        return '.';
    const std::string& row = grid[std::size_t(r)];
    if (Text::isAscii(row))
        return std::size_t(c) < row.size() ? row[std::size_t(c)] : '.';
    std::vector<std::string_view> characters = Text::graphemes(row);
    if (std::size_t(c) >= characters.size())
        return '.';
    std::string_view character = characters[std::size_t(c)];
    return character.size() == 1 ? character[0] : '?';
}

std::string LayoutPlan::stripRow(std::string_view row)
{
    std::string_view text = Text::trimmingWhitespace(row);
    if (std::size_t bar = text.find('|'); bar != std::string_view::npos) {
        std::vector<std::string_view> before = Text::graphemes(text.substr(0, bar));
        bool numbered = std::all_of(before.begin(), before.end(), [](std::string_view c) { return c == " " || Text::isNumber(c); });
        if (numbered)
            text.remove_prefix(bar + 1);
    }
    if (!text.empty() && text.back() == '|') {
        std::vector<std::string_view> characters = Text::graphemes(text);
        if (characters.back() == "|")
            text.remove_suffix(1);
    }
    std::string cleaned;
    cleaned.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(cleaned), [](char c) { return c != ' '; });
    return cleaned;
}

std::string LayoutPlan::normalize(std::string_view row, std::optional<std::string_view> above)
{
    std::string mapped;
    for (std::string_view character : Text::graphemes(row))
        mapped += fittedCharacter(character);
    const int n = int(mapped.size());
    if (n == columns)
        return mapped;

    std::vector<std::string> candidates;
    if (n > columns) {
        for (int offset = 0; offset <= n - columns; ++offset)
            candidates.push_back(mapped.substr(std::size_t(offset), columns));
    } else {
        const int pad = columns - n;
        const char first = n ? mapped.front() : '.';
        const char last = n ? mapped.back() : '.';
        for (int k = 0; k <= pad; ++k)
            candidates.push_back(std::string(std::size_t(k), first) + mapped + std::string(std::size_t(pad - k), last));
    }

    if (!above)
        return candidates[(candidates.size() - 1) / 2];
    std::vector<std::string_view> aboveCharacters = Text::graphemes(*above);
    std::size_t best = 0;
    int bestScore = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        int candidateScore = score(candidates[i], aboveCharacters);
        if (candidateScore > bestScore) {
            best = i;
            bestScore = candidateScore;
        }
    }
    return candidates[best];
}

}

using dioravel::Hasher;
using dioravel::LayoutPlan;

std::size_t std::hash<LayoutPlan::PlannedProp>::operator()(const LayoutPlan::PlannedProp& prop) const noexcept
{
    return Hasher().add(prop.kind).add(prop.c).add(prop.r).value();
}

std::size_t std::hash<LayoutPlan::CustomProp>::operator()(const LayoutPlan::CustomProp& prop) const noexcept
{
    return Hasher().add(prop.name).add(prop.description).add(prop.c).add(prop.r).add(prop.size).add(prop.count).value();
}

std::size_t std::hash<LayoutPlan>::operator()(const LayoutPlan& plan) const noexcept
{
    return Hasher()
        .add(plan.grid)
        .add(plan.props)
        .add(plan.customs)
        .add(plan.biome)
        .add(plan.light)
        .add(plan.decor)
        .add(plan.style)
        .add(plan.styleNote)
        .add(plan.buildings)
        .add(plan.liquid)
        .add(plan.forest)
        .value();
}
