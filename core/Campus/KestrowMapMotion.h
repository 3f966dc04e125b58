#pragma once

#include "core/HalfWorld/Kestrow/KestrowAmbience.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/SpriteNode.h"

#include <functional>
#include <memory>
#include <optional>

namespace dioravel {

class KestrowAmbienceLoader;
class Scene;

// Drives the campus map's life every frame and lets map and life drift slowly, a few points on a
// Lissajous path inside the picture's overhang, while the user allows it and no course folders
// sit on the map; the drift eases out and in over 4 s. Time is capped frame time. Main thread only.
class KestrowMapMotion {
public:
    static constexpr double maxStep = 0.1;
    static constexpr double maxReach = 16;
    static constexpr double checkInterval = 2;
    static constexpr double easePerSecond = 0.25;

    struct Services {
        // The user allows the drift ("havrelle.kestrowPan"); empty: allowed.
        std::function<bool()> panAllowed;
        // Course folders sit on the map (the folders-placed marker stands); empty: none.
        std::function<bool()> foldersPlaced;
    };

    // `loader` must outlive the motion.
    KestrowMapMotion(double mapHeight, KestrowAmbience::Services life, KestrowAmbienceLoader& loader, Services services);

    // Every effective layout: the map sprite as laid out, points per map pixel and the view size.
    void layout(Scene& scene, const std::shared_ptr<SpriteNode>& map, Size mapSize, double scale, Size view);
    // One frame at time stamp `time` (seconds).
    void update(double time);

    const std::shared_ptr<KestrowAmbience>& ambience() const { return m_ambience; }
    Point base() const { return m_base; }
    Size reach() const { return m_reach; }
    double clock() const { return m_clock; }
    double amount() const { return m_amount; }

private:
    std::shared_ptr<KestrowAmbience> m_ambience;
    KestrowAmbienceLoader& m_loader;
    Services m_services;
    std::weak_ptr<SpriteNode> m_map;
    Point m_base;
    Size m_reach;
    double m_clock = 0;
    std::optional<double> m_lastTime;
    bool m_started = false;
    double m_nextCheck = 0;
    bool m_panWanted = false;
    double m_amount = 0;
};

}
