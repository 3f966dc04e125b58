#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace dioravel {
struct Palette;
}

namespace dioravel::CustomProps {

// A quick drawing without the network, for a prop whose drawing failed or ran out of time: the
// description, the palette and the prop's seed give art, or none.
using Fallback = std::function<std::optional<PropArt>(std::string_view description, const Palette& palette, std::int64_t seed)>;

// Main thread only; empty until the default drawers are installed.
const Fallback& fallback();
void setFallback(Fallback fallback);

}
