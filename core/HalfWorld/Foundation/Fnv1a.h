#pragma once

#include <cstdint>
#include <string_view>

namespace dioravel {

// The 64-bit FNV-1a hash of the bytes: fixed across runs and machines, unlike std::hash, so
// whatever is seeded from a name looks the same on every launch.
constexpr std::uint64_t fnv1a64(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        hash ^= std::uint64_t(static_cast<unsigned char>(c));
        hash *= 0x100000001b3ull;
    }
    return hash;
}

static_assert(fnv1a64("") == 0xcbf29ce484222325ull);
static_assert(fnv1a64("a") == 0xaf63dc4c8601ec8cull);

}
