#pragma once

#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/TextureSampler.h"
#include "platform/stage/Uniforms.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dioravel {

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
// v from its bottom edge (0) to its top (1), at the pixel centres, in the sprite's own
// coordinates (a mirrored sprite shows u = 0 on its right).
struct TexCoord {
    float u = 0;
    float v = 0;
};

// A per-sprite effect: for each covered pixel of a row it gets the texture coordinate and writes
// a premultiplied colour. The sprite's own tint is not applied (the effect does its own from
// its uniforms); the inherited alpha and the blend mode still are. One effect may serve many
// sprites, each with its own attribute values.
// Its function and attribute names are set once; its uniforms may change between frames.
struct Effect {
    using Function = std::function<void(const EffectContext&, std::span<const TexCoord>, std::span<Pixel>)>;
    // Whether the effect shows its sprite's texture exactly as it is (no tint, nothing moved)
    // along the row at v at context.time; such rows are drawn as a plain untinted sprite.
    using ShowsTexture = std::function<bool(const EffectContext&, float v)>;
    // The whole texels by which the row at v at context.time shows its sprite's texture moved
    // right (texel x where the texture shows texel x - shift, clear past its side edges), and
    // otherwise as it is; none where it shows otherwise. Such rows are drawn as a plain untinted
    // sprite moved along where the sprite shows one texel per pixel.
    using ShiftsTexture = std::function<std::optional<int>(const EffectContext&, float v)>;
    // Adds the parts of the unit square (u right, v up) whose output at context.time may differ
    // from their output at `since`, with the same uniforms and attributes.
    using Changes = std::function<void(const EffectContext&, double since, std::vector<Rect>& changed)>;
    // A time until which the output at context.time holds, with the same uniforms and attributes:
    // at any time from context.time up to (not at) it the output is the same. context.time when
    // it may change at once.
    using HoldsUntil = std::function<double(const EffectContext&)>;

    Function function;
    std::vector<std::string> attributes;
    Uniforms uniforms;
    // Both optional, so that the stage draws less: without `showsTexture` every covered pixel
    // goes through the function; without `changes` the whole sprite changes whenever time does.
    ShowsTexture showsTexture;
    // Optional too: where the sprite shows one texel per pixel it is asked in place of `showsTexture`.
    ShiftsTexture shiftsTexture;
    Changes changes;
    // Optional too: without it, each frame that time moves asks `changes` or redraws the sprite.
    HoldsUntil holdsUntil;
    // Whether every pixel the function writes is a texel of the sprite's texture (its plain
    // colour without one), moved or tinted but with that texel's alpha: over an opaque texture it
    // then draws opaquely, and nothing under it needs drawing first.
    bool writesTexels = false;
};

}
