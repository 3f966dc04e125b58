/*
 * Keeps uniforms as a list of name and value pairs searched from the front, and reads a texture by
 * its nearest texel, without blending neighbours.
 */
#include "platform/stage/Effect.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

void Uniforms::set(std::string_view name, UniformValue value)
{
    for (auto& [key, held] : m_values) {
        if (key == name) {
            held = std::move(value);
            return;
        }
    }
    // Reached only when no entry has the name, so each name is held once.
    m_values.emplace_back(std::string(name), std::move(value));
}

const UniformValue* Uniforms::find(std::string_view name) const
{
    for (const auto& [key, held] : m_values) {
        if (key == name)
            return &held;
    }
    return nullptr;
}

Pixel TextureSampler::sample(float u, float v) const
{
    if (!m_texture)
        return m_plain;
    int width = m_texture->width();
    int height = m_texture->height();
    if (width <= 0 || height <= 0)
        return {};
    // Truncation after flooring: the texel whose square holds (u, v); v counts up, rows down.
    int x = std::clamp(int(std::floor(double(u) * width)), 0, width - 1);
    // With 4 rows, v = 1 gives row 0, while v = 0 gives 4, which the clamp brings back to row 3.
    int y = std::clamp(int(std::floor((1 - double(v)) * height)), 0, height - 1);
    const std::uint8_t* texel = m_texture->row(y) + x * 4;
    return { texel[0], texel[1], texel[2], texel[3] };
}

}
