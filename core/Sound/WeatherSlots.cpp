/*
 * Copies a weather look's values into the shared sound controls.
 */
#include "core/Sound/WeatherSlots.h"

#include <algorithm>

namespace dioravel::WeatherSlots {

void write(SoundControls& controls, const WeatherLook& look)
{
    controls.setValue(SoundControls::rain, look.rain);
    // A speed of 255 gives 0.5; 210 and below give 0, 300 and above 1.
    controls.setValue(SoundControls::heavyRain, std::clamp((look.rainSpeed - 210) / 90, 0.0, 1.0));
    controls.setValue(SoundControls::wind, look.wind);
    controls.setValue(SoundControls::snow, look.baseSnow + look.snow);
    controls.setValue(SoundControls::fog, look.fog);
    controls.setValue(SoundControls::shafts, look.shafts);
}

}
