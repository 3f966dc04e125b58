/*
 * Answers where on the map an ambience creature may be. Points become tiles by dividing by the
 * tile size and rounding down; standable(), openWater() and shore() test the result, and spot()
 * draws random points until the test it is given accepts one. Baked maps yield no tile here, so
 * they have neither open water nor shore.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "platform/runloop/RandomSource.h"

#include <cmath>

namespace dioravel {

namespace {

// Strict comparisons: boxes that only share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}

std::optional<Tile> HalfAmbience::tileAt(Point p) const
{
    if (m_map.baked)
        return std::nullopt;
    double c = std::floor(p.x / m_map.tile);
    double r = std::floor(p.y / m_map.tile);
    // Written as a negated range test so that NaN fails too; the casts to an index below depend on
    // it.
    if (!(c >= 0 && r >= 0 && c < m_map.cols && r < m_map.rows))
        return std::nullopt;
    return m_map.tiles[std::size_t(r)][std::size_t(c)];
}

// Tests a box around the point, 2 * half wide and half high, against both the terrain and the
// host's blockers.
bool HalfAmbience::standable(Point p, double half) const
{
    if (!m_host->world())
        return false;
    int level = tileAt(p) == Tile::upper ? 1 : 0;
    if (!m_map.canStand(p.x, p.y, half, half / 2, level))
        return false;
    const Rect box { p.x - half, p.y - half / 2, 2 * half, half };
    for (const Rect& blocker : m_host->blockers()) {
        if (overlaps(box, blocker))
            return false;
    }
    return true;
}

// The tile and its four side neighbours must all be water, so a point on the map's border row or
// column fails.
bool HalfAmbience::openWater(Point p) const
{
    if (m_map.baked || !std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    const double c = std::floor(p.x / m_map.tile);
    const double r = std::floor(p.y / m_map.tile);
    constexpr int offsets[][2] = { { 0, 0 }, { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
    for (const auto& offset : offsets) {
        double x = c + offset[0];
        double y = r + offset[1];
        if (!(x >= 0 && y >= 0 && x < m_map.cols && y < m_map.rows))
            return false;
        if (m_map.tiles[std::size_t(y)][std::size_t(x)] != Tile::water)
            return false;
    }
    return true;
}

bool HalfAmbience::shore(Point p) const
{
    // This test also proves the point finite and on the map, which the int casts below need.
    std::optional<Tile> under = tileAt(p);
    if (under != Tile::lower && under != Tile::upper && under != Tile::stairs && under != Tile::bridge)
        return false;
    const int c = int(std::floor(p.x / m_map.tile));
    const int r = int(std::floor(p.y / m_map.tile));
    for (int y = r - 1; y <= r + 1; ++y) {
        for (int x = c - 1; x <= c + 1; ++x) {
            if (m_map.contains(x, y) && m_map.tiles[std::size_t(y)][std::size_t(x)] == Tile::water)
                return true;
        }
    }
    return false;
}

// Gives up after the given number of tries, so none does not prove that no such point exists. A
// rect 24 wide with an inset of 12 has nothing left to draw from.
std::optional<Point> HalfAmbience::spot(Rect rect, double inset, int tries, const std::function<bool(Point)>& accept)
{
    const Rect inner { rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset };
    if (!(inner.width > 0) || !(inner.height > 0))
        return std::nullopt;
    for (int i = 0; i < tries; ++i) {
        double x = uniform(inner.minX(), inner.maxX());
        double y = uniform(inner.minY(), inner.maxY());
        if (accept({ x, y }))
            return Point { x, y };
    }
    return std::nullopt;
}

}
