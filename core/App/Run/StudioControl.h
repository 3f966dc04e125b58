#pragma once

namespace dioravel {

class AppDelegate;
class WallpaperWorld;

// The studio as the delegate drives it (StudioLauncher): its host with the menu-bar item, and the
// one switch of the wallpaper's world. Main thread only.
class StudioControl {
public:
    virtual ~StudioControl() = default;

    // Makes the studio host and its tray, once at launch; with `show` the studio window opens at once.
    virtual void makeHost(AppDelegate& delegate, bool show) = 0;
    // Makes the world the wallpaper through the host (which also sends the course folders back
    // when the campus map is left); going fishing shows the lake through it. Nothing before the
    // host is made.
    virtual void showWorld(const WallpaperWorld& world) = 0;
};

}
