#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dioravel::test {

// 64-bit FNV-1a over bytes: a short digest that pins a picture or a sound in a test. It walks a
// plain pointer: through the span's iterators, a test built without optimisation (as the sanitizer
// build makes them) spent more time in them than in hashing a large picture.
inline std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 14695981039346656037ull)
{
    const std::uint8_t* byte = bytes.data();
    for (std::size_t left = bytes.size(); left > 0; --left, ++byte)
        hash = (hash ^ *byte) * 1099511628211ull;
    return hash;
}

}
