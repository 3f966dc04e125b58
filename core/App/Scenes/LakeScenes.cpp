/*
 * Builds the function SceneRule::make runs for the lake, and finds the pictures it draws with. The
 * sky clock, density and night callback are made anew for a scene, while the art is asked for
 * through art().
 */
#include "core/App/Scenes/LakeScenes.h"

#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/Keys.h"
#include "core/HalfWorld/Ambient/AmbienceSettings.h"
#include "core/HalfWorld/Ambient/LibraryFrames.h"
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeScene.h"
#include "core/World/AmbienceDial.h"
#include "core/World/SkyDefaults.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace dioravel::LakeScenes {

LakeArt& art()
{
    // With an error code, a current folder that cannot be read gives an empty path instead of an
    // exception.
    std::error_code error;
    return LakeArt::shared(LakeArt::searchFolders(AppPaths::bundledResources(), Keys::root(), std::filesystem::current_path(error)));
}

SceneRule::LakeMaker maker(const Defaults& defaults, std::optional<double> clockHour)
{
    return [defaults = &defaults, clockHour](const Screen& screen, Size viewSize, bool) {
        auto clock = std::make_shared<LocalSkyClock>(clockHour, [defaults] { return SkyDefaults::followsClock(*defaults); });
        const bool skyEnabled = SkyDefaults::isEnabled(*defaults);
        LakeSceneSettings settings;
        settings.art = &art();
        settings.skyEnabled = skyEnabled;
        settings.clock = clock;
        settings.ambience.density = AmbienceSettings::pacedDensity();
        // Owns a share of the clock, so the callback stays valid however long the scene keeps it;
        // the sky switch is the value read above, not a live one.
        settings.ambience.night = [clock, skyEnabled] {
            return AmbienceDial::night(clock->hourNow(), clock->sunTimesToday(), skyEnabled);
        };
        settings.ambience.asset = LibraryFrames::frames;
        auto scene = std::make_shared<LakeScene>(viewSize, std::move(settings));
        scene->hostScreenFrame = screen.frame;
        int zoom = std::max(1, int(std::lround(screen.backingScaleFactor)));
        // The scene goes in twice: both fields share ownership of one object.
        return ReadyScene { scene, zoom, "lake", scene };
    };
}

}
