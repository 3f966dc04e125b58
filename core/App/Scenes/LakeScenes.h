#pragma once

#include "core/App/Scenes/SceneRule.h"

#include <optional>

namespace dioravel {

class Defaults;
class LakeArt;

// The lake scenes of one run: every screen's lake shares the run's pictures, sky switch, clock,
// asset library and ambient-life density.
namespace LakeScenes {

// The run's lake pictures, looked for in the installed content, then under the repository root and
// the current folder.
LakeArt& art();

// Makes the lake scene of a screen at the screen's points, presented at its scale factor. The sky
// follows the run's --clock hour when one is given. The defaults must outlive the maker.
SceneRule::LakeMaker maker(const Defaults& defaults, std::optional<double> clockHour = std::nullopt);

}

}
