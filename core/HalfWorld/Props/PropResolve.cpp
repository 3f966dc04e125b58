/*
 * Turns a phrase into a request by combining two readings of it. The catalog's scores supply the
 * kind and forgive misspellings, while the plain words supply the noun, the colours and the statue
 * markers exactly as written. The statue flag is worked out from both and then checked again
 * against the kind finally chosen. The word tables are built on first use and matched by exact
 * spelling.
 */
#include "core/HalfWorld/Props/PropResolve.h"

#include "core/HalfWorld/Props/PropCatalog.h"
#include "core/HalfWorld/Props/PropWords.h"
#include "core/HalfWorld/Props/StatueWords.h"

#include <algorithm>
#include <unordered_map>

namespace dioravel::PropLibrary {

namespace {

using ColourTable = std::unordered_map<std::string_view, RGBA>;

// A statue's kind gives way to a second kind scoring at least this much.
constexpr double heroStatueYieldScore = 3.0;
// Counts all content words, so a material word standing alone does not ask for a statue.
constexpr std::size_t wordsForMaterialStatue = 2;

std::optional<RGBA> lookUp(const ColourTable& table, std::string_view word)
{
    if (auto found = table.find(word); found != table.end())
        return found->second;
    return std::nullopt;
}

// The order of the phrase decides, not that of the table: with "blue" before "red", blue is
// returned.
std::optional<RGBA> firstListed(const std::vector<std::string>& words,
    std::optional<RGBA> (*lookup)(std::string_view))
{
    for (const std::string& word : words) {
        if (auto colour = lookup(word))
            return colour;
    }
    return std::nullopt;
}

// Searches from the end, since the noun usually follows its adjectives: "red dog" gives "dog". If
// every word is a colour, material or statue word, the last one serves, so "red" alone gives
// "red".
std::string headNoun(const std::vector<std::string>& words)
{
    if (words.empty())
        return std::string(nounOfNothing);
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (!colorWord(*word) && !materialColor(*word) && !isStatueWord(*word))
            return *word;
    }
    return words.back();
}

}

std::optional<RGBA> materialColor(std::string_view word)
{
    static const ColourTable table {
        { "golden", { 216, 169, 58, 255 } },
        { "gold", { 216, 169, 58, 255 } },
        { "bronze", { 154, 106, 58, 255 } },
        { "copper", { 176, 104, 62, 255 } },
        { "jade", { 95, 162, 124, 255 } },
        { "marble", { 228, 224, 214, 255 } },
        { "obsidian", { 58, 52, 66, 255 } },
        { "granite", { 138, 133, 130, 255 } },
        { "sandstone", { 210, 174, 120, 255 } },
        { "ice", { 191, 227, 242, 255 } },
        { "crystal", { 185, 216, 240, 255 } },
        { "wooden", { 142, 100, 64, 255 } },
        { "porcelain", { 240, 238, 232, 255 } },
        { "silver", { 196, 200, 204, 255 } },
        { "iron", { 106, 106, 112, 255 } },
        { "stone", { 154, 150, 138, 255 } },
    };
    return lookUp(table, word);
}

std::optional<RGBA> colorWord(std::string_view word)
{
    static const ColourTable table {
        { "red", { 192, 64, 58, 255 } },
        { "crimson", { 160, 42, 52, 255 } },
        { "orange", { 224, 128, 58, 255 } },
        { "yellow", { 232, 200, 74, 255 } },
        { "green", { 94, 154, 72, 255 } },
        { "blue", { 74, 114, 192, 255 } },
        { "purple", { 138, 84, 176, 255 } },
        { "violet", { 138, 84, 176, 255 } },
        { "pink", { 240, 138, 168, 255 } },
        { "white", { 237, 235, 228, 255 } },
        { "black", { 52, 48, 58, 255 } },
        { "brown", { 126, 84, 52, 255 } },
        { "grey", { 140, 140, 140, 255 } },
        { "gray", { 140, 140, 140, 255 } },
        { "teal", { 62, 154, 154, 255 } },
        { "cyan", { 92, 200, 216, 255 } },
        { "rainbow", { 216, 106, 176, 255 } },
        { "neon", { 255, 92, 200, 255 } },
    };
    return lookUp(table, word);
}

Request resolve(std::string_view phrase)
{
    std::vector<std::string> content = words(phrase);
    // The scorer splits and corrects the phrase itself; its corrections do not reach the content
    // words above, so a misspelled noun stays as typed in the request.
    std::vector<KindScore> ranking = scores(phrase);

    // Markers and statue words are kept apart because a marker asks for a statue by itself, while
    // another statue word does so only when the top-ranked kind is an animal.
    bool hasMarker = std::any_of(content.begin(), content.end(),
        [](const std::string& word) { return isStatueMarker(word); });
    bool hasStatueWord = std::any_of(content.begin(), content.end(),
        [](const std::string& word) { return isStatueWord(word); });
    // A material word makes an animal a statue only beside at least one other word.
    bool statue = hasMarker
        || (hasStatueWord && !ranking.empty() && isAnimal(ranking.front().kind)
            && content.size() >= wordsForMaterialStatue);

    std::optional<Kind> kind;
    if (!ranking.empty()) {
        kind = ranking.front().kind;
        // Lets a more specific kind win over the general statue. With "king" as head word in
        // "penguin king", heroStatue has 3.6 and penguin 3.0, so penguin is chosen. One primary
        // word is just enough, while a lone secondary word, at most 1.8, is not.
        if (kind == Kind::heroStatue && ranking.size() > 1 && ranking[1].score >= heroStatueYieldScore)
            kind = ranking[1].kind;
        // The lion has a statue kind of its own. That kind lies outside the animal range, so the
        // request's statue flag ends up false for it.
        if (statue && kind == Kind::lion)
            kind = Kind::lionStatue;
    }

    // The kind may have changed since the statue test, so the flag is limited to the final kind
    // and is false without one. The marker is reported separately and survives even when no kind
    // was found.
    return Request {
        .kind = kind,
        .noun = headNoun(content),
        .statue = statue && kind && isAnimal(*kind),
        .material = firstListed(content, materialColor),
        .color = firstListed(content, colorWord),
        .statueWord = hasMarker,
    };
}

}
