#pragma once

#include "platform/stage/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

class AvatarControl;
class RandomSource;
class SceneCamera;
class WalkGrid;
struct WorldMap;

// Walks the avatar when no key is held: wanders to spots a short walk away, rests between walks,
// and walks errands to a goal and home again, always within what the camera shows. Main thread
// only, like the scene.
class Autopilot {
public:
    // Where an errand walk to a point ends: the point kept within the walk bounds and the map, on
    // an open tile; the note says why another tile was taken.
    struct ErrandTarget {
        Point goal;
        int column = 0;
        int row = 0;
        bool clamped = false;
        std::optional<std::string> note;
    };

    // Steers `avatar` over `grid` of `map`, within what `camera` shows of a view of `view` scene
    // units. Every reference must outlive this.
    Autopilot(AvatarControl& avatar, const SceneCamera& camera, const WalkGrid& grid, const WorldMap& map, const Size& view,
        RandomSource& random);

    // The next move (world pixels) of a frame dt seconds long; none while resting or planning.
    Point steer(double dt);
    void planWander();
    void planErrand(Point goal);
    ErrandTarget errandTarget(Point near) const;
    // The log line of an errand walk from a screen point (the map point under it) to its target.
    static std::string errandWalkLine(Point screen, Point map, const ErrandTarget& target, Point goalScreen);
    // Starts a walk to a goal; `done` runs when it ends.
    void walkErrand(Point goal, bool carrying, bool run, std::function<void()> done);
    // Ends the errand walk under way (running its `done`) and stops.
    void finishErrandWalk();
    // Where the feet must stay (world pixels): the shown part of the view less margins; none
    // unless the autopilot walks with a still camera.
    std::optional<Rect> walkBounds(bool errand) const;

    // What the frame's move did: whether the avatar moved at all, and how far.
    void noteBlocked(bool moved, double dt);
    void noteProgress(double distance, double dt);

    bool on = false;
    std::vector<Point> path;
    double restTime = 1.5;
    bool run = false;
    double stuckTime = 0;
    double blockedTime = 0;
    Point velocity;
    std::optional<Point> errandGoal;
    std::optional<Point> errandHome;
    std::function<void()> errandDone;
    int errandReplans = 0;
    bool errandRun = false;

private:
    double worldWidth() const;
    double worldHeight() const;

    AvatarControl& m_avatar;
    const SceneCamera& m_camera;
    const WalkGrid& m_grid;
    const WorldMap& m_map;
    const Size& m_view;
    RandomSource& m_random;
};

}
