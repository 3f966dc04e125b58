#pragma once

#include "core/App/SceneRule.h"
#include "core/SideView/Mood.h"
#include "core/SideView/Scene/WorldScene.h"

#include <optional>
#include <string>

namespace dioravel {

class Defaults;
class Display;

// The side-view scenes of one run: every screen's scene shares the run's mood, time of day, sky
// switch and pointer.
namespace SideViewScenes {

// The --clock time in hours, for the sky clock of every scene (which puts HAVRELLE_SKY_HOUR before
// it); none without one. A --clock value that does not read prints a line.
std::optional<double> clockFlagHour(const std::optional<std::string>& clockFlag);

// `display` gives the pointer; without one the scenes watch none.
WorldSceneSettings settings(Mood mood, const std::optional<std::string>& clockFlag, const Defaults& defaults,
    Display* display);

// Makes a WorldScene of the screen, presented at its pixel scale.
SceneRule::SideViewMaker maker(WorldSceneSettings settings);

}

}
