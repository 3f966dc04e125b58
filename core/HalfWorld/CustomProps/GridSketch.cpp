/*
 * Reads character pictures out of a model's reply and turns them into sketches. One path takes a
 * legend plus rows and gives each legend character its own part, material and tone. The other
 * takes bare rows of "#" and "." and fills them as one stone part. Both go line by line, trim each
 * line and skip what does not look like part of a picture, so stray prose need not spoil a reply.
 * Cell loops stop at each row's own end, so rows may differ in length.
 */
#include "core/HalfWorld/CustomProps/GridSketch.h"

#include "core/HalfWorld/CustomProps/ReplyText.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <map>

namespace dioravel {

namespace {

// Spaces, tabs and the other Unicode spaces at both ends.
std::string_view trimmed(std::string_view line)
{
    std::vector<std::string_view> characters = Text::graphemes(line);
    std::size_t from = 0, to = characters.size();
    // A line break does not count as blank, so trimming stops at one.
    auto blank = [](std::string_view c) { return Text::isWhitespace(Text::firstScalar(c)) && !Text::isNewline(Text::firstScalar(c)); };
    while (from < to && blank(characters[from]))
        ++from;
    while (to > from && blank(characters[to - 1]))
        --to;
    if (from == to)
        return {};
    // The characters are views into the line, so the result runs from the first kept character to
    // the end of the last without copying, and lives no longer than the line's text.
    const char* start = characters[from].data();
    const char* end = characters[to - 1].data() + characters[to - 1].size();
    return { start, std::size_t(end - start) };
}

}

std::optional<Sketch> GridSketch::parse(std::string_view reply, const PropMaterials& materials, bool partial)
{
    // The transparent comparison lets the map be searched with a string_view, without building a
    // string for each cell.
    std::map<std::string, PropMaterials::Found, std::less<>> legend;
    std::vector<std::vector<std::string_view>> rows; // the first maxSide characters of the first maxSide rows
    std::size_t rowCount = 0;
    std::size_t width = 0;
    bool gridMode = false;
    auto addRow = [&](std::string_view line) {
        // Rows past the limit are still counted but not stored, so a very long reply costs no more
        // than the first 64 rows.
        ++rowCount;
        std::vector<std::string_view> characters = Text::graphemes(line, maxSide);
        width = std::max(width, characters.size());
        if (rows.size() < std::size_t(maxSide))
            rows.push_back(std::move(characters));
    };
    for (std::string_view raw : ReplyText::lines(reply)) {
        std::string_view line = trimmed(raw);
        if (line.empty() || line.starts_with("```"))
            continue;
        // Six bytes are enough to recognise either heading, so "Legend:" and "GRID" work as well.
        std::string lower = Text::lowercased(line.substr(0, 6));
        if (lower.starts_with("legend")) {
            gridMode = false;
            continue;
        }
        if (lower.starts_with("grid")) {
            gridMode = true;
            continue;
        }
        if (gridMode) {
            addRow(line);
            continue;
        }
        // A legend entry is one character, a space and a material. "." is refused because it means
        // empty. A character named twice keeps its later material.
        if (std::size_t space = line.find(' '); space != std::string_view::npos) {
            std::string_view key = line.substr(0, space);
            if (key != "." && Text::graphemeCount(key) == 1) {
                legend[std::string(key)] = materials.lookup(trimmed(line.substr(space + 1)));
                continue;
            }
        }
        // Handles a reply without a "grid" heading: a line of at least 6 characters, all "." or
        // already in the legend, starts the grid. With s and b in the legend, "..bbss.." does,
        // while a short word does not.
        if (!legend.empty()) {
            std::vector<std::string_view> characters = Text::graphemes(line);
            bool rowLike = characters.size() >= 6 && std::ranges::all_of(characters, [&](std::string_view c) { return c == "." || legend.contains(c); });
            if (rowLike) {
                addRow(line);
                gridMode = true;
            }
        }
    }
    if (legend.empty() || rowCount == 0)
        return std::nullopt;
    const int W = int(std::min<std::size_t>(maxSide, width));
    const int H = int(std::min<std::size_t>(maxSide, rowCount));
    Sketch sketch(W, H, materials);
    std::map<std::string_view, int> parts;
    std::map<int, int> counts;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W && std::size_t(x) < rows[std::size_t(y)].size(); ++x) {
            std::string_view c = rows[std::size_t(y)][std::size_t(x)];
            auto entry = legend.find(c);
            if (c == "." || entry == legend.end())
                continue;
            // Parts are numbered by first appearance, from the top row down and left to right.
            // try_emplace keeps the number a character already has.
            int part = parts.try_emplace(c, int(parts.size())).first->second;
            std::size_t i = sketch.at(x, y);
            sketch.mat[i] = entry->second.material;
            sketch.tone[i] = entry->second.tone;
            sketch.part[i] = part;
            ++counts[part];
        }
    }
    // The negated cell count is the order: a body of 200 cells gets -200 and an eye of 3 gets -3,
    // so the eye ranks higher.
    for (const auto& [part, count] : counts)
        sketch.partOrder[part] = -count;
    for (std::size_t i = 0; i < sketch.part.size(); ++i) {
        if (sketch.part[i] >= 0 && counts[sketch.part[i]] < 4)
            sketch.detail[i] = 1;
    }
    if (partial && rowCount < 3)
        return std::nullopt;
    return sketch;
}

std::optional<std::vector<std::string>> GridSketch::parseSilhouette(std::string_view reply)
{
    // Accepted rows are rewritten with one byte per character, which lets silhouetteSketch use
    // byte positions as columns.
    std::vector<std::string> rows;
    for (std::string_view raw : ReplyText::lines(reply)) {
        std::string_view line = trimmed(raw);
        std::vector<std::string_view> characters = Text::graphemes(line);
        // A line with a space inside cannot be a row, which also drops the "size W H" line the
        // request asks for.
        if (characters.size() < 4 || line.find(' ') != std::string_view::npos || line.starts_with("`"))
            continue;
        bool solid = std::ranges::all_of(characters, [](std::string_view c) { return c == "#"; });
        bool dotted = std::ranges::any_of(characters, [](std::string_view c) { return c == "."; });
        if (!solid && !dotted)
            continue;
        std::string row;
        // Whatever is not "." counts as solid, so "..oo.." becomes "..##..".
        for (std::string_view c : characters)
            row += c == "." ? '.' : '#';
        rows.push_back(std::move(row));
    }
    if (rows.size() <= 3)
        return std::nullopt;
    return rows;
}

Sketch GridSketch::silhouetteSketch(const std::vector<std::string>& rows, const Palette& palette)
{
    PropMaterials materials(palette);
    std::size_t width = 0;
    for (const std::string& row : rows)
        width = std::max(width, row.size());
    const int W = int(std::min(maxSilhouettePixels, width));
    // The height limit follows from the width: 40 columns leave room for 262144 / 40 = 6553 rows.
    // A width of 0 is raised to 1 to avoid dividing by zero.
    const int H = int(std::min(maxSilhouettePixels / std::max<std::size_t>(W, 1), rows.size()));
    // Looked up before the materials are moved into the sketch on the next line.
    const int stone = materials.lookup("stone").material;
    Sketch sketch(W, H, std::move(materials));
    for (int y = 0; y < H; ++y) {
        const std::string& row = rows[std::size_t(y)];
        for (int x = 0; x < W && std::size_t(x) < row.size(); ++x) {
            if (row[std::size_t(x)] != '#')
                continue;
            std::size_t i = sketch.at(x, y);
            sketch.mat[i] = stone;
            sketch.part[i] = 0;
        }
    }
    sketch.partOrder[0] = 0;
    return sketch;
}

}
