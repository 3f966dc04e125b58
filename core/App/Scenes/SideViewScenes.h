#pragma once

#include "core/App/Scenes/SceneRule.h"
#include "core/SideView/Mood.h"
#include "core/SideView/Scene/WorldScene.h"

#include <optional>

namespace dioravel {

class Defaults;
class Display;

// The side-view scenes of one run: every screen's scene shares the run's mood, time of day, sky
// switch and pointer.
namespace SideViewScenes {

// `clockHour` is the run's --clock hour, for the sky clock of every scene (which puts
// HAVRELLE_SKY_HOUR before it). `display` gives the pointer; without one the scenes watch none.
WorldSceneSettings settings(Mood mood, std::optional<double> clockHour, const Defaults& defaults, Display* display);

// Makes a WorldScene of the screen, presented at its pixel scale.
SceneRule::SideViewMaker maker(WorldSceneSettings settings);

}

}
