#pragma once

#include <optional>
#include <string_view>

namespace dioravel::DpiScale {

// At this many dots per inch or more the desktop is taken as high-density.
inline constexpr double highDensityDpi = 144;
// The most device pixels per point an override may ask for.
inline constexpr double maxScale = 4;

// "Xft.dpi" from the server's resource string (XResourceManagerString); none when absent or
// unreadable.
std::optional<double> xftDpi(std::string_view resources);

// A monitor's dots per inch from its width in pixels and in millimetres (RandR); none when the
// size is unknown or not believable (under 5 cm or over 5 m wide, as some servers make up).
std::optional<double> physicalDpi(int pixels, int millimetres);

// The screen's dots per inch as the server was told them (Xvfb -dpi, Xorg's DisplaySize); none when
// the server made them up, as Xorg does at 96 and Xvfb at 100 when told nothing.
std::optional<double> serverDpi(int pixels, int millimetres);

// A monitor's dots per inch: from its own size when an EDID vouches for it (a real panel), else
// the screen's as serverDpi() gives it.
std::optional<double> monitorDpi(int pixels, int millimetres, bool hasEdid, std::optional<double> screenDpi);

// A monitor's size in pixels.
struct Pixels {
    int width = 0;
    int height = 0;
};

// Whether a scale asked for by the user can be used: a number from 1 to maxScale.
bool usable(double scale);

// A monitor's device pixels per point. The override (HAVRELLE_SCALE) when usable, else the
// setting ("havrelle.scale") when usable; else 2 when the dots per inch reach highDensityDpi, else
// 1, the dots per inch being Xft.dpi when the desktop sets it (what the user chose for text, the
// same on every monitor) and else the monitor's physical size. With neither, the monitor's pixels
// decide, as they decide the zoom at which a world covers it: 2 from 2560 x 1600 pixels either way
// round (at 2 that is still a laptop's 1280 x 800 points), else 1.
double choose(std::string_view override, std::optional<double> setting, std::string_view resources,
    std::optional<double> physical, Pixels monitor = {});

}
