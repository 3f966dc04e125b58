#pragma once

#include "core/App/Scenes/SceneRule.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"

#include <optional>

namespace dioravel {

class Defaults;
class MoodSoundtrack;

// The top-down scenes of one run: every screen's scene shares the run's sky switch and timing
// switch; in debug mode each says which parts of its world are not there yet.
namespace HalfWorldScenes {

// Makes the top-down scene of a theme on a screen, presented at the wallpaper's magnification,
// with the given parts built above the scene.
// The sky follows the run's --clock hour when one is given; the weather follows the mood file and
// plays through the soundtrack when one is given. The defaults and the soundtrack must outlive the
// maker.
SceneRule::HalfWorldMaker maker(const Defaults& defaults, ScenePlugins::List plugins,
    std::optional<double> clockHour = std::nullopt, MoodSoundtrack* soundtrack = nullptr);

}

}
