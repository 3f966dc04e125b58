#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>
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

private:
    std::vector<std::pair<std::string, UniformValue>> m_values;
};

// Nearest sampling of a sprite's texture in its own unit square (u right, v up), clamped to the
// edge. A sprite without texture samples as its plain colour.
class TextureSampler {
public:
    TextureSampler(const Texture* texture, Pixel plain) : m_texture(texture), m_plain(plain) { }
    // Inline: effects call it for every pixel they cover.
    Pixel sample(float u, float v) const
    {
        if (!m_texture)
            return m_plain;
        int width = m_texture->width();
        int height = m_texture->height();
        if (width <= 0 || height <= 0)
            return {};
        // The texel whose square holds (u, v); v counts up, rows down.
        int x = texelIndex(u, width);
        int y = texelIndex(1 - double(v), height);
        const std::uint8_t* texel = m_texture->row(y) + x * 4;
        return { texel[0], texel[1], texel[2], texel[3] };
    }
    int width() const { return m_texture ? m_texture->width() : 1; }
    int height() const { return m_texture ? m_texture->height() : 1; }

private:
    const Texture* m_texture;
    Pixel m_plain;
};

// What one sprite's effect sees while the sprite is drawn.
struct EffectContext {
    // The scene's elapsed time.
    double time = 0;
    TextureSampler texture;
    const Uniforms& uniforms;
    // The sprite's attribute values in the order the effect declares them (0 when unset).
    std::span<const float> attributes;
};

// Texture coordinates of covered pixels: u from the sprite's left edge (0) to its right (1),
// v from its bottom edge (0) to its top (1), at the pixel centres.
struct TexCoord {
    float u = 0;
    float v = 0;
};

// A per-sprite effect: for each covered pixel of a row it gets the texture coordinate and writes
// a premultiplied colour. The sprite's own tint is not applied (the effect does its own from
// its uniforms); the inherited alpha and the blend mode still are. One effect may serve many
// sprites, each with its own attribute values.
struct Effect {
    using Function = std::function<void(const EffectContext&, std::span<const TexCoord>, std::span<Pixel>)>;

    Function function;
    std::vector<std::string> attributes;
    Uniforms uniforms;
};

// What the scene's post effect sees: the art buffer covers [left, left + width) x
// (top - height, top] in scene units, one pixel per unit, and the view shows `visible` of it.
struct PostEffectContext {
    // The scene's elapsed time.
    double time = 0;
    double left = 0;
    double top = 0;
    Rect visible;
    const Uniforms& uniforms;
};

// Runs over the whole composited art buffer: reads source, writes every pixel of target (same
// size). Both are premultiplied.
struct PostEffect {
    using Function = std::function<void(const PostEffectContext&, const Image& source, Image& target)>;

    Function function;
    Uniforms uniforms;
};

}
