/*
 * Turns a free-text description into a repeatable seed and a short title. The seed keeps only
 * letters, numbers and "#" and treats everything else as a gap, while the title splits at blanks
 * and trims punctuation from a word's ends, so marks inside a word stay. Neither keeps state
 * between calls.
 */
#include "core/HalfWorld/Planning/WorldBuildWords.h"

#include "core/HalfWorld/Foundation/Fnv1a.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>

namespace dioravel::WorldBuild {

namespace {

bool separatesSeedWords(std::string_view character)
{
    return !(Text::isLetter(character) || Text::isNumber(character) || character == "#");
}

bool isPunctuation(char32_t scalar)
{
    return !(Text::isAlphabetic(scalar) || Text::isNumeric(scalar) || Text::isWhitespace(scalar) || Text::isNewline(scalar));
}

// The piece without punctuation characters at either end.
std::string_view trimmingPunctuation(std::string_view piece)
{
    std::vector<std::string_view> characters = Text::graphemes(piece);
    std::size_t first = 0;
    std::size_t last = characters.size();
    // A character is judged by its first scalar alone, so combining marks after a letter do not
    // make it punctuation.
    while (first < last && isPunctuation(Text::firstScalar(characters[first])))
        ++first;
    while (last > first && isPunctuation(Text::firstScalar(characters[last - 1])))
        --last;
    if (first == last)
        return {};
    // The result is a slice of the caller's text, not a copy, and lives no longer than that text.
    const char* begin = characters[first].data();
    const char* end = characters[last - 1].data() + characters[last - 1].size();
    return std::string_view(begin, std::size_t(end - begin));
}

constexpr std::array<std::string_view, 6> leadingWords { "a", "an", "the", "some", "my", "our" };
constexpr std::array<std::string_view, 19> connectorWords { "by", "with", "in", "on", "at", "near", "under", "over",
    "of", "and", "for", "from", "beside", "behind", "around", "where", "that", "full", "during" };

template<std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& list, std::string_view word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

}

std::uint64_t stableSeed(std::string_view text)
{
    std::string lower = Text::lowercased(text);
    std::string joined;
    for (std::string_view word : Text::split(lower, separatesSeedWords)) {
        if (!joined.empty())
            joined += ' ';
        // "Red-Roof, Town" and "red roof town" both end up as "red roof town" and so share a seed.
        joined += word;
    }
    std::uint64_t seed = fnv1a64(joined) & 0x7FFFFFFFFFFFFFFFull;
    return seed == 0 ? 1 : seed;
}

std::string title(std::string_view text)
{
    std::string result;
    int kept = 0;
    for (std::string_view piece : Text::split(text, " ")) {
        std::string_view trimmed = trimmingPunctuation(piece);
        if (trimmed.empty())
            continue;
        std::string word = Text::lowercased(trimmed);
        if (kept == 0 && isOneOf(leadingWords, word))
            continue;
        // A connector is skipped before the first kept word and ends the title after it: "In the
        // old town by the sea" gives "Old Town".
        if (isOneOf(connectorWords, word)) {
            if (kept == 0)
                continue;
            break;
        }
        std::string_view first = Text::graphemes(trimmed).front();
        if (kept > 0)
            result += ' ';
        result += Text::uppercased(first);
        result += Text::lowercased(trimmed.substr(first.size()));
        if (++kept == 3)
            break;
    }
    return result;
}

}
