/*
 * Packs a look into named uniforms, unpacks them into shader inputs, and shades a whole picture on
 * the CPU from those inputs, one pixel at a time. A look goes through shaderUniforms and then
 * shaderInputs, so both must agree on names and on the order inside each vector, which shadePlain
 * unpacks by position. Camera and shafts are the uniforms set under shared name constants, and
 * shaftsIn gives the shafts value for a given sunlight. The order of steps in shadePlain matters,
 * and the fold of the kept terms relies on the same order for light, bloom, haze and vignette.
 */
#include "core/HalfWorld/PostEffect/PostFXShader.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"

#include <algorithm>
#include <cmath>

namespace dioravel::PostFX {

using namespace ShaderMath;

namespace {

Vec3 vec3(const Light::Colour3& c)
{
    return { c[0], c[1], c[2] };
}

Vec4 vec4(const Light::Colour4& c)
{
    return { c[0], c[1], c[2], c[3] };
}

// A colour read at a whole art pixel, y up from the bottom row, clamped to the buffer.
struct Sample {
    float r, g, b, a;
};

Sample sampleAt(const Image& image, int x, int y)
{
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    // Image rows run down from the top, so y is flipped: in a picture 180 high, y 0 reads row 179.
    const std::uint8_t* p = image.pixel(x, image.height - 1 - y);
    return { p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f };
}

// Clamps before scaling by alpha, so the colour byte can't pass the alpha; adding 0.5 rounds to
// nearest, as 0.5 at full alpha gives 127.5 + 0.5 = 128.
std::uint8_t toByte(float c, float alpha)
{
    return std::uint8_t(std::clamp(c, 0.0f, 1.0f) * alpha * 255 + 0.5f);
}

}

Uniforms shaderUniforms(const Light::Look& look, Vec2 artSize)
{
    Uniforms uniforms;
    uniforms.set("u_art", artSize);
    // The camera starts at zero and the shafts below at the look's full strength.
    uniforms.set(camUniform, Vec2 {});
    uniforms.set("u_grade", Vec4 { look.exposure, look.contrast, look.saturation, look.vignette });
    uniforms.set("u_shadowTint", vec3(look.shadowTint));
    uniforms.set("u_highTint", vec3(look.highTint));
    uniforms.set("u_lift", vec3(look.lift));
    uniforms.set("u_haze", vec4(look.haze));
    uniforms.set(shaftsUniform, vec4(look.shafts));
    uniforms.set("u_fx", Vec4 { look.bloom, look.bloomThreshold, look.dapple, look.blur });
    uniforms.set("u_focus", Vec4 { look.focusY, look.focusBand, look.gamma, look.blackPoint });
    uniforms.set("u_extra", Vec4 { look.saturationCap, look.fog, look.sunFalloff, float(look.shadowSide) });
    uniforms.set("u_fogColour", vec3(look.fogColour));
    return uniforms;
}

// Sunlight is rounded to 32nds, so small changes give the same uniform: 0.51 x 32 = 16.32 rounds
// to 16, a strength of 0.5, and 0.01 rounds to none.
Vec4 shaftsIn(const Light::Look& look, double sunlight)
{
    constexpr double steps = 32;
    Vec4 shafts = vec4(look.shafts);
    shafts[3] *= float(std::round(std::clamp(sunlight, 0.0, 1.0) * steps) / steps);
    return shafts;
}

ShaderInputs shaderInputs(const Uniforms& uniforms)
{
    ShaderInputs inputs;
    inputs.cam = uniforms.get<Vec2>(camUniform);
    inputs.grade = uniforms.get<Vec4>("u_grade");
    inputs.shadowTint = uniforms.get<Vec3>("u_shadowTint");
    inputs.highTint = uniforms.get<Vec3>("u_highTint");
    inputs.lift = uniforms.get<Vec3>("u_lift");
    inputs.haze = uniforms.get<Vec4>("u_haze");
    inputs.shafts = uniforms.get<Vec4>(shaftsUniform);
    inputs.fx = uniforms.get<Vec4>("u_fx");
    inputs.focus = uniforms.get<Vec4>("u_focus");
    inputs.extra = uniforms.get<Vec4>("u_extra");
    inputs.fogColour = uniforms.get<Vec3>("u_fogColour");
    return inputs;
}

// Target must be another image than source, since blur and bloom read neighbours that would
// already be overwritten. An empty source still sets the target's size.
void shadePlain(const ShaderInputs& in, const TermTimes& times, const Image& source, Image& target)
{
    target.width = source.width;
    target.height = source.height;
    target.pixels.resize(source.pixels.size());
    if (source.empty())
        return;
    const float width = float(source.width);
    const float height = float(source.height);
    const float t = float(times.dapple);
    const float tf = float(times.fog);
    const float ts = float(times.shafts);
    const auto [exposure, contrast, saturation, vignette] = in.grade;
    const auto [bloom, bloomThreshold, dapple, blur] = in.fx;
    const auto [focusY, focusBand, gamma, blackPoint] = in.focus;
    const auto [saturationCap, fog, falloff, side] = in.extra;

    for (int row = 0; row < source.height; ++row) {
        for (int px = 0; px < source.width; ++px) {
            const int py = source.height - 1 - row;
            const float u = (float(px) + 0.5f) / width;
            const float v = (float(py) + 0.5f) / height;
            const Sample base = sampleAt(source, px, py);
            float c[3] = { base.r, base.g, base.b };

            float band = blurBand(v, focusY, focusBand);
            if (band > blurStart) {
                // The radius grows with the square of the band, plus a small linear part: band 0.5
                // and blur 4 give 1 + 0.15 = 1.15.
                float radius = band * band * blur + band * 0.3f;
                for (int i = 0; i < spiralSamples; ++i) {
                    int dx, dy;
                    spiralOffset(i, radius, dx, dy);
                    Sample s = sampleAt(source, px + dx, py + dy);
                    c[0] += s.r;
                    c[1] += s.g;
                    c[2] += s.b;
                }
                // The sum began with the pixel itself, hence one more than the spiral's samples.
                for (float& channel : c)
                    channel /= float(spiralSamples + 1);
            }

            float glow[3] = {};
            float ringL = 0;
            for (int i = 0; i < ringSamples; ++i) {
                int dx, dy;
                float weight;
                ringOffset(i, dx, dy, weight);
                Sample s = sampleAt(source, px + dx, py + dy);
                // The first eight samples are the inner ring, whose mean luminance the light mask
                // compares with the pixel.
                if (i < 8)
                    ringL += lum(s.r, s.g, s.b);
                glow[0] += std::max(s.r - bloomThreshold, 0.0f) * weight;
                glow[1] += std::max(s.g - bloomThreshold, 0.0f) * weight;
                glow[2] += std::max(s.b - bloomThreshold, 0.0f) * weight;
            }
            for (float& channel : glow)
                channel = channel / 12.8f * bloom;

            const float wx = float(px) + in.cam[0];
            const float wy = float(py) + in.cam[1];
            float dn = vnoise(wx / 46 + 0.02f * t, wy / 46 + 0.013f * t) * 0.65f + vnoise(wx / 17 - 0.03f * t, wy / 17) * 0.35f;
            // Noise of 0.5 leaves the light as it is; 0.75 with a dapple of 0.2 gives 1.1.
            float factor = 1 + (dn - 0.5f) * 2 * dapple;

            // Taken before exposure and grading, so the light mask judges the source's brightness,
            // blurred where the row is.
            const float l0 = lum(c[0], c[1], c[2]);
            for (float& channel : c) {
                channel = channel * exposure * factor;
                // A negative base with a fractional gamma would give NaN, so it is cut at 0 first.
                channel = std::pow(std::max(channel, 0.0f), gamma);
                channel = (channel - 0.5f) * contrast + 0.5f;
            }
            // Contrast can push luminance outside 0 to 1; unclamped, the lift's weight of 1 - l
            // could turn negative.
            float l = std::clamp(lum(c[0], c[1], c[2]), 0.0f, 1.0f);
            float toneAt = smoothstep(0.08f, 0.85f, l);
            for (int k = 0; k < 3; ++k)
                c[k] = c[k] * mix(in.shadowTint[k], in.highTint[k], toneAt) + in.lift[k] * (1 - l);
            float grey = lum(c[0], c[1], c[2]);
            for (float& channel : c)
                channel = mix(grey, channel, saturation);

            float chroma = std::max({ base.r, base.g, base.b }) - std::min({ base.r, base.g, base.b });
            // A product, so one failed test is enough for 0: blurred luminance above 0.7, chroma
            // above 0.18, at least 0.05 brighter than the inner ring, and a dark exposure.
            float emissive = smoothstep(0.7f, 0.9f, l0) * smoothstep(0.18f, 0.4f, chroma) * (exposure <= 0.9f ? 1.0f : 0.0f)
                * smoothstep(0.05f, 0.16f, lum(base.r, base.g, base.b) - ringL / 8);

            for (float& channel : c)
                channel = std::max(channel - blackPoint, 0.0f) / (1 - blackPoint);

            float mx = std::max({ c[0], c[1], c[2] });
            float mn = std::min({ c[0], c[1], c[2] });
            // Near black the ratio would be unstable or divide by zero, so it counts as grey.
            float sat = mx > 0.001f ? (mx - mn) / mx : 0.0f;
            if (sat > saturationCap) {
                grey = lum(c[0], c[1], c[2]);
                // Pulls towards luminance: a cap of 0.6 on a saturation of 0.8 keeps 0.75 of a
                // channel's distance from grey.
                for (float& channel : c)
                    channel = mix(grey, channel, saturationCap / sat);
            }

            float sun = sunFalloff(u, v, falloff, side);
            const float baseColour[3] = { base.r, base.g, base.b };
            for (int k = 0; k < 3; ++k) {
                c[k] *= sun;
                // Lights take back up to 85% of their sharp source colour after the sun's
                // fall-off, and bloom is added later so that neither dims it.
                c[k] = mix(c[k], baseColour[k] * 1.05f, emissive * 0.85f);
                c[k] += glow[k];
            }

            if (fog > 0) {
                float fn = vnoise(wx / 52 + 0.03f * tf, wy / 52 + 0.008f * tf) * 0.6f + vnoise(wx / 19 - 0.05f * tf, wy / 19 + 0.02f * tf) * 0.4f;
                float amount = fog * smoothstep(0.3f, 0.75f, fn) * (0.55f + 0.45f * (1 - v));
                // At least 15% of the picture shows through the densest fog.
                amount = std::clamp(amount, 0.0f, 0.85f);
                for (int k = 0; k < 3; ++k)
                    c[k] = mix(c[k], in.fogColour[k], amount);
            }

            float sh = std::sin((wx * 0.55f - wy * 0.9f) * 0.045f + 0.12f * ts) * 0.5f + 0.5f;
            // The fifth power narrows the sine's stripes into thin shafts: a half-bright 0.5 falls
            // to about 0.03.
            sh = sh * sh * sh * sh * sh * (0.55f + 0.45f * vnoise(wx * 0.01f + wy * 0.016f, 0.05f * ts));
            float hazeAt = in.haze[3] * smoothstep(0.55f, 1, v);
            float darken = 1 - vignette * vignetteAmount(u, v, width / height);
            std::uint8_t* out = target.pixel(px, row);
            for (int k = 0; k < 3; ++k) {
                c[k] += in.shafts[k] * in.shafts[3] * sh * (0.4f + 0.6f * v);
                // Haze covers the shafts, and the vignette comes last so that it darkens the haze
                // too.
                c[k] = mix(c[k], in.haze[k], hazeAt);
                c[k] *= darken;
                out[k] = toByte(c[k], base.a);
            }
            // Alpha is copied as a byte, unchanged by the effect.
            out[3] = source.pixel(px, row)[3];
        }
    }
}

}
