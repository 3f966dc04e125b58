/*
 * Builds the function SceneRule::make runs for the campus map. When run, it makes a sky clock,
 * fills the scene's settings, builds the scene and returns it with a zoom and a label. The clock
 * is shared between the settings and the callbacks that ask it for the hour.
 */
#include "core/App/Scenes/CampusScenes.h"

#include "core/App/Settings/AppPaths.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/KestrowMapScene.h"
#include "core/Campus/ScheduleFile.h"
#include "core/HalfWorld/Ambient/AmbienceSettings.h"
#include "core/HalfWorld/Ambient/LibraryFrames.h"
#include "core/World/AmbienceDial.h"
#include "core/World/SkyDefaults.h"

#include <algorithm>
#include <cmath>

namespace dioravel::CampusScenes {

SceneRule::PaintedMaker maker(const Defaults& defaults, std::optional<double> clockHour)
{
    // Holds the address of the store, so the clock and pan callbacks read it as it stands when
    // they run; the sky switch is read once for a scene and stays fixed in it.
    return [defaults = &defaults, clockHour](const Screen& screen, Size viewSize, bool) {
        auto clock = std::make_shared<LocalSkyClock>(clockHour, [defaults] { return SkyDefaults::followsClock(*defaults); });
        const bool skyEnabled = SkyDefaults::isEnabled(*defaults);
        KestrowMapSceneSettings settings;
        settings.map = &KestrowMap::shared();
        settings.skyEnabled = skyEnabled;
        settings.clock = clock;
        settings.life.density = AmbienceSettings::pacedDensity();
        settings.life.night = [clock, skyEnabled] {
            return AmbienceDial::night(clock->hourNow(), clock->sunTimesToday(), skyEnabled);
        };
        settings.life.hour = [clock] { return clock->hourOfDay(); };
        settings.life.month = AmbienceDial::monthNow;
        settings.life.asset = LibraryFrames::frames;
        settings.motion.panAllowed = [defaults] { return AmbienceDial::kestrowPan(*defaults); };
        settings.motion.foldersPlaced = [] { return ScheduleFile::foldersPlaced(AppPaths::dataFolder()); };
        auto scene = std::make_shared<KestrowMapScene>(viewSize, std::move(settings));
        // Rounded to a whole zoom of at least 1: a scale of 1.25 gives 1, 1.5 gives 2.
        int zoom = std::max(1, int(std::lround(screen.backingScaleFactor)));
        return ReadyScene { scene, zoom, "campus map", scene };
    };
}

}
