/*
 * Works out how many device pixels make one point on a monitor. Density readings come from the
 * resource string or from pixels over millimetres, and an empty optional means "no answer, try the
 * next source". choose() runs through the sources in order of rank and stops at the first that
 * gives one. Nothing is stored, so the functions may be called in any order.
 */
#include "platform/display/x11/DpiScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dioravel::DpiScale {

namespace {

std::optional<double> number(std::string_view text)
{
    // With nothing but blanks, find_first_not_of gives npos; the min turns that into "remove
    // everything", and parsing the empty rest fails.
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    double value = 0;
    auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", hence the finite check. Text after the number is
    // ignored, so "96 dpi" reads as 96.
    if (error != std::errc {} || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}

std::optional<double> xftDpi(std::string_view resources)
{
    constexpr std::string_view key = "Xft.dpi:";
    while (!resources.empty()) {
        std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        // The first line that starts with the key decides, even when its value cannot be read.
        if (line.starts_with(key))
            return number(line.substr(key.size()));
    }
    return std::nullopt;
}

std::optional<double> physicalDpi(int pixels, int millimetres)
{
    if (pixels <= 0 || millimetres < 50 || millimetres > 5000)
        return std::nullopt;
    return pixels * 25.4 / millimetres;
}

std::optional<double> serverDpi(int pixels, int millimetres)
{
    std::optional<double> dpi = physicalDpi(pixels, millimetres);
    // The server's whole millimetres leave a made-up size within half a dot per inch of its own.
    for (double madeUp : { 96.0, 100.0 }) {
        // For example, 1920 pixels over 508 mm is exactly 96 and gives none.
        if (dpi && std::abs(*dpi - madeUp) < 0.5)
            return std::nullopt;
    }
    return dpi;
}

std::optional<double> monitorDpi(int pixels, int millimetres, bool hasEdid, std::optional<double> screenDpi)
{
    std::optional<double> own = hasEdid ? physicalDpi(pixels, millimetres) : std::nullopt;
    return own ? own : screenDpi;
}

bool usable(double scale)
{
    return scale >= 1 && scale <= maxScale;
}

double choose(std::string_view override, std::optional<double> setting, std::string_view resources,
    std::optional<double> physical, Pixels monitor)
{
    if (auto asked = number(override); asked && usable(*asked))
        return *asked;
    if (setting && usable(*setting))
        return *setting;
    std::optional<double> dpi = xftDpi(resources);
    if (!dpi)
        dpi = physical;
    // A known density settles it without a look at the pixel count: 3840 pixels over 600 mm is
    // about 163 and gives 2, over 700 mm about 139 and gives 1.
    if (dpi)
        return *dpi >= highDensityDpi ? 2 : 1;
    int longSide = std::max(monitor.width, monitor.height);
    int shortSide = std::min(monitor.width, monitor.height);
    return longSide >= 2560 && shortSide >= 1600 ? 2 : 1;
}

}
