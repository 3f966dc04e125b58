// Paints the lake world's pictures as pixel art on a grid of 4.5 design units a pixel:
// lake-plate.png, the 1920 x 1080 sunset lake whose tree crowns lie inside the two groves
// (0, 330, 440, 250) and (1060, 230, 860, 330), and fisher.png, the seated fisher of 64 x 70 units
// whose anchor lies 17 units from the left and 4 above the bottom, hands at the rod's butt.
// Usage: lake-painter <output folder>

#include "core/Primitives/Canvas.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"
#include "platform/base/CommandLine.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

constexpr double unit = 4.5; // design units per art pixel
constexpr int artWidth = 427; // ceil(1920 / 4.5)
constexpr int artHeight = 240;
constexpr double horizon = 605; // design y of the far shore's waterline

constexpr RGBA rgb(int r, int g, int b) { return RGBA { std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255 }; }

int art(double design) { return int(std::floor(design / unit)); }

// 4 x 4 ordered dither threshold, 0...1.
double bayer(int x, int y)
{
    static const int matrix[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    return (matrix[y & 3][x & 3] + 0.5) / 16;
}

// A banded gradient: the colour between stops is quantised to `bands` steps, dithered at each step.
RGBA gradient(const std::vector<std::pair<double, RGBA>>& stops, double at, int x, int y, int bands)
{
    if (at <= stops.front().first)
        return stops.front().second;
    if (at >= stops.back().first)
        return stops.back().second;
    std::size_t i = 1;
    while (stops[i].first < at)
        ++i;
    double t = (at - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
    double stepped = t * bands;
    int band = int(stepped);
    if (stepped - band > bayer(x, y))
        ++band;
    return stops[i - 1].second.mix(stops[i].second, std::min(1.0, double(band) / bands));
}

const std::vector<std::pair<double, RGBA>> skyStops {
    { 0, rgb(38, 27, 62) }, { 170, rgb(72, 42, 92) }, { 330, rgb(124, 62, 116) }, { 470, rgb(190, 92, 124) },
    { 560, rgb(228, 122, 116) }, { 605, rgb(246, 170, 120) }
};

const std::vector<std::pair<double, RGBA>> waterStops {
    { 605, rgb(176, 88, 118) }, { 700, rgb(104, 58, 100) }, { 850, rgb(62, 42, 84) }, { 1080, rgb(34, 28, 58) }
};

void paintSky(Canvas& canvas)
{
    for (int y = 0; y < artHeight; ++y) {
        for (int x = 0; x < artWidth; ++x) {
            double dy = (y + 0.5) * unit;
            // Warmer toward the sun, low in the sky.
            double dx = std::abs((x + 0.5) * unit - 690);
            double warmth = std::max(0.0, 1 - dx / 520) * std::max(0.0, (dy - 300) / 300);
            canvas.px[std::size_t(y) * artWidth + x] = gradient(skyStops, dy + 70 * warmth, x, y, 5);
        }
    }
    // Long thin clouds, lit from below.
    SeededRNG rng(71);
    for (int i = 0; i < 14; ++i) {
        double cy = rng.realThrough(40, 500);
        double cx = rng.realThrough(-100, 1900);
        double length = rng.realThrough(120, 420);
        int row = art(cy);
        int left = art(cx);
        int cells = int(length / unit);
        RGBA body = cy < 250 ? rgb(92, 52, 100) : rgb(150, 72, 118);
        RGBA lit = cy < 250 ? rgb(170, 96, 130) : rgb(242, 146, 128);
        for (int k = 0; k < cells; ++k) {
            double taper = std::sin(3.14159 * k / cells);
            int thick = taper > 0.6 ? 2 : 1;
            canvas.vline(left + k, row - thick + 1, thick, body);
            if (taper > 0.35 && (k + i) % 5 != 0)
                canvas.set(left + k, row + 1, lit);
        }
    }
}

void paintSun(Canvas& canvas)
{
    double cx = 690 / unit;
    double cy = 345 / unit;
    canvas.ellipse(cx, cy, 13.2, 13.2, rgb(250, 196, 140));
    canvas.ellipse(cx, cy, 11.6, 11.6, rgb(255, 226, 170));
    canvas.ellipse(cx - 1.5, cy - 1.5, 7.5, 7.5, rgb(255, 240, 204));
    // Cloud bands across the lower half of the disc.
    for (int k = 0; k < 3; ++k) {
        int row = int(cy) + 3 + k * 4;
        int half = 14 - k * 2;
        canvas.hline(int(cx) - half, row, 2 * half + 1, rgb(214, 112, 120));
        canvas.hline(int(cx) - half + 3, row + 1, 2 * half - 5, rgb(184, 92, 118));
    }
}

// Far hills along the horizon: two layers, the nearer darker.
void paintHills(Canvas& canvas)
{
    int waterRow = art(horizon);
    for (int x = 0; x < artWidth; ++x) {
        double dx = (x + 0.5) * unit;
        double far = 540 - 38 * Noise::value(dx / 260, 0.5, 5) - 26 * std::exp(-std::pow((dx - 1500) / 260, 2));
        double near = 575 - 30 * Noise::value(dx / 170, 1.5, 9) - 40 * std::exp(-std::pow((dx - 180) / 200, 2));
        for (int y = art(far); y < waterRow; ++y)
            canvas.set(x, y, rgb(110, 62, 104));
        for (int y = art(near); y < waterRow; ++y)
            canvas.set(x, y, rgb(76, 44, 82));
        canvas.set(x, art(far), rgb(150, 82, 120));
    }
}

// One autumn crown: a lumpy disc in three tones under a dark rim, lit from the sun on the left.
void paintCrown(Canvas& canvas, double cx, double cy, double rx, double ry, int tones, std::int64_t seed)
{
    static const RGBA palettes[3][3] = {
        { rgb(246, 170, 64), rgb(226, 116, 46), rgb(166, 60, 40) },
        { rgb(236, 142, 52), rgb(200, 70, 42), rgb(140, 44, 38) },
        { rgb(232, 196, 82), rgb(196, 150, 52), rgb(122, 96, 44) },
    };
    const RGBA* tone = palettes[tones % 3];
    const RGBA rim = rgb(46, 24, 38);
    int x0 = int(cx - rx) - 2, x1 = int(cx + rx) + 2;
    int y0 = int(cy - ry) - 2, y1 = int(cy + ry) + 2;
    auto inside = [&](int x, int y) {
        double nx = (x + 0.5 - cx) / rx;
        double ny = (y + 0.5 - cy) / ry;
        double wobble = 0.22 * (Noise::value(x * 0.45, y * 0.45, seed) - 0.5);
        return nx * nx + ny * ny < 1 + wobble;
    };
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (!inside(x, y)) {
                if (inside(x + 1, y) || inside(x - 1, y) || inside(x, y + 1) || inside(x, y - 1))
                    canvas.set(x, y, rim);
                continue;
            }
            double lx = (x + 0.5 - cx) / rx + 0.35;
            double ly = (y + 0.5 - cy) / ry + 0.45;
            double light = 1 - std::sqrt(lx * lx + ly * ly) / 1.5 + 0.25 * (Noise::value(x * 0.9, y * 0.9, seed + 3) - 0.5);
            light += 0.08 * (bayer(x, y) - 0.5);
            canvas.set(x, y, light > 0.55 ? tone[0] : light > 0.2 ? tone[1]
                                                                  : tone[2]);
        }
    }
}

void paintTrunk(Canvas& canvas, int x, int top, int bottom)
{
    canvas.rect(x, top, 2, bottom - top, rgb(52, 30, 40));
    canvas.vline(x, top, bottom - top, rgb(96, 52, 54));
}

// Crowns are placed inside the grove rectangle (design units), their rims included, lower ones
// in front; a dark band of undergrowth hides the trunks' feet along the shore.
void paintGrove(Canvas& canvas, double left, double top, double width, double height, int count, std::uint64_t seed, double ground)
{
    SeededRNG rng(seed);
    struct Tree {
        double cx, cy, rx, ry;
    };
    std::vector<Tree> trees;
    for (int i = 0; i < count; ++i) {
        double rx = rng.realThrough(7, 12);
        double ry = rx * rng.realThrough(0.8, 0.95);
        double cx = (left / unit) + rx + 2 + rng.realThrough(0, width / unit - 2 * rx - 4);
        double minY = top / unit + ry + 2;
        double maxY = (top + height) / unit - ry - 2;
        // Most crowns stand low, so that the grove reads as one wood.
        double low = std::sqrt(rng.realThrough(0, 1));
        double cy = minY + (std::max(minY, maxY) - minY) * low;
        trees.push_back({ cx, cy, rx, ry });
    }
    std::sort(trees.begin(), trees.end(), [](const Tree& a, const Tree& b) { return a.cy < b.cy; });
    for (const Tree& tree : trees)
        paintTrunk(canvas, int(tree.cx), int(tree.cy), art(ground));
    // Undergrowth: dark rounded bushes along the foot of the grove.
    const int floor = art(ground);
    for (int x = art(left); x < art(left + width); ++x) {
        double bump = 5 + 3 * Noise::value(x * 0.18, 0.5, std::int64_t(seed)) + 2 * std::sin(x * 0.5);
        int topRow = floor - int(bump);
        canvas.rect(x, topRow, 1, floor - topRow + 1, rgb(56, 30, 50));
        canvas.set(x, topRow, rgb(92, 46, 66));
    }
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const Tree& tree = trees[i];
        paintCrown(canvas, tree.cx, tree.cy, tree.rx, tree.ry, int(i), std::int64_t(seed * 31 + i));
    }
}

// The near banks: land left and right of the lake, the far right shore and the rock the fisher
// sits on.
void paintLand(Canvas& canvas)
{
    const RGBA grass = rgb(46, 34, 52);
    const RGBA grassLit = rgb(120, 64, 80);
    const RGBA reed = rgb(70, 46, 60);
    const RGBA reedTip = rgb(196, 112, 92);
    for (int x = 0; x < artWidth; ++x) {
        double dx = (x + 0.5) * unit;
        // Left: the grove's bank down to its water strip, then the near shore at the bottom.
        if (dx < 470) {
            double bank = 640 + 30 * Noise::value(dx / 60, 3, 4);
            canvas.rect(x, art(575), 1, art(bank) - art(575), grass);
            canvas.set(x, art(575), grassLit);
            double shore = 780 + 40 * Noise::value(dx / 90, 7, 4) + std::max(0.0, dx - 380) * 1.6;
            canvas.rect(x, art(shore), 1, artHeight - art(shore), grass);
            canvas.set(x, art(shore), grassLit);
        }
        // Right: banks from the grove down to the near shore.
        if (dx > 1470) {
            double bank = 560 + std::max(0.0, 1650 - dx) * 0.9 + 20 * Noise::value(dx / 70, 2, 8);
            canvas.rect(x, art(bank), 1, artHeight - art(bank), grass);
            canvas.set(x, art(bank), grassLit);
        }
        // The far right shore under the grove.
        if (dx > 1050 && dx <= 1470) {
            double bank = 588 + 10 * Noise::value(dx / 50, 5, 6);
            canvas.rect(x, art(bank), 1, art(horizon) - art(bank) + 1, grass);
        }
    }
    // Reeds along the banks.
    SeededRNG rng(17);
    auto reeds = [&](double left, double top, double width, double height, int count) {
        for (int i = 0; i < count; ++i) {
            int x = art(rng.realThrough(left, left + width));
            int base = art(rng.realThrough(top + height * 0.5, top + height));
            int tall = int(rng.realThrough(3, 7));
            canvas.vline(x, base - tall, tall, reed);
            canvas.set(x, base - tall, reedTip);
        }
    };
    reeds(40, 600, 420, 60, 40);
    reeds(1480, 640, 170, 90, 22);
    reeds(1620, 600, 280, 140, 30);
    reeds(0, 800, 460, 240, 50);
    // The lantern's post on the left bank, its arm reaching to where the lantern hangs.
    int post = art(408);
    canvas.rect(post, art(590), 2, art(660) - art(590), rgb(40, 26, 34));
    canvas.hline(post, art(590), art(428) - post + 1, rgb(40, 26, 34));
    // The fisher's rock.
    const RGBA rock = rgb(74, 54, 74);
    const RGBA rockLit = rgb(156, 94, 104);
    const RGBA rockDark = rgb(40, 30, 46);
    double rcx = 850 / unit, rcy = 700 / unit;
    canvas.ellipse(rcx, rcy, 13, 7, rockDark);
    canvas.ellipse(rcx - 0.5, rcy - 0.8, 12, 6, rock);
    canvas.ellipse(rcx - 3, rcy - 3, 7, 2.5, rockLit);
}

void paintWater(Canvas& canvas)
{
    int waterRow = art(horizon);
    // Reflections first read the finished land and sky above the waterline.
    Canvas above = canvas;
    for (int y = waterRow; y < artHeight; ++y) {
        for (int x = 0; x < artWidth; ++x) {
            RGBA& pixel = canvas.px[std::size_t(y) * artWidth + x];
            double dy = (y + 0.5) * unit;
            RGBA water = gradient(waterStops, dy, x, y, 6);
            // A mirror of what stands on the far shore, broken by ripple rows.
            int mirror = 2 * waterRow - y - 1;
            int depth = y - waterRow;
            if (mirror >= 0 && depth < 34 && (y % 2 == 0 || depth < 3)) {
                RGBA seen = above.get(x + int(2 * std::sin(y * 0.9)), mirror);
                water = water.mix(seen.scaled(0.75), 0.55 - depth * 0.012);
            }
            // The sun's road: warm dashes under the sun, wider further down.
            double dx = (x + 0.5) * unit - 690;
            double road = 40 + (dy - horizon) * 0.35;
            if (std::abs(dx) < road && Noise::value(x * 0.35, y * 1.0, 21) > 0.55 + std::abs(dx) / road * 0.35)
                water = (y % 3 == 0) ? rgb(255, 214, 150) : rgb(240, 150, 110);
            pixel = water;
        }
    }
}

// The water fills everything below the far shore's waterline; the banks are painted over it.
Canvas paintPlate()
{
    Canvas canvas(artWidth, artHeight);
    paintSky(canvas);
    paintSun(canvas);
    paintHills(canvas);
    paintWater(canvas);
    paintLand(canvas);
    paintGrove(canvas, 0, 330, 440, 250, 16, 1234, 598);
    paintGrove(canvas, 1060, 230, 860, 330, 34, 4321, 598);
    return canvas;
}

// The fisher, seated facing right, holding the rod out at the butt: one character a pixel.
Canvas paintFisher()
{
    static const char* rows[] = {
        "...............",
        "....hhhh.......",
        "...hhhhhh......",
        "..bbbbbbbbb....",
        "....sssk.......",
        "....sssss......",
        "...jjjjs.......",
        "..Ljjjjjj......",
        "..Ljjjjjjjj....",
        "..Ljjjj..jjjaa.",
        "..Ljjjj....aa..",
        "..pppppppppp...",
        "..pppppppppp...",
        "...ppp....pp...",
        "...kkk....kk...",
        "...............",
    };
    auto colour = [](char c) -> RGBA {
        switch (c) {
        case 'h':
            return rgb(78, 66, 50);
        case 'b':
            return rgb(58, 48, 40);
        case 's':
            return rgb(232, 170, 128);
        case 'k':
            return rgb(34, 24, 30);
        case 'j':
            return rgb(56, 92, 112);
        case 'L':
            return rgb(236, 150, 104);
        case 'a':
            return rgb(220, 156, 120);
        case 'p':
            return rgb(66, 50, 58);
        default:
            return RGBA {};
        }
    };
    int cols = 15, lines = 16;
    Canvas small(cols, lines);
    for (int r = 0; r < lines; ++r)
        for (int c = 0; c < cols; ++c)
            small.set(c, r, colour(rows[r][c]));
    small.outline(rgb(30, 20, 30));
    return small;
}

// Every design unit takes the art pixel that covers it.
Image upscale(const Canvas& small, int width, int height)
{
    Canvas big(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            big.px[std::size_t(y) * width + x] = small.get(std::min(small.width() - 1, art(x + 0.5)), std::min(small.height() - 1, art(y + 0.5)));
    return big.image();
}

}

static const dioravel::CommandLine commandLine("lake-painter", "<output folder>");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    if (argc != 2) {
        commandLine.printUsage();
        return 1;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    auto plate = ImageIO::writePng(folder / "lake-plate.png", upscale(paintPlate(), 1920, 1080));
    auto fisher = ImageIO::writePng(folder / "fisher.png", upscale(paintFisher(), 64, 70));
    if (!plate || !fisher) {
        std::fprintf(stderr, "lake-painter: could not write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
