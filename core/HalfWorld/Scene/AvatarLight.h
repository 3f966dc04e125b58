#pragma once

#include "core/HalfWorld/Judgement/LightKind.h"
#include "core/World/Tint.h"

namespace dioravel {

// The light a world of its own time of day lays on its avatar, as a side-view world's ground
// plane lays it on the avatar there: a night world blues and darkens it, dusk and dawn warm and
// dim it, gloom greys it, and every other world leaves it as drawn. The sky's tint for the clock
// comes on top, over the avatar and the ground alike.
Tint avatarLight(LightKind mood);

}
