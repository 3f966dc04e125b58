#pragma once

#include "core/Sound/SoundLanes.h"
#include "core/Sound/VoicePool.h"

// A voice's envelope, shared by the pool's passes and the lanes that render its voices.
namespace dioravel {

// One frame of the envelope: attack to 1, then hold or decay until the gate opens, then release.
// Gives the lanes still sounding.
template<int N>
[[gnu::always_inline]] inline LaneMask<N> envelopeStep(VoiceLanes<N>& v)
{
    using V = Lanes<N>;
    using M = LaneMask<N>;
    const V zero {}, one = zero + 1, two = zero + 2, never = zero + Voice::neverReleased;
    M attacking = v.stage == zero;
    V risen = v.env + v.attackInc;
    M top = attacking & (risen >= one);
    v.env = select(attacking, select(top, one, risen), v.env * select(v.stage == one, v.holdMul, v.releaseMul));
    v.stage = select(top, one, v.stage);
    M gated = (v.stage < two) & (v.gate != never);
    v.gate = select(gated, v.gate - one, v.gate);
    v.stage = select(gated & (v.gate <= zero), two, v.stage);
    return ~((v.stage != zero) & (v.env < VoicePool::silence));
}

// The envelope's factor a frame in its hold or decay, or in its release; 1 in its attack, where a
// frame adds to it instead.
inline double stepOf(const Voice& voice)
{
    return voice.stage == 0 ? 1 : voice.stage == 2 ? voice.releaseMul
                                                   : voice.holdMul;
}

// mul^frames by repeated squaring.
inline double stepPower(double mul, int frames)
{
    double power = 1, factor = mul;
    for (int n = frames; n > 0; n >>= 1) {
        if (n & 1)
            power *= factor;
        factor *= factor;
    }
    return power;
}

// Whether the voice holds, decays or releases through the next `frames` frames, far enough above
// silence and (holding) short of its release that each frame's envelope step is env × its factor
// and nothing more; or rises through them short of the top and of its release, each frame's step
// env + attackInc.
// Each frame's product loses at most one rounding (2^-53 of it), so env × holdMul^frames, with
// room to spare for those and for the power's own roundings, is a floor under every frame's level.
// `longestPower` is stepPower(stepOf(voice), n) for some n >= frames, kept from pass to pass: a
// level above that floor after n frames is above it after fewer, which spares most passes the
// power of their own length.
inline bool steadyThrough(const Voice& voice, int frames, double longestPower)
{
    if (voice.stage < 2 && voice.gate != Voice::neverReleased && voice.gate <= frames)
        return false;
    if (voice.stage == 0) // a frame past the pass's last leaves room for every sum's rounding
        return voice.env + (frames + 1) * voice.attackInc < 1;
    const double mul = stepOf(voice);
    if (mul > 1)
        return false;
    const double floor = VoicePool::silence * (1 + 1e-9);
    return voice.env * longestPower > floor || voice.env * stepPower(mul, frames) > floor;
}

}
