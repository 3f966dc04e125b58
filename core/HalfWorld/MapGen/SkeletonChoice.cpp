/*
 * Chooses a map template from the words of a prompt and supplies the props that go with it. pick()
 * adds up keyword weights for each kind and returns the best total that is high enough, or
 * nothing. The decor functions look up a kind's prop list, and the one that takes a prompt swaps
 * or drops a few props that the wording does not support. Both tables are indexed by the numeric
 * value of Kind, so their rows must stay in step with that enumeration.
 */
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/Props/PropWords.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace dioravel::Skeletons {

namespace {

// One keyword of weight 1.5 is not enough to choose a kind, while a single one of weight 2 is.
constexpr double leastScore = 2.0;

using Keywords = std::vector<std::pair<std::string_view, double>>;
using Role = PropSlot::Role;

// By kind, in kind order.
const std::array<Keywords, 12>& keywordIndex()
{
    // Built once, on the first call, and then shared. A keyword with a space in it is matched as a
    // phrase, the others as single words.
    static const std::array<Keywords, 12> index { {
        { { "lagoon", 3 }, { "lake", 3 }, { "pond", 2.5 }, { "flamingo", 2 }, { "lily", 1.5 }, { "lotus", 1.5 }, { "tropical", 1 }, { "beach", 1 } },
        { { "oasis", 3 }, { "desert", 2.5 }, { "dune", 2 }, { "sand", 1.5 }, { "sahara", 2.5 }, { "camel", 1.5 }, { "pyramid", 1.5 }, { "egypt", 2 } },
        { { "pass", 3 }, { "mountain", 2.5 }, { "mountains", 2.5 }, { "alpine", 2 }, { "valley", 2 }, { "cliff", 1.5 }, { "peak", 2 }, { "highland", 2 } },
        { { "temple", 3 }, { "shrine", 2.5 }, { "monastery", 3 }, { "stairs", 2 }, { "stair", 2 }, { "steps", 2 }, { "pagoda", 2 },
            { "sanctuary", 2 }, { "chinese", 1 }, { "japanese", 1 }, { "zen", 2 } },
        { { "river", 3 }, { "bridge", 2.5 }, { "canal", 2.5 }, { "venice", 2.5 }, { "stream", 2 }, { "mill", 1.5 }, { "town", 1.5 }, { "village", 1.2 } },
        { { "harbour", 3 }, { "harbor", 3 }, { "port", 3 }, { "dock", 2.5 }, { "pier", 2.5 }, { "fishing", 2 }, { "seaside", 2 }, { "coast", 2 },
            { "boat", 1.5 }, { "wharf", 2.5 } },
        { { "island", 3 }, { "isle", 3 }, { "atoll", 3 }, { "archipelago", 2 }, { "ocean", 1.5 }, { "castaway", 2 }, { "tropical", 1.5 } },
        { { "canyon", 3 }, { "gorge", 3 }, { "ravine", 3 }, { "mesa", 2.5 }, { "badlands", 2.5 }, { "western", 1.5 }, { "wild west", 2 } },
        { { "forest", 2.5 }, { "clearing", 3 }, { "woods", 2.5 }, { "glade", 3 }, { "grove", 2.5 }, { "enchanted", 1.5 }, { "fairy", 1.5 }, { "camp", 1.5 },
            { "campfire", 1.5 }, { "jungle", 1.5 } },
        { { "city", 3 }, { "plaza", 3 }, { "square", 2.5 }, { "tokyo", 2.5 }, { "downtown", 3 }, { "street", 2 }, { "streets", 2 }, { "market", 2 },
            { "metropolis", 3 }, { "urban", 2.5 }, { "town", 1 } },
        { { "castle", 3 }, { "fortress", 3 }, { "citadel", 3 }, { "kingdom", 2 }, { "keep", 2 }, { "hill", 2 }, { "medieval", 1.2 }, { "palace", 2.5 },
            { "ice", 1 } },
        { { "swamp", 3 }, { "marsh", 3 }, { "bog", 3 }, { "bayou", 3 }, { "wetland", 3 }, { "witch", 1.5 }, { "haunted", 1 }, { "mangrove", 2.5 } },
    } };
    return index;
}

const std::array<std::vector<DecorEntry>, 12>& decorTable()
{
    // Rows follow the same order as keywordIndex(). Changing a prop name here can disable the
    // replacements in decor(), which compare names such as "flamingo" and "bench" literally.
    static const std::array<std::vector<DecorEntry>, 12> table { {
        { { Role::water, "lily pads", 4 }, { Role::water, "lotus", 2 }, { Role::shore, "reeds", 4 }, { Role::shore, "flamingo", 3 },
            { Role::terrace, "bench", 1 }, { Role::terrace, "lantern", 1 }, { Role::dock, "dock", 1 }, { Role::water, "rowboat", 1 },
            { Role::shore, "lantern", 1 } },
        { { Role::water, "lily pads", 1 }, { Role::shore, "reeds", 3 }, { Role::plaza, "tent", 1 }, { Role::plaza, "camel", 1 }, { Role::path, "sacks", 1 },
            { Role::path, "barrels", 1 } },
        { { Role::path, "signpost", 1 }, { Role::path, "boulders", 3 }, { Role::gate, "torch", 2 }, { Role::terrace, "log", 1 }, { Role::path, "campfire", 1 } },
        { { Role::gate, "lion statue", 2 }, { Role::path, "torch", 4 }, { Role::terrace, "flower pots", 2 }, { Role::plaza, "well", 1 } },
        { { Role::bridgeEnd, "signpost", 1 }, { Role::dock, "rowboat", 1 }, { Role::shore, "reeds", 3 }, { Role::plaza, "well", 1 }, { Role::path, "barrels", 2 },
            { Role::path, "flower pots", 2 }, { Role::water, "duck", 2 }, { Role::building, "cottage", 6 } },
        { { Role::dock, "rowboat", 3 }, { Role::building, "townhouse", 5 }, { Role::water, "rowboat", 2 }, { Role::path, "crates", 3 },
            { Role::path, "barrels", 3 }, { Role::path, "sacks", 1 }, { Role::plaza, "fountain", 1 } },
        { { Role::shore, "shell", 2 }, { Role::shore, "coral", 2 }, { Role::water, "rowboat", 1 }, { Role::plaza, "campfire", 1 }, { Role::path, "chest", 1 } },
        { { Role::path, "boulders", 4 }, { Role::shore, "reeds", 2 }, { Role::terrace, "dead tree", 1 }, { Role::path, "skull pile", 1 }, { Role::path, "wagon", 1 } },
        { { Role::plaza, "campfire", 1 }, { Role::plaza, "tent", 1 }, { Role::grove, "stump", 2 }, { Role::grove, "log", 2 }, { Role::grove, "mushroom ring", 1 },
            { Role::path, "deer", 1 } },
        { { Role::plaza, "fountain", 1 }, { Role::path, "bench", 3 }, { Role::path, "flower pots", 3 }, { Role::path, "barrels", 2 }, { Role::path, "banner", 2 },
            { Role::building, "townhouse", 6 }, { Role::plaza, "stall", 2 } },
        { { Role::gate, "banner", 2 }, { Role::gate, "knight statue", 2 }, { Role::path, "wagon", 1 }, { Role::path, "haystack", 1 }, { Role::path, "barrels", 2 },
            { Role::plaza, "well", 1 }, { Role::building, "cottage", 4 } },
        { { Role::water, "lily pads", 4 }, { Role::shore, "reeds", 5 }, { Role::shore, "dead tree", 2 }, { Role::plaza, "cauldron", 1 }, { Role::path, "gravestone", 2 },
            { Role::shore, "frog", 2 } },
    } };
    return table;
}

// Any one of these words in a prompt keeps the flamingos. Unlike the keywords in pick(), these
// lists are compared without a singular form.
constexpr std::array<std::string_view, 8> tropicalWords { "flamingo", "tropical", "lagoon", "pink", "beach", "island", "palm", "caribbean" };
constexpr std::array<std::string_view, 21> settlementWords { "town", "village", "city", "market", "castle", "temple", "shrine", "harbour", "harbor",
    "port", "street", "plaza", "house", "cottage", "farm", "hamlet", "palace", "fortress", "ruin", "garden", "park" };

template<std::size_t N>
bool hasAny(const std::set<std::string>& words, const std::array<std::string_view, N>& list)
{
    // The set holds std::string with the default ordering, so a view has to be converted before
    // the lookup.
    return std::any_of(list.begin(), list.end(), [&](std::string_view word) { return words.contains(std::string(word)); });
}

}

std::optional<Kind> pick(std::string_view prompt)
{
    std::vector<std::string> words = PropLibrary::words(prompt);
    std::set<std::string> wordSet(words.begin(), words.end());
    // Every word gets a space on both sides, so a phrase matches only at word boundaries: " wild
    // west " is not found in " wild western ".
    std::string text = " ";
    for (const std::string& word : words)
        text += word + " ";

    std::optional<Kind> best;
    double bestTotal = 0;
    for (Kind kind : allCases<Kind>()) {
        double total = 0;
        std::set<std::string> counted;
        for (auto [keyword, weight] : keywordIndex()[std::size_t(kind)]) {
            if (keyword.find(' ') != std::string_view::npos) {
                if (text.find(" " + std::string(keyword) + " ") != std::string::npos)
                    total += weight;
                continue;
            }
            // A keyword counts when the prompt has it as written or in its singular form.
            std::string singular = PropLibrary::singular(keyword);
            bool present = wordSet.contains(std::string(keyword)) || wordSet.contains(singular);
            // Keywords with the same singular form count once per kind. If "mountain" and
            // "mountains" share one, a prompt with both adds 2.5, not 5, using the weight listed
            // first. The insertion happens only for a keyword that is present, so an absent one
            // does not block a later one.
            if (present && counted.insert(singular).second)
                total += weight;
        }
        // On equal totals the kind visited first wins. For the words "tropical" and "beach",
        // lagoon gets 1 + 1 = 2 and just qualifies, while island stops at 1.5. "town" alone gives
        // at most 1.5, so no kind is returned.
        if (total >= leastScore && (!best || total > bestTotal)) {
            best = kind;
            bestTotal = total;
        }
    }
    return best;
}

// The reference points into a static table and stays valid after the call.
const std::vector<DecorEntry>& decor(Kind kind)
{
    return decorTable()[std::size_t(kind)];
}

// Returns a copy that the caller may change. With no prompt, or an empty one, the kind's list
// comes back unaltered; otherwise the entries keep their order and role while some names and
// numbers change.
std::vector<DecorEntry> decor(Kind kind, std::optional<std::string_view> prompt)
{
    const std::vector<DecorEntry>& base = decor(kind);
    if (!prompt || prompt->empty())
        return base;
    std::vector<std::string> words = PropLibrary::words(*prompt);
    std::set<std::string> wordSet(words.begin(), words.end());
    bool noTropic = !hasAny(wordSet, tropicalWords);
    bool noSettlement = !hasAny(wordSet, settlementWords);
    std::vector<DecorEntry> fitted;
    // For a lagoon whose prompt has only "pond" and "lily", flamingos become ducks and the bench
    // becomes a log. In other kinds a bench is dropped when no settlement word appears. "downtown"
    // is not one of those words, so a plaza grid chosen by that word alone loses its benches.
    for (const DecorEntry& entry : base) {
        if (entry.name == "flamingo" && noTropic)
            fitted.push_back({ entry.role, "duck", 2 });
        else if (entry.name == "bench" && noSettlement && kind == Kind::lagoon)
            fitted.push_back({ entry.role, "log", 1 });
        else if (!(entry.name == "bench" && noSettlement))
            fitted.push_back(entry);
    }
    return fitted;
}

}
