#pragma once

#include "core/SideView/GroundSurface.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace dioravel {

struct Image;

// The walkable geometry of a ground plane: surfaces along the top edges of its opaque pixels,
// their links, and a spawn point. Heights count pixel rows from the bottom up to and including
// the top solid pixel. Copies share the (immutable) surfaces and mask.
class GroundProfile {
public:
    struct Hit {
        const GroundSurface* surface = nullptr;
        int height = 0;
    };

    // A pixel with alpha above 128 is solid.
    explicit GroundProfile(const Image& image);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::span<const GroundSurface> surfaces() const { return *m_surfaces; }
    int spawnX() const { return m_spawnX; }
    const GroundSurface* spawnSurface() const { return m_spawnSurface; }

    // Row 0 is the bottom row; cells outside the picture are not solid.
    bool isSolid(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return false;
        return (*m_solid)[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    }

    // Of the surfaces covering x with a height at most y, the highest (first on a tie).
    std::optional<Hit> surfaceBelow(int x, int y) const;
    // Of the surfaces covering x whose height is within tolerance of y, the nearest (first on a tie).
    std::optional<Hit> surfaceAt(int x, int nearY, int tolerance) const;
    // Position in surfaces(); -1 for none or a surface of another profile.
    int index(const GroundSurface* surface) const;
    // The first link of a route with the fewest links; none when unreachable or from == to.
    std::optional<SurfaceLink> firstLink(const GroundSurface* from, const GroundSurface* to) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<const std::vector<GroundSurface>> m_surfaces;
    std::shared_ptr<const std::vector<bool>> m_solid;
    int m_spawnX = 0;
    const GroundSurface* m_spawnSurface = nullptr;
};

}
