/*
 * Turns a table of words per prop kind into a ranking of kinds for a phrase. The table is expanded
 * once into an index of entries by kind ordinal, and the single-word entries of that index form
 * the vocabulary for spelling correction. Scoring splits the phrase, corrects its words against
 * that vocabulary, then adds up the weights of the matching entries kind by kind. Index and
 * vocabulary are built on first use and stay constant afterwards, so references into them remain
 * valid.
 */
#include "core/HalfWorld/Props/PropCatalog.h"

#include "core/HalfWorld/Props/EditDistance.h"
#include "core/HalfWorld/Props/FallbackNouns.h"
#include "core/HalfWorld/Props/PropWords.h"
#include "core/HalfWorld/Props/StatueWords.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <optional>
#include <unordered_set>

namespace dioravel::PropLibrary {

namespace {

// Added to an entry's own weight, so a primary phrase counts 3.0 + 1.5 = 4.5 and a secondary one
// 1.2 + 1.5 = 2.7.
constexpr double phraseBonus = 1.5;
// Tips the ranking toward the last word: for "dog tent", dog gets 3.0 and tent 3.0 + 0.6 = 3.6.
constexpr double headWordBonus = 0.6;
// Counted in characters. Among short words a single edit often leads to another real word, as from
// "goat" to "boat", so those are left as typed.
constexpr std::size_t shortestCorrected = 5;
constexpr std::size_t longestWithOneEdit = 7;

// One row of the table. Rows are filed under their kind, so with one row per kind their order has
// no effect on the index, while the order of words inside a row carries through to the vocabulary
// and can decide ties in correction.
struct KindWords {
    Kind kind;
    std::initializer_list<std::string_view> primary;
    std::initializer_list<std::string_view> secondary;
};

// clang-format off
const std::initializer_list<KindWords> table {
    { Kind::dragonStatue, { "dragon", "wyvern", "drake", "wyrm", "dragon statue" }, { "serpent", "winged" } },
    { Kind::lionStatue, { "lion statue", "guardian lion", "foo dog", "fu dog", "shisa", "komainu", "sphinx", "griffin", "gryphon" }, { "guardian" } },
    { Kind::angelStatue, { "angel", "cherub", "seraph", "winged woman", "valkyrie", "goddess" }, { "holy", "saint" } },
    { Kind::knightStatue, { "knight", "paladin", "armor", "armour", "soldier", "guard", "samurai", "templar", "crusader" }, { "shield" } },
    { Kind::heroStatue, { "hero", "statue", "sculpture", "monument", "memorial", "king", "queen", "warrior", "founder", "idol", "effigy", "bust", "figure", "buddha", "emperor" }, { "sword", "bronze", "marble" } },
    { Kind::obelisk, { "obelisk", "monolith", "menhir", "standing stone", "pillar", "column", "needle", "stele", "megalith" }, { "egyptian", "rune" } },
    { Kind::flamingo, { "flamingo", "pink bird", "pink birds", "flamingoes" }, { "pink", "wading", "lagoon" } },
    { Kind::deer, { "deer", "stag", "doe", "fawn", "elk", "moose", "reindeer", "antelope", "gazelle", "caribou" }, { "antler" } },
    { Kind::cat, { "cat", "kitten", "kitty", "tabby", "feline" }, {} },
    { Kind::dog, { "dog", "puppy", "hound", "pup", "doggo", "shiba", "corgi", "retriever", "terrier" }, {} },
    { Kind::cow, { "cow", "cattle", "bull", "ox", "calf", "bovine", "dairy" }, { "moo", "farm" } },
    { Kind::sheep, { "sheep", "lamb", "ram", "ewe", "flock" }, { "wool", "woolly" } },
    { Kind::chicken, { "chicken", "hen", "rooster", "chick", "cockerel", "poultry" }, { "coop", "farm" } },
    { Kind::horse, { "horse", "pony", "stallion", "mare", "foal", "steed", "unicorn", "donkey", "mule" }, {} },
    { Kind::duck, { "duck", "duckling", "mallard", "goose", "geese", "ducky" }, { "pond" } },
    { Kind::swan, { "swan", "cygnet", "white bird" }, {} },
    { Kind::fox, { "fox", "kitsune", "vixen" }, {} },
    { Kind::bear, { "bear", "grizzly", "panda", "polar bear", "teddy" }, {} },
    { Kind::penguin, { "penguin", "puffin", "emperor penguin" }, {} },
    { Kind::camel, { "camel", "dromedary", "llama", "alpaca" }, { "desert caravan" } },
    { Kind::pig, { "pig", "piglet", "hog", "boar", "swine" }, {} },
    { Kind::goat, { "goat", "kid goat", "ibex" }, {} },
    { Kind::wolf, { "wolf", "wolves", "coyote", "husky", "jackal" }, {} },
    { Kind::lion, { "lion", "lioness", "tiger", "leopard", "cheetah", "jaguar", "panther" }, {} },
    { Kind::elephant, { "elephant", "mammoth", "rhino", "hippo" }, {} },
    { Kind::giraffe, { "giraffe", "okapi" }, {} },
    { Kind::zebra, { "zebra" }, {} },
    { Kind::rabbit, { "rabbit", "bunny", "hare" }, {} },
    { Kind::owl, { "owl", "owlet" }, {} },
    { Kind::crow, { "crow", "raven", "blackbird", "magpie", "pigeon", "dove", "sparrow", "bird" }, {} },
    { Kind::parrot, { "parrot", "macaw", "cockatoo", "toucan", "parakeet" }, {} },
    { Kind::peacock, { "peacock", "peafowl", "pheasant", "turkey" }, {} },
    { Kind::heron, { "heron", "crane", "stork", "egret", "ibis" }, {} },
    { Kind::frog, { "frog", "toad" }, {} },
    { Kind::turtle, { "turtle", "tortoise", "terrapin" }, {} },
    { Kind::barrels, { "barrel", "keg", "cask", "barrels" }, { "wine", "ale" } },
    { Kind::crates, { "crate", "box", "boxes", "cargo", "shipping" }, {} },
    { Kind::sacks, { "sack", "bag", "grain", "flour", "sandbag" }, {} },
    { Kind::appleCart, { "cart", "apple cart", "fruit cart", "handcart", "barrow", "wheelbarrow", "apple", "fruit" }, { "market" } },
    { Kind::flowerPots, { "flower pot", "flowerpot", "pot", "planter", "potted", "flowers", "flower", "plant pot", "garden" }, {} },
    { Kind::banners, { "banner", "flag", "pennant", "standard", "bunting" }, {} },
    { Kind::well, { "well", "wishing well", "water well" }, {} },
    { Kind::fountain, { "fountain", "water feature", "spring" }, {} },
    { Kind::signpost, { "sign", "signpost", "signs", "waymarker", "direction sign", "board", "notice" }, {} },
    { Kind::bench, { "bench", "seat", "park bench", "pew" }, {} },
    { Kind::campfire, { "campfire", "fire", "bonfire", "fire pit", "cooking pot", "camp", "hearth" }, {} },
    { Kind::tent, { "tent", "yurt", "teepee", "tipi", "pavilion", "camp" }, {} },
    { Kind::wagon, { "wagon", "caravan", "carriage", "cart", "covered wagon", "stagecoach" }, {} },
    { Kind::haystack, { "haystack", "hay", "hay bale", "straw", "bale" }, {} },
    { Kind::fence, { "fence", "fencing", "paling", "picket", "railing" }, {} },
    { Kind::scarecrow, { "scarecrow" }, { "field", "crop" } },
    { Kind::windmill, { "windmill", "mill", "wind mill" }, {} },
    { Kind::rowboat, { "boat", "rowboat", "canoe", "dinghy", "skiff", "gondola", "kayak", "raft", "ship", "sailboat" }, {} },
    { Kind::dock, { "dock", "pier", "jetty", "wharf", "quay", "boardwalk", "harbour", "harbor" }, {} },
    { Kind::bridge, { "bridge", "footbridge", "walkway" }, {} },
    { Kind::chest, { "chest", "treasure", "treasure chest", "loot", "coffer", "trunk" }, {} },
    { Kind::pumpkins, { "pumpkin", "gourd", "squash", "jack o lantern", "halloween" }, {} },
    { Kind::torch, { "torch", "brazier", "flame", "lantern" }, {} },
    { Kind::beehive, { "beehive", "hive", "bee", "bees", "skep", "honey" }, {} },
    { Kind::snowman, { "snowman", "snow man", "snowmen" }, {} },
    { Kind::totem, { "totem", "totem pole", "tiki" }, {} },
    { Kind::crystal, { "crystal", "crystals", "gem", "gems", "geode", "amethyst", "quartz", "diamond", "shard" }, { "magic" } },
    { Kind::mushroomRing, { "mushroom ring", "fairy ring", "toadstools", "mushrooms", "fairy circle" }, { "fairy" } },
    { Kind::witchHut, { "witch hut", "witch", "hut", "shack", "hovel", "cabin", "swamp hut", "witches" }, {} },
    { Kind::cauldron, { "cauldron", "potion", "brew", "kettle" }, {} },
    { Kind::gravestone, { "gravestone", "grave", "tombstone", "headstone", "tomb", "cemetery", "graveyard", "crypt" }, {} },
    { Kind::skullPile, { "skull", "skulls", "bones", "bone", "skeleton", "ossuary" }, {} },
    { Kind::deadTree, { "dead tree", "spooky tree", "bare tree", "dead", "gnarled tree", "withered tree", "haunted tree" }, { "haunted", "spooky" } },
    { Kind::giantMushroom, { "giant mushroom", "mushroom", "toadstool", "fungus", "shroom", "amanita" }, {} },
    { Kind::portal, { "portal", "gate", "gateway", "archway", "arch", "doorway", "stargate", "rift" }, {} },
    { Kind::castleTower, { "castle", "tower", "keep", "turret", "fortress", "citadel", "watchtower", "lighthouse" }, {} },
    { Kind::iceSpire, { "ice castle", "ice spire", "ice palace", "ice tower", "frozen castle", "glacier", "iceberg", "ice" }, {} },
    { Kind::lilyPads, { "lily pad", "lilypad", "lily pads", "water lily", "lily", "lilies" }, {} },
    { Kind::reeds, { "reed", "reeds", "cattail", "bulrush", "rushes", "papyrus", "bamboo", "tall grass" }, {} },
    { Kind::coral, { "coral", "reef", "seaweed", "kelp", "anemone" }, {} },
    { Kind::shell, { "shell", "seashell", "conch", "clam", "scallop", "oyster" }, {} },
    { Kind::log, { "log", "fallen tree", "driftwood", "timber" }, {} },
    { Kind::stump, { "stump", "tree stump", "chopping block" }, {} },
    { Kind::boulders, { "boulder", "boulders", "rock", "rocks", "stone", "stones", "pebble" }, {} },
    { Kind::waterfall, { "waterfall", "cascade", "falls" }, {} },
    { Kind::lotus, { "lotus", "lotus flower", "water flower" }, {} },
};
// clang-format on

// A phrase is matched by its singular words, each with a space on either side.
std::string phraseKey(std::string_view text)
{
    // The leading space plus one after each word gives "pink birds" the key " pink bird ". The
    // outer spaces keep a match from starting or ending inside a longer word.
    std::string key(1, ' ');
    for (std::string_view piece : Text::split(text, " ")) {
        key.append(singular(piece));
        key.push_back(' ');
    }
    return key;
}

// Any space makes the text a phrase, and the two sorts get different keys: padded for a substring
// search, bare for a set lookup. The scorer picks its way of matching by the same flag.
IndexEntry makeEntry(std::string_view text, double weight)
{
    bool isPhrase = text.find(' ') != std::string_view::npos;
    return IndexEntry { std::string(text), weight, isPhrase, isPhrase ? phraseKey(text) : singular(text) };
}

// The same words held twice: the vector fixes the order in which correction meets them, the set
// answers quickly whether a word is known.
struct Vocabulary {
    std::vector<std::string> inOrder;
    std::unordered_set<std::string> members;
};

const Vocabulary& vocabularyTable()
{
    // Built from the finished index on the first call. Building the index must therefore never
    // call back into the vocabulary, since re-entering the initialisation of a static is
    // undefined.
    static const Vocabulary table = [] {
        Vocabulary built;
        for (const std::vector<IndexEntry>& entries : index()) {
            for (const IndexEntry& entry : entries) {
                // The phrase test comes first so that a phrase's padded key never enters the set.
                // A failed insert means that the singular was met before, perhaps under another
                // kind, as "cart" is listed for both appleCart and wagon.
                if (entry.isPhrase || !built.members.insert(entry.key).second)
                    continue;
                // Correction compares a word's first character with a vocabulary word's first byte.
                assert(Text::isAscii(entry.key));
                built.inOrder.push_back(entry.key);
            }
        }
        return built;
    }();
    return table;
}

}

const std::vector<std::vector<IndexEntry>>& index()
{
    static const std::vector<std::vector<IndexEntry>> built = [] {
        // Every ordinal has its slot from the start, so a kind without a row would get an empty
        // list and the others would not shift.
        std::vector<std::vector<IndexEntry>> kinds(kindCount);
        for (const KindWords& row : table) {
            std::vector<IndexEntry>& entries = kinds[std::size_t(row.kind)];
            for (std::string_view text : row.primary)
                entries.push_back(makeEntry(text, primaryWeight));
            // Keys are not made unique here. A singular and its plural listed side by side, such
            // as "barrel" and "barrels", stay two entries, and the scorer adds the weight of both.
            for (std::string_view text : row.secondary)
                entries.push_back(makeEntry(text, secondaryWeight));
        }
        return kinds;
    }();
    return built;
}

const std::vector<std::string>& vocabulary()
{
    return vocabularyTable().inOrder;
}

// Makes one pass over the vocabulary, with cheap length and first-letter tests ahead of the edit
// distance. For example "dragn" has 5 characters and may differ by one edit; "dragon" is one
// longer, starts with the same letter and is one insertion away, so it is returned.
std::string corrected(const std::string& word)
{
    const Vocabulary& known = vocabularyTable();
    // Real words the fallback draws as themselves ("house", "eagle") are never misspellings.
    if (known.members.contains(word) || FallbackNouns::isKnown(word))
        return word;
    // Characters rather than bytes are counted, so that an accented letter weighs as one in the
    // limits below.
    std::vector<std::string_view> characters = Text::graphemes(word);
    std::size_t n = characters.size();
    if (n < shortestCorrected)
        return word;

    std::size_t allowed = n <= longestWithOneEdit ? 1 : 2;
    // Points into the static vocabulary, so no copy is needed while searching; null means that
    // nothing was near enough.
    const std::string* choice = nullptr;
    std::size_t choiceDistance = 0;
    for (const std::string& candidate : known.inOrder) {
        // Vocabulary words are ASCII, so their bytes are their characters.
        std::size_t length = candidate.size();
        // An insertion or deletion changes the length by only one, so a larger gap already rules
        // the candidate out. The smaller size is subtracted from the larger because both are
        // unsigned and would wrap below zero.
        if ((length > n ? length - n : n - length) > allowed)
            continue;
        // A slip in the first character is never corrected. Taking the front is valid because at
        // least five characters are left at this point.
        if (characters.front() != std::string_view(candidate).substr(0, 1))
            continue;
        std::size_t distance = editDistance(word, candidate);
        if (distance > allowed)
            continue;
        // The strict comparison keeps the earlier word on a tie; with <= the last one met would
        // win.
        if (!choice || distance < choiceDistance) {
            choice = &candidate;
            choiceDistance = distance;
        }
    }
    return choice ? *choice : word;
}

// Phrases are searched for in the whole corrected text, single words in a set that leaves statue
// words out. "apple cart" gives appleCart 4.5 for the phrase, 3.0 for "apple" and 3.6 for the head
// word "cart", 11.1 in all, against 3.6 for wagon through "cart" alone.
std::vector<KindScore> scores(std::string_view phrase)
{
    std::vector<std::string> correctedWords;
    for (const std::string& word : words(phrase))
        correctedWords.push_back(corrected(word));

    // Has the same shape as a phrase key, here " apple cart ", so that a phrase also matches at
    // either end of the text.
    std::string padded = " ";
    for (const std::string& word : correctedWords)
        padded += word + " ";
    if (correctedWords.empty())
        padded += " ";

    // These views, like those in the head and the set below, point into correctedWords, which must
    // stay unchanged from here on.
    std::vector<std::string_view> matchWords;
    for (const std::string& word : correctedWords) {
        // Left out, a statue word neither matches a single-word entry nor takes the head position
        // from another word. Phrase entries still see it in the padded text.
        if (!isStatueWord(word))
            matchWords.push_back(word);
    }
    // A phrase made up of statue words alone would otherwise match no single-word entry, so they
    // all come back.
    if (matchWords.empty())
        matchWords.assign(correctedWords.begin(), correctedWords.end());
    std::optional<std::string_view> head;
    if (!matchWords.empty())
        head = matchWords.back();
    // As a set, it gives a word repeated in the phrase no extra score.
    std::unordered_set<std::string_view> matchSet(matchWords.begin(), matchWords.end());

    std::vector<KindScore> result;
    const auto& kinds = index();
    for (Kind kind : allCases()) {
        double total = 0;
        for (const IndexEntry& entry : kinds[std::size_t(kind)]) {
            if (entry.isPhrase) {
                // Counts once however often the phrase occurs, and its words can score again
                // through single-word entries of the same kind.
                if (padded.find(entry.key) != std::string::npos)
                    total += entry.weight + phraseBonus;
            } else if (matchSet.contains(entry.key)) {
                total += entry.weight + (head && *head == entry.key ? headWordBonus : 0.0);
            }
        }
        if (total > 0)
            result.push_back({ kind, total });
    }
    // Kinds were added in ordinal order, and only a stable sort keeps that order among equals:
    // "camp" gives campfire and tent 3.6 each, and campfire stays first.
    std::stable_sort(result.begin(), result.end(),
        [](const KindScore& a, const KindScore& b) { return a.score > b.score; });
    return result;
}

}
