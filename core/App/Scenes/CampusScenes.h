#pragma once

#include "core/App/Scenes/SceneRule.h"

#include <optional>

namespace dioravel {

class Defaults;

// The campus map scenes of one run: every screen's map shares the run's campus, its sway mask and
// its analysed life, the sky switch, the clock, the asset library and the ambient-life density.
namespace CampusScenes {

// Makes the campus map scene of a screen at the screen's points, presented at its scale factor.
// The sky follows the run's --clock hour when one is given. The defaults must outlive the maker.
SceneRule::PaintedMaker maker(const Defaults& defaults, std::optional<double> clockHour = std::nullopt);

}

}
