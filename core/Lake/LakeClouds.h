#pragma once

#include "core/World/Sky/Sky.h"

#include <vector>

// The lake's own clouds for the shared sky: thin streaks in the manner of those painted on the
// plate, a shaded top over a lit underside with broken ends, one picture each for day, sunset and
// night. Made once for the process; any thread.
namespace dioravel::LakeClouds {

// Six cloud shapes, each a day, dusk and night picture of the same size, one texel an art pixel.
const std::vector<Sky::CloudArt>& art();

}
