#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/Primitives/Canvas.h"
#include "platform/image/Image.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel::WorldBuild {

// A build's preview pictures: the whole ground of a world's map with its props, one pixel per
// world pixel. The last ground painted is kept, so redraws that change only props reuse it. One
// renderer per build, used by one thread at a time.
class PreviewRenderer {
public:
    struct Picture {
        std::shared_ptr<const Image> image;
        std::vector<PlacedItem> items; // sorted as drawn; empty without props
    };

    // Draws with the world's paint context.
    Picture render(const WorldSpec& spec, bool props);
    // How often the ground was painted rather than reused.
    int groundsPainted() const { return m_painted; }

    // The key of the six fields the ground is drawn from: plan grid, skeleton, palette, seed,
    // snow, walls.
    static std::size_t groundKey(const WorldSpec& spec);

    // A theme's map and placed items read back as 16 rows of 24 legend characters.
    static std::vector<std::string> coarseGrid(const Theme& theme, const std::vector<PlacedItem>& items);

private:
    struct Ground {
        std::size_t key;
        std::shared_ptr<const Canvas> canvas;
    };
    std::optional<Ground> m_ground;
    int m_painted = 0;
};

}
