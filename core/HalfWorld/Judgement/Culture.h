#pragma once

#include "core/HalfWorld/Judgement/LightKind.h"

namespace dioravel {
struct WorldSpec;
}

// The building culture of a world, which decides how its houses, stalls and lamps are drawn.
namespace dioravel::Houses {

enum class Culture { european,
    desert,
    asian,
    city };

// The style first (exact text), then towers and city words, arid light and adobe words, pagodas,
// halls and east-Asian words; European otherwise.
Culture culture(const WorldSpec& spec, LightKind mood);
// Whether the world is east-Asian: a present style decides alone; then eastern words; then torii
// and pagoda features.
bool eastern(const WorldSpec& spec);

}
