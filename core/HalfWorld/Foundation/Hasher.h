#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dioravel {

// Combines field hashes in order, for value types hashed over all their fields. An absent optional
// hashes apart from every present value; a list hashes its length and then its elements.
class Hasher {
public:
    template<typename T>
    Hasher& add(const T& value)
    {
        mix(std::hash<T> {}(value));
        return *this;
    }

    template<typename T>
    Hasher& add(const std::optional<T>& value)
    {
        mix(value ? 1 : 0);
        if (value)
            add(*value);
        return *this;
    }

    template<typename T>
    Hasher& add(const std::vector<T>& values)
    {
        mix(values.size());
        for (const T& value : values)
            add(value);
        return *this;
    }

    std::size_t value() const { return std::size_t(m_state); }

private:
    void mix(std::uint64_t h)
    {
        // Boost-style combination widened to 64 bits; wrapping arithmetic.
        m_state ^= h + 0x9E3779B97F4A7C15 + (m_state << 12) + (m_state >> 4);
    }

    std::uint64_t m_state = 0;
};

}
