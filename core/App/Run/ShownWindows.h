#pragma once

#include <vector>

namespace dioravel {

class WallpaperWindow;

// The wallpaper windows on the screens now, for a part that outlives a rebuild of them.
class ShownWindows {
public:
    virtual ~ShownWindows() = default;

    // In the display's order.
    virtual std::vector<WallpaperWindow*> shownWindows() const = 0;
};

}
