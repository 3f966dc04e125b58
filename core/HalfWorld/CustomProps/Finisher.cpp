/*
 * Turns a sketch of materials, tones, parts and normals into outlined pixel art with glowing
 * points and a foot. finish works on a copy: it crops and cleans the mask, gives each filled pixel
 * a level from 0 to 4, and lets the smoothing, texture, overlap, edge and ground passes adjust
 * that level in turn. Each of these passes builds on the levels the one before it left, so their
 * order shapes the picture. Only paint turns levels into colours, through the material's ramp. The
 * canvas has a border of one pixel around the sketch, so sketch position (x, y) is canvas position
 * (x + 1, y + 1).
 */
#include "core/HalfWorld/CustomProps/Finisher.h"

#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace dioravel {

namespace {

// Right, left, below, above.
constexpr std::array<std::pair<int, int>, 4> neighbours { { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } } };

// Divides by the length, so the three parts must not all be zero.
Normal normalised(float x, float y, float z)
{
    float length = std::sqrt(x * x + y * y + z * z);
    return { x / length, y / length, z / length };
}

float dot(Normal a, Normal b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double lattice(std::int64_t x, std::int64_t y, std::int64_t seed) { return Noise::hash(x, y, seed); }

// A 4 x 4 ordered dither table holding 0 to 15 once each. threshold maps them to 1/32 up to 31/32,
// and needs x and y of 0 or more, as a negative remainder would index outside the table.
constexpr std::array<int, 16> bayer { 0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5 };
double threshold(int x, int y) { return (bayer[std::size_t((y % 4) * 4 + x % 4)] + 0.5) / 16; }

}

// Rows count downwards, so the negative x and y put the light at the upper left, in front of the
// picture. A surface that faces the viewer squarely gets a dot product of about 0.61.
const Normal Finisher::light = normalised(-0.5f, -0.62f, 0.62f);

// Crops the sketch to the box around its filled pixels. With columns 3 to 7 filled, the cut is 5
// wide and column 3 becomes column 0.
void Finisher::trim(Sketch& s)
{
    int minX = s.w, maxX = -1, minY = s.h, maxY = -1;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            if (s.mat[s.at(x, y)] < 0)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // maxX is still -1 when nothing is filled; such a sketch keeps its size, since the cut would
    // have no valid width. One that already fits is left alone too.
    if (maxX < 0 || (minX == 0 && minY == 0 && maxX == s.w - 1 && maxY == s.h - 1))
        return;
    Sketch cut(maxX - minX + 1, maxY - minY + 1, s.materials);
    // The order is looked up by part number and not by position, so it carries over unchanged.
    cut.partOrder = s.partOrder;
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            std::size_t from = s.at(x, y), to = cut.at(x - minX, y - minY);
            cut.mat[to] = s.mat[from];
            cut.tone[to] = s.tone[from];
            cut.part[to] = s.part[from];
            cut.normal[to] = s.normal[from];
            cut.detail[to] = s.detail[from];
        }
    }
    s = std::move(cut);
}

// Fills pinholes and drops lone specks. Each pass reads from a copy, so a change cannot affect its
// neighbours until the next pass. The second pass finishes what the first opens up: in a slot
// three pixels long and one wide, the ends have three filled neighbours and close first, then the
// middle one closes.
void Finisher::cleanMask(Sketch& s)
{
    for (int pass = 0; pass < 2; ++pass) {
        Sketch before = s;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                std::size_t i = s.at(x, y);
                int filled = 0;
                std::optional<std::size_t> first;
                for (auto [dx, dy] : neighbours) {
                    if (before.filled(x + dx, y + dy)) {
                        ++filled;
                        if (!first)
                            first = before.at(x + dx, y + dy);
                    }
                }
                if (before.mat[i] < 0 && filled >= 3) {
                    // The fill copies the first filled neighbour in the order right, left, below,
                    // above, so the new pixel belongs to a real part and shades with it.
                    s.mat[i] = before.mat[*first];
                    s.tone[i] = before.tone[*first];
                    s.part[i] = before.part[*first];
                    s.normal[i] = before.normal[*first];
                } else if (before.mat[i] >= 0 && filled == 0 && !before.detail[i]) {
                    // Only mat is cleared; tone, part and normal keep their old values. Detail
                    // pixels are spared, since a single pixel may be meant.
                    s.mat[i] = -1;
                }
            }
        }
    }
}

// Makes a flat mask look like a cushion: finds each pixel's distance to the mask's edge, turns it
// into a rounded height, and takes normals from the height's slopes. The mask must hold w * h
// entries and radius must be above 0. Pixels outside the mask keep a normal that faces the viewer.
std::vector<Normal> Finisher::pillow(const std::vector<char>& mask, int w, int h, float radius)
{
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<float> d(n);
    // The large number means not reached yet; pixels outside the mask are at distance 0.
    for (std::size_t i = 0; i < n; ++i)
        d[i] = mask[i] ? 1000000.0f : 0.0f;
    // Beyond the canvas counts as outside the mask, so a shape that touches the border is rounded
    // off there as well.
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : d[std::size_t(y) * std::size_t(w) + std::size_t(x)]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            // This sweep carries distances from the left and above, the next one from the right
            // and below. Both are needed, as either alone misses the edges on its far side. A
            // diagonal step costs 1.414, about the square root of 2.
            if (mask[i])
                d[i] = std::min({ d[i], at(x - 1, y) + 1, at(x, y - 1) + 1, at(x - 1, y - 1) + 1.414f, at(x + 1, y - 1) + 1.414f });
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = w - 1; x >= 0; --x) {
            std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (mask[i])
                d[i] = std::min({ d[i], at(x + 1, y) + 1, at(x, y + 1) + 1, at(x + 1, y + 1) + 1.414f, at(x - 1, y + 1) + 1.414f });
        }
    }
    std::vector<float> height(n);
    for (std::size_t i = 0; i < n; ++i) {
        // With radius 3.5, an edge pixel at distance 1 has t = 0.14 and a height of about 0.93,
        // the next one in about 2.36, and from distance 4 on the top is flat at 3.5. Outside, t is
        // negative and the height 0.
        float t = (d[i] - 0.5f) / radius;
        float u = 1 - std::min(t, 1.0f);
        height[i] = t < 0 ? 0 : radius * (1 - u * u);
    }
    auto heightAt = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : height[std::size_t(y) * std::size_t(w) + std::size_t(x)]; };
    std::vector<Normal> normals(n, Normal { 0, 0, 1 });
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (!mask[i])
                continue;
            // At a left edge the height rises to the right, so gx is positive and the minus sign
            // turns the normal outwards. With the heights 0 and 2.36 on either side, x is -1.53
            // before scaling and about -0.84 after.
            float gx = heightAt(x + 1, y) - heightAt(x - 1, y);
            float gy = heightAt(x, y + 1) - heightAt(x, y - 1);
            normals[i] = normalised(-0.65f * gx, -0.65f * gy, 1);
        }
    }
    return normals;
}

namespace {

const PropMaterial& materialAt(const Sketch& s, std::size_t i) { return s.materials.list[std::size_t(s.mat[i])]; }

// A part with a higher order lies in front; one that is not listed counts as 0.
int orderOf(const Sketch& s, int part)
{
    auto found = s.partOrder.find(part);
    return found == s.partOrder.end() ? 0 : found->second;
}

// Part normals, for parts whose pixels carry none.
std::map<int, std::vector<Normal>> partNormals(const Sketch& s)
{
    const std::size_t n = s.mat.size();
    std::map<int, std::vector<Normal>> normals;
    for (std::size_t i = 0; i < n; ++i) {
        int p = s.part[i];
        // A part is worked out once, at its first pixel without a normal of its own. The mask then
        // takes in the whole part, including pixels that do carry one, so the cushion has the
        // part's true outline.
        if (p < 0 || s.normal[i] || normals.contains(p))
            continue;
        std::vector<char> mask(n);
        for (std::size_t j = 0; j < n; ++j)
            mask[j] = s.part[j] == p;
        normals[p] = Finisher::pillow(mask, s.w, s.h, 3.5f);
    }
    return normals;
}

// The whole silhouette as one cushion. The radius grows with the shorter side: 32 pixels give 10,
// while 8 would give 2.5 and are raised to 3.
std::vector<Normal> bodyNormals(const Sketch& s)
{
    const std::size_t n = s.mat.size();
    std::vector<char> body(n);
    for (std::size_t i = 0; i < n; ++i)
        body[i] = s.mat[i] >= 0;
    return Finisher::pillow(body, s.w, s.h, std::max(float(std::min(s.w, s.h)) / 3.2f, 3.0f));
}

// The first and last rows that hold material; the whole height when none does.
std::pair<int, int> rowsHeld(const Sketch& s)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            if (s.mat[s.at(x, y)] >= 0) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
    }
    if (bottom < 0) {
        top = 0;
        bottom = s.h - 1;
    }
    return { top, bottom };
}

// Brightness and bands.
std::vector<int> lightLevels(const Sketch& s, int top, int bottom)
{
    // Turns the normals into light, the light into a band, and the band into a level after tone
    // and material have had their say. A pixel without material stays at 0.
    const int w = s.w, h = s.h;
    const std::map<int, std::vector<Normal>> parts = partNormals(s);
    const std::vector<Normal> body = bodyNormals(s);
    // At least 1, so a sketch held in a single row does not divide by zero.
    const float span = float(bottom - top < 2 ? 1 : bottom - top);
    std::vector<int> level(s.mat.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::size_t i = s.at(x, y);
            if (s.mat[i] < 0)
                continue;
            // The pixel's own normal comes first, then its part's, and otherwise it faces the
            // viewer.
            Normal nn { 0, 0, 1 };
            if (s.normal[i])
                nn = *s.normal[i];
            else if (auto found = parts.find(s.part[i]); found != parts.end())
                nn = found->second[i];
            // The part's shape leads at 72 per cent; the 28 per cent from the body ties the parts
            // together as one rounded object.
            const Normal b = normalised(0.28f * body[i].x + 0.72f * nn.x, 0.28f * body[i].y + 0.72f * nn.y, 0.28f * body[i].z + 0.72f * nn.z);
            float L = std::max(dot(b, Finisher::light), 0.0f);
            // v runs from 0 at the bottom row to 1 at the top. The bottom row loses 0.175 of
            // light, fading to nothing a quarter of the way up, and the top row gains 0.05.
            const float v = float(bottom - y) / span;
            if (v < 0.25f)
                L = L - (0.25f - v) * 0.7f;
            if (v > 0.8f)
                L = L + (v - 0.8f) * 0.25f;

            // Light below 0.25 stays at 1, then the curve climbs to 2.3 at 0.68 and more steeply
            // to its cap of 4.2 at 0.98. A light of 0.61 gives about 2.09, which lands in band 2.
            double a = 1;
            if (L >= 0.25f)
                a = std::min(L < 0.68f ? 1 + (L - 0.25) / 0.43 * 1.3 : 2.3 + (L - 0.68) / 0.3 * 1.9, 4.2);
            int band = int(std::floor(a));
            double f = a - std::floor(a);
            // Fractions from 0.42 to 0.58 are dithered, so neighbouring bands mix at their border
            // instead of meeting in a hard line. At 0.5 the table lets half the pixels of each 4 x
            // 4 block move up.
            if (f > 0.58 || (f > 0.42 && (f - 0.42) / 0.16 > threshold(x, y)))
                ++band;
            const bool detail = s.detail[i];
            // A dark tone never rises above 2 and a light one never falls below 3, whatever the
            // light. Dark detail goes straight to 0.
            if (s.tone[i] < 0)
                band = detail ? 0 : std::min(band - 1, 2);
            else if (s.tone[i] > 0)
                band = std::max(band + 1, 3);
            const PropMaterial& m = materialAt(s, i);
            // Replaces the band outright, so a tone has no effect on an emissive material.
            if (m.emissive)
                band = L > 0.55f ? 4 : 3;
            // Light above 0.8 lifts band 3 to 4, where the curve alone needs about 0.86 or more.
            // This widens the highlight, and all below band 2 is evened out to 1.
            if (m.texture == PropMaterial::Texture::shiny)
                band = band >= 3 ? (L > 0.8f ? 4 : 3) : band == 2 ? 2
                                                                  : 1;
            // Level 0 is kept for dark detail at this stage; other pixels start at 1 or more.
            level[i] = std::clamp(band, detail && s.tone[i] < 0 ? 0 : 1, 4);
        }
    }
    return level;
}

// Smoothing: a pixel whose level none of its same-material neighbours share takes theirs.
void smooth(const Sketch& s, std::vector<int>& level)
{
    // Judged from the levels before the pass, so the result does not depend on the scan order.
    // Levels index the tally and must lie in 0 to 4.
    const std::vector<int> before = level;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            std::size_t i = s.at(x, y);
            if (s.mat[i] < 0 || s.detail[i])
                continue;
            std::array<int, 5> tally {};
            int same = 0;
            for (auto [dx, dy] : neighbours) {
                if (!s.filled(x + dx, y + dy) || s.mat[s.at(x + dx, y + dy)] != s.mat[i])
                    continue;
                ++same;
                ++tally[std::size_t(before[s.at(x + dx, y + dy)])];
            }
            // With fewer than three neighbours of the same material there is too little to go by.
            // Among 2, 2 and 3 a lone 4 becomes 2; on a tie such as 1, 1, 3, 3 the lower level
            // wins.
            if (same < 3 || tally[std::size_t(before[i])] > 0)
                continue;
            auto most = std::ranges::max_element(tally);
            if (*most >= 2)
                level[i] = int(most - tally.begin());
        }
    }
}

// Texture by material kind.
void texture(const Sketch& s, std::vector<int>& level, std::int64_t seed)
{
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            std::size_t i = s.at(x, y);
            // Detail and level 0 are left alone, so small dark marks are not broken up by the
            // pattern.
            if (s.mat[i] < 0 || s.detail[i] || level[i] <= 0)
                continue;
            int& l = level[i];
            switch (materialAt(s, i).texture) {
            case PropMaterial::Texture::stone: {
                if (l < 2)
                    break;
                // Scaling y by 1.25 makes cells 7.5 wide but only 6 rows tall. Where the nearest
                // and second distances are almost equal lies a joint between stones; hashing the
                // cell's ID darkens all of that cell's joint pixels or none.
                Noise::Cell c = Noise::cell(x, y * 1.25, 7.5, seed);
                if (c.second - c.nearest < 0.6 && lattice(c.cellID, 0, seed + 3) < 0.35)
                    l -= 1;
                else if (l != 2 && lattice(x, y, seed + 9) < 0.04)
                    l = 4;
                break;
            }
            case PropMaterial::Texture::brick: {
                // Courses are three rows high with the last row as the joint. Upright joints come
                // every 6 columns, and every other course is shifted by 3.
                int o = (y / 3) % 2 == 1 ? 3 : 0;
                if (y % 3 == 2 || (x + o) % 6 == 0)
                    l = std::max(l - 1, 1);
                break;
            }
            case PropMaterial::Texture::wood:
                // Dividing y by 3 gives three rows one hash value, which makes short upright
                // streaks. On every fourth row, dividing x by 3 does the same for sideways marks.
                if (lattice(x, y / 3, seed) < 0.18)
                    l = std::max(l - 1, 1);
                else if (y % 4 == 3 && lattice(x / 3, y, seed + 1) < 0.7)
                    l = std::max(l - 1, 1);
                break;
            case PropMaterial::Texture::leaf: {
                Noise::Cell c = Noise::cell(x, y, 4.2, seed);
                // The offset within the cell decides, so each clump has a lighter side and a
                // darker one.
                if (c.offsetY < -1.2)
                    l = std::min(l + 1, 4);
                else if (c.offsetY > 1.3)
                    l = std::max(l - 1, 1);
                break;
            }
            case PropMaterial::Texture::water:
                // Three columns share a hash value, so glints come as short level dashes.
                if (lattice(x / 3, y, seed) < 0.12)
                    l = std::min(l + 1, 4);
                break;
            case PropMaterial::Texture::none:
            case PropMaterial::Texture::shiny:
            case PropMaterial::Texture::soft:
                break;
            }
        }
    }
}

// Where a part lies behind another: darkened along the edge, then shaded below and right of it.
void shadeOverlaps(const Sketch& s, std::vector<int>& level)
{
    // True when (x, y) is a filled pixel of a part in front of pixel i's part. Detail pixels cast
    // no shade.
    auto behind = [&](std::size_t i, int x, int y) {
        if (!s.filled(x, y))
            return false;
        std::size_t j = s.at(x, y);
        return s.part[j] != s.part[i] && !s.detail[j] && orderOf(s, s.part[i]) < orderOf(s, s.part[j]);
    };
    {
        const std::vector<int> before = level;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                std::size_t i = s.at(x, y);
                if (s.mat[i] < 0 || s.detail[i] || materialAt(s, i).emissive)
                    continue;
                for (auto [dx, dy] : neighbours) {
                    if (!behind(i, x + dx, y + dy))
                        continue;
                    std::size_t j = s.at(x + dx, y + dy);
                    // Within one material and tone the seam is gentle: 4 drops to 2, and 2 to 1.
                    // Working from before means that several such neighbours darken it only once.
                    // Otherwise the seam goes to 0, or to 1 where the part in front is above.
                    if (s.mat[j] == s.mat[i] && s.tone[j] == s.tone[i])
                        level[i] = std::max(std::min({ level[i], before[i] - 1, 2 }), 1);
                    else
                        level[i] = std::min(level[i], dy == -1 ? 1 : 0);
                }
            }
        }
    }
    // A second copy, so the cast shade starts from the finished seams and does not build on itself
    // from pixel to pixel.
    const std::vector<int> afterEdges = level;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            std::size_t i = s.at(x, y);
            if (s.mat[i] < 0 || s.detail[i] || materialAt(s, i).emissive)
                continue;
            // Looking up and to the left, away from where the shade falls; the last pair lets it
            // reach two pixels diagonally.
            for (auto [dx, dy] : { std::pair { -1, -1 }, { 0, -1 }, { -1, 0 }, { -2, -2 } }) {
                if (behind(i, x + dx, y + dy)) {
                    int v = afterEdges[i];
                    // One step darker, but 1 stays 1 and 0 stays 0. The break keeps a second pixel
                    // in front from darkening it again.
                    level[i] = std::max(std::min(v, 1), v - 1);
                    break;
                }
            }
        }
    }
}

// The lit edge along the upper left of the silhouette.
void lightEdge(const Sketch& s, std::vector<int>& level)
{
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            std::size_t i = s.at(x, y);
            // Raises to at least 2, so even a pixel blackened by the overlap pass shows on the lit
            // rim. This is why it runs after that pass.
            if (s.mat[i] >= 0 && !materialAt(s, i).emissive && (!s.filled(x - 1, y) || !s.filled(x, y - 1)))
                level[i] = std::min(std::max(level[i] + 1, 2), 4);
        }
    }
}

// Ground contact.
void darkenGround(const Sketch& s, std::vector<int>& level, int bottom)
{
    for (int x = 0; x < s.w; ++x) {
        for (int y = s.h - 1; y >= 0; --y) {
            if (s.mat[s.at(x, y)] < 0)
                continue;
            // Only a column whose lowest pixel is within two rows of the bottom touches the
            // ground; an overhang higher up keeps its light. The lowest pixel may drop to 0, while
            // the one above stops at 1.
            if (y >= bottom - 2) {
                int& l = level[s.at(x, y)];
                l = std::max(l - 1, 0);
                if (y > 0 && s.filled(x, y - 1)) {
                    int& above = level[s.at(x, y - 1)];
                    above = std::max(above - 1, 1);
                }
            }
            break;
        }
    }
}

// Snow caps on snowy palettes.
std::vector<char> snowCaps(const Sketch& s, const Palette& palette, std::int64_t seed)
{
    const int w = s.w, h = s.h;
    std::vector<char> snow(s.mat.size(), 0);
    const RGBA grass = palette.grass;
    // Snow needs grass with at least as much blue as red and a channel sum of 588 or more, which
    // is an average of 196.
    if (h <= 0 || grass.b < grass.r || grass.r + grass.g + grass.b < 588)
        return snow;
    // Open to the sky: filled, with nothing directly above. Emissive materials stay bare.
    auto open = [&](int x, int y) { return s.filled(x, y) && !s.filled(x, y - 1) && !materialAt(s, s.at(x, y)).emissive; };
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            if (!open(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && open(end, y))
                ++end;
            // Runs of one or two pixels get no snow, so thin tips stay clear.
            if (end - x >= 3) {
                for (int k = x; k < end; ++k) {
                    snow[s.at(k, y)] = 1;
                    // One or two further rows below the top one, chosen column by column for a
                    // ragged lower edge; the depth is cut short where the material ends.
                    int depth = lattice(k, y, seed + 21) < 0.3 ? 2 : 1;
                    for (int d = 1; d <= depth; ++d) {
                        if (s.filled(k, y + d))
                            snow[s.at(k, y + d)] = 1;
                    }
                }
            }
            x = end;
        }
    }
    return snow;
}

// Paints each pixel from its material's ramp, one pixel in from the canvas edge; returns the
// glowing pixels.
std::vector<PropArt::Point> paint(const Sketch& s, const std::vector<int>& level, const std::vector<char>& snow, std::int64_t seed, Canvas& canvas)
{
    std::vector<PropArt::Point> glow;
    const PropMaterial& snowMaterial = s.materials.list[std::size_t(s.materials.lookup("snow").material)];
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            std::size_t i = s.at(x, y);
            if (s.mat[i] < 0)
                continue;
            if (snow[i]) {
                // The lowest snow pixel of a column is one step darker, so a cap three deep is
                // painted 4, 4, 3.
                bool below = s.inside(x, y + 1) && snow[s.at(x, y + 1)];
                canvas.set(x + 1, y + 1, snowMaterial.ramp[below ? 4 : 3]);
                continue;
            }
            const PropMaterial& m = materialAt(s, i);
            canvas.set(x + 1, y + 1, m.ramp[std::size_t(level[i])]);
            // The hash is shared by blocks of 4 x 4 pixels, so lights come in patches and not as
            // scattered dots. Points are in canvas positions.
            if (m.emissive && level[i] == 4 && lattice(x / 4, y / 4, seed) < 0.5)
                glow.push_back({ x + 1, y + 1 });
        }
    }
    return glow;
}

void outline(const Sketch& s, Canvas& canvas)
{
    // Starts at -1 and runs to the size itself, so the outline can use the canvas border around
    // the sketch.
    for (int y = -1; y <= s.h; ++y) {
        for (int x = -1; x <= s.w; ++x) {
            if (s.filled(x, y))
                continue;
            for (auto [dx, dy] : { std::pair { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } }) {
                if (!s.filled(x + dx, y + dy))
                    continue;
                const PropMaterial& m = materialAt(s, s.at(x + dx, y + dy));
                // A filled neighbour below or to the right means this outline pixel lies on the
                // lit upper left, where 0.25 of ink replaces 0.55. The order of the pairs lets a
                // neighbour below decide first.
                const double t = dx == 1 || dy == 1 ? 0.25 : 0.55;
                canvas.set(x + 1, y + 1, m.emissive ? m.ramp[1] : m.ramp[0].mix(s.materials.ink, t));
                break;
            }
        }
    }
}

// The first and last columns that hold material near the bottom row; the whole width when none does.
std::pair<int, int> footColumns(const Sketch& s, int bottom)
{
    // Three rows are searched and not just the last, so feet of slightly uneven height all count.
    int left = -1, right = -1;
    for (int x = 0; x < s.w; ++x) {
        for (int y = std::max(bottom - 2, 0); y <= bottom; ++y) {
            if (s.filled(x, y)) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    if (left < 0) {
        left = 0;
        right = s.w - 1;
    }
    return { left, right };
}

// Of five or more lights, keeps about four, evenly spread.
void thinLights(std::vector<PropArt::Point>& glow)
{
    if (glow.size() < 5)
        return;
    // The early return also keeps k at 1 or more; a step of 0 would never end the loop. 22 lights
    // give a step of 5 and keep those at 0, 5, 10, 15 and 20.
    const std::size_t k = glow.size() / 4;
    std::vector<PropArt::Point> kept;
    for (std::size_t i = 0; i < glow.size(); i += k)
        kept.push_back(glow[i]);
    glow = std::move(kept);
}

}

PropArt Finisher::finish(const Sketch& input, const Palette& palette, std::int64_t seed)
{
    Sketch s = input;
    trim(s);
    cleanMask(s);
    // Measured after cleaning, which can empty an outer row that trim had kept.
    const auto [top, bottom] = rowsHeld(s);
    std::vector<int> level = lightLevels(s, top, bottom);
    smooth(s, level);
    texture(s, level, seed);
    shadeOverlaps(s, level);
    lightEdge(s, level);
    darkenGround(s, level, bottom);
    const std::vector<char> snow = snowCaps(s, palette, seed);

    auto canvas = std::make_shared<Canvas>(s.w + 2, s.h + 2);
    std::vector<PropArt::Point> glow = paint(s, level, snow, seed, *canvas);
    outline(s, *canvas);

    // The foot: the middle of the columns that hold material near the bottom row.
    const auto [left, right] = footColumns(s, bottom);
    const double width = double(right - left + 1);
    thinLights(glow);
    // The 1 added to both positions is the canvas border. Columns 4 to 13 give width 10 and foot
    // column 9; the sizes become 2, 6.2, 2.5 and 7.5, where the first and third are held at their
    // minimum.
    PropArt art(std::move(canvas), (left + right) / 2 + 1, bottom + 1, { std::max(0.18 * width, 2.0), 0, std::max(0.62 * width, 5.0), std::max(0.22 * width, 2.5) },
        { std::max(0.75 * width, 6.0), 5 });
    art.glow = std::move(glow);
    return art;
}

}
