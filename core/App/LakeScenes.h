#pragma once

#include "core/App/SceneRule.h"

#include <optional>

namespace dioravel {

class Defaults;

// The lake scenes of one run: every screen's lake shares the run's pictures, sky switch, clock,
// asset library and ambient-life density.
namespace LakeScenes {

// Makes the lake scene of a screen at the screen's points, presented at its scale factor. The sky
// follows the run's --clock hour when one is given. The defaults must outlive the maker.
SceneRule::LakeMaker maker(const Defaults& defaults, std::optional<double> clockHour = std::nullopt);

}

}
