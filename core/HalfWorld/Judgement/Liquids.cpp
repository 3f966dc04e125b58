/*
 * Decides a world's liquid: an explicit, recognised name in the spec wins, and anything else is
 * judged from a Key. The Key holds copies of the spec's inputs, and the memo runs the judgement
 * only for a Key it has not met. A new input to the judgement must therefore join both Key and its
 * tie, or worlds that differ only in it would share an answer.
 */
#include "core/HalfWorld/Judgement/Liquids.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/JudgementMemo.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>

namespace dioravel::Liquids {

namespace {

// From this many border water tiles a map counts as open to the sea.
constexpr int seaBorder = 12;

// Every input the judgement reads. The map enters only as whether its border reaches seaBorder:
// no map and a map with a dry border are judged alike.
struct Key {
    std::string id;
    std::uint64_t seed;
    std::string biome;
    std::string prompt;
    std::string name;
    std::string skeleton;
    RGBA sea;
    bool snow;
    bool frozenSea;
    WorldSpec::SeaSide seaSide;
    bool openBorder;

    auto tied() const { return std::tie(id, seed, biome, prompt, name, skeleton, sea.r, sea.g, sea.b, sea.a, snow, frozenSea, seaSide, openBorder); }
    friend bool operator<(const Key& a, const Key& b) { return a.tied() < b.tied(); }
};

JudgementMemo<Key, Kind>& memo()
{
    static JudgementMemo<Key, Kind> instance;
    return instance;
}

bool hasWord(std::string_view text, std::initializer_list<std::string_view> words)
{
    return std::ranges::any_of(words, [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

Kind judge(const Key& key)
{
    const std::string text = Text::lowercased(key.prompt + " " + key.name + " " + key.skeleton);
    if (key.biome == "volcanic" || hasWord(text, { "lava", "volcan", "magma", "inferno", "molten" }))
        return Kind::lava;
    // A strongly red sea is lava: (200, 90, 40) passes both tests, while (200, 150, 40) fails
    // because 200 is not above 210.
    if (int(key.sea.r) > int(key.sea.g) + 60 && int(key.sea.r) > int(key.sea.b) + 60)
        return Kind::lava;
    // Stands after the lava tests, so a snowy volcanic world keeps its lava.
    if (key.frozenSea || key.snow)
        return Kind::ice;
    if (key.biome == "swamp"
        || hasWord(text, { "swamp", "bog", "marsh", "bayou", "mire", "fen", "haunted", "witch", "wetland", "mangrove" }))
        return Kind::swamp;
    if (key.seaSide != WorldSpec::SeaSide::none || key.biome == "beach")
        return Kind::sea;
    if (hasWord(text, { "sea", "ocean", "coast", "beach", "cove", "lagoon", "island", "harbor", "harbour", "port", "bay", "pirate", "lighthouse", "shore", "reef" }))
        return Kind::sea;
    // From here no word or flag has named a liquid, and a border with fewer than 12 water tiles
    // means enclosed water.
    if (!key.openBorder)
        return Kind::pond;
    // Water reaching the border is sea unless the words speak of a river or lake.
    return hasWord(text, { "river", "stream", "creek", "lake", "pond", "oasis" }) ? Kind::pond : Kind::sea;
}

}

Kind kind(const WorldSpec& spec, int borderWater)
{
    if (spec.liquid) {
        if (auto named = fromRawValue<Kind>(*spec.liquid)) {
            bool frozen = spec.snow || spec.frozenSea;
            // Only pond and swamp freeze; a named sea or lava stays as named.
            return frozen && (*named == Kind::pond || *named == Kind::swamp) ? Kind::ice : *named;
        }
    }
    // Borders of 0 and 11 tiles give equal keys, and so do 12 and 50.
    Key key { spec.id, spec.seed, spec.plan && spec.plan->biome ? *spec.plan->biome : std::string(), spec.prompt.value_or(""),
        spec.name, spec.skeleton.value_or(""), spec.palette.sea, spec.snow, spec.frozenSea, spec.sea,
        borderWater >= seaBorder };
    return memo().get(key, [&] { return judge(key); });
}

std::uint64_t judgements()
{
    return memo().judged();
}

}
