#pragma once

#include <cstring>
#include <type_traits>

namespace dioravel {

// Equal as stored, for values without padding: unlike ==, a value that is not a number equals
// itself, so a cache keyed on it is not redrawn on every frame.
template<typename T>
requires std::is_trivially_copyable_v<T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}
