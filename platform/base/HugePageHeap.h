#pragma once

#include <string>

// The C library puts its heap on huge pages only when its environment says so as the program
// starts, in its tunables: the front door says so to the main program. A frame reads small blocks
// (nodes, draw records, sprites' textures) spread over thousands of 4 KB pages of heap, and on
// normal pages nearly every one misses the TLB.
namespace dioravel::HugePageHeap {

inline constexpr const char* variable = "GLIBC_TUNABLES";

// The tunables `given` (null where the variable is unset) with the heap on huge pages, unless
// they already say whether it is.
std::string tunables(const char* given);

}
