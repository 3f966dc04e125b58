#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// A raw DEFLATE stream (no zlib or gzip header), the form of a baked world's depth and walk layers.
Result<std::vector<std::uint8_t>> rawDeflate(std::span<const std::uint8_t> data);

}
