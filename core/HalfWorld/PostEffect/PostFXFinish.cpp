#include "core/HalfWorld/PostEffect/PostFXFinish.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"

#include <algorithm>

namespace dioravel::PostFX {

using namespace ShaderMath;

namespace {

template<bool fogOn>
[[gnu::always_inline]] inline void finishRow(const ShaderInputs& in, int width, float hazeAt, const KeptRow& kept, const float* __restrict lifted,
    const float* __restrict fogAmount, const float* __restrict shine, const float* __restrict vignetteRow,
    const Packed* __restrict source, Packed* __restrict target)
{
    const float* __restrict gradedR = kept.graded[0];
    const float* __restrict gradedG = kept.graded[1];
    const float* __restrict gradedB = kept.graded[2];
    const float* __restrict scale = kept.scale;
    const float* __restrict addedR = kept.added[0];
    const float* __restrict addedG = kept.added[1];
    const float* __restrict addedB = kept.added[2];
    const int n = width;
    const float contrast = in.grade[1], saturation = in.grade[2];
    const float offset = 0.5f - 0.5f * contrast;
    const float aboveCut = 1 / (1 - in.focus[3]);
    const float kept1 = saturation * aboveCut, greyShare = (1 - saturation) * aboveCut, cut = in.focus[3] * aboveCut;
    const float saturationCap = in.extra[0];
    constexpr float toneSpan = 1 / (0.85f - 0.08f);
    const float shadowR = in.shadowTint[0], shadowG = in.shadowTint[1], shadowB = in.shadowTint[2];
    const float spanR = in.highTint[0] - shadowR, spanG = in.highTint[1] - shadowG, spanB = in.highTint[2] - shadowB;
    const float liftR = in.lift[0], liftG = in.lift[1], liftB = in.lift[2];
    const float vignette = in.grade[3];
    const float fogR = in.fogColour[0], fogG = in.fogColour[1], fogB = in.fogColour[2];
    const float hazeR = in.haze[0] * hazeAt, hazeG = in.haze[1] * hazeAt, hazeB = in.haze[2] * hazeAt;
    const float shaftR = in.shafts[0], shaftG = in.shafts[1], shaftB = in.shafts[2];
    for (int x = 0; x < n; ++x) {
        float k = lifted[x] * contrast;
        float cr = gradedR[x] * k + offset;
        float cg = gradedG[x] * k + offset;
        float cb = gradedB[x] * k + offset;
        float l = std::min(std::max(lum(cr, cg, cb), 0.0f), 1.0f);
        float toneT = std::min(std::max((l - 0.08f) * toneSpan, 0.0f), 1.0f);
        float toneAt = toneT * toneT * (3 - 2 * toneT);
        float dark = 1 - l;
        cr = cr * (shadowR + spanR * toneAt) + liftR * dark;
        cg = cg * (shadowG + spanG * toneAt) + liftG * dark;
        cb = cb * (shadowB + spanB * toneAt) + liftB * dark;
        // Saturation, then the black point: max(mix(grey, c, s) - cut, 0) / (1 - cut).
        float base = lum(cr, cg, cb) * greyShare - cut;
        cr = std::max(cr * kept1 + base, 0.0f);
        cg = std::max(cg * kept1 + base, 0.0f);
        cb = std::max(cb * kept1 + base, 0.0f);
        // Saturation (mx - mn) / mx over the cap, asked without dividing; mix(grey, c, 1) is
        // c exactly, so pixels under the cap pass unchanged.
        float mx = std::max(std::max(cr, cg), cb);
        float mn = std::min(std::min(cr, cg), cb);
        float spread = mx - mn;
        bool over = mx > 0.001f && spread > saturationCap * mx;
        float keep = over ? saturationCap * mx / std::max(spread, 1e-30f) : 1.0f;
        float grey = lum(cr, cg, cb);
        cr = mix(grey, cr, keep) * scale[x] + addedR[x];
        cg = mix(grey, cg, keep) * scale[x] + addedG[x];
        cb = mix(grey, cb, keep) * scale[x] + addedB[x];
        // What is left of colour added after the grade: the haze's complement and the vignette.
        const float darken = 1 - vignette * vignetteRow[x];
        const float clearDark = (1 - hazeAt) * darken;
        if constexpr (fogOn) {
            float f = fogAmount[x];
            cr = cr * (1 - f) + f * (fogR * clearDark + hazeR * darken);
            cg = cg * (1 - f) + f * (fogG * clearDark + hazeG * darken);
            cb = cb * (1 - f) + f * (fogB * clearDark + hazeB * darken);
        }
        float shafts = shine[x] * clearDark;
        cr += shaftR * shafts;
        cg += shaftG * shafts;
        cb += shaftB * shafts;
        Packed pixel = source[x];
        float alpha = float(pixel >> 24);
        // Through a signed conversion, which every vector set has; the value is 0...255.5.
        auto level = [alpha](float c) { return std::uint32_t(std::int32_t(std::min(std::max(c, 0.0f), 1.0f) * alpha + 0.5f)); };
        target[x] = level(cr) | level(cg) << 8 | level(cb) << 16 | (pixel & 0xff000000u);
    }
}

// Wider vectors where the processor has them. Clang clones no template, so the clone picks the
// fog's loop and both loops are inlined into it. The clones are file-local: clang 14 names their
// dispatcher apart from the function, so that a call from another file would find nothing.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void finishCloned(const Finish& finish, bool fogOn,
    const KeptRow& kept, const float* __restrict lifted, const float* __restrict fogAmount, const float* __restrict shine,
    const float* __restrict vignetteRow, const Packed* __restrict source, Packed* __restrict target)
{
    if (fogOn)
        finishRow<true>(finish.in, finish.width, finish.hazeAt, kept, lifted, fogAmount, shine, vignetteRow, source, target);
    else
        finishRow<false>(finish.in, finish.width, finish.hazeAt, kept, lifted, fogAmount, shine, vignetteRow, source, target);
}

}

void Finish::run(bool fogOn, const KeptRow& kept,
    const float* __restrict lifted, const float* __restrict fogAmount, const float* __restrict shine,
    const float* __restrict vignetteRow, const Packed* __restrict source, Packed* __restrict target) const
{
    finishCloned(*this, fogOn, kept, lifted, fogAmount, shine, vignetteRow, source, target);
}

}
