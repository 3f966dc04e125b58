#pragma once

namespace dioravel {

// What runs one auto-sort step: the errand runner, or the lake's fishing runner while the lake
// is on the wallpaper.
class SortRunner {
public:
    virtual ~SortRunner() = default;
    // While a job runs; no step starts then.
    virtual bool busy() const = 0;
    // Whether it has a world to work in: for the fishing runner, a lake scene on the wallpaper.
    virtual bool hasScenes() const = 0;
    // One sort step; quiet leaves out the messages that say there was nothing to do.
    virtual void sortDesktop(bool quiet) = 0;
};

}
