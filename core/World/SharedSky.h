#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/Node.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dioravel {

// The sky that the top-down worlds share, as far as a side-view scene attaches it: twinkles and
// shooting stars over the band of the art they may use. The shared sky is not built yet, so the
// sky and its overlay are empty nodes that draw nothing; they hold their place in the tree and
// their content layer, so that renders and filters see the same structure as they will later.
class SharedSky final : public Node {
public:
    enum Part : std::uint32_t {
        twinkles = 8,
        shootingStars = 16,
    };

    static constexpr std::string_view contentLayer = "effects";

    // Adds the sky and then its overlay to `parent`.
    static std::shared_ptr<SharedSky> attach(Node& parent, std::uint32_t parts, double z, double overlayZ, Rect band)
    {
        auto sky = std::make_shared<SharedSky>(parts, band);
        sky->zPosition = z;
        sky->overlay->zPosition = overlayZ;
        sky->userData[std::string(layerKey)] = std::string(contentLayer);
        sky->overlay->userData[std::string(layerKey)] = std::string(contentLayer);
        parent.addChild(sky);
        parent.addChild(sky->overlay);
        return sky;
    }

    SharedSky(std::uint32_t parts, Rect band) : parts(parts), band(band) { }

    const std::uint32_t parts;
    const Rect band;
    const std::shared_ptr<Node> overlay = std::make_shared<Node>();
};

}
