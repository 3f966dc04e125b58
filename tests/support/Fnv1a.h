#pragma once

#include <cstdint>
#include <span>

namespace dioravel::test {

// 64-bit FNV-1a over bytes: a short digest that pins a picture or a sound in a test.
inline std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 14695981039346656037ull)
{
    for (std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

}
