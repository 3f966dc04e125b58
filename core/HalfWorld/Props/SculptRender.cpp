#include "core/HalfWorld/Props/Sculpt.h"

#include "core/HalfWorld/Foundation/Canvas.h"
#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Foundation/Noise.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Props/ShadeDither.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>

// Shades a sculpted model into pixel art: light, texture, dithered quantisation to the ramp,
// creases, the paint step, snow caps and a one-pixel outline lighter on the upper and left sides.
namespace dioravel {

namespace {

using Tex = PropMat::Tex;

constexpr int flatLevel = 3;
constexpr int creaseEntry = 0;
constexpr double diffuseScale = 3.3;
constexpr double ambientTone = 0.55;
constexpr double groundDarkening = 0.22;
constexpr int groundDarkeningRows = 2;
constexpr double creaseStep = 3.2;
constexpr double creaseStepSameMaterial = 6.0;
constexpr double litOutlineMix = 0.35;
constexpr int snowDepth = 2;

struct Light {
    double x;
    double y;
    double z;
};

const Light& light()
{
    static const Light unit = [] {
        double x = -0.55, y = -0.7, z = 0.62;
        double length = std::sqrt(x * x + y * y + z * z);
        return Light { x / length, y / length, z / length };
    }();
    return unit;
}

struct Pixel {
    int x;
    int y;
    Vec3 normal;
    double diffuse;
};

double hashNoise(std::int64_t x, std::int64_t y, std::int64_t seed) { return Noise::hash(x, y, seed); }
double valueNoise(double x, double y, std::int64_t seed) { return Noise::value(x, y, seed); }

// The tone after the surface texture of `tex`; crystal replaces it, the others adjust it.
double textured(Tex tex, double tone, const Pixel& p, std::int64_t seed)
{
    int x = p.x;
    int y = p.y;
    switch (tex) {
    case Tex::smooth:
    case Tex::spots:
    case Tex::stripes:
    case Tex::glow:
        return tone;
    case Tex::stone:
        tone += 0.6 * (hashNoise(x / 2, y / 2, seed + 3) - 0.5);
        if (hashNoise(x, y, seed + 4) < 0.05)
            tone -= 0.9;
        return tone;
    case Tex::masonry: {
        Noise::Cell c = Noise::cell(double(x), 1.5 * double(y), 4.5, seed + 5);
        double edge = c.second - c.nearest;
        if (edge < 0.9)
            return tone - 1.1;
        tone += 0.7 * (hashNoise(c.cellID, 0, seed) - 0.5);
        if (edge > 1.5 && c.offsetY < -1.2)
            tone += 0.35;
        return tone;
    }
    case Tex::marble:
        if (std::abs(valueNoise(double(x) / 5, double(y) / 9, seed + 6) - 0.5) < 0.03)
            tone -= 0.7;
        return tone;
    case Tex::wood:
        return tone + 0.9 * (valueNoise(double(x) / 7, 1.4 * double(y), seed + 7) - 0.5);
    case Tex::planks: {
        int shift = int(3 * hashNoise(y / 6, 0, seed)); // truncation
        if ((x + shift) % 5 == 0)
            tone -= 0.9;
        return tone + 0.6 * (valueNoise(1.3 * double(x), double(y) / 6, seed + 7) - 0.5);
    }
    case Tex::fur:
        return tone + 0.55 * (hashNoise(x, y / 3 + x % 2, seed + 9) - 0.5);
    case Tex::wool: {
        Noise::Cell c = Noise::cell(double(x), double(y), 2.6, seed + 10);
        return tone + (0.2 - 0.18 * c.nearest - 0.35 * c.offsetY);
    }
    case Tex::feather:
        if (y % 3 == 2 && (x + 2 * ((y / 3) % 2)) % 4 == 0)
            tone -= 0.8;
        return tone;
    case Tex::leaf: {
        Noise::Cell c = Noise::cell(double(x), double(y), 4.5, seed + 11);
        return tone + (0.25 - 0.12 * c.nearest - 0.45 * c.offsetY);
    }
    case Tex::metal:
        tone += 0.6 * (p.diffuse - 0.5);
        if (2 * p.normal.z * p.normal.z - 1 > 0.82 && p.normal.x < 0.2)
            tone += 1.4;
        return tone;
    case Tex::crystal: {
        Noise::Cell c = Noise::cell(double(x), double(y), 5, seed + 12);
        tone = 0.8 * p.diffuse + 1.2 + 2.4 * hashNoise(c.cellID, 1, seed);
        if (c.second - c.nearest < 0.8)
            tone += 1.2;
        return tone;
    }
    case Tex::cloth:
        return tone + 0.35 * std::sin(0.9 * double(x) + 0.15 * double(y));
    case Tex::hay:
        return tone + 1.1 * (hashNoise(x, y / 4, seed + 13) - 0.5);
    case Tex::water:
        if (std::abs(valueNoise(double(x) / 3, double(y) / 6, seed + 14) - 0.5) < 0.06)
            tone += 1.2;
        return tone;
    case Tex::bark:
        return tone + 1.3 * (valueNoise(1.2 * double(x), double(y) / 5, seed + 8) - 0.5);
    case Tex::scales:
        if (y % 2 == 1) {
            if ((x + 2 * ((y / 2) % 2)) % 4 == 0)
                tone -= 0.7;
        } else if (x % 4 == 1) {
            tone += 0.3;
        }
        return tone;
    }
    return tone;
}

bool usesAltRamp(const PropMat& material, int x, int y, std::int64_t seed)
{
    if (!material.alt)
        return false;
    if (material.tex == Tex::stripes) {
        double u = 3 * valueNoise(0.25 * double(x), 0.25 * double(y), seed + 20) + 0.55 * double(x)
            + 0.2 * double(y);
        return std::fmod(u, 2.4) < 0.9;
    }
    return valueNoise(double(x) / 4.5, double(y) / 3.5, seed + 21) > 0.6;
}

using Offsets = std::array<std::array<int, 2>, 4>;
constexpr Offsets creaseOrder { { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } } };
constexpr Offsets outlineOrder { { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } } };

// Visits every pixel holding material, rows from the top, each row from the left.
template<typename Visit>
void forEachFilled(const Sculpt& model, Visit visit)
{
    std::span<const std::int16_t> m = model.m();
    for (int y = 0; y < model.h; ++y) {
        for (int x = 0; x < model.w; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(model.w) + std::size_t(x);
            if (m[i] < 0)
                continue;
            assert(std::size_t(m[i]) < model.mats().size());
            visit(x, y, i, model.mats()[std::size_t(m[i])]);
        }
    }
}

// The position in `order` of the first neighbour inside the model that holds material and that
// `accept` takes (given its index), or -1.
template<typename Accept>
int firstNeighbour(const Sculpt& model, int x, int y, const Offsets& order, Accept accept)
{
    for (std::size_t k = 0; k < order.size(); ++k) {
        int qx = x + order[k][0];
        int qy = y + order[k][1];
        if (qx < 0 || qy < 0 || qx >= model.w || qy >= model.h)
            continue;
        std::size_t q = std::size_t(qy) * std::size_t(model.w) + std::size_t(qx);
        if (model.m()[q] >= 0 && accept(q))
            return int(k);
    }
    return -1;
}

}

Canvas Sculpt::render(const PaintStep& paint, std::int64_t seed) const
{
    Canvas canvas(w, h, RGBA { 0, 0, 0, 0 });
    std::vector<std::int8_t> level(m_m.size(), -1);
    const Light& l = light();

    forEachFilled(*this, [&](int x, int y, std::size_t i, const PropMat& material) {
        if (material.flat) {
            level[i] = flatLevel;
            return;
        }
        Vec3 normal = m_n[i];
        double dot = normal.x * l.x + normal.y * l.y + normal.z * l.z;
        double diffuse = std::isnan(dot) ? 0.0 : std::max(0.0, dot);
        double tone = diffuseScale * diffuse + ambientTone;
        int rowsAboveGround = ground - y;
        if (rowsAboveGround <= groundDarkeningRows)
            tone -= groundDarkening * double(3 - rowsAboveGround);
        tone = textured(material.tex, tone, Pixel { x, y, normal, diffuse }, seed);
        level[i] = std::int8_t(ShadeDither::level(tone, x, y));
    });

    forEachFilled(*this, [&](int x, int y, std::size_t i, const PropMat& material) {
        // A crease: a nearer part of the model overlaps this pixel's side.
        bool crease = firstNeighbour(*this, x, y, creaseOrder, [&](std::size_t q) {
            double step = m_z[q] - m_z[i];
            return step > creaseStep && (m_m[q] != m_m[i] || step > creaseStepSameMaterial);
        }) >= 0;
        const PropMat::Ramp& ramp = usesAltRamp(material, x, y, seed) ? *material.alt : material.ramp;
        canvas.set(x, y, ramp[std::size_t(crease ? creaseEntry : level[i])]);
    });

    if (paint)
        paint(canvas);
    if (Pal::snow)
        Props::snowCap(canvas, snowDepth);

    struct OutlinePixel {
        int x;
        int y;
        RGBA colour;
    };
    std::vector<OutlinePixel> outline;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (m_m[index(x, y)] >= 0 || canvas.px[index(x, y)].a != 0)
                continue;
            std::size_t deciding = 0;
            int side = firstNeighbour(*this, x, y, outlineOrder, [&](std::size_t q) {
                deciding = q;
                return true;
            });
            if (side < 0)
                continue;
            const PropMat& material = m_mats[std::size_t(m_m[deciding])];
            // Left of or above the shape (its right or lower neighbour decides): the lit side.
            bool lit = side < 2;
            outline.push_back({ x, y, lit ? material.outline.mix(material.ramp[1], litOutlineMix) : material.outline });
        }
    }
    for (const OutlinePixel& p : outline)
        canvas.set(p.x, p.y, p.colour);
    return canvas;
}

}
