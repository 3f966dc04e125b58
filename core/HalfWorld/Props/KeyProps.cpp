/*
 * Turns a free description into a list of prop phrases. The text is lower-cased and cut at the
 * separators, one separator after another; a trimmed piece stays if it resolves to a kind and its
 * leading score is high enough. A count read from the wording then decides how often the phrase is
 * repeated.
 */
#include "core/HalfWorld/Props/KeyProps.h"

#include "core/HalfWorld/Props/PropCatalog.h"
#include "core/HalfWorld/Props/PropResolve.h"
#include "core/HalfWorld/Props/PropWords.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dioravel::PropLibrary {

namespace {

// Applied in this order; later separators only cut what earlier ones left.
constexpr std::array<std::string_view, 11> separators {
    " with ",
    " and ",
    ",",
    ";",
    " plus ",
    " near ",
    " surrounded by ",
    " by ",
    " beside ",
    " next to ",
    " full of ",
};

// Matched at the start of a piece, the first hit winning. Digits are not read: "3 cats" gets its
// number from the plural rule instead.
constexpr std::array<std::pair<std::string_view, int>, 10> countWords { {
    { "two", 2 },
    { "three", 3 },
    { "four", 4 },
    { "five", 5 },
    { "some", 2 },
    { "a few", 3 },
    { "several", 3 },
    { "many", 4 },
    { "lots of", 4 },
    { "pair of", 2 },
} };

constexpr double clearScore = 2.5;
constexpr int pluralAnimalCount = 3;
constexpr int maxCount = 5;

// Splits the pieces at one separator and drops the separator itself. A piece without it passes
// through whole, and a separator at an end or next to another leaves an empty piece, which
// keyProps skips. The results are views into the same text as the input.
std::vector<std::string_view> cut(const std::vector<std::string_view>& pieces, std::string_view separator)
{
    std::vector<std::string_view> result;
    for (std::string_view piece : pieces) {
        std::size_t start = 0;
        for (std::size_t at = piece.find(separator); at != std::string_view::npos;
             at = piece.find(separator, start)) {
            result.push_back(piece.substr(start, at - start));
            start = at + separator.size();
        }
        result.push_back(piece.substr(start));
    }
    return result;
}

// Whether the piece's last characters are those of `suffix`.
bool endsWithCharacters(std::string_view piece, std::string_view suffix)
{
    std::vector<std::string_view> characters = Text::graphemes(piece);
    std::vector<std::string_view> tail = Text::graphemes(suffix);
    return tail.size() <= characters.size()
        && std::equal(tail.begin(), tail.end(), characters.end() - std::ptrdiff_t(tail.size()));
}

// A space carrying a combining mark is another character than the plain space.
bool startsWithPlainSpace(std::string_view text)
{
    std::vector<std::string_view> characters = Text::graphemes(text);
    return !characters.empty() && characters.front() == " ";
}

// A count word goes before the plural rule, so "two horses" gives 2 rather than 3. Without one, a
// kind that is not an animal counts once, even in the plural.
int countOf(std::string_view piece, Kind kind)
{
    for (auto [word, number] : countWords) {
        // The space after the word keeps "someone" from being read as "some".
        if (piece.starts_with(word) && startsWithPlainSpace(piece.substr(word.size())))
            return number;
    }
    if (!isAnimal(kind))
        return 1;
    std::vector<std::string> content = words(piece);
    if (content.empty())
        return 1;
    bool plural = endsWithCharacters(piece, content.back() + "s") || endsWithCharacters(piece, "es");
    return plural ? pluralAnimalCount : 1;
}

}

std::vector<std::string> keyProps(std::string_view description)
{
    // The added spaces let a separator match at either end: "with a cat" becomes " with a cat "
    // and is cut after "with". The pieces are views into this string, so it must outlive them.
    std::string text = " " + Text::lowercased(description) + " ";
    std::vector<std::string_view> pieces { text };
    for (std::string_view separator : separators)
        pieces = cut(pieces, separator);

    std::vector<std::string> result;
    for (std::string_view raw : pieces) {
        std::string_view piece = Text::trimmingWhitespace(raw);
        if (piece.empty())
            continue;
        Request request = resolve(piece);
        if (!request.kind)
            continue;
        // Having a kind is not enough: a piece whose first score is under 2.5 is dropped, while
        // exactly 2.5 passes.
        std::vector<KindScore> ranking = scores(piece);
        if (ranking.empty() || ranking.front().score < clearScore)
            continue;
        int count = std::min(countOf(piece, *request.kind), maxCount);
        // The phrase keeps its count word: "two horses" is added twice, as "two horses" both
        // times.
        result.insert(result.end(), std::size_t(count), std::string(piece));
    }
    return result;
}

}
