/*
 * Turns a world spec into a library context and uses that to pick sprites by seeded, weighted
 * draws. A generic pick goes through candidates, which filters one category by biome, time, gates
 * and tag rules and turns scores into weights; a named pick searches the whole library by synonyms
 * instead. Both end in weightedPick, which draws an asset and builds its art through prop. Decor
 * tries the named pick first and then falls back to the painted prop catalog. The order of the
 * context's biomes matters throughout, because the first one counts as primary.
 */
#include "core/HalfWorld/Library/LibraryPicker.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/LibraryCustoms.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/PropResolve.h"
#include "core/HalfWorld/Props/PropWords.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace dioravel {

namespace {

using Words = std::vector<std::string_view>;
using WordSet = std::set<std::string, std::less<>>;

bool holds(const auto& list, std::string_view word) { return std::ranges::find(list, word) != std::ranges::end(list); }

// False when either list is empty, so a gate without biomes can be opened by words alone.
bool sharesWith(const auto& a, const auto& b)
{
    return std::ranges::any_of(a, [&](const auto& w) { return holds(b, w); });
}

// A condition on an asset: it opens when the context has at least one of the words or at least one
// of the biomes.
struct Gate {
    Words words;
    Words biomes;
};

// Keyed by the id piece or tag that triggers the gate. The table is built once on first use, and
// its views point at string literals, so they stay valid for the whole run.
const std::map<std::string_view, Gate>& gates()
{
    static const std::map<std::string_view, Gate> table = [] {
        // Shared by the "snow" and "winter" gates, so the two open under the same conditions.
        Words snow { "snow", "snowy", "winter", "ice", "frozen", "arctic", "tundra", "frost" };
        Words cherry { "cherry", "blossom", "sakura", "spring", "japanese", "pink" };
        return std::map<std::string_view, Gate> {
            { "snow", { snow, { "arctic" } } },
            { "winter", { snow, { "arctic" } } },
            { "dead", { { "dead", "spooky", "haunted", "swamp", "graveyard", "witch", "bare", "withered", "wasteland" }, {} } },
            { "autumn", { { "autumn", "fall", "harvest", "maple", "orange" }, {} } },
            { "cherry", { cherry, {} } },
            { "blossom", { cherry, {} } },
            { "palm", { { "palm", "tropical", "beach", "island", "oasis", "lagoon", "caribbean", "jungle" }, {} } },
            { "bamboo", { { "bamboo", "zen", "japanese", "chinese", "panda", "jungle" }, {} } },
            { "cactus", { { "cactus", "desert", "western", "mesa", "canyon" }, { "desert" } } },
            { "joshua", { { "joshua", "desert", "western", "mojave" }, { "desert" } } },
            { "desert", { { "desert", "dune", "sand", "oasis", "canyon", "mesa" }, { "desert" } } },
            { "willow", { { "willow", "lake", "pond", "river", "swamp", "marsh", "stream" }, { "lake" } } },
            { "wheat", { { "farm", "field", "wheat", "harvest", "village", "hamlet", "barn" }, {} } },
            { "fantasy", { { "fantasy", "magic", "magical", "enchanted", "fairy", "fairytale", "faerie", "elf", "elven", "wizard", "witch", "dragon", "orc", "goblin", "dwarf", "dwarven", "troll", "ogre", "unicorn", "mystic", "mystical", "sorcerer", "kingdom", "realm", "mythical", "legendary", "spooky", "haunted", "halloween", "crystal", "glowing", "knight", "castle", "medieval", "quest", "dungeon", "treant", "golem", "mushroom" }, {} } },
        };
    }();
    return table;
}

// Maps a phrase to the tags or id parts that depict it. A phrase missing here isn't an error:
// named then derives a key from the phrase itself.
const std::map<std::string_view, Words>& synonyms()
{
    static const std::map<std::string_view, Words> table = [] {
        std::map<std::string_view, Words> t {
            { "lily pads", { "lily-pad", "lilypad", "lily-pads", "lily" } },
            { "lily pad", { "lily-pad", "lilypad", "lily" } },
            { "lotus", { "lotus" } },
            { "reeds", { "reeds", "reed", "cattail" } },
            { "rowboat", { "boat", "rowboat" } },
            { "boat", { "boat", "rowboat" } },
            { "dock", { "dock", "pier", "jetty" } },
            { "signpost", { "signpost", "sign" } },
            { "lantern", { "lantern" } },
            { "torch", { "torch" } },
            { "mushroom ring", { "mushrooms", "mushroom" } },
            { "mushrooms", { "mushrooms", "mushroom" } },
            { "boulders", { "boulder", "boulders" } },
            { "dead tree", { "dead" } },
            { "palm", { "palm" } },
            { "flowers", { "flowers", "flower" } },
            { "flower pots", { "flowerpot", "flower-pot" } },
            { "joshua tree", { "joshua" } },
        };
        // These names stand for themselves. An entry here also keeps the phrase from being split
        // into words by named.
        for (std::string_view self : { "fence", "well", "bench", "campfire", "tent", "mailbox", "scarecrow", "snowman", "cairn", "flag", "deer", "duck",
                 "frog", "fern", "wheat", "stump", "log", "cactus", "bamboo", "willow" })
            t.emplace(self, Words { self });
        return t;
    }();
    return table;
}

// Renames a phrase for the prop catalog. It is applied after the library search, which still sees
// the original phrase.
std::string_view fallbackPhrase(std::string_view phrase)
{
    if (phrase == "cairn")
        return "boulders";
    if (phrase == "boat")
        return "rowboat";
    if (phrase == "flowers")
        return "flower pots";
    return phrase;
}

// Bushes and small plants share one library category; meetsTagRule is what separates them.
const char* categoryOf(LibraryPicker::Role role)
{
    switch (role) {
    case LibraryPicker::Role::tree:
        return "tree";
    case LibraryPicker::Role::bush:
        return "plant";
    case LibraryPicker::Role::rock:
        return "rock";
    case LibraryPicker::Role::plant:
        return "plant";
    }
    return "tree";
}

bool taggedAny(const LibraryAsset& asset, const Words& tags)
{
    return std::ranges::any_of(tags, [&](std::string_view t) { return LibraryPicker::tagged(asset, t); });
}

// Splits a category by tags. The bush rule demands a tag while the rock and plant rules forbid
// some. A fern passes both the bush and the plant rule, so it can turn up in either role.
bool meetsTagRule(LibraryPicker::Role role, const LibraryAsset& asset)
{
    switch (role) {
    case LibraryPicker::Role::tree:
        return true;
    case LibraryPicker::Role::bush:
        return taggedAny(asset, { "bush", "shrub", "fern", "hedge" });
    case LibraryPicker::Role::rock:
        return !taggedAny(asset, { "cairn", "cliff", "ledge" });
    case LibraryPicker::Role::plant:
        return !taggedAny(asset, { "bush", "shrub", "hedge", "reed", "lily", "lilypad", "lily-pad", "water" });
    }
    return true;
}

// Tags that suit the role in this biome. They add to a score in candidates and don't exclude
// assets without them.
Words mix(LibraryPicker::Role role, std::string_view primary)
{
    switch (role) {
    case LibraryPicker::Role::tree:
        if (primary == "arctic")
            return { "snow", "pine" };
        if (primary == "desert")
            return { "cactus", "joshua" };
        if (primary == "lake")
            return { "willow", "birch", "oak", "pine" };
        if (primary == "village")
            return { "oak", "birch" };
        return { "oak", "pine" };
    case LibraryPicker::Role::bush:
        if (primary == "desert")
            return { "shrub", "dry" };
        return { "bush", "shrub", "fern" };
    case LibraryPicker::Role::rock:
        if (primary == "arctic")
            return { "snow" };
        if (primary == "desert")
            return { "desert", "sandstone" };
        return { "rock", "boulder", "moss" };
    case LibraryPicker::Role::plant:
        if (primary == "forest")
            return { "fern", "mushroom", "flower" };
        if (primary == "lake")
            return { "reed", "flower" };
        if (primary == "village")
            return { "flower", "wheat" };
        return { "flower", "grass" };
    }
    return {};
}

// A context without a time accepts every asset. With one, an asset must list that time or "any",
// so an asset with an empty time list is refused.
bool timeFits(const LibraryAsset& asset, const LibraryPicker::Context& context)
{
    return context.time.empty() || holds(asset.time, "any") || sharesWith(asset.time, context.time);
}

// Up to three seeded attempts over the weights; each picks afresh.
std::optional<PropArt> weightedPick(const std::vector<LibraryPicker::Candidate>& list, std::int64_t seed, std::uint64_t step)
{
    if (list.empty())
        return std::nullopt;
    double sum = 0;
    for (const LibraryPicker::Candidate& c : list)
        sum += c.weight;
    // The floor keeps the upper bound of the draw above zero even if the weights add up to
    // nothing.
    const double total = std::max(sum, 1e-9);
    for (std::uint64_t a = 0; a < 3; ++a) {
        // The seed, the step and the attempt number fix the draw, so a world is dressed the same
        // way each time. The arithmetic is unsigned and wraps on overflow, which makes negative
        // seeds usable too.
        SeededRNG rng((std::uint64_t(seed) + step * a) * 0x2545F4914F6CDD1Dull + 17);
        double r = rng.realUpTo(0, total);
        // The last candidate is the default, for when rounding in the subtractions leaves r at or
        // above the final weight.
        const LibraryPicker::Candidate* chosen = &list.back();
        for (const LibraryPicker::Candidate& c : list) {
            // Walks the weights as adjoining intervals: with weights 2, 1 and 1 and r = 2.5, the
            // first is passed, r becomes 0.5 and the second is chosen.
            if (c.weight > r) {
                chosen = &c;
                break;
            }
            r -= c.weight;
        }
        // An asset whose art can't be made costs one attempt. The next draw may hit the same asset
        // again, and after three failures there is no pick.
        if (std::optional<PropArt> art = LibraryPicker::prop(*chosen->asset))
            return art;
    }
    return std::nullopt;
}

}

// The biome key comes from the argument, then from the plan, and is guessed from the text last.
// The text is the prompt, or the name without one.
LibraryPicker::Context LibraryPicker::context(const WorldSpec& spec, std::optional<std::string_view> biome)
{
    const std::string text = spec.prompt.value_or(spec.name);
    Context c;
    if (biome)
        c.key = std::string(*biome);
    else if (spec.plan && spec.plan->biome)
        c.key = *spec.plan->biome;
    else
        c.key = KeywordSketch::biome(text);
    for (std::string& w : PropLibrary::words(text))
        c.words.insert(std::move(w));
    // Needs the key and the words filled in above, because both decide the biomes.
    c.biomes = libraryBiomes(c.key, spec.snow, spec.skeleton ? std::optional<std::string_view>(*spec.skeleton) : std::nullopt, c.words);
    if (spec.time)
        c.time = { *spec.time };
    c.snow = spec.snow;
    return c;
}

// Builds the ordered biome list: one branch sets the primary biome and its companion, then the
// words may append lake and village behind them. Every branch leaves at least one entry, which the
// front() calls below rely on.
std::vector<std::string> LibraryPicker::libraryBiomes(std::string_view key, bool snow, std::optional<std::string_view> skeleton, const std::set<std::string, std::less<>>& words)
{
    using K = Skeletons::Kind;
    std::optional<K> kind = skeleton ? fromRawValue<K>(*skeleton) : std::nullopt;
    auto is = [&](std::initializer_list<K> kinds) { return kind && std::ranges::find(kinds, *kind) != kinds.end(); };
    auto keyIs = [&](std::initializer_list<std::string_view> keys) { return std::ranges::find(keys, key) != keys.end(); };
    std::vector<std::string> list;
    // Snow is tested first and overrides the rest: a snowy town becomes arctic, not village. After
    // that a key and a skeleton count equally within a branch, and the earlier branch wins, so a
    // desert key with a harbour skeleton stays desert.
    if (snow || key == "snow")
        list = { "arctic" };
    else if (key == "desert" || is({ K::oasis, K::canyon }))
        list = { "desert" };
    else if (keyIs({ "town", "city", "eastTemple", "ruins" }) || is({ K::riverTown, K::plazaGrid, K::castleHill, K::harbour, K::templeStairs }))
        list = { "village", "forest" };
    else if (keyIs({ "beach", "swamp" }) || is({ K::lagoon, K::swampIslands }))
        list = { "lake", "forest" };
    else
        list = { "forest" };
    static const Words water { "lake", "pond", "lagoon", "river", "stream", "marsh", "swamp", "bog" };
    static const Words settlement { "town", "village", "city", "market", "castle", "temple", "shrine", "harbour", "harbor", "port", "street", "plaza",
        "house", "cottage", "farm", "hamlet", "palace", "fortress", "ruin", "garden", "park" };
    // Appended, so the primary biome doesn't change: a snowy world with a pond becomes arctic,
    // then lake.
    if (sharesWith(water, words) && !holds(list, "lake"))
        list.push_back("lake");
    bool settled = std::ranges::any_of(words, [&](const std::string& w) {
        std::vector<std::string> again = PropLibrary::words(w);
        return sharesWith(again, settlement);
    });
    // Settlement words don't add village to a desert or arctic world, which keeps village assets
    // from gaining a biome score there.
    if (settled && !holds(list, "village") && list.front() != "desert" && list.front() != "arctic")
        list.push_back("village");
    return list;
}

// Matches a whole tag, the whole id or a whole piece of the id. The id is lowercased and the
// searched term is not, so callers pass lowercase terms.
bool LibraryPicker::tagged(const LibraryAsset& asset, std::string_view t)
{
    if (holds(asset.tags, t))
        return true;
    const std::string id = Text::lowercased(asset.id);
    if (id == t || holds(asset.idPieces(), t))
        return true;
    // Terms without a dash stop here, since a substring test would let a short word match inside a
    // longer one. A dashed term may match part of the id: "lily-pad" is found in "big_lily_pad"
    // once the underscores are replaced.
    if (t.find('-') == std::string_view::npos)
        return false;
    std::string dashed = id;
    std::ranges::replace(dashed, '_', '-');
    return dashed.find(t) != std::string::npos;
}

bool LibraryPicker::allowed(const LibraryAsset& asset, const Context& context)
{
    std::vector<std::string> tokens = asset.idPieces();
    tokens.insert(tokens.end(), asset.tags.begin(), asset.tags.end());
    for (const std::string& token : tokens) {
        for (const auto& [key, gate] : gates()) {
            // Also accepts the key with a "y" added, so "snowy" falls under the "snow" gate.
            bool applies = token == key || (token.size() == key.size() + 1 && token.starts_with(key) && token.back() == 'y');
            // One closed gate refuses the asset, however many others are open. Tokens that aren't
            // in the table have no effect.
            if (applies && !sharesWith(gate.words, context.words) && !sharesWith(gate.biomes, context.biomes))
                return false;
        }
    }
    return true;
}

// The primary biome counts more than a secondary one, and "any" counts least. No value means the
// asset doesn't belong here: candidates drops it, while named keeps it as a last resort.
std::optional<double> LibraryPicker::biomeScore(const LibraryAsset& asset, const Context& context)
{
    if (holds(asset.biomes, context.primary()))
        return 2.0;
    if (sharesWith(asset.biomes, context.biomes))
        return 1.5;
    if (holds(asset.biomes, "any"))
        return 0.5;
    return std::nullopt;
}

// The result holds raw pointers into the shared library and doesn't keep it alive, so the caller
// has to hold the library while using them.
std::vector<LibraryPicker::Candidate> LibraryPicker::candidates(Role role, const Context& context)
{
    std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
    const Words mixTags = mix(role, context.primary());
    std::vector<Candidate> list;
    for (const LibraryAsset* asset : library->assets(categoryOf(role))) {
        // Takes still images and looping animations; an animation that plays once is left out of
        // generic picks.
        if (asset->frames != 1 && !asset->loop)
            continue;
        std::optional<double> score = biomeScore(*asset, context);
        if (!score || !timeFits(*asset, context) || !allowed(*asset, context) || !meetsTagRule(role, *asset))
            continue;
        double s = *score;
        if (taggedAny(*asset, mixTags))
            s += 1.5;
        if (context.snow && (tagged(*asset, "snow") || tagged(*asset, "winter")))
            s += 3.0;
        for (const std::string& word : context.words) {
            // Words from the prompt outweigh the biome: a primary-biome asset with a mix tag has
            // 2.0 + 1.5 = 3.5, and one matching word lifts it to 6.5. Words under three letters
            // are ignored.
            if (word.size() >= 3 && tagged(*asset, word))
                s += 3.0;
        }
        list.push_back({ asset, s });
    }
    // Finding the maximum below needs a non-empty list.
    if (list.empty())
        return list;
    double best = std::ranges::max(list, {}, &Candidate::weight).weight;
    // Drops what lies more than 4.5 points behind the best: with a best of 6.5, a score of 2.0
    // stays and 1.5 goes.
    std::erase_if(list, [&](const Candidate& c) { return c.weight < best - 4.5; });
    for (Candidate& c : list)
        c.weight = std::pow(2.0, c.weight / 1.5);
    return list;
}

std::optional<PropArt> LibraryPicker::art(Role role, const Context& context, std::int64_t seed)
{
    // The candidates point into the shared library: it is held for the whole pick.
    std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
    if (library->all().empty())
        return std::nullopt;
    return weightedPick(candidates(role, context), seed, 7919);
}

std::optional<PropArt> LibraryPicker::prop(const LibraryAsset& asset)
{
    std::optional<PropArt> art = libraryPropArt(asset, 0, *AssetLibrary::shared());
    if (!art)
        return std::nullopt;
    std::int64_t divide = 1;
    // Shrinks when the canvas still has the asset's full width; a canvas of another width is kept
    // as it is, and divide stays 1.
    if (asset.scale > 1 && art->canvas->width() == asset.size.w) {
        art = LibraryCustoms::shrunk(*art, asset.scale);
        divide = asset.scale;
    }
    // Set after the shrinking, which drops any animation. The frames get the same divisor and the
    // final canvas size, so they line up with the still art. Without an idle state the prop simply
    // stays still.
    art->anim = LibraryCustoms::anim(asset, divide, { art->canvas->width(), art->canvas->height() });
    return art;
}

std::optional<PropArt> LibraryPicker::named(std::string_view name, const Context& context, std::int64_t seed)
{
    std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
    if (library->all().empty())
        return std::nullopt;
    const std::string lower = Text::lowercased(name);
    const std::string n(Text::trimmingWhitespace(lower));
    std::vector<std::string> keys;
    // A synonym entry replaces the phrase. Otherwise a single word is its own key, and several are
    // joined by dashes, as in "stone-bridge", which tagged can find inside an id.
    if (auto found = synonyms().find(n); found != synonyms().end()) {
        keys.assign(found->second.begin(), found->second.end());
    } else {
        std::vector<std::string> w = PropLibrary::words(n);
        if (w.size() == 1) {
            keys = w;
        } else {
            std::string joined;
            for (const std::string& word : w)
                joined += (joined.empty() ? "" : "-") + word;
            keys = { joined };
        }
    }
    std::vector<Candidate> scored, unscored;
    for (const LibraryAsset& asset : library->all()) {
        if (!taggedAny(asset, Words(keys.begin(), keys.end())) || !timeFits(asset, context) || asset.layer == "sky")
            continue;
        // The gates apply to trees alone here, and asking for a "dead tree" by name skips even
        // those.
        if (asset.category == "tree" && !allowed(asset, context) && n != "dead tree")
            continue;
        std::optional<double> s = biomeScore(asset, context);
        const std::string id = Text::lowercased(asset.id);
        bool exact = std::ranges::any_of(keys, [&](const std::string& k) { return k == id || (!asset.tags.empty() && k == asset.tags.front()); });
        // An exact match, by id or first tag, adds 2 points and so multiplies the weight by about
        // 2.5. An asset foreign to the biome starts from 0.2.
        double weight = std::pow(2.0, (s.value_or(0.2) + (exact ? 2 : 0)) / 1.5);
        (s ? scored : unscored).push_back({ &asset, weight });
    }
    // Assets foreign to the biome are drawn from when none fits it. If fitting ones exist but
    // their art fails, the foreign ones aren't tried.
    return weightedPick(scored.empty() ? unscored : scored, seed, 104729);
}

std::optional<PropArt> LibraryPicker::decor(std::string_view phrase, const Context& context, std::int64_t seed, const PaintContext& paint)
{
    if (std::optional<PropArt> art = named(phrase, context, seed))
        return art;
    std::string_view p = fallbackPhrase(phrase);
    // The lantern has its own painter, so it is handled before the catalog lookup.
    if (p == "lantern")
        return Features::lantern(paint);
    if (!PropLibrary::resolve(p).kind)
        return std::nullopt;
    return PropLibrary::art(p, seed, paint);
}

}
