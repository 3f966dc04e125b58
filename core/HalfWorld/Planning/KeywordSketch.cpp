/*
 * Sketches a layout plan from a description by word lists alone. The words choose a biome, the
 * biome chooses a routine that paints a character grid, and that routine hands back a landmark
 * cell around which the things named in the text are marked. One seeded Grid supplies the
 * randomness for all of it, so the order of the draws is part of the result: a draw added, dropped
 * or moved changes what follows for the same seed.
 */
#include "core/HalfWorld/Planning/KeywordSketch.h"

#include "core/HalfWorld/Planning/KeywordSketchGrid.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>

namespace dioravel::KeywordSketch {

namespace {

using Side = Grid::Side;
using WordList = std::initializer_list<std::string_view>;

struct BiomeWords {
    std::string_view key;
    std::vector<std::string_view> words;
};

// Order decides, since the first list with a hit wins: "snowy mountain" reaches snow before
// mountain and is snow, and "haunted forest" is a swamp.
const std::array<BiomeWords, 14>& biomeWords()
{
    static const std::array<BiomeWords, 14> lists { {
        { "city", { "city", "tokyo", "downtown", "metropolis", "skyscraper", "urban", "neon", "shibuya", "osaka", "seoul", "york", "london", "paris" } },
        { "eastTemple", { "temple", "pagoda", "shrine", "monastery", "chinese", "china", "kyoto", "torii", "zen", "dynasty" } },
        { "swamp", { "swamp", "bog", "marsh", "bayou", "witch", "fen", "haunted" } },
        { "snow", { "snow", "snowy", "winter", "ice", "icy", "frozen", "arctic", "tundra", "frost" } },
        { "desert", { "desert", "dune", "oasis", "sand", "egypt", "mesa", "sahara" } },
        { "beach", { "lagoon", "beach", "tropical", "island", "coast", "harbor", "harbour", "port", "seaside", "bay", "flamingo", "cove", "pirate", "shipwreck", "lighthouse" } },
        { "mountain", { "mountain", "alpine", "peak", "cliff", "canyon", "highland", "ridge", "gorge" } },
        { "town", { "town", "village", "market", "medieval", "hamlet", "farm", "cozy", "bazaar" } },
        { "volcanic", { "volcano", "volcanic", "lava", "ash" } },
        { "blossom", { "cherry", "blossom", "sakura" } },
        { "forest", { "forest", "wood", "woods", "grove", "jungle", "bamboo" } },
        { "ruins", { "ruin", "ruins", "ancient", "castle", "kingdom" } },
        { "fae", { "fairy", "fae", "mushroom", "enchanted", "magic", "candy", "lollipop", "sweets", "gingerbread" } },
        { "autumn", { "autumn", "fall", "harvest", "pumpkin" } },
    } };
    return lists;
}

constexpr std::string_view waterWords[] { "lagoon", "lake", "pond", "oasis", "pool", "loch" };
constexpr std::string_view riverWords[] { "river", "stream", "creek", "canal" };
constexpr std::string_view coastWords[] { "coast", "beach", "sea", "ocean", "harbor", "harbour", "bay", "port", "shore" };
// " with a dragon" matches both " with a " and " with "; the second reading loses its article in
// phraseAfter and is dropped as a duplicate.
constexpr std::array<std::string_view, 7> separators { " with a ", " with an ", " with ", " and a ", " and an ", " featuring a ", " near a " };
constexpr std::array<std::string_view, 4> skippedLeading { "a", "an", "the", "some" };
constexpr std::array<std::string_view, 14> nouns { "flamingo", "dragon", "statue", "fountain", "windmill", "lighthouse",
    "castle", "hut", "boat", "ship", "well", "totem", "obelisk", "pyramid" };
constexpr std::array<std::string_view, 8> flockWords { "flamingo", "bird", "duck", "swan", "goose", "sheep", "cow", "deer" };
constexpr std::array<std::string_view, 8> largeWords { "castle", "temple", "tower", "statue", "pyramid", "lighthouse", "windmill", "hut" };

constexpr std::size_t maxPhraseWords = 3;
constexpr std::size_t maxNamedThings = 3;

// Matches substrings, unlike the word sets, so a phrase such as "pink flamingos" counts as a
// flamingo.
template<std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

bool is(std::string_view key, WordList keys) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// The phrase named right after one separator: the first piece up to ",", "." or ";", cut before
// " and ", leading articles skipped, at most three words.
std::string phraseAfter(std::string_view rest)
{
    std::vector<std::string_view> pieces = Text::split(rest, [](std::string_view c) { return c == "," || c == "." || c == ";"; });
    if (pieces.empty())
        return {};
    std::string_view piece = pieces.front();
    // "a hut and a boat" yields "hut" here; the boat is found through the " and a " separator.
    if (std::size_t cut = piece.find(" and "); cut != std::string_view::npos)
        piece = piece.substr(0, cut);
    std::vector<std::string_view> words = Text::split(piece, " ");
    std::size_t first = 0;
    while (first < words.size() && std::find(skippedLeading.begin(), skippedLeading.end(), words[first]) != skippedLeading.end())
        ++first;
    std::string phrase;
    for (std::size_t i = first; i < words.size() && i < first + maxPhraseWords; ++i) {
        if (!phrase.empty())
            phrase += ' ';
        phrase += words[i];
    }
    return phrase;
}

// One painting routine per landscape. Each paints in layers, so the order of its calls matters,
// and returns the landmark cell. The three flags say which water words the text held; a routine
// may paint water without them.
struct Shape {
    Grid& g;
    bool water;
    bool river;
    bool coast;

    Cell city()
    {
        // next(n) gives 0 to n - 1, so the rows fall at 2 or 3, 7 or 8, and 12 or 13, and never
        // touch.
        int r0 = 2 + g.next(2), r1 = 7 + g.next(2), r2 = 12 + g.next(2);
        int c0 = 4 + g.next(2), c1 = 10 + g.next(3), c2 = 16 + g.next(3), c3 = 21;
        for (int r : { r0, r1, r2 })
            g.rect(0, r, Grid::columns, 1, '=');
        for (int c : { c0, c1, c2, c3 })
            g.rect(c, 0, 1, Grid::rows, '=');
        // The plaza is in band 1 or 2 each way. Those bands are at least 3 wide and high, for
        // instance c1 = 12 and c2 = 16 leave columns 13 to 15, so the size test below cannot skip
        // it and landmark is set.
        int plazaColumn = 1 + g.next(2);
        int plazaRow = 1 + g.next(2);
        const std::array<std::pair<int, int>, 4> rowBands { { { 0, r0 }, { r0 + 1, r1 }, { r1 + 1, r2 }, { r2 + 1, Grid::rows } } };
        const std::array<std::pair<int, int>, 5> columnBands { { { 0, c0 }, { c0 + 1, c1 }, { c1 + 1, c2 }, { c2 + 1, c3 }, { c3 + 1, Grid::columns } } };
        Cell landmark;
        for (int rb = 0; rb < 4; ++rb) {
            auto [top, bottom] = rowBands[std::size_t(rb)];
            for (int cb = 0; cb < 5; ++cb) {
                auto [left, right] = columnBands[std::size_t(cb)];
                int width = right - left, height = bottom - top;
                if (width < 2 || height < 2)
                    continue;
                if (cb == plazaColumn && rb == plazaRow) {
                    g.rect(left, top, width, height, '+');
                    landmark = { (left + right) / 2, (top + bottom) / 2 };
                } else if (g.unit() < 0.15) {
                    g.rect(left, top, width, height, 'T');
                } else {
                    // A band of height 4 or more leaves its last row unpainted: of rows 3 to 7,
                    // 'B' fills 3 to 6.
                    g.rect(left, top, width, height >= 4 ? height - 1 : height, 'B');
                }
            }
        }
        if (river || coast)
            g.coast(g.next(2) == 0 ? Side::right : Side::bottom, 3);
        return landmark;
    }

    Cell town()
    {
        int cx = 10 + g.next(4), cy = 7 + g.next(3);
        g.blob(12, 2, 11, 3.5, '#', 0.35);
        g.rect(cx - 2, cy - 1, 5, 3, '+');
        // The plaza is painted around (cx, cy) and four roads run from it, one to each edge. Every
        // end is drawn near the plaza's own column or row, here within 2 columns.
        int target = cx + g.next(5) - 2;
        g.path({ cx, cy }, { target, 0 }, false, '=');
        target = cy + g.next(6) - 2;
        g.path({ cx, cy }, { 0, target }, false, '=');
        target = cy + g.next(6) - 2;
        g.path({ cx, cy }, { 23, target }, false, '=');
        target = cx + g.next(9) - 4;
        g.path({ cx, cy }, { target, 15 }, false, '=');
        g.ring({ cx, cy }, 4, 'B', 7, ".");
        g.ring({ cx, 2 }, 7, 'B', 3, "#");
        g.scatterBlobs('T', 4, 1.6, ".");
        if (water || g.unit() < 0.5) {
            int pondColumn = g.next(18) + 3;
            g.blob(pondColumn, 13, 3, 1.6, '~', 0.3, ".");
        }
        return { cx, cy };
    }

    // Serves both eastTemple and mountain. The flag gives a mountain its river without a river
    // word; a temple needs the word.
    Cell highlands(bool mountain)
    {
        g.blob(12, 3, 14, 6.5, '#', 0.45);
        int spurColumn = g.next(18) + 3;
        g.blob(spurColumn, 9, 4, 2.5, '#', 0.3);
        int tx = g.next(8) + 8;
        g.rect(tx - 2, 2, 5, 3, '+');
        int end = tx + g.next(13) - 6;
        g.path({ tx, 3 }, { end, 15 }, true, '=');
        g.scatterBlobs('T', 6, 1.4, ".#");
        if (mountain || river)
            g.river({ g.next(20) + 2, 0 });
        if (water)
            g.blob(18, 13, 4, 2, '~', 0.3);
        return { tx, 3 };
    }

    Cell swamp()
    {
        for (int i = 0; i < 7; ++i) {
            // Each value is drawn in a statement of its own, because C++ leaves the order of
            // function arguments open and the stream must be read in one fixed order.
            int cx = g.next(22) + 1;
            int cy = g.next(14) + 1;
            int rx = g.next(3) + 2;
            double ry = g.next(2) + 1.6;
            g.blob(cx, cy, rx, ry, '~', 0.45);
        }
        g.scatterBlobs(':', 4, 1.5, ".");
        g.scatterBlobs('T', 9, 1.3, ".:");
        int ix = g.next(8) + 8;
        int iy = g.next(6) + 5;
        // Painted after the water and the scatter, to give the landmark a patch of ground.
        g.blob(ix, iy, 3, 2.2, '.', 0.2);
        int end = iy + g.next(7) - 3;
        g.path({ ix, iy }, { 0, end }, true, ':');
        return { ix, iy };
    }

    Cell desert()
    {
        g.scatterBlobs(':', 6, 2.6, ".");
        double mesaColumn = g.unit() < 0.5 ? 3 : 20;
        g.blob(mesaColumn, 3, 5, 3.2, '#', 0.35);
        int ox = g.next(6) + 9;
        int oy = g.next(3) + 7;
        g.blob(ox, oy, 4, 2.6, '~', 0.3);
        g.dilate('~', ':', ".");
        // Six columns from the pool's centre, while its nominal radius is 4: with ox = 10 the pool
        // reaches about column 14 and the landmark is at 16.
        int px = ox + 6;
        g.path({ px, oy + 2 }, { px, 15 }, true, ':');
        return { px, oy + 2 };
    }

    Cell beach()
    {
        Cell landmark;
        // A lagoon is the default: the open coast needs a coast word and no water word, so
        // "tropical island" gets a lagoon.
        if (coast && !water) {
            g.coast(g.unit() < 0.5 ? Side::left : Side::bottom, 6);
            g.dilate('~', ':', ".");
            g.dilate(':', ':', ".");
            landmark = { 12, 8 };
        } else {
            int lx = g.next(5) + 10;
            int ly = g.next(3) + 7;
            g.blob(lx, ly, 8, 4.6, '~', 0.4);
            g.dilate('~', ':', ".");
            if (g.unit() < 0.6) {
                int barColumn = lx + g.next(7) - 3;
                g.blob(barColumn, ly, 1.6, 1, ':', 0.2);
            }
            // Up to 4 columns and 2 rows off the centre, well within the nominal radii of 8 and
            // 4.6, so the landmark falls in or near the water.
            int c = lx + g.next(9) - 4;
            int r = ly + g.next(5) - 2;
            landmark = { c, r };
        }
        g.scatterBlobs('T', 3, 1.3, ".");
        int start = g.next(10) + 3;
        g.path({ 23, start }, { 16, 12 }, true, ':');
        return landmark;
    }

    Cell snow()
    {
        g.blob(12, 2, 12, 4, '#', 0.35);
        int bx = g.next(7) + 9;
        g.rect(bx - 2, 4, 5, 1, '+');
        int end = bx + g.next(7) - 3;
        g.path({ bx, 5 }, { end, 15 }, false, '=');
        g.ring({ bx, 10 }, 4, 'B', 6, ".");
        // The pond goes to the side away from bx: 10 puts it at column 19, 13 at column 4.
        g.blob(bx < 12 ? 19 : 4, 11, 3.5, 2.2, '~', 0.3);
        g.scatterBlobs('T', 6, 1.3, ".#");
        return { bx, 2 };
    }

    Cell woods()
    {
        // The fill covers the whole grid, so it has to come first; clearing, paths and river are
        // then cut into it.
        g.fill('T');
        g.blob(12, 8, 7, 4.5, '.', 0.35);
        int west = g.next(10) + 3;
        g.path({ 12, 8 }, { 0, west }, true, ':');
        int east = g.next(10) + 3;
        g.path({ 12, 8 }, { 23, east }, true, ':');
        g.river({ g.next(16) + 4, 0 });
        g.blob(12, 3, 6, 2.4, '#', 0.3, "T.");
        return { 12, 8 };
    }

    Cell open()
    {
        int hillColumn = g.next(12) + 6;
        g.blob(hillColumn, 2, 9, 3.6, '#', 0.4);
        int pondColumn = g.next(16) + 4;
        g.blob(pondColumn, 11, 3.6, 2, '~', 0.35);
        int start = g.next(5) + 5;
        int end = g.next(5) + 5;
        g.path({ 0, start }, { 23, end }, true, '=');
        g.scatterBlobs('T', 5, 1.6, ".");
        return { 12, 7 };
    }

    Cell paint(std::string_view key)
    {
        if (key == "city")
            return city();
        if (key == "town")
            return town();
        if (key == "eastTemple" || key == "mountain")
            return highlands(key == "mountain");
        if (key == "swamp")
            return swamp();
        if (key == "desert")
            return desert();
        if (key == "beach")
            return beach();
        if (key == "snow")
            return snow();
        if (is(key, { "forest", "fae", "autumn", "blossom" }))
            return woods();
        // volcanic, ruins and meadow have no routine of their own and end up here, while the plan
        // keeps their key as its biome.
        return open();
    }
};

}

Keywords::WordSet words(std::string_view description) { return Keywords::wordSet(description); }

std::string biome(std::string_view description)
{
    Keywords::WordSet set = words(description);
    for (const BiomeWords& list : biomeWords()) {
        if (Keywords::says(set, list.words))
            return std::string(list.key);
    }
    return "meadow";
}

// Phrases found after separators come first, in the order of the separator list and not of the
// text. In "lake near a hut and a tower" the tower is listed before the hut. Order matters because
// plan keeps the first three and puts the first on the landmark.
std::vector<std::string> namedThings(std::string_view description)
{
    std::string lower = Text::lowercased(description);
    std::vector<std::string> things;
    auto add = [&](std::string phrase) {
        if (!phrase.empty() && std::find(things.begin(), things.end(), phrase) == things.end())
            things.push_back(std::move(phrase));
    };
    for (std::string_view separator : separators) {
        for (std::size_t at = lower.find(separator); at != std::string::npos; at = lower.find(separator, at + separator.size()))
            add(phraseAfter(std::string_view(lower).substr(at + separator.size())));
    }
    Keywords::WordSet set = words(description);
    for (std::string_view noun : nouns) {
        if (!Keywords::says(set, { noun }))
            continue;
        // A noun already inside a phrase is left out: "red dragon" covers "dragon".
        bool named = std::any_of(things.begin(), things.end(), [&](const std::string& thing) { return thing.find(noun) != std::string::npos; });
        if (!named)
            things.emplace_back(noun);
    }
    return things;
}

LayoutPlan plan(std::string_view description, std::uint64_t seed)
{
    Grid grid(seed);
    std::string key = biome(description);
    Keywords::WordSet set = words(description);
    Shape shape { grid, Keywords::says(set, waterWords), Keywords::says(set, riverWords), Keywords::says(set, coastWords) };

    Cell landmark = shape.paint(key);
    // woods() and highlands() see to rivers themselves, so their keys are skipped to keep out a
    // second one.
    if (shape.river && !is(key, { "forest", "fae", "autumn", "blossom", "mountain", "eastTemple" }))
        grid.river({ grid.next(18) + 3, 0 });
    if (shape.coast && key != "beach" && key != "city")
        grid.coast(Side::left, 4);

    LayoutPlan plan;
    std::vector<std::string> things = namedThings(description);
    // The minimum keeps resize from growing a short list with empty names.
    things.resize(std::min(things.size(), maxNamedThings));
    bool first = true;
    for (const std::string& thing : things) {
        bool flock = containsAny(thing, flockWords);
        // Flock words are tested first, so "duck statue" makes five small markers, not one large.
        std::string size = flock ? "small" : containsAny(thing, largeWords) ? "large"
                                                                            : "medium";
        for (int i = 0; i < (flock ? 5 : 1); ++i) {
            Cell cell = landmark;
            // The flag spans all things, so just the first marker is put on the landmark itself.
            // The rest are drawn up to 4 columns and 3 rows away: from (12, 8), columns 8 to 16
            // and rows 5 to 11. Two may share a cell and still both enter customs.
            if (!first) {
                int c = landmark.c + grid.next(9) - 4;
                int r = landmark.r + grid.next(7) - 3;
                cell = { c, r };
            }
            first = false;
            cell = { std::clamp(cell.c, 0, Grid::columns - 1), std::clamp(cell.r, 0, Grid::rows - 1) };
            grid.set(cell.c, cell.r, '*');
            plan.customs.push_back({ thing, thing, cell.c, cell.r, size, std::nullopt });
        }
    }
    // With nothing named the landmark is still marked in the grid, but no custom stands for it.
    if (plan.customs.empty())
        grid.set(landmark.c, landmark.r, '*');

    plan.grid = grid.rowStrings();
    plan.biome = key;
    return plan;
}

}
