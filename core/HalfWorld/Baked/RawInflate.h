#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// A raw DEFLATE stream (no zlib or gzip header) inflated whole. Output beyond `cap` bytes is
// refused rather than produced, so a small hostile file cannot ask for unbounded memory.
Result<std::vector<std::uint8_t>> rawInflate(std::span<const std::uint8_t> compressed, std::size_t cap);

}
