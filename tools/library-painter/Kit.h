#pragma once

#include "core/Primitives/Canvas.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dioravel::LibraryPainter {

// One asset as the painter makes it: what its manifest says and the frames of its strip.
struct Asset {
    std::string id;
    std::string category;
    std::vector<std::string> tags;
    std::vector<Canvas> frames;
    std::vector<std::string> biomes {};
    double fps = 0;
    double sway = 0;
    std::vector<std::string> time {};
    std::map<std::string, std::pair<int, int>> states {};
    std::vector<int> footprint {};
};

// Four tones of one material, darkest first.
struct Ramp {
    RGBA dark, mid, light, shine;
};

constexpr RGBA rgb(int r, int g, int b, int a = 255) { return RGBA { std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a) }; }

// A picture from rows of characters, each a key of the colour table ('.' is transparent).
Canvas grid(const std::vector<std::string>& rows, const std::map<char, RGBA>& colours);
// A filled ellipse lit from the upper left: shine, light, mid and dark bands, ordered-dithered
// where two bands meet; the seed roughens the band edges.
void shadedBlob(Canvas& c, double cx, double cy, double rx, double ry, const Ramp& ramp, int seed);
// A crown of overlapping leaf clumps inside the ellipse, each clump shaded on its own and the
// whole darker toward the lower right.
void crown(Canvas& c, double cx, double cy, double rx, double ry, const Ramp& ramp, int seed, double clump = 5);
// A tapering trunk from (x, top) down to the ground row, w wide at the foot, bark lit on its left.
void trunk(Canvas& c, int x, int top, int ground, int w, const Ramp& bark);
// Nearest colour band by a 4 x 4 ordered dither: true on about `amount` of the pixels.
bool dither(int x, int y, double amount);
// The outline ring, then the lower edge of every shape a shade darker.
void ink(Canvas& c, RGBA line);
// Mirrored left to right.
Canvas flipped(const Canvas& c);

}
