#pragma once

#include "core/Sound/DrawsAhead.h"
#include "core/Sound/SoundControls.h"
#include "core/Sound/SoundLanes.h"
#include "platform/audio/StereoSource.h"

#include <array>
#include <cstdint>

namespace dioravel {

// The weather's sound: rain as a hiss with single drops and, when heavy, a rumble; wind as two
// swept noise bands with gusts; thunder from the controls' ring; bird trills under light shafts.
// Reads the gate, the weather slots and the thunder ring. Pure: the same controls give the same
// samples. render() runs on the audio thread and allocates, locks and logs nothing.
class AmbienceSynth final : public StereoSource {
public:
    static constexpr std::uint32_t seed = 0x2545F491;
    static constexpr int dropCount = 32;
    static constexpr int thunderCount = 4;
    static constexpr int chirpCount = 8;

    struct Drop {
        bool active = false;
        double env = 0, mul = 0.99, f = 0.3, q = 0.15, low = 0, band = 0, amp = 0, gl = 0.7, gr = 0.7;
    };
    struct Thunder {
        bool active = false;
        std::int64_t wait = 0; // samples before it starts
        double age = 0, length = 5, distance = 0.5, gain = 1;
        double brown = 0, a = 0, b = 0;
        double roll = 0.5, rollTarget = 0.5, rollTimer = 0;
        double crack = 0, crackHP = 0;
        double gl = 0.7, gr = 0.7;
        // The rumble's falling pitch, its fade and the crack's fade at the sample's age, each
        // stepped by one product a sample; the steps are worked out when the thunder starts.
        double sweep = 1, fade = 1, crackFade = 1;
        double sweepStep = 1, fadeStep = 1, crackFadeStep = 1;
        double swell = 1; // 1 / the time the rumble takes to swell
    };
    struct Chirp {
        bool active = false;
        double ph = 0, f = 3000, fMul = 1, t = 0, length = 0.08, amp = 0, gl = 0.7, gr = 0.7;
    };

    AmbienceSynth(double sampleRate, const SoundControls& controls);

    // Fills `frames` samples of each side, overwriting what is there.
    void render(float* left, float* right, int frames) override;

    // The drop in `slot`: inactive when none sounds there.
    Drop drop(int slot) const;
    const std::array<Thunder, thunderCount>& thunders() const { return m_thunders; }
    const std::array<Chirp, chirpCount>& chirps() const { return m_chirps; }
    double wind() const { return m_wind; }
    double gust() const { return m_gust; }
    double wobble() const { return m_wobble; }
    std::uint32_t rngState() const { return m_draws.state(); }

private:
    // Bit i of a live mask: slot i is active. Kept with the slots' own flags, so that a frame
    // visits only the drops and chirps that sound, in slot order.
    static_assert(dropCount <= 32 && chirpCount <= 32);
    static int firstFree(std::uint32_t live, int count);

    // The sounding drops in slot order, each number a row with the drops side by side, so that
    // a frame steps them several at a time. Past them the rows hold resting drops (silent, never
    // ending), so that a frame's last lanes of drops need no drops of their own.
    static constexpr int restingLanes = 3;
    struct DropRows {
        using Row = std::array<double, dropCount + restingLanes>;
        Row env = filled(1), mul = filled(1), f {}, q {}, low {}, band {}, amp {}, gl {}, gr {};
        std::array<int, dropCount> slot {};
        int count = 0;

        static constexpr Row filled(double value)
        {
            Row row {};
            row.fill(value);
            return row;
        }
        // A resting drop at `at`: no level, no band, its envelope a steady 1.
        void rest(int at)
        {
            for (Row* row : { &f, &q, &low, &band, &amp, &gl, &gr })
                (*row)[std::size_t(at)] = 0;
            env[std::size_t(at)] = mul[std::size_t(at)] = 1;
        }
    };

    // A block's levels and steps of the weather's parts, which its frames read.
    struct BlockLevels {
        double kHi, kLo, kRum; // the hiss's and the rumble's one-pole steps
        double rain, rumble, wind, birds;
        double swellStep, wobbleStep, gustPole;
        double smallDropBelow, bigDropBelow; // a frame's noise under which a drop starts
        double radiansPerHalfHz;
    };
    // The parts that sound through a block, as bits of weatherFrames' `parts`.
    static constexpr int rainPart = 1, rumblePart = 2, windPart = 4;
    // Frames summed before the master level turns them into samples.
    static constexpr int chunkFrames = 256;

    void takeThunder();
    void spawnDrop(bool big, DrawsAhead::Reader& draws);
    // A block: the levels, then the frames of the parts that sound, stepping `dropLanes` drops side
    // by side; built for AVX2 in renderWide.
    template<int dropLanes>
    void renderWith(float* left, float* right, int frames);
    void renderWide(float* left, float* right, int frames);
    // The frames of a block through which the weather's `parts` sound (the rumble only with the
    // rain), with `slowWaves` turning the swell and the wobble; each frame's sum goes to `mixed`.
    template<int dropLanes, int parts, class Waves>
    void weatherFrames(Lanes<2>* mixed, int frames, const BlockLevels& levels, Waves& slowWaves, bool anyThunder);
    // Every sounding drop one frame on, added to `out` in slot order; the drops that fall silent end.
    template<int dropLanes>
    void stepDrops(Lanes<2>& out, double rainLevel, DrawsAhead::Reader& draws);
    void endDrop(int at);
    PanGains thunderSample(Thunder& thunder, DrawsAhead::Reader& draws);
    void birdTick();
    void chirpsFrame(Lanes<2>& out, double birdLevel);
    void stepPhases(int frames, Lanes<2> steps);
    [[gnu::noinline]] void startTrill();
    [[gnu::noinline]] void startChirp();

    double m_sr;
    double m_dt; // seconds a sample
    const SoundControls& m_c;
    DrawsAhead m_draws { SoundRNG { seed } };
    double m_master = 0, m_rain = 0, m_heavy = 0, m_wind = 0, m_birds = 0;
    // Left and right side by side.
    Lanes<2> m_hissLow {}, m_hissHigh {}, m_rumble {}, m_rumble2 {};
    double m_swell = 0;
    DropRows m_drops;
    std::uint32_t m_liveDrops = 0;
    Lanes<2> m_windLow {}, m_windBand {};
    double m_wobble = 0;
    double m_gust = 0.3, m_gustTarget = 0.3, m_gustTimer = 0;
    std::array<Thunder, thunderCount> m_thunders {};
    std::int64_t m_read = 0;
    std::array<Chirp, chirpCount> m_chirps {};
    std::uint32_t m_liveChirps = 0;
    double m_birdTimer = 2;
    int m_trillLeft = 0;
    double m_trillGap = 0, m_trillF = 3500, m_trillPan = 0;
};

}
