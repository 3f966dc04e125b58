#pragma once

#include "core/Campus/Course.h"
#include "platform/runloop/SourceHandle.h"
#include "platform/stage/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dioravel {

class CourseDesktop;
class MainQueue;

// Moves course folders' icons with a short visible glide: 0.6 s of smoothstep at 60 steps a
// second, timed from the glide's start so late steps make the motion coarser, never longer; the
// last step keeps the icon at its place, and 0.08 s later a check sends any icon that is not
// there once more. HAVRELLE_GLIDE_LOG prints each step. Main thread only.
class FolderGlider {
public:
    static constexpr double duration = 0.6;
    static constexpr double stepsPerSecond = 60;
    static constexpr double checkDelay = 0.08;
    // Within this of the target in x and in y after the glide, an icon needs no second move.
    static constexpr double arrived = 2;

    struct Glide {
        std::string folder;
        Point from;
        Point to;
        Course course;
    };
    // Folder name to why it could not be moved; a folder without an entry was moved.
    using Errors = std::map<std::string, std::string>;
    using Done = std::function<void(Errors)>;

    // Both must outlive the glider; a pending step is dropped when the glider goes.
    FolderGlider(MainQueue& queue, CourseDesktop& desktop);
    ~FolderGlider();
    FolderGlider(const FolderGlider&) = delete;
    FolderGlider& operator=(const FolderGlider&) = delete;

    // One folder after another, each with its own glide; the errors of all reach `done`. The
    // first step runs before the call returns.
    void inTurn(std::vector<Glide> glides, Errors errors, Done done);
    // These glides moved together.
    void together(std::vector<Glide> glides, Done done);

private:
    struct Run;
    void step(std::shared_ptr<Run> run);
    void check(std::shared_ptr<Run> run);

    MainQueue& m_queue;
    CourseDesktop& m_desktop;
    SourceHandle m_pending;
};

}
