/*
 * Reads a world's ambience out of its two painted planes: water, chimneys, biome, particle kinds
 * and flowers. detect() brings both pictures to plane size, since the limits below are in plane
 * pixels, then classes the ground pixels by tone. Water and chimneys come first because they feed
 * the biome, and the biome in turn decides the particles and whether white blooms count. Buffers
 * have row 0 at the top, while the results measure y upward from the bottom. A picture that is
 * empty, inconsistent or not convertible gives a default Ambience.
 */
#include "core/SideView/Ambience/Ambience.h"

#include "core/SideView/PixelBuffer.h"
#include "core/SideView/PixelTone.h"
#include "core/SideView/Regions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>

namespace dioravel {

namespace {

constexpr int maxWaterRects = 6;
constexpr int maxChimneys = 4;
constexpr int maxChimneyWidth = 6;
constexpr int maxFlowers = 40;

bool isWhitish(const PixelTone& tone, int floor) { return tone.min >= floor && tone.chroma <= 30; }

bool isWater(const PixelTone& tone)
{
    return tone.isColoured() && tone.max >= 60 && tone.hue >= 175 && tone.hue <= 250 && tone.saturation >= 0.25;
}

bool isSand(const PixelTone& tone)
{
    return tone.isColoured() && tone.hue >= 30 && tone.hue <= 55 && tone.saturation >= 0.25
        && tone.saturation <= 0.6 && tone.max >= 150;
}

bool isFlower(const PixelTone& tone, bool white)
{
    if (white && isWhitish(tone, 215))
        return true;
    if (!tone.isColoured() || tone.max < 110)
        return false;
    double hue = tone.hue;
    // Hue is a circle, so one band joins 280 and up with everything below 12: hues 350 and 5 both
    // pass at saturation 0.35. The band from 255 to 280 needs only 0.3.
    return ((hue >= 280 || hue < 12) && tone.saturation >= 0.35) || (hue >= 255 && hue < 280 && tone.saturation >= 0.3);
}

bool isWhole(const PixelBuffer& buffer)
{
    return buffer.width > 0 && buffer.height > 0
        && buffer.data.size() >= std::size_t(buffer.width) * std::size_t(buffer.height) * 4;
}

struct GroundScan {
    int opaque = 0;
    int white = 0;
    int sand = 0;
    std::vector<std::uint8_t> water;
};

GroundScan scanGround(const PixelBuffer& ground)
{
    GroundScan scan;
    scan.water.assign(std::size_t(ground.width) * std::size_t(ground.height), 0);
    ToneReader read;
    for (std::size_t i = 0; i < scan.water.size(); ++i) {
        const auto& tone = read(ground.data.data() + i * 4);
        if (!tone.opaque)
            continue;
        ++scan.opaque;
        scan.white += isWhitish(tone, 200);
        scan.sand += isSand(tone);
        scan.water[i] = isWater(tone);
    }
    return scan;
}

// Wide, flat water blobs, the largest first.
std::vector<Regions::Region> waterBlobs(std::span<const std::uint8_t> mask, int width, int height)
{
    auto blobs = Regions::find(mask, width, height).regions;
    // A blob 20 wide and 10 high just passes the flatness test, one 11 high fails. The cell count
    // also drops thin lines, such as one 30 wide and a single row high.
    std::erase_if(blobs, [](const Regions::Region& blob) {
        return blob.width() < 16 || blob.width() < 2 * blob.height() || blob.cells < 40;
    });
    std::stable_sort(blobs.begin(), blobs.end(), [](const auto& a, const auto& b) { return a.cells > b.cells; });
    if (blobs.size() > maxWaterRects)
        blobs.resize(maxWaterRects);
    return blobs;
}

// The order decides when several shares are high: with 1000 opaque pixels, 260 white and 400
// sandy, the white test answers first and gives arctic. The shares are of opaque pixels, so a
// count of zero must leave before the division.
std::string biomeFromPictures(const GroundScan& scan, int waterArea, bool hasChimneys)
{
    if (scan.opaque == 0)
        return "any";
    double opaque = scan.opaque;
    if (scan.white / opaque > 0.25)
        return "arctic";
    if (scan.sand / opaque > 0.3)
        return "desert";
    if (waterArea / opaque > 0.02)
        return "lake";
    return hasChimneys ? "village" : "forest";
}

}

Ambience Ambience::detect(const Image& ground, const Image& front, std::string_view description)
{
    if (ground.empty() || front.empty() || !ground.consistent() || !front.consistent())
        return {};
    auto groundBuffer = PixelBuffer::make(ground, planeWidth, planeHeight);
    auto frontBuffer = PixelBuffer::make(front, planeWidth, planeHeight);
    if (!groundBuffer || !frontBuffer)
        return {};

    auto scan = scanGround(*groundBuffer);
    Ambience found;
    int waterArea = 0;
    for (const auto& blob : waterBlobs(scan.water, planeWidth, planeHeight)) {
        waterArea += blob.cells;
        // Flips the blob's bottom row into a lower edge: a blob reaching the last row gets y 0.
        found.water.push_back({ double(blob.left), double(planeHeight - 1 - blob.bottom), double(blob.width()),
            double(blob.height()) });
    }
    found.chimneys = findChimneys(*groundBuffer);
    found.biome = biomeFrom(description).value_or(biomeFromPictures(scan, waterArea, !found.chimneys.empty()));
    found.particles = particlesFor(found.biome, description);
    // The buffers are moved from here on, so the ground scan and the chimney search must come
    // before.
    std::array planes { std::move(*groundBuffer), std::move(*frontBuffer) };
    found.flowers = findFlowers(planes, found.biome != "arctic");
    return found;
}

// Works on the skyline, the topmost opaque row of each column. A chimney is a run of up to 6
// columns, their tops within a row of the first, that rises at least 5 rows above the columns on
// both sides. It must also be solid and have a roof below. Gives at most 4, from left to right,
// each as its middle column and the height just above its cap.
std::vector<Point> Ambience::findChimneys(const PixelBuffer& ground)
{
    std::vector<Point> chimneys;
    const int width = ground.width;
    const int height = ground.height;
    if (!isWhole(ground) || width < 3)
        return chimneys;
    auto opaque = [&](int x, int y) { return ground.pixel(x, y)[3] >= 128; };

    std::vector<int> top(std::size_t(width), height);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (opaque(x, y)) {
                top[std::size_t(x)] = y;
                break;
            }
        }
    }
    auto topAt = [&](int x) { return top[std::size_t(x)]; };

    // Solid, not foliage: a tree top fails here.
    auto isSolidCap = [&](int from, int to, int t) {
        for (int x = from; x <= to; ++x) {
            for (int y = t; y <= t + 3; ++y) {
                const auto* p = ground.pixel(x, y);
                if (p[3] < 128 || PixelTone::of(p).isLeafy())
                    return false;
            }
        }
        return true;
    };
    // A chimney stands on a roof between 12 and 200 pixels wide.
    auto standsOnRoof = [&](int from, int to, int t) {
        for (int j = 6; j <= 14; ++j) {
            int y = t + j;
            if (y >= height)
                continue;
            if (!opaque(from, y))
                continue;
            int left = from;
            while (left > 0 && opaque(left - 1, y))
                --left;
            int right = to;
            while (right < width - 1 && opaque(right + 1, y))
                ++right;
            if (right - left >= 11 && right - left <= 199)
                return true;
        }
        return false;
    };

    for (int a = 1; a < width - 1;) {
        int t = topAt(a);
        // Leaves out empty columns, whose top is height, and tops in the lowest 20 rows. This also
        // keeps the rows read by the two tests, down to t + 14, inside the picture.
        if (t >= height - 20) {
            ++a;
            continue;
        }
        int end = a;
        // The run may grow to 7 columns, one more than allowed, to tell a wide ledge from a
        // chimney. A flat ledge 10 wide from column 100 stops at 106 and is refused; the rest,
        // from 107, fails because column 106 is no lower.
        while (end + 1 < width - 1 && std::abs(topAt(end + 1) - t) <= 1 && end - a < maxChimneyWidth)
            ++end;
        bool candidate = end - a < maxChimneyWidth && topAt(a - 1) >= t + 5 && topAt(end + 1) >= t + 5;
        if (candidate && isSolidCap(a, end, t) && standsOnRoof(a, end, t)) {
            chimneys.push_back({ double((a + end) / 2), double(height - t) });
            if (chimneys.size() == maxChimneys)
                break;
        }
        a = end + 1;
    }
    return chimneys;
}

std::vector<Point> Ambience::findFlowers(std::span<const PixelBuffer> planes, bool white)
{
    struct Spot {
        int x;
        int y;
    };
    std::vector<Spot> spots;
    std::unordered_set<std::uint64_t> taken;
    // Cast to 32 unsigned bits, so the -1 or -2 that isTaken asks about near an edge stays in its
    // own half of the key.
    auto key = [](int x, int y) { return std::uint64_t(std::uint32_t(x)) << 32 | std::uint32_t(y); };
    auto isTaken = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (taken.contains(key(x + dx, y + dy)))
                    return true;
            }
        }
        return false;
    };

    for (const auto& plane : planes) {
        if (!isWhole(plane))
            continue;
        const int width = plane.width;
        const int height = plane.height;
        auto cells = std::size_t(width) * std::size_t(height);
        std::vector<std::uint8_t> flowerMask(cells, 0);
        ToneReader read;
        for (std::size_t i = 0; i < cells; ++i) {
            const auto& tone = read(plane.data.data() + i * 4);
            flowerMask[i] = tone.opaque && isFlower(tone, white);
        }
        // Leaves are looked for only around the few small blobs, not over the whole plane.
        auto hasLeafNear = [&](const Regions::Region& blob) {
            for (int y = std::max(blob.top - 3, 0); y <= std::min(blob.bottom + 3, height - 1); ++y) {
                for (int x = std::max(blob.left - 3, 0); x <= std::min(blob.right + 3, width - 1); ++x) {
                    auto tone = PixelTone::of(plane.pixel(x, y));
                    if (tone.opaque && tone.isLeafy())
                        return true;
                }
            }
            return false;
        };
        for (const auto& blob : Regions::find(flowerMask, width, height).regions) {
            if (blob.cells > 24 || blob.width() > 6 || blob.height() > 6 || !hasLeafNear(blob))
                continue;
            int x = (blob.left + blob.right) / 2;
            int y = (height - 1) - (blob.top + blob.bottom) / 2;
            // Centres within 2 pixels both ways count as one flower. As taken spans the planes, a
            // flower found in both is kept once, from the earlier plane.
            if (isTaken(x, y))
                continue;
            taken.insert(key(x, y));
            spots.push_back({ x, y });
        }
    }

    std::sort(spots.begin(), spots.end(), [](Spot a, Spot b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::vector<Point> flowers;
    auto keep = [&](const Spot& spot) { flowers.push_back({ double(spot.x), double(spot.y) }); };
    if (spots.size() <= maxFlowers) {
        std::for_each(spots.begin(), spots.end(), keep);
        return flowers;
    }
    // Spread over the list sorted by x, so the kept flowers still span the width: 100 spots give
    // step 2.5 and the indices 0, 2, 5, 7 and so on up to 97.
    double step = double(spots.size()) / maxFlowers;
    for (int k = 0; k < maxFlowers; ++k)
        keep(spots[std::size_t(k * step)]); // truncated
    return flowers;
}

}
