/*
 * Turns the text of a clock flag into minutes since midnight. The text is split at colons, empty
 * pieces fall away, and exactly two must remain; both are read as whole numbers and then checked
 * against their ranges. A failed step gives no value, and fixedMinutes logs a line when a flag was
 * given but did not parse.
 */
#include "core/SideView/Scene/DayClock.h"

#include "platform/base/Log.h"

#include <charconv>
#include <vector>

namespace dioravel::DayClock {

namespace {

// A whole decimal number with an optional sign and at least one digit, nothing else.
std::optional<int> wholeNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes a minus of its own: after the one optional sign, only digits.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for int fails here, as does text with something left over, such as `12a`.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

}

std::optional<double> parse(std::string_view text)
{
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        std::size_t colon = text.find(':');
        std::string_view piece = text.substr(0, colon);
        if (!piece.empty())
            pieces.push_back(piece);
        if (colon == std::string_view::npos)
            break;
        text.remove_prefix(colon + 1);
    }
    // `:19::30` leaves two pieces and passes; `19:30:00` leaves three and fails.
    if (pieces.size() != 2)
        return std::nullopt;
    auto hour = wholeNumber(pieces[0]);
    auto minute = wholeNumber(pieces[1]);
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    // 19:30 gives 19 * 60 + 30 = 1170.
    return *hour * 60.0 + *minute;
}

std::optional<double> fixedMinutes(const std::optional<std::string>& clockFlag)
{
    if (!clockFlag)
        return std::nullopt;
    auto minutes = parse(*clockFlag);
    if (!minutes)
        Log::line("--clock needs a time like 19:30. Using the real clock.");
    return minutes;
}

}
