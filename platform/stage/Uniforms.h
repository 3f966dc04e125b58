#pragma once

#include "platform/stage/Texture.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace dioravel {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using UniformValue = std::variant<float, Vec2, Vec3, Vec4, TexturePtr>;

// Named values an effect reads, set by the scene between frames.
class Uniforms {
public:
    Uniforms();
    Uniforms(const Uniforms& other);
    Uniforms& operator=(const Uniforms& other);

    void set(std::string_view name, UniformValue value);
    // Absent when there is no such name.
    const UniformValue* find(std::string_view name) const;
    // The value when it holds a T; fallback otherwise.
    template<typename T>
    T get(std::string_view name, T fallback = {}) const
    {
        const UniformValue* value = find(name);
        const T* held = value ? std::get_if<T>(value) : nullptr;
        return held ? *held : fallback;
    }

    // Changes with every set that changes a value, and differs between any two sets of uniforms:
    // the same revision means the same values.
    std::uint64_t revision() const { return m_revision; }

private:
    std::uint64_t m_revision;
    std::vector<std::pair<std::string, UniformValue>> m_values;
};

}
