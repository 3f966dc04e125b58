#pragma once

#include "core/Sound/SoundControls.h"
#include "core/World/WeatherLook.h"

// The weather sound's slots of the shared controls as a weather look sets them.
namespace dioravel::WeatherSlots {

// Rain, heavy rain ((rainSpeed - 210) / 90 in 0 ... 1), wind, snow (base snow plus sleet), fog and
// light shafts.
void write(SoundControls& controls, const WeatherLook& look);

}
