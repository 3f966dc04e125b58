/*
 * Fits rows of map text to the plan's fixed width, reads cells out of the grid, and hashes plans
 * and their props. stripRow takes the frame off a row and normalize brings a row to exactly the
 * width, lined up with the row above if one is given; both return new text. cell and cells decode
 * rows through the same helper, so they agree on every position.
 */
#include "core/HalfWorld/Foundation/LayoutPlan.h"

#include "core/HalfWorld/Foundation/Hasher.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace dioravel {

namespace {

// Gives one byte per character: a multi-byte one becomes '.', b, t and R switch case, and whatever
// else the legend lacks becomes '.'.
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

// The cells of one row: its first 24 characters, "." past its end.
std::array<char, LayoutPlan::columns> rowCells(std::string_view row)
{
    std::array<char, LayoutPlan::columns> cells;
    cells.fill('.');
    std::vector<std::string_view> characters = Text::graphemes(row, LayoutPlan::columns);
    // A multi-byte character takes one cell as '?', so the cells after it keep their columns.
    for (std::size_t c = 0; c < characters.size(); ++c)
        cells[c] = characters[c].size() == 1 ? characters[c][0] : '?';
    return cells;
}

}

char LayoutPlan::cell(int c, int r) const
{
    // Positions outside the plan read the nearest edge cell, so cell(-1, 0) equals cell(0, 0).
    c = std::clamp(c, 0, columns - 1);
    r = std::clamp(r, 0, rows - 1);
    if (std::size_t(r) >= grid.size())
        return '.';
    return rowCells(grid[std::size_t(r)])[std::size_t(c)];
}

LayoutPlan::Cells LayoutPlan::cells() const
{
    Cells cells;
    for (std::size_t r = 0; r < std::size_t(rows); ++r) {
        if (r < grid.size())
            cells[r] = rowCells(grid[r]);
        else
            cells[r].fill('.');
    }
    return cells;
}

// Removes a leading row number with its bar, a closing bar and the spaces: "3 | B . T |" becomes
// "B.T".
std::string LayoutPlan::stripRow(std::string_view row)
{
    std::string_view text = Text::trimmingWhitespace(row);
    if (std::size_t bar = text.find('|'); bar != std::string_view::npos) {
        std::vector<std::string_view> before = Text::graphemes(text.substr(0, bar));
        // An empty prefix counts as numbered, so an opening bar goes too; after other text this
        // step leaves the bar.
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
    mapped.reserve(row.size());
    Text::visitGraphemes(row, [&](std::string_view character) { mapped += fittedCharacter(character); });
    const std::size_t n = mapped.size();
    const std::size_t width = columns;
    if (n == width)
        return mapped;

    // The candidates: every 24-character window of a long row; a short row padded with k copies
    // of its first character before it and the rest of its last after it.
    const std::size_t count = n > width ? n - width + 1 : width - n + 1;
    // For 26 characters count is 3 and i is how many are skipped in front; for 22 it is also 3 and
    // i is the padding in front. An empty row becomes all '.'.
    auto candidate = [&](std::size_t i) {
        if (n > width)
            return mapped.substr(i, width);
        const char first = n ? mapped.front() : '.';
        const char last = n ? mapped.back() : '.';
        return std::string(i, first) + mapped + std::string(width - n - i, last);
    };
    // The middle candidate trims or pads both sides evenly, an odd character falling on the right.
    if (!above)
        return candidate((count - 1) / 2);

    // The first best-scoring candidate: the most cells equal to the row above.
    std::vector<std::string_view> aboveCharacters = Text::graphemes(*above, width);
    auto score = [&](std::string_view text) {
        int matches = 0;
        // At most 24 characters come from above and text has exactly 24, so text[i] stays in
        // range.
        for (std::size_t i = 0; i < aboveCharacters.size(); ++i)
            matches += aboveCharacters[i].size() == 1 && aboveCharacters[i][0] == text[i];
        return matches;
    };
    std::size_t best = 0;
    int bestScore = -1;
    for (std::size_t i = 0; i < count; ++i) {
        int candidateScore = n > width ? score(std::string_view(mapped).substr(i, width)) : score(candidate(i));
        // Strictly greater keeps the smallest i on a tie, and the start at -1 lets candidate 0 in
        // even with no matches.
        if (candidateScore > bestScore) {
            best = i;
            bestScore = candidateScore;
        }
    }
    return candidate(best);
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
    // Order counts, since each field is mixed into the running state; Hasher puts a list's length
    // before its elements, which marks where one list ends and the next begins.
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
