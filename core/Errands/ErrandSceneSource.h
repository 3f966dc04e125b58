#pragma once

#include <memory>
#include <vector>

namespace dioravel {

class ErrandScene;

// Where an errand runner finds the scenes that host errands now, when they change under it (the
// wallpaper's windows rebuilt, or a change of world). Main thread only.
class ErrandSceneSource {
public:
    using Scenes = std::vector<std::shared_ptr<ErrandScene>>;

    virtual ~ErrandSceneSource() = default;

    // In the windows' order.
    virtual Scenes errandScenes() const = 0;
};

}
