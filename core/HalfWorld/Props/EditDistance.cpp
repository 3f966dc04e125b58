/*
 * Counts the edits between two texts by filling the Levenshtein table row by row, keeping two rows
 * instead of the whole table.
 */
#include "core/HalfWorld/Props/EditDistance.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace dioravel {

std::size_t editDistance(std::string_view a, std::string_view b)
{
    // Canonically equivalent characters ("é" precomposed or as "e" and a combining accent) are equal.
    std::string composedA = Text::composed(a);
    std::string composedB = Text::composed(b);
    // Views into the composed strings, which must stay alive and unchanged while these are
    // compared.
    std::vector<std::string_view> first = Text::graphemes(composedA);
    std::vector<std::string_view> second = Text::graphemes(composedB);
    std::size_t m = second.size();
    if (first.empty())
        return m;
    if (second.empty())
        return first.size();

    std::vector<std::size_t> previous(m + 1);
    std::vector<std::size_t> current(m + 1);
    // Row 0: reaching j characters from none takes j insertions.
    std::iota(previous.begin(), previous.end(), std::size_t(0));
    for (std::size_t i = 1; i <= first.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            std::size_t cost = first[i - 1] == second[j - 1] ? 0 : 1;
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost });
        }
        // The finished row becomes the previous one, which is why the result is read from there
        // after the loop.
        std::swap(previous, current);
    }
    return previous[m];
}

}
