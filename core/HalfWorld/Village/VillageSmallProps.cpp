/*
 * Paints the village's small props pixel by pixel, and the frames of its waterfall. A prop
 * function makes a Sprite, paints its canvas from back to front, so that later paint covers
 * earlier, and returns it through outlined() as the last step, once the silhouette is complete.
 * What varies comes from the arguments alone: seeds feed the noise and the random generator, and
 * no state is kept between calls. waterfallFrames differs in returning bare canvases, one for each
 * step of the animation, without an outline.
 */
#include "core/HalfWorld/Buildings/Trees.h"
#include "core/HalfWorld/Village/VillagePaint.h"
#include "core/HalfWorld/Village/VillageProps.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel::VillageProps {

using namespace VillagePaint;

namespace {

// The top row of each hoop; a hoop is three rows deep, so these cover rows 11 to 13 and 25 to 27.
constexpr int barrelHoops[] = { 11, 25 };
// One colour per row of a hoop, from its top; barrel() counts to 3 by itself, so a change in
// length must be made there too.
constexpr RGBA hoopColours[] = { rgb(90, 86, 79), rgb(119, 115, 106), rgb(63, 60, 56) };

// Rows count upward from the ground, and a higher row starts half a log further right.
struct LogRow {
    int row, count;
};
constexpr LogRow woodpileRows[] = { { 0, 4 }, { 1, 3 }, { 2, 2 } };
constexpr RGBA cutFace = rgb(217, 178, 126);
constexpr RGBA growthRing = rgb(184, 138, 85);

struct Blob {
    double cx, cy, r;
};
// Painted in this order, later blobs over earlier ones. The index also goes into a blob's seed, so
// reordering changes the leaves as well as the overlap.
constexpr Blob bushBlobs[] = { { 18, 18, 11 }, { 36, 17, 11 }, { 27, 11, 11 }, { 14, 26, 10 }, { 40, 26, 10 }, { 27, 26, 12 } };
// Tries, not flowers: a try that lands too near a gap or the rim is lost.
constexpr int bushFlowerTries = 18;

constexpr RGBA stemDark = rgb(79, 122, 42);
constexpr RGBA stemLight = rgb(110, 154, 58);
constexpr RGBA sunflowerLeaf = rgb(95, 143, 52);
constexpr RGBA petalRim = rgb(224, 169, 46);
constexpr RGBA petals = rgb(242, 198, 74);
constexpr RGBA seedDisc = rgb(107, 64, 33);
constexpr RGBA seedShine = rgb(142, 90, 46);
constexpr RGBA sunflowerOutline = rgb(58, 46, 20);

// From dark to light, picked by the thresholds in waterfallFrames.
constexpr RGBA fallWater[] = { rgb(59, 120, 168), rgb(85, 152, 196), rgb(168, 221, 240), rgb(230, 244, 248) };
constexpr RGBA fallFoam = { 230, 244, 248, 220 };
constexpr int waterfallFrameCount = 4;
constexpr int waterfallFoot = 10; // extra rows below the fall for its foam
constexpr int foamPerFrame = 26;

// One leaf blob of the bush: a wobbly sphere lit from the upper left, in leaves of cell noise.
void paintBlob(Canvas& canvas, const Blob& blob, std::int64_t s)
{
    double phase = Noise::hash(s, 0, 7) * 6.28;
    // The margin of 3 holds the wobble: the edge reaches at most 1.12 radii, which for the largest
    // blob, of radius 12, is 13.44 pixels. A radius above 25 would be cut off.
    for (int y = int(blob.cy - blob.r - 3); y <= int(blob.cy + blob.r + 3); ++y) {
        for (int x = int(blob.cx - blob.r - 3); x <= int(blob.cx + blob.r + 3); ++x) {
            double nx = (x + 0.5 - blob.cx) / blob.r;
            double ny = (y + 0.5 - blob.cy) / blob.r;
            double theta = std::atan2(ny, nx);
            // Whole multiples of theta make the outline close without a seam where atan2 jumps
            // from pi to -pi.
            double edge = 1 + 0.07 * std::sin(7 * theta + phase) + 0.05 * std::sin(13 * theta + 2 * phase);
            double e = std::sqrt(nx * nx + ny * ny);
            if (!(e <= edge))
                continue;
            double rim = e / edge;
            const Trees::Light& light = Trees::light();
            // Dividing by the edge turns the wobbly disc into a unit sphere, whose normal is
            // multiplied with the light's direction. The max keeps rounding at the rim from giving
            // the root a negative number.
            double diffuse = (nx / edge) * light.x + (ny / edge) * light.y + std::sqrt(std::max(0.0, 1 - rim * rim)) * light.z;
            Noise::Cell leaf = Noise::cell(x + 0.5, y + 0.5, 4.5, s);
            // Measured from row 18 of the canvas and not from the blob's centre, so the bush
            // darkens toward its foot as one body.
            double lower = 0.9 * std::max(0.0, (y + 0.5 - 18) / 16);
            double shade = 1.4 * (-1.1 * leaf.offsetY / 4.5 - 0.45 * leaf.nearest / 4.5) + 4.4 * std::max(0.0, diffuse) + 1.2
                - 1.2 * std::max(0.0, rim - 0.75) - lower;
            if (leaf.second - leaf.nearest < 0.7)
                shade -= 1.2; // the border between two leaves
            int index = int(std::floor(shade));
            // Entry 0 is kept for the rim, so the inside uses 1 to 7. The unclamped index is still
            // needed below: near the lower edge an index of 2 gives entry 1, and one of 7 or more
            // gives 5.
            int clamped = std::clamp(index, 1, 7);
            // Turns the distance to the outline from radii into pixels, so the dark rim is equally
            // thick on small and large blobs.
            double fromEdge = (edge - e) * blob.r;
            int entry = clamped;
            if (fromEdge < 1.3)
                entry = 0;
            else if (ny > -0.2 && fromEdge < 2.4)
                entry = index < 3 ? 1 : clamped - 2; // near the lower edge
            canvas.set(x, y, Trees::leaf[std::size_t(entry)]);
        }
    }
}

}

PropArt barrel()
{
    Sprite sprite(28, 34, 14, 30, { 5, 0, 14, 5 }, { 22, 10 });
    Canvas& canvas = *sprite.canvas;
    for (int y = 7; y <= 32; ++y) {
        // The half width swells from 10.5 at the top row to 12.5 at row 20: 21 columns (4 to 24)
        // become 25 (2 to 26).
        double b = 10.5 + 2 * std::sin(double(y - 7) / 26 * std::numbers::pi);
        int x0 = int(std::round(14 - b));
        int x1 = int(std::round(14 + b));
        for (int x = x0; x < x1; ++x) {
            double t = double(x - x0) / (x1 - x0);
            RGBA colour = t < 0.18 ? woodLight : t > 0.78 ? woodDark
                                                          : woodMid;
            // Counted from the row's own left edge, so the gaps bend with the bulge.
            if ((x - x0) % 5 == 4)
                colour = colour.scaled(0.8); // stave gaps
            canvas.set(x, y, colour);
        }
    }
    for (int row : barrelHoops) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Painting only where there is wood already makes the hoop follow the barrel's sides,
            // so the hoops must come after the body.
            if (canvas.get(x, row).a == 0)
                continue;
            for (int i = 0; i < 3; ++i)
                canvas.set(x, row + i, hoopColours[i]);
        }
    }
    // The lid reaches down to row 13 and hides the middle of the upper hoop, hence its place after
    // the hoops.
    canvas.ellipse(14, 8, 11, 5, woodDark);
    canvas.ellipse(14, 8, 9.5, 4, woodTop);
    fill(canvas, 7, 20, 8, 8, woodMid);
    fill(canvas, 9, 18, 6, 6, woodLight);
    return sprite.outlined(woodOutline);
}

PropArt crate()
{
    Sprite sprite(32, 34, 16, 31, { 5, 0, 17, 5 }, { 30, 12 });
    Canvas& canvas = *sprite.canvas;
    // fill takes first and last columns and rows, both included: the top face ends at row 9 and
    // the front starts at row 10.
    fill(canvas, 1, 30, 1, 9, woodTop);
    for (int seam : { 1, 8, 15, 22, 29 })
        fill(canvas, seam, seam, 1, 9, woodLight);
    fill(canvas, 1, 30, 1, 1, woodShine);
    fill(canvas, 1, 30, 10, 31, woodMid);
    for (int groove : { 15, 20, 25 })
        fill(canvas, 4, 27, groove, groove, woodGroove);
    fill(canvas, 1, 30, 10, 12, woodLight);
    fill(canvas, 1, 30, 29, 31, woodDark);
    // The upright boards come after the top and bottom ones and so run through at the corners.
    fill(canvas, 1, 3, 10, 31, woodLight);
    fill(canvas, 28, 30, 10, 31, woodDark);
    // The brace climbs one row for every one or two columns, from (5, 27) to (27, 12), with a dark
    // pixel under its left end at each step.
    for (int i = 0; i <= 15; ++i) {
        int x = 5 + i + i / 2;
        int y = 27 - i;
        canvas.set(x, y, woodLight);
        canvas.set(x + 1, y, woodLight);
        canvas.set(x, y + 1, woodDark);
    }
    for (auto [x, y] : { std::pair { 3, 12 }, { 27, 12 }, { 3, 29 }, { 27, 29 } })
        canvas.set(x, y, nail);
    return sprite.outlined(woodOutline);
}

PropArt woodpile()
{
    Sprite sprite(44, 32, 22, 29, { 4, 0, 21, 5 }, { 40, 10 });
    Canvas& canvas = *sprite.canvas;
    for (LogRow row : woodpileRows) {
        for (int d = 0; d < row.count; ++d) {
            // Logs stand 10 apart, and a higher row is shifted by 5 to lie in the hollows: the
            // centres are 7, 17, 27, 37, then 12, 22, 32, then 17, 27.
            double cx = 7 + 10 * d + 5 * row.row;
            double cy = 25 - 8 * row.row;
            canvas.ellipse(cx, cy, 5.5, 5, woodDark);
            canvas.ellipse(cx, cy, 4.5, 4, cutFace);
            canvas.ellipse(cx, cy, 2, 1.8, growthRing);
        }
    }
    return sprite.outlined(woodOutline);
}

PropArt cartWheel()
{
    Sprite sprite(30, 32, 15, 29, { 3, 0, 10, 3 }, { 20, 6 });
    Canvas& canvas = *sprite.canvas;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            double dx = x - 15;
            double dy = y - 15;
            double d = std::sqrt(dx * dx + dy * dy); // from the pixel's corner
            if (d > 10 && d <= 13)
                canvas.set(x, y, d > 12 ? woodDark : woodLight);
            else if (d > 2.5 && d <= 10 && std::abs(std::sin(4 * std::atan2(dy, dx))) < 0.22)
                canvas.set(x, y, woodMid); // eight spokes
            else if (d <= 2.5)
                canvas.set(x, y, ink);
        }
    }
    return sprite.outlined(woodOutline);
}

PropArt rock(bool big)
{
    int w = big ? 32 : 18;
    int h = big ? 22 : 12;
    Sprite sprite = big ? Sprite(w, h, 16, 19, { 3, 0, 16, 4 }, { 26, 8 }) : Sprite(w, h, 9, 9, { 3, 0, 9, 4 }, { 0, 0 });
    Canvas& canvas = *sprite.canvas;
    // All halves are whole-number divisions. The big rock gets its centre at (16, 12) with radii
    // 15 and 10, the small one at (9, 7) with radii 8 and 5.
    canvas.ellipse(w / 2, h / 2 + 1, w / 2 - 1, h / 2 - 1, stoneBase);
    canvas.ellipse(w / 2 - 2, h / 2 - 1, w / 2 - 5, h / 2 - 4, stoneLight);
    fill(canvas, w / 2 - 5, w / 2 - 2, 3, 4, stoneTop);
    return sprite.outlined(stoneOutline);
}

PropArt bush(std::int64_t seed, std::optional<RGBA> flowers)
{
    Sprite sprite(54, 42, 27, 38, { 6, 0, 25, 7 }, { 36, 10 });
    sprite.art.sway = 0.3;
    Canvas& canvas = *sprite.canvas;
    // The sum is made unsigned, where an overflow wraps; in signed numbers a very large seed would
    // be undefined behaviour.
    for (std::size_t m = 0; m < std::size(bushBlobs); ++m)
        paintBlob(canvas, bushBlobs[m], std::int64_t(std::uint64_t(seed) + 13 * m));

    if (flowers) {
        RGBA c = *flowers;
        // The flowers have a generator of their own, so a bush keeps the same leaves with or
        // without them.
        SeededRNG rng(std::uint64_t(seed) + 3);
        for (int attempt = 0; attempt < bushFlowerTries; ++attempt) {
            // fx is 6 to 47 and fy 4 to 33, so the neighbours read and painted below stay inside
            // the 54 by 42 canvas.
            int fx = 6 + int(rng.below(42));
            int fy = 4 + int(rng.below(30));
            if (canvas.get(fx, fy).a == 0 || canvas.get(fx + 1, fy + 1).a == 0 || canvas.get(fx - 1, fy - 1).a == 0)
                continue; // only where leaves surround it
            canvas.set(fx, fy, c);
            canvas.set(fx + 1, fy, c);
            canvas.set(fx, fy + 1, c.scaled(0.8));
            canvas.set(fx + 1, fy + 1, c.scaled(0.9));
            canvas.set(fx, fy - 1, c.mix(white, 0.4));
        }
    }
    return sprite.outlined(Trees::leaf[0]);
}

PropArt sunflower(std::int64_t seed)
{
    Sprite sprite(18, 44, 9, 42, { 3, 0, 5, 2 }, { 0, 0 });
    sprite.art.sway = 0.35;
    Canvas& canvas = *sprite.canvas;
    int o = int(seed % 3); // the head's shift to the right
    fill(canvas, 8, 8, 14, 41, stemDark);
    fill(canvas, 9, 9, 14, 41, stemLight);
    canvas.ellipse(5, 26, 4, 2, sunflowerLeaf);
    canvas.ellipse(13, 32, 4, 2, sunflowerLeaf);
    // The head is painted over the stem, whose top rows, 14 and 15, disappear under the petals at
    // any shift from 0 to 2.
    canvas.ellipse(8 + o, 8, 8, 7.5, petalRim);
    canvas.ellipse(8 + o, 8, 7, 6.5, petals);
    canvas.ellipse(8 + o, 8, 3.5, 3.2, seedDisc);
    canvas.set(7 + o, 7, seedShine);
    return sprite.outlined(sunflowerOutline);
}

std::vector<Canvas> waterfallFrames(int width, int height)
{
    // A negative height counts as 0, which leaves frames with foam alone.
    int h = std::max(height, 0);
    std::vector<Canvas> frames;
    for (int f = 0; f < waterfallFrameCount; ++f) {
        Canvas frame(width, h + waterfallFoot);
        for (int y = 0; y < h; ++y) {
            // Two columns at either side stay clear. Each frame moves the noise 8 rows down: what
            // frame 0 shows at row 10, frame 1 shows at row 18.
            for (int x = 2; x <= width - 3; ++x) {
                // Stretched along the fall: streaks 2.5 pixels across, 22 pixels down.
                double v = Noise::value(x / 2.5, (y - 8 * f) / 22.0, 95);
                frame.set(x, y, v <= 0.3 ? fallWater[0] : v <= 0.45 ? fallWater[1]
                        : v <= 0.64                                 ? fallWater[2]
                                                                    : fallWater[3]);
            }
        }
        // Keyed by k and f, the foam is scattered anew in each frame. Centres lie from row h - 2
        // to h + 7, so with a radius of 1.8 the lowest still fits in the 10 extra rows.
        for (int k = 0; k < foamPerFrame; ++k) {
            double cx = int(Noise::hash(k, f, 141) * (width + 8)) - 4;
            double cy = int(Noise::hash(k, f, 142) * 10) + h - 2;
            frame.ellipse(cx, cy, 2.5, 1.8, fallFoam);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}
