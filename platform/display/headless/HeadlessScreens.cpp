/*
 * Turns a comma-separated text into a row of screens. The text is cut at the commas, and each
 * entry is trimmed, read and checked against the limits before it joins the list; the first bad
 * entry fails the whole text. When the text comes from the run configuration, such a failure is
 * logged and the fallback text is parsed in its place.
 */
#include "platform/display/headless/HeadlessScreens.h"

#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/stage/Renderer.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace dioravel::HeadlessScreens {

static_assert(maxPixels <= Renderer::maxSide, "a headless screen must fit the renderer");

namespace {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole decimal number in [1, max] spanning all of `text`.
bool readNumber(std::string_view text, int max, int& value)
{
    if (text.empty())
        return false;
    // from_chars skips no blanks and takes no plus sign, so " 2" and "+2" fail at once, and "2x"
    // fails because reading stops before the end.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc {} && end == text.data() + text.size() && value >= 1 && value <= max;
}

Result<Screen> parseOne(std::string_view entry, double left, std::size_t index)
{
    std::size_t times = entry.find('x');
    std::size_t at = entry.find('@');
    if (times == std::string_view::npos || (at != std::string_view::npos && at < times))
        return Error { "\"" + std::string(entry) + "\" is not WIDTHxHEIGHT@SCALE" };
    int scale = 1;
    if (at != std::string_view::npos && !readNumber(entry.substr(at + 1), maxScale, scale))
        return Error { "\"" + std::string(entry) + "\": the scale must be a whole number from 1 to "
            + std::to_string(maxScale) };
    int width = 0;
    int height = 0;
    // The limit per side is in device pixels, so points may go up to maxPixels / scale: 16384 / 2
    // = 8192 at scale 2. In "1440x900@2" the x is at 4 and the @ at 8, so the height is the 3
    // characters from 5.
    if (!readNumber(entry.substr(0, times), maxPixels / scale, width)
        || !readNumber(entry.substr(times + 1, at == std::string_view::npos ? at : at - times - 1), maxPixels / scale, height))
        return Error { "\"" + std::string(entry) + "\": width and height must be whole numbers of points from 1 to "
            + std::to_string(maxPixels / scale) + " at that scale" };
    // Widening the first factor makes the whole product 64-bit. 1440x900 at scale 2 gives 2880 x
    // 1800 = 5184000.
    const std::int64_t devicePixels = std::int64_t(width) * scale * height * scale;
    if (devicePixels > maxScreenPixels)
        return Error { "\"" + std::string(entry) + "\" has " + std::to_string(devicePixels) + " device pixels; a screen may have at most "
            + std::to_string(maxScreenPixels) };
    Rect frame { left, 0, double(width), double(height) };
    return Screen { frame, frame, double(scale), "headless-" + std::to_string(index) };
}

}

Result<std::vector<Screen>> parse(std::string_view text)
{
    std::vector<Screen> screens;
    double left = 0;
    std::int64_t total = 0;
    while (true) {
        // Tested before the next entry is read, so maxScreens entries pass and one more fails
        // whatever it says.
        if (screens.size() == maxScreens)
            return Error { "more than " + std::to_string(maxScreens) + " screens" };
        std::size_t comma = text.find(',');
        std::string_view entry = trimmed(text.substr(0, comma));
        auto screen = parseOne(entry, left, screens.size());
        if (!screen)
            return screen.error();
        total += std::int64_t(screen->frame.width * screen->backingScaleFactor) * std::int64_t(screen->frame.height * screen->backingScaleFactor);
        if (total > maxTotalPixels)
            return Error { "the screens have more than " + std::to_string(maxTotalPixels) + " device pixels in all" };
        // Screens are laid out in points, not device pixels: after "1440x900@2" the next one
        // starts at x 1440.
        left += screen->frame.width;
        screens.push_back(std::move(*screen));
        if (comma == std::string_view::npos)
            return screens;
        text.remove_prefix(comma + 1);
    }
}

std::vector<Screen> fromEnvironment()
{
    if (const auto& value = RunConfig::current().screens) {
        auto screens = parse(*value);
        if (screens)
            return std::move(*screens);
        Log::topic("display", std::string(variable) + ": " + screens.error().message + "; using " + std::string(fallback));
    }
    // Nothing handles an error here, so the fallback text must itself stay within the limits
    // parse() checks.
    return parse(fallback).value();
}

}
