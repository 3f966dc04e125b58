/*
 * Turns a loosely filled idea into a world spec whose counts lie within fixed ranges. spec()
 * settles the name first, because the id is built from it, and takes the seed from the prompt
 * alone, so a prompt keeps its seed while the id's tail depends on the random source. It also
 * settles fields that depend on each other, such as ice sheets without snow or a tree count where
 * the kind is none.
 */
#include "core/HalfWorld/Planning/WorldIdea.h"

#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "platform/runloop/RandomSource.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace dioravel {

namespace {

constexpr std::size_t maxNameCharacters = 24;
constexpr std::size_t maxIDWords = 4;

// Clamps in 64 bits before narrowing to int, so a huge count lands on the high limit instead of
// wrapping.
int clamped(std::int64_t value, std::int64_t low, std::int64_t high) { return int(std::clamp(value, low, high)); }

bool separatesIDWords(std::string_view character) { return !(Text::isLetter(character) || Text::isNumber(character)); }

std::string specName(std::string_view ideaName)
{
    std::string_view trimmed = Text::trimmingWhitespaceAndNewlines(ideaName);
    if (trimmed.empty())
        return "New World";
    std::vector<std::string_view> characters = Text::graphemes(trimmed);
    if (characters.size() <= maxNameCharacters)
        return std::string(trimmed);
    // The cut falls at the end of the 24th grapheme, so no multi-byte character is split.
    const std::string_view& last = characters[maxNameCharacters - 1];
    return std::string(trimmed.substr(0, std::size_t(last.data() + last.size() - trimmed.data())));
}

}

WorldSpec WorldIdea::spec(std::string_view prompt, RandomSource& random) const
{
    WorldSpec spec;
    spec.name = specName(name);
    spec.id = makeID(spec.name, random);
    spec.prompt = std::string(prompt);
    spec.seed = WorldBuild::stableSeed(prompt);
    spec.layout = WorldSpec::Layout::generated;
    spec.palette = Palette::derived(colors, snow);
    spec.snow = snow;
    spec.sea = sea;
    // Snow freezes any sea even if the idea does not ask for it; without a sea the flag stays
    // false.
    spec.frozenSea = sea != WorldSpec::SeaSide::none && (frozenSea || snow);
    spec.terraces = clamped(terraces, 1, 3);
    // The seed's low two bits are set on top of 8, giving 8 to 11: a seed of 6 gives 2 | 8 = 10.
    spec.terraceDepth = int((spec.seed & 3) | 8);
    spec.paving = paving < 0 ? 0.0 : paving >= 10 ? 1.0
                                                  : double(paving) / 10;
    spec.iceSheets = snow ? clamped(iceSheets, 0, 5) : 0;
    spec.plaza = plaza;
    spec.windows = windows;
    spec.trees = trees;
    spec.treeCount = trees == WorldSpec::Trees::none ? 0 : clamped(treeCount, 0, 14);
    spec.bushes = bushes;
    spec.bushCount = bushes == WorldSpec::Bushes::none ? 0 : clamped(bushCount, 0, 10);
    spec.clutter = clamped(clutter, 0, 10);
    spec.ruins = clamped(ruins, 0, 8);
    spec.rocks = clamped(rocks, 0, 8);
    spec.flowers = double(clamped(flowers, 0, 10)) / 10;
    // The map is ordered by kind, the order in which a world lists its features.
    spec.features.emplace();
    for (auto [kind, count] : features) {
        // Kinds with a zero or negative count are left out, so the list may be present but empty.
        if (count > 0)
            spec.features->push_back({ kind, int(std::min<std::int64_t>(count, 14)) });
    }
    spec.walls = walls;
    spec.wallHeight = clamped(wallHeight, 2, 4);
    spec.streets = streets;
    return spec;
}

std::string WorldIdea::makeID(std::string_view name, RandomSource& random)
{
    std::string lower = Text::lowercased(name);
    std::vector<std::string_view> words = Text::split(lower, separatesIDWords);
    std::string id;
    for (std::size_t i = 0; i < std::min(words.size(), maxIDWords); ++i) {
        if (i > 0)
            id += '-';
        id += words[i];
    }
    if (id.empty())
        id = "world";
    id += '-';
    for (int i = 0; i < 4; ++i)
        id += idAlphabet[std::size_t(random.uniformInt(0, std::int64_t(idAlphabet.size()) - 1))];
    return id;
}

}
