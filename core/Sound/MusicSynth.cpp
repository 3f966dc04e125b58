/*
 * Plays the styles as eight parallel sequencer tracks and mixes them into stereo blocks. render()
 * cuts each block into sub-blocks that end where the next step is due: it fires the due steps,
 * moves the fades, lets the voice pool produce the samples and then counts the tracks down.
 * fireStep() turns one step of one style into notes for the pool. All tracks share one random
 * generator, so the order of draws is part of the sound.
 */
#include "core/Sound/MusicSynth.h"

#include "core/Sound/SoundMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

// Eases a fade at both ends while keeping 0, 0.5 and 1 in place; 0.25 becomes 0.156.
double smoothstep(double x) { return x * x * (3 - 2 * x); }

// Moves by at most maxStep and never past the target. It lands on the target exactly, which the
// equality tests for a settled mix in render() rely on.
double approach(double value, double target, double maxStep)
{
    return value < target ? std::min(target, value + maxStep) : std::max(target, value - maxStep);
}

}

// The controls are kept by reference and must outlive the synthesizer. m_rng is declared before
// m_voices, so it is already seeded when the pool is given it.
MusicSynth::MusicSynth(double sampleRate, const SoundControls& controls)
    : m_sr(sampleRate)
    , m_c(controls)
    , m_voices(sampleRate, m_rng)
{
}

void MusicSynth::render(float* left, float* right, int frames)
{
    std::fill(left, left + std::max(frames, 0), 0.0f);
    std::fill(right, right + std::max(frames, 0), 0.0f);
    const auto& styles = MusicStyle::all();
    int pos = 0;
    while (pos < frames) {
        for (int i = 0; i < trackCount; ++i) {
            TrackState& t = m_tracks[std::size_t(i)];
            double weight = m_c.value(SoundControls::firstStyle + i);
            if (!t.running) {
                // A track restarts from its first bar only once its old sound has faded away.
                if (weight <= 0 || t.gain >= 0.02)
                    continue;
                // Only the gain is carried over. With toStep at 0, the first step fires in the
                // loop below, in this same pass.
                t = TrackState { t.gain, true, 0, 0, 0, 0 };
            }
            const MusicStyle& style = *styles[std::size_t(i)];
            // Step times are fractional, so a step fires once it is within half a sample.
            while (t.toStep <= 0.5) {
                fireStep(i);
                double sixteenth = m_sr * 60 / style.bpm / 4;
                // Adding to the remainder, instead of setting it, keeps rounding from drifting the
                // tempo. At 48000 Hz, 72 bpm and swing 0.12, a sixteenth is 10000 samples and the
                // steps alternate between 11200 and 8800.
                t.toStep += sixteenth * (t.step % 2 == 0 ? 1 + style.swing : 1 - style.swing);
                if (++t.step == stepsPerBar) {
                    t.step = 0;
                    ++t.bar;
                }
            }
        }

        // While no track's gain nor the master moves, their sub-blocks would all be alike: the voices
        // take a long pass of them at once.
        bool settled = m_master == m_c.value(SoundControls::gate);
        for (int i = 0; i < trackCount; ++i)
            settled = settled && m_tracks[std::size_t(i)].gain == m_c.value(SoundControls::firstStyle + i);
        int m = std::min(settled ? VoicePool::maxFrames : chunk, frames - pos);
        // The sub-block stops at the earliest step of any running track, because notes can only
        // start between sub-blocks. At least one sample is taken, so the loop always advances.
        for (const TrackState& t : m_tracks) {
            if (t.running)
                m = std::min(m, std::max(1, int(std::ceil(t.toStep))));
        }

        for (int i = 0; i < trackCount; ++i) {
            TrackState& t = m_tracks[std::size_t(i)];
            double weight = m_c.value(SoundControls::firstStyle + i);
            t.gain = approach(t.gain, weight, m / (5 * m_sr));
            m_shaped[std::size_t(i)] = smoothstep(t.gain) * styles[std::size_t(i)]->gain;
            // A track stops only at a gain of exactly 0. If its weight returns earlier, it carries
            // on from its current bar and step.
            if (weight <= 0 && t.gain <= 0)
                t.running = false;
        }
        m_master = approach(m_master, m_c.value(SoundControls::gate), m / (2 * m_sr));

        m_voices.render(left + pos, right + pos, m, m_shaped.data(), smoothstep(m_master), m_c);

        for (TrackState& t : m_tracks) {
            if (t.running)
                t.toStep -= m;
        }
        pos += m;
    }
    saturate(left, frames);
    saturate(right, frames);
}

// Plays what falls on track i's current step; render() advances step and bar afterwards. Chords
// repeat in order, so with four chords bar 5 uses the second. Each chord needs at least one note.
void MusicSynth::fireStep(int i)
{
    const MusicStyle& style = *MusicStyle::all()[std::size_t(i)];
    TrackState& t = m_tracks[std::size_t(i)];
    if (style.chords.empty())
        return;
    const int s = t.step;
    const auto& chord = style.chords[std::size_t(t.bar) % style.chords.size()];
    const int chordSize = int(chord.size());
    const int k0 = chord[0];
    const double intensity = m_c.value(SoundControls::intensity);
    auto play = [&](Inst inst, int note, double velocity, double steps, double pan) {
        m_voices.noteOn(style.bpm, inst, note, velocity, steps, i, pan);
    };
    // Gives nothing for an absent or short row, so an empty pattern reads as a rest.
    auto at = [s](const auto& list) { return std::size_t(s) < list.size() ? std::optional(list[std::size_t(s)]) : std::nullopt; };

    if (style.pad && s == 0) {
        for (int j = 0; j < chordSize; ++j) {
            play(*style.pad, style.root + 12 * style.padOctave + chord[std::size_t(j)],
                j == 0 ? style.padLevel : 0.8 * style.padLevel, 16, j % 2 == 0 ? -0.35 : 0.35);
        }
    }
    if (auto e = at(style.arpPattern); style.arp && e && *e >= 0) {
        // An index past the chord climbs by octaves: 5 on { 0, 4, 7 } is 7 + 12 = 19.
        int note = style.root + 12 * style.arpOctave + chord[std::size_t(*e % chordSize)] + 12 * (*e / chordSize);
        play(*style.arp, note, style.arpLevel * (s % 4 == 0 ? 1.0 : 0.8), style.arpLength, 0.5 * sinTurns(0.8 * s / (2 * std::numbers::pi)));
    }
    if (auto v = at(style.compPattern); style.comp && v && *v > 0) {
        for (int j = 0; j < chordSize; ++j) {
            play(*style.comp, style.root + 12 * style.compOctave + chord[std::size_t(j)], *v * style.compLevel,
                style.compLength, 0.25 * (j - 1));
        }
    }
    if (auto e = at(style.bassPattern); style.bass && e && *e >= 0) {
        int r0 = k0;
        // Lifts a chord root below the key into the octave above, so -5 becomes 7 and the bass
        // does not sink further.
        while (r0 < 0)
            r0 += 12;
        int interval = *e == 1 ? 7 : *e == 2 ? 12
                                             : 0;
        play(*style.bass, style.root + 12 * style.bassOctave + r0 + interval, style.bassLevel, style.bassLength, 0);
    }
    if (style.melody && s % style.melodyEvery == 0) {
        double r = m_rng.next();
        // The style's full chance applies at intensity 1 and 0.6 of it at 0: 0.38 falls to 0.228.
        if (style.melodyChance * (0.6 + 0.4 * intensity) > r) {
            const int q = int(style.scale.size());
            int d;
            if (s != 0) {
                m_rng.next();
                // Off the first step the melody wanders -2 ... 2 degrees from its last note; on
                // step 0 it returns near the chord root.
                d = t.degree + int(m_rng.s % 5) - 2;
            } else {
                d = int(std::round(double(q) * k0 / 12)); // halves away from zero
            }
            d = std::max(std::min(d, q + 3), -2);
            t.degree = d;
            // Rounding down keeps the index valid for negative degrees: -1 in a five-note scale
            // gives octave -1 and index 4.
            int octave = int(std::floor(double(d) / q));
            int j = d - octave * q;
            double pan = 0.4 * (2 * m_rng.next() - 1);
            play(*style.melody, style.root + 12 * (style.melodyOctave + octave) + style.scale[std::size_t(j)],
                style.melodyLevel, style.melodyLength, pan);
        }
    }

    const double drumLevel = style.drumLevel * (0.65 + 0.35 * intensity);
    struct Drum {
        const MusicStyle::Steps& steps;
        Inst inst;
        int note;
        double pan;
    };
    const Drum drums[] = {
        { style.kick, Inst::kick, 36, 0 },
        { style.snare, Inst::snare, 38, 0 },
        { style.clap, Inst::clap, 39, 0 },
        { style.hat, Inst::hat, 42, 0.25 },
        { style.openHat, Inst::openHat, 46, 0.25 },
        { style.shaker, Inst::shaker, 70, -0.3 },
        { style.tick, Inst::tick, 76, -0.2 },
    };
    for (const Drum& drum : drums) {
        if (auto p = at(drum.steps); p && *p > 0) {
            // Drawn only for hits that sound; it varies the velocity between 0.9 and 1 of its
            // level.
            double r = m_rng.next();
            play(drum.inst, drum.note, (0.9 + 0.1 * r) * *p * drumLevel, 1, drum.pan);
        }
    }
    if (t.bar % 4 == 3) {
        // Over steps 12 ... 15 the notes fall 50, 47, 44, 41 while the pan moves from -0.3 to 0.6.
        if (auto p = at(style.toms); p && *p > 0)
            play(Inst::tom, 50 - 3 * (s - 12), *p * drumLevel, 1, 0.3 * (s - 13));
    }
}

}
