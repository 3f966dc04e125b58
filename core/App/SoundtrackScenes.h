#pragma once

#include <memory>
#include <vector>

namespace dioravel {

class MoodSoundtrack;
class WallpaperWindow;

// Holds the soundtrack's ear while the wallpaper shows a top-down world. The top-down scenes do
// not count themselves as listeners yet (that is their weather's job, not built yet), so the
// running wallpaper counts one listener while at least one window shows such a world, and, with no
// mood read yet, plays the mood a missing mood file gives: neutral at 0.6.
class SoundtrackScenes {
public:
    explicit SoundtrackScenes(MoodSoundtrack& soundtrack) : m_soundtrack(soundtrack) { }
    ~SoundtrackScenes();
    SoundtrackScenes(const SoundtrackScenes&) = delete;
    SoundtrackScenes& operator=(const SoundtrackScenes&) = delete;

    // After every rebuild of the windows.
    void follow(const std::vector<std::unique_ptr<WallpaperWindow>>& windows);

private:
    MoodSoundtrack& m_soundtrack;
    bool m_listening = false;
};

}
