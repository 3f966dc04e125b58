#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <span>

namespace dioravel::HeifItems {

// libheif (1.15) aborts the process when a derived picture (a grid, an identity or an overlay)
// names as its source an item that it does not hold as a picture: an absent one, or metadata.
// This reads the items of every "meta" box and what each derives from, before libheif decodes
// anything, and refuses such a file.
Result<void> checkDerivedPictures(std::span<const std::uint8_t> bytes);

}
