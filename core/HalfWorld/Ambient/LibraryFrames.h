#pragma once

#include "core/World/AmbienceDial.h"

#include <optional>
#include <string_view>

namespace dioravel::LibraryFrames {

// The shared asset library's frames of an asset, the cell sized in art pixels (sheet pixels over
// the asset's scale); none when there is no library or no such asset.
std::optional<AmbienceDial::Frames> frames(std::string_view id);

}
