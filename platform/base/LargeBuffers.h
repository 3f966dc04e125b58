#pragma once

#include <cstddef>

// Large buffers are mapped apart from the heap and go back to the system when freed. Left to
// itself, the C library raises the size from which it maps a buffer apart to that of each large
// one freed; view-sized buffers (kept layers, kept samples of a large quad) then come from the
// heap, and short-lived ones leave it in pieces among small blocks that outlive them, which it
// never gives back: a wallpaper changing its weather every few seconds grows for hours.
namespace dioravel::LargeBuffers {

inline constexpr std::size_t mappedFrom = 256 * 1024;

// Once, at the start of the program. False where the allocator takes no such setting (a
// sanitizer's own).
bool mapApart();

}
