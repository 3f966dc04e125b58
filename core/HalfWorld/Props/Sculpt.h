#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Props/PropMat.h"
#include "core/HalfWorld/Props/Vec3.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace dioravel {

class Canvas;

// A prop modelled as a small relief: per pixel a height toward the viewer, a unit normal and a
// material index. Primitives stamp shapes in through deposit(), which keeps the nearest surface;
// render() shades the relief into pixel art. Pixel (x, y) is entry y * w + x of every buffer.
class Sculpt {
public:
    static constexpr double emptyHeight = -1e9;
    static constexpr std::int16_t emptyMaterial = -1;

    struct ChainPoint {
        double x = 0;
        double y = 0;
        double z = 0;
        double r = 0;
    };
    struct Point {
        double x = 0;
        double y = 0;
    };

    // Draws details onto the shaded canvas, before snow and outline.
    using PaintStep = std::function<void(Canvas&)>;

    Sculpt(int w, int h);
    ~Sculpt();
    Sculpt(const Sculpt&) = delete;
    Sculpt& operator=(const Sculpt&) = delete;

    const int w;
    const int h;
    // While set, primitives reflect the x coordinates they are given about x = w / 2.
    bool mirror = false;
    // The row the prop stands on; shading darkens from ground - 2 downward.
    int ground;

    // The buffers, open to recipes that write them directly; their sizes never change.
    std::span<double> z() { return m_z; }
    std::span<Vec3> n() { return m_n; }
    std::span<std::int16_t> m() { return m_m; }
    std::span<const double> z() const { return m_z; }
    std::span<const Vec3> n() const { return m_n; }
    std::span<const std::int16_t> m() const { return m_m; }
    std::span<const PropMat> mats() const { return m_mats; }

    // Registers a material and returns its index.
    int mat(const PropMat& material);

    // The lowest row holding material, or h - 1 when none does.
    int bottom() const;
    // Leftmost and rightmost material columns of the bottom row and the `rows` rows above it;
    // (0, w - 1) when those rows hold no material.
    std::pair<int, int> footSpan(int rows) const;

    // The one per-pixel write: clips to the model and lands only strictly nearer than what is
    // there. The normal is stored at unit length, (0, 0, 1) for a zero normal.
    void deposit(int x, int y, double height, Vec3 normal, int material);

    // Solid primitives.
    void box(double x, double y, double width, double frontRows, double topRows, double frontZ,
        int mat, std::optional<int> top = std::nullopt);
    void cyl(double cx, double topY, double baseY, double radius, double axisZ, int mat,
        std::optional<int> cap, double squash, bool capped);
    void ball(double cx, double cy, double cz, double rx, double ry, std::optional<double> depth,
        int mat, double yMin = -1e9, double yMax = 1e9);

    // Swept primitives.
    void limb(double x0, double y0, double z0, double x1, double y1, double z1, double r0,
        double r1, int mat);
    void chain(std::span<const ChainPoint> points, int mat);
    void poly(std::span<const Point> points, double zTop, double nx, double ny, double nz,
        int mat, double dzdy = 0);

    // Shades, textures, dithers and outlines the model into a new canvas of its size; in a snowy
    // world snow caps it before the outline.
    Canvas render(const PaintStep& paint = {}, std::int64_t seed = 0, const PaintContext& world = {}) const;

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(w) + std::size_t(x); }
    bool holdsMaterial(int x, int y) const { return m_m[index(x, y)] >= 0; }
    double mirroredX(double x) const { return mirror ? double(w) - x : x; }

    std::vector<double> m_z;
    std::vector<Vec3> m_n;
    std::vector<std::int16_t> m_m;
    std::vector<PropMat> m_mats;
};

}
