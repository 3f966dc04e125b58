#pragma once

#include "core/HalfWorld/Judgement/LightLook.h"
#include "platform/image/Image.h"
#include "platform/stage/PostEffect.h"
#include "platform/stage/Uniforms.h"

#include <memory>
#include <optional>
#include <span>

namespace dioravel {
class WorkerPool;
}

// The post effect of a generated world: a grade by its light mood with tilt-shift blur, bloom,
// drifting dapple, ground fog, light shafts, far haze and a vignette, over the composited art
// buffer. Every step works on whole art pixels; samples read the nearest art pixel, clamped to
// the buffer's edges, as every texture of the pixel art is read.
namespace dioravel::PostFX {

struct FrameState;

// The effect's named inputs, as the scene sets them.
struct ShaderInputs {
    Vec2 art {};
    // The scene position of the view's lower-left corner; the scene sets it every frame.
    Vec2 cam {};
    Vec4 grade {};
    Vec3 shadowTint {};
    Vec3 highTint {};
    Vec3 lift {};
    Vec4 haze {};
    Vec4 shafts {};
    Vec4 fx {};
    Vec4 focus {};
    Vec4 extra {};
    Vec3 fogColour {};

    friend bool operator==(const ShaderInputs&, const ShaderInputs&) = default;
};

inline constexpr std::string_view camUniform = "u_cam";
inline constexpr std::string_view shaftsUniform = "u_shafts";

// The look's light shafts under this much sunlight (0 ... 1), in steps of 1/32 so that a slow
// sunset redraws the view only now and then.
Vec4 shaftsIn(const Light::Look& look, double sunlight);

// The twelve uniforms of a look, u_cam at (0, 0).
Uniforms shaderUniforms(const Light::Look& look, Vec2 artSize);
ShaderInputs shaderInputs(const Uniforms& uniforms);

// The times the slow terms (dapple, fog, shafts) are drawn at.
struct TermTimes {
    double dapple = 0;
    double fog = 0;
    double shafts = 0;

    static TermTimes all(double time) { return { time, time, time }; }
    friend bool operator==(const TermTimes&, const TermTimes&) = default;
};

// The slow terms move on in steps of seconds rather than on every frame, each in its own: the
// dapple and the fog when their fastest layer may have drifted two art pixels, the shafts when
// their light may have changed by two levels. Each step is a whole number of the shortest, so that terms
// step on the same frames and most of those frames move only some of them: a step of the dimmer
// shafts alone changes only the bands they light, where the dapple's changes the whole picture.
struct TimeSteps {
    double dapple = 1;
    double fog = 1;
    double shafts = 1;

    // Each term at the start of its step.
    TermTimes at(double time) const;
};

TimeSteps timeSteps(const ShaderInputs& inputs);

// The effect as written, one pixel at a time: the yardstick of `shade`.
void shadePlain(const ShaderInputs& inputs, const TermTimes& times, const Image& source, Image& target);

// The same result within 1/255 a channel. Between frames it keeps what does not depend on time or
// the camera: each pixel's blur, bloom, light mask and grade before the dapple, made again only
// near the pixels of the art that changed. A frame that changed much of the art
// is shaded in bands of rows spread over the pool; the others on the calling thread.
class Shader {
public:
    Shader();
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    void shade(const ShaderInputs& inputs, const TermTimes& times, const Image& source, Image& target, WorkerPool& pool);
    // Writes only the regions of target (boxes that do not overlap); the rest keeps what the last
    // frames wrote, which must be what this one would write there. With `targetKept`, target
    // holds what the last call wrote into it and the source differs from the last call's only in
    // the regions: pixels of the regions whose output cannot have changed are left as they are.
    // With `changes`, the pixels of target that this call changed are marked in it. With
    // `sourceChanges` too, the source differs from the last call's only in its boxes, within the
    // regions.
    void shade(const ShaderInputs& inputs, const TermTimes& times, const Image& source, Image& target, WorkerPool& pool,
        std::span<const PixelBox> regions, bool targetKept = false, Damage* changes = nullptr,
        std::optional<std::span<const PixelBox>> sourceChanges = std::nullopt);

private:
    std::unique_ptr<FrameState> m_frame;
};

// The effect the scene installs; it shades on the shared worker pool.
std::shared_ptr<PostEffect> effect(const Light::Look& look, Vec2 artSize);

}
