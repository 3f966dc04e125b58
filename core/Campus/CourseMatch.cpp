/*
 * Matches folder names to courses by reducing both to upper-case letters and numbers and then
 * comparing prefixes. courseFor tries the code and aliases of each course and keeps the longest
 * form that fits.
 */
#include "core/Campus/CourseMatch.h"

#include "platform/text/Text.h"

namespace dioravel::CourseMatch {

namespace {

constexpr std::size_t shortestName = 3;

// Whether the folder's match form is the name's, or begins with it and goes on with no number.
bool namedAfter(const std::string& folder, const std::string& name)
{
    if (!folder.starts_with(name))
        return false;
    if (folder.size() == name.size())
        return true;
    // One character past the name decides: for "CS201", the folder "CS2010" goes on with 0 and is
    // refused, while "CS201LAB" goes on with L and fits.
    std::vector<std::string_view> next = Text::graphemes(std::string_view(folder).substr(name.size()), 1);
    return !next.empty() && !Text::isNumber(next.front());
}

}

std::string normalized(std::string_view text)
{
    std::string kept;
    // Composing makes an accented letter compare equal whether it was typed as one code point or
    // two.
    Text::visitGraphemes(Text::composed(Text::uppercased(text)), [&kept](std::string_view character) {
        if (Text::isLetter(character) || Text::isNumber(character))
            kept += character;
    });
    return kept;
}

const Course* courseFor(std::string_view folderName, std::span<const Course> courses)
{
    const std::string folder = normalized(folderName);
    const Course* best = nullptr;
    std::size_t bestLength = 0;
    for (const Course& course : courses) {
        auto consider = [&](const std::string& name) {
            std::string form = normalized(name);
            std::size_t length = Text::graphemeCount(form);
            // The strict comparison leaves ties with the earlier name. For the folder "CS201LAB",
            // an alias "CS201 Lab" (8) beats the code "CS201" (5).
            if (length >= shortestName && length > bestLength && namedAfter(folder, form)) {
                best = &course;
                bestLength = length;
            }
        };
        consider(course.code);
        for (const std::string& alias : course.aliases)
            consider(alias);
    }
    // Points into the caller's courses, so it is valid only as long as they are.
    return best;
}

}
