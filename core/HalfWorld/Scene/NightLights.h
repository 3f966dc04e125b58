#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Lighting/Lighting.h"
#include "platform/stage/Node.h"
#include "platform/stage/Texture.h"

#include <functional>
#include <memory>

namespace dioravel {

// Lights that shine through the night: additive glows laid over the sky's multiply tint, as
// bright as the night is dark. Glows under the tint darken with everything else, so lamps, lit
// panes and lava would go dull exactly when they should shine. By day the layer is hidden, so a
// daytime picture is the same with or without it. Main thread only, like the scene.
class NightLights {
public:
    // Above the sky's overlay (20900), below the motes and snow flakes.
    static constexpr double z = 20950;
    static constexpr double lampAlpha = 0.7;
    static constexpr double paneAlpha = 0.55;
    static constexpr double lavaAlpha = 0.3;
    // How often the layer follows the night, in seconds (the sky's own tick).
    static constexpr double followSeconds = 0.5;

    // The darkness of the night now, 0 (day) to 1.
    using NightSource = std::function<double()>;

    // Adds the layer to the scene; it follows the night source from the next frame on.
    NightLights(Node& scene, Lighting::Colour lampColour, NightSource night);

    // A lamp glow at each light point of a prop whose foot stands at world point (x, y), y down,
    // in a world worldHeight high: its glow list and its night glow list; with scanPanes and no
    // glow list, its lamp flames and lit panes found by their bright warm colour instead.
    void addProp(const PropArt& art, double x, double y, double worldHeight, bool scanPanes);
    // A lava glow at a scene point.
    void addLava(Point at);
    // Shows the layer at the given darkness; hidden below a trace of it.
    void show(double night);

    const std::shared_ptr<Node>& layer() const { return m_layer; }

private:
    void add(const TexturePtr& texture, Point at, double alpha);

    const std::shared_ptr<Node> m_layer;
    const Lighting::Colour m_lampColour;
    TexturePtr m_lamp;
    TexturePtr m_pane;
    TexturePtr m_lava;
};

}
