/*
 * Keeps the running wallpaper counted as one soundtrack listener while some window shows a
 * top-down scene. m_listening records whether that count is held, so repeated follow() calls and
 * the destructor keep adding and removing in pairs.
 */
#include "core/App/SoundtrackScenes.h"

#include "core/App/AppLog.h"
#include "core/App/WallpaperWindow.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/Sound/MoodSoundtrack.h"

#include <algorithm>

namespace dioravel {

SoundtrackScenes::~SoundtrackScenes()
{
    if (m_listening)
        m_soundtrack.removeListener();
}

void SoundtrackScenes::follow(const std::vector<std::unique_ptr<WallpaperWindow>>& windows)
{
    bool topDown = std::any_of(windows.begin(), windows.end(), [](const auto& window) {
        // The cast gives null for another kind of scene and for a window without one.
        return dynamic_cast<const HalfWorldScene*>(window->scene().get()) != nullptr;
    });
    if (topDown == m_listening)
        return;
    m_listening = topDown;
    if (!topDown) {
        m_soundtrack.removeListener();
        return;
    }
    // Set before listening starts, and a mood already chosen is kept.
    if (!m_soundtrack.mood()) {
        AppLog::debug("soundtrack: not there yet: the mood file and the weather; the soundtrack plays the neutral mood");
        m_soundtrack.setMood(ChatMood::neutral, 0.6);
    }
    m_soundtrack.addListener();
}

}
