/*
 * Turns the words of a prompt into a world idea: a preset picked by keyword score, then adjusted
 * by further words. matched gives the best-scoring preset or nothing, and biome looks one up by
 * key. Both hand out copies, so applyModifiers can rewrite its idea without touching the shared
 * table. The modifiers run in a fixed order and later ones can override earlier ones, so moving a
 * step can change the result. Only the side of an added sea is random.
 */
#include "core/HalfWorld/Planning/Keywords.h"

#include "core/HalfWorld/Planning/OpaqueColour.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "platform/runloop/RandomSource.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace dioravel::Keywords {

namespace {

using Kind = WorldIdea::Kind;
using Sea = WorldSpec::SeaSide;
using Windows = WorldSpec::Windows;
using Trees = WorldSpec::Trees;
using Bushes = WorldSpec::Bushes;
using Walls = WorldSpec::Walls;

// ground, stone, brick, wood, bark, leaves, needles, water, accent, flower, shadow
constexpr BaseColors colors(std::uint32_t ground, std::uint32_t stone, std::uint32_t brick, std::uint32_t wood,
    std::uint32_t bark, std::uint32_t leaves, std::uint32_t needles, std::uint32_t water, std::uint32_t accent,
    std::uint32_t flower, std::uint32_t shadow)
{
    // The values must follow the field order of BaseColors; the parameters share one type, so two
    // swapped colours would still compile.
    return { opaque(ground), opaque(stone), opaque(brick), opaque(wood), opaque(bark), opaque(leaves), opaque(needles), opaque(water),
        opaque(accent), opaque(flower), opaque(shadow) };
}

// One row of settings for the table below, filled by position. In Deep Wood, 2, 2, 0 are terraces,
// paving and ice sheets, and the closing 9, 2, 2, 5, 6 are bushes, clutter, ruins, rocks and
// flowers. Neighbouring numbers are all int, so reordering fields here shifts the meaning of the
// rows without an error.
struct Shape {
    bool snow;
    Sea sea;
    bool frozenSea;
    int terraces, paving, iceSheets;
    bool plaza;
    Windows windows;
    Walls walls;
    int wallHeight;
    bool streets;
    Trees trees;
    int treeCount;
    Bushes bushes;
    int bushCount, clutter, ruins, rocks, flowers;
};

WorldIdea idea(std::string name, Shape s, BaseColors colors, std::map<Kind, std::int64_t> features = {})
{
    WorldIdea idea;
    idea.name = std::move(name);
    idea.snow = s.snow;
    idea.sea = s.sea;
    idea.frozenSea = s.frozenSea;
    idea.terraces = s.terraces;
    idea.paving = s.paving;
    idea.iceSheets = s.iceSheets;
    idea.plaza = s.plaza;
    idea.windows = s.windows;
    idea.walls = s.walls;
    idea.wallHeight = s.wallHeight;
    idea.streets = s.streets;
    idea.trees = s.trees;
    idea.treeCount = s.treeCount;
    idea.bushes = s.bushes;
    idea.bushCount = s.bushCount;
    idea.clutter = s.clutter;
    idea.ruins = s.ruins;
    idea.rocks = s.rocks;
    idea.flowers = s.flowers;
    idea.colors = colors;
    idea.features = std::move(features);
    return idea;
}

// Short names for the table rows. Sea takes the plain none, so the other enums use noWindows,
// noTrees and noBushes, and leafyBush keeps clear of the leafy trees.
constexpr Sea none = Sea::none;
constexpr Windows square = Windows::square, arched = Windows::arched, noWindows = Windows::none;
constexpr Walls brick = Walls::brick, cliff = Walls::cliff;
constexpr Trees leafy = Trees::leafy, pine = Trees::pine, noTrees = Trees::none;
constexpr Bushes leafyBush = Bushes::leafy, berry = Bushes::berry, noBushes = Bushes::none;

bool has(const WordSet& set, std::string_view word) { return set.contains(std::string(word)); }

// No plural is tried here, so a list that wants both forms spells them out: "cliffs" is listed
// beside "cliff", while "lakes" does not match "lake".
bool saysExactly(const WordSet& set, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return has(set, word); });
}

// Raises a count but never lowers it: Sunny Cove has 7 palms and keeps them when 6 are wanted,
// while an idea without palms gets 6.
void want(WorldIdea& idea, Kind kind, std::int64_t count)
{
    std::int64_t& entry = idea.features[kind]; // a missing kind counts as 0
    entry = std::max(entry, count);
}

}

WordSet wordSet(std::string_view prompt)
{
    std::vector<std::string> words = Text::letterWords(prompt);
    return WordSet(words.begin(), words.end());
}

// Also accepts a word with an s added, so "dune" finds "dunes". The reverse does not hold, and an
// irregular plural needs its own entry, as "cacti" has.
bool says(const WordSet& set, std::span<const std::string_view> words)
{
    std::string plural;
    for (std::string_view word : words) {
        if (has(set, word))
            return true;
        plural.assign(word);
        plural += 's';
        if (set.contains(plural))
            return true;
    }
    return false;
}

bool says(const WordSet& set, std::initializer_list<std::string_view> words)
{
    return says(set, std::span<const std::string_view>(words.begin(), words.size()));
}

// Built on the first call and shared afterwards. The order of the rows decides ties in matched:
// "city" is a keyword of both city and town, and the city row wins because it comes first. In the
// same way "canyon" alone gives the desert, not the mountain.
const std::vector<Biome>& biomes()
{
    static const std::vector<Biome> presets {
        { "forest", { "forest", "wood", "woods", "grove", "jungle", "elf", "elven" },
            idea("Deep Wood", { false, none, false, 2, 2, 0, false, arched, brick, 2, false, leafy, 13, leafyBush, 9, 2, 2, 5, 6 },
                colors(0x5F7A2C, 0x7F8475, 0x6F7266, 0x7A5436, 0x8A7A62, 0x4F7A28, 0x24382E, 0x2F6C7A, 0x8E5A30, 0xD8D27A, 0x141C0C)) },
        { "autumn", { "autumn", "fall", "harvest", "pumpkin", "halloween", "orange" },
            idea("Autumn Hollow", { false, none, false, 2, 5, 0, false, square, brick, 2, false, leafy, 9, leafyBush, 5, 7, 1, 4, 3 },
                colors(0x9A8A3C, 0x938C80, 0x8A7C6E, 0x8E6440, 0x6E5A48, 0xC0702A, 0x2F4A3A, 0x3E6E86, 0xA8442C, 0xE0A040, 0x2A1A0C)) },
        { "desert", { "desert", "dune", "dunes", "sand", "oasis", "egypt", "canyon", "mesa" },
            idea("Sunbaked Ruins", { false, none, false, 3, 4, 0, true, arched, cliff, 2, false, noTrees, 0, leafyBush, 3, 4, 5, 7, 1 },
                colors(0xC9A86A, 0xB59A78, 0xB08A62, 0x8E6440, 0x8A7050, 0x8A9040, 0x4A5A30, 0x3A8E9E, 0x2E6E8E, 0xE8D8A8, 0x4A2810),
                { { Kind::cactus, 9 }, { Kind::palm, 2 } }) },
        { "beach", { "beach", "tropical", "island", "coast", "harbor", "harbour", "port", "pirate", "seaside" },
            idea("Sunny Cove", { false, Sea::west, false, 2, 5, 0, false, square, brick, 2, false, leafy, 6, leafyBush, 4, 8, 1, 5, 4 },
                colors(0xB9B26A, 0xB0A890, 0xA09482, 0x9A6E46, 0xA08A6A, 0x5E9A3A, 0x2F4A3A, 0x2E9AAE, 0xD06040, 0xF0E0B0, 0x2A2010),
                { { Kind::palm, 7 }, { Kind::cottage, 2 }, { Kind::stall, 2 } }) },
        { "snow", { "snow", "snowy", "winter", "ice", "icy", "frozen", "arctic", "tundra", "christmas", "frost" },
            idea("Frostfell", { true, none, true, 2, 4, 3, false, arched, brick, 2, false, pine, 8, berry, 4, 3, 3, 4, 3 },
                colors(0xDCE3EE, 0xA8A3AB, 0x978B7F, 0x8E6440, 0x6E6A60, 0x3D5A44, 0x24382E, 0x3A7F9E, 0xB8333A, 0xE9E6D2, 0x34406A)) },
        { "swamp", { "swamp", "bog", "marsh", "bayou", "witch", "murky" },
            idea("Murk Fen", { false, Sea::east, false, 1, 2, 0, false, noWindows, brick, 2, false, leafy, 7, leafyBush, 8, 2, 2, 3, 2 },
                colors(0x5E6A34, 0x6E7062, 0x5E6056, 0x5E4A32, 0x4E4A3A, 0x4A6230, 0x24382E, 0x3E5A3A, 0x6A4A8A, 0xB8C870, 0x101A10)) },
        { "blossom", { "cherry", "blossom", "sakura", "spring", "pink", "japan", "japanese", "zen", "garden" },
            idea("Blossom Terrace", { false, none, false, 3, 6, 0, true, arched, brick, 2, false, leafy, 7, leafyBush, 5, 3, 2, 4, 8 },
                colors(0x8EA048, 0xA4A098, 0x9A8C88, 0x8A5A3E, 0x5A4038, 0xE29AB0, 0x2F4A3A, 0x4A8EAE, 0xB83A48, 0xF4D0DC, 0x2A1A28)) },
        { "volcanic", { "volcano", "volcanic", "lava", "ash", "hell", "fire", "burnt", "obsidian" },
            idea("Ashen Reach", { false, Sea::east, false, 3, 3, 0, false, arched, brick, 2, false, noTrees, 0, noBushes, 0, 2, 5, 8, 0 },
                colors(0x5A5250, 0x6A6260, 0x5A4A46, 0x5A3A2A, 0x3A3030, 0x6A5A40, 0x2A2A24, 0xD0602A, 0xE08A2A, 0xE0A040, 0x200A08)) },
        { "ruins", { "ruin", "ruins", "ancient", "temple", "lost", "forgotten", "castle", "kingdom" },
            idea("Forgotten Keep", { false, none, false, 3, 7, 0, true, arched, brick, 2, false, leafy, 5, leafyBush, 5, 2, 7, 6, 4 },
                colors(0x7E8C3C, 0x9A988A, 0x8A867A, 0x7E5A3C, 0xB0AA98, 0x6A8430, 0x2F4A3A, 0x3A7F9E, 0x5A3A8E, 0xE0DCC0, 0x1A1C10)) },
        { "fae", { "mushroom", "fairy", "fae", "magic", "enchanted", "purple", "mystic", "crystal" },
            idea("Fae Glade", { false, none, false, 2, 3, 0, true, arched, brick, 2, false, leafy, 8, berry, 6, 2, 4, 4, 9 },
                colors(0x6A7A5A, 0x8E8A9E, 0x7E7690, 0x6E5A6E, 0xC8C0D0, 0x8A6AB0, 0x2A3A4A, 0x5A7ABE, 0xD07AB0, 0xF0E0A0, 0x1A1030)) },
        { "city", { "city", "tokyo", "downtown", "metropolis", "skyscraper", "skyscrapers", "urban", "neon", "street", "streets", "york", "shibuya", "osaka", "seoul", "london", "paris" },
            idea("Neon Ward", { false, none, false, 2, 8, 0, false, square, brick, 2, true, leafy, 3, leafyBush, 3, 4, 0, 1, 2 },
                colors(0x7A8A5A, 0x8E8E8E, 0x7E7A78, 0x6E5A48, 0x8A7A62, 0x5E8A3A, 0x2F4A3A, 0x3A6E9E, 0xD03A4A, 0xF0E0A0, 0x1A1A2A),
                { { Kind::townhouse, 6 }, { Kind::tower, 6 }, { Kind::stall, 2 }, { Kind::streetlamp, 6 } }) },
        { "eastTemple", { "temple", "temples", "pagoda", "shrine", "china", "chinese", "monastery", "kyoto", "dynasty", "buddhist", "torii", "shaolin" },
            idea("Temple Hill", { false, none, false, 3, 6, 0, false, noWindows, brick, 2, false, leafy, 6, leafyBush, 5, 1, 0, 4, 5 },
                colors(0x7E9040, 0x9A988C, 0x8A8478, 0x7A4A32, 0x5A4038, 0x5E8A3A, 0x2F4A3A, 0x3A7F9E, 0xB0302A, 0xE8C0C8, 0x1E1A10),
                { { Kind::pagoda, 2 }, { Kind::hall, 1 }, { Kind::lantern, 6 } }) },
        { "mountain", { "mountain", "mountains", "alpine", "alps", "peak", "peaks", "cliff", "cliffs", "canyon", "highland", "highlands", "himalaya", "ridge", "valley", "gorge" },
            idea("High Pass", { false, none, false, 3, 2, 0, false, noWindows, cliff, 4, false, pine, 9, leafyBush, 4, 1, 1, 7, 4 },
                colors(0x7A8A48, 0x8E8A84, 0x7E7A70, 0x7A5A3A, 0x6E5A48, 0x5E7A34, 0x2A4434, 0x3A7F9E, 0x8E3530, 0xE0D8F0, 0x1A1E24),
                { { Kind::crag, 5 } }) },
        { "town", { "town", "village", "market", "city", "medieval", "farm", "cozy", "hamlet" },
            idea("Market Town", { false, none, false, 3, 9, 0, false, square, brick, 2, false, leafy, 5, leafyBush, 4, 10, 1, 3, 5 },
                colors(0x8A9630, 0x9A9888, 0x9A6E5A, 0x8E6440, 0xD3D0BE, 0x768E2D, 0x2F4A3A, 0x3A7F9E, 0x2E5A8E, 0xE9E6D2, 0x1E2410),
                { { Kind::cottage, 6 }, { Kind::stall, 3 }, { Kind::streetlamp, 2 } }) },
    };
    return presets;
}

// Has no row in the table, so matched never returns it; it is reached through biome.
const WorldIdea& meadow()
{
    // The qualified name is needed because the variable being declared hides the function of the
    // same name.
    static const WorldIdea idea = Keywords::idea("Meadow",
        { false, none, false, 2, 5, 0, false, square, brick, 2, false, leafy, 6, leafyBush, 4, 5, 1, 4, 5 },
        colors(0x8A9630, 0x929384, 0x85837B, 0x8E6440, 0xD3D0BE, 0x768E2D, 0x2F4A3A, 0x3A7F9E, 0x8E3530, 0xE9E6D2, 0x1E2410));
    return idea;
}

// Each keyword found adds 1, however often the prompt repeats it. One prompt word can satisfy two
// keywords: "temples" scores 2 for eastTemple, through "temple" and "temples", but 1 for ruins.
// "temple" scores 1 for both, and ruins wins as the earlier row.
std::optional<WorldIdea> matched(std::string_view prompt)
{
    WordSet set = wordSet(prompt);
    const Biome* best = nullptr;
    int bestScore = 0;
    for (const Biome& preset : biomes()) {
        int score = 0;
        for (const std::string& word : preset.words)
            score += says(set, { std::string_view(word) });
        // Strictly greater keeps the earlier row on a tie and leaves best null when nothing
        // scores.
        if (score > bestScore) {
            best = &preset;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return best->idea;
}

// An unknown key is not reported: it gives the meadow, just as "meadow" itself does.
WorldIdea biome(std::string_view key)
{
    for (const Biome& preset : biomes()) {
        if (preset.key == key)
            return preset.idea;
    }
    return meadow();
}

void applyModifiers(WorldIdea& idea, std::string_view prompt, bool keepName, RandomSource& random)
{
    static constexpr std::string_view cityWords[] = { "city", "tokyo", "downtown", "metropolis", "skyscraper", "urban",
        "neon", "shibuya", "osaka", "seoul" };
    // The city words plus "modern", which lets an idea keep its towers but adds none.
    static constexpr std::string_view modernWords[] = { "city", "tokyo", "downtown", "metropolis", "skyscraper", "urban",
        "neon", "shibuya", "osaka", "seoul", "modern" };
    const WordSet set = wordSet(prompt);

    // An idea that is already snowy keeps its own colours, trees and ice, so Frostfell stays at 3
    // ice sheets instead of dropping to 2.
    if (saysExactly(set, { "snow", "snowy", "winter", "frozen", "icy", "arctic", "frost" }) && !idea.snow) {
        idea.snow = true;
        idea.colors.ground = opaque(0xDCE3EE);
        idea.colors.shadow = opaque(0x34406A);
        // Only leafy trees turn to pine; a treeless idea such as the desert stays treeless.
        if (idea.trees == leafy)
            idea.trees = pine;
        idea.iceSheets = 2;
    }
    // The coin is tossed only when a sea is added, so other prompts take nothing from random.
    // "cliff" is listed here too, so it can bring a sea as well as the cliff walls set further
    // down.
    if (saysExactly(set, { "sea", "ocean", "lake", "shore", "coast", "beach", "river", "cliff", "cliffs" }) && idea.sea == none)
        idea.sea = random.coin() ? Sea::west : Sea::east;
    // Forgotten Keep stays at its 7 ruins, while Meadow rises from 1 to 5.
    if (saysExactly(set, { "ruin", "ruins", "ancient", "temple", "abandoned" })) {
        idea.ruins = std::max<std::int64_t>(idea.ruins, 5);
        idea.plaza = true;
        idea.windows = arched;
    }
    // Holds only until the mountain step, which sets terraces to 3: "flat mountain" ends with 3.
    if (saysExactly(set, { "flat", "plain", "plains", "field", "fields", "meadow" }))
        idea.terraces = 1;
    if (saysExactly(set, { "bare", "barren", "empty", "wasteland" })) {
        idea.treeCount = std::min<std::int64_t>(idea.treeCount, 2);
        idea.flowers = 0;
    }
    if (says(set, { "pine", "fir", "spruce", "conifer", "evergreen", "taiga", "cedar" }) && idea.trees != noTrees)
        idea.trees = pine;
    if (says(set, { "cactus", "cacti", "saguaro" }))
        want(idea, Kind::cactus, 9);
    if (says(set, { "palm", "tropical", "oasis", "island" }))
        want(idea, Kind::palm, 6);
    if (says(set, cityWords)) {
        want(idea, Kind::tower, 6);
        want(idea, Kind::townhouse, 6);
        want(idea, Kind::streetlamp, 6);
        idea.streets = true;
        idea.paving = std::max<std::int64_t>(idea.paving, 8);
    }
    if (says(set, { "building", "house", "home", "cottage", "village", "town", "hamlet", "farm" }))
        want(idea, Kind::cottage, 5);
    if (says(set, { "shop", "market", "bazaar", "street" })) {
        want(idea, Kind::stall, 3);
        want(idea, Kind::townhouse, 3);
    }
    if (says(set, { "temple", "pagoda", "monastery", "buddhist", "china", "chinese" })) {
        want(idea, Kind::pagoda, 2);
        want(idea, Kind::hall, 1);
        want(idea, Kind::lantern, 6);
        // 0x8E3530 is the accent of Meadow and High Pass, so among the presets the temple words
        // recolour just those two, while "china" or "chinese" recolours any idea.
        if (idea.colors.accent == opaque(0x8E3530) || says(set, { "china", "chinese" }))
            idea.colors.accent = opaque(0xB0302A);
    }
    if (says(set, { "shrine", "torii", "japan", "japanese", "kyoto", "tokyo", "zen" })) {
        want(idea, Kind::torii, 2);
        want(idea, Kind::lantern, 4);
    }
    if (says(set, { "lamp", "lamppost", "streetlight" }))
        want(idea, Kind::streetlamp, 6);
    if (says(set, { "lantern" }))
        want(idea, Kind::lantern, 6);
    // Walls, height and terraces are replaced here, not raised, whatever the preset or the flat
    // step chose.
    if (says(set, { "mountain", "alpine", "alps", "peak", "cliff", "canyon", "highland", "himalaya", "gorge", "ridge" })) {
        idea.walls = cliff;
        idea.wallHeight = 4;
        idea.terraces = 3;
        want(idea, Kind::crag, 5);
    }
    // Leaves the height alone, so "mesa" keeps the desert's 2, whereas "canyon" is in both lists
    // and already has 4.
    if (says(set, { "desert", "dune", "canyon", "mesa" }))
        idea.walls = cliff;
    // Has to follow the steps that add features, since it takes some back. "london" picks Neon
    // Ward with 6 towers and 6 streetlamps; it is not among the modern words, so the towers go and
    // 2 lamps stay, while the 6 townhouses remain.
    if (!says(set, modernWords)) {
        idea.features.erase(Kind::tower);
        // Creates the entry at 0 when the idea has no streetlamps, and the minimum leaves it at 0.
        std::int64_t& lamps = idea.features[Kind::streetlamp];
        lamps = std::min<std::int64_t>(lamps, 2);
    }
    // The preset's name survives when keepName is set or the prompt yields no title.
    if (!keepName) {
        std::string title = WorldBuild::title(prompt);
        if (!title.empty())
            idea.name = std::move(title);
    }
}

}
