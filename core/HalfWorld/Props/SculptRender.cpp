#include "core/HalfWorld/Props/Sculpt.h"

#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Props/PropTexture.h"
#include "core/HalfWorld/Props/ShadeDither.h"
#include "core/Primitives/Canvas.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>

// Shades a sculpted model into pixel art: light, texture, dithered quantisation to the ramp,
// creases, the paint step, snow caps and a one-pixel outline lighter on the upper and left sides.
namespace dioravel {

namespace {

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

// From the upper left and the viewer's side, at unit length.
const Vec3& light()
{
    static const Vec3 unit = [] {
        double x = -0.55, y = -0.7, z = 0.62;
        double length = std::sqrt(x * x + y * y + z * z);
        return Vec3 { x / length, y / length, z / length };
    }();
    return unit;
}

bool usesAltRamp(const PropMat& material, int x, int y, std::int64_t seed)
{
    if (!material.alt)
        return false;
    if (material.tex == PropMat::Tex::stripes) {
        double u = 3 * Noise::value(0.25 * double(x), 0.25 * double(y), seed + 20) + 0.55 * double(x)
            + 0.2 * double(y);
        return std::fmod(u, 2.4) < 0.9;
    }
    return Noise::value(double(x) / 4.5, double(y) / 3.5, seed + 21) > 0.6;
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

Canvas Sculpt::render(const PaintStep& paint, std::int64_t seed, const PaintContext& world) const
{
    Canvas canvas(w, h, RGBA { 0, 0, 0, 0 });
    std::vector<std::int8_t> level(m_m.size(), -1);
    const Vec3& l = light();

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
            tone -= groundDarkening * double(groundDarkeningRows + 1 - rowsAboveGround);
        tone = PropTexture::shade(material.tex, tone, { x, y, normal, diffuse }, seed);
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
    if (world.snow)
        Props::snowCap(canvas, snowDepth, world);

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
