#pragma once

#include "core/App/SceneRule.h"

#include <optional>

namespace dioravel {

class Defaults;

// The top-down scenes of one run: every screen's scene shares the run's sky switch and timing
// switch; in debug mode each says which parts of its world are not there yet.
namespace HalfWorldScenes {

// Makes the top-down scene of a theme on a screen, presented at the wallpaper's magnification.
// The sky follows the run's --clock hour when one is given. The defaults must outlive the maker.
SceneRule::HalfWorldMaker maker(const Defaults& defaults, std::optional<double> clockHour = std::nullopt);

}

}
