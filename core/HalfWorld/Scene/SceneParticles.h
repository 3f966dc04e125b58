#pragma once

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Scene/LifeClock.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/SpriteNode.h"

#include <memory>
#include <utility>
#include <vector>

namespace dioravel {

class RandomSource;

// A tree crown leaves fall from, at world pixels (y down); blossom crowns drop petals in the
// village.
using TreeCrown = std::pair<Point, bool>;

// The scene's small moving things: its own cloud shadows (for a world shown without the shared
// sky), snow flakes on the camera, and leaves or petals falling from the tree crowns. Main thread
// only, like the scene.
class SceneParticles {
public:
    // A snow flake on the camera: its fall speed, sideways sway and sway phase.
    struct Flake {
        std::shared_ptr<SpriteNode> node;
        double speed = 0;
        double sway = 0;
        double phase = 0;
    };

    // Adds to `world`, whose map is `worldSize` world pixels at `mapScale`; leaves fall from
    // `crowns`, which the props layer fills. Every reference must outlive this.
    SceneParticles(Node& world, const WorldSpec& spec, Size worldSize, double mapScale,
        const std::vector<TreeCrown>& crowns, RandomSource& random);

    void addClouds();
    // The flakes over a view of this size, children of the camera.
    void addSnow(CameraNode& camera, Size view);
    // One leaf or petal falling from a crown picked at random; none without crowns.
    void spawnLeaf();

    // One frame of the flakes (a snowy world) or the leaves (any other).
    void stepFalling(double time, double dt, Size view);
    // One frame of the own clouds; none with the sky on.
    void stepClouds(double dt);
    // Leaves beyond `near`, the view grown by some room, fall on without being moved there.
    void showNear(const Rect& near) { *m_near = near; }

    std::vector<Flake> flakes;
    std::vector<std::shared_ptr<SpriteNode>> clouds;
    // Seconds to the next leaf.
    double leafTimer = 0;

private:
    // A falling leaf: where it left its crown (world pixels, y down), the map's scale and height.
    struct Leaf {
        std::shared_ptr<Node> node;
        Point start;
        double scale = 0;
        double height = 0;
        LifeClock clock;
        bool bornThisFrame = false;

        // Moves the node only where it or the leaf's place meets `near`: elsewhere it shows
        // nothing, as it is or moved.
        bool step(double dt, const Rect& near);
    };

    void stepFlakes(double time, double dt, Size view);
    void stepLeaves(double dt);

    Node& m_world;
    const WorldSpec& m_spec;
    const Size m_worldSize;
    const double m_mapScale;
    const std::vector<TreeCrown>& m_crowns;
    RandomSource& m_random;
    // The leaves falling now, shared with the action that moves them; none before the first.
    std::shared_ptr<std::vector<Leaf>> m_leaves;
    // What the leaves' action moves them within; everywhere until shown otherwise.
    std::shared_ptr<Rect> m_near = std::make_shared<Rect>(Rect { -1e300, -1e300, 2e300, 2e300 });
};

}
