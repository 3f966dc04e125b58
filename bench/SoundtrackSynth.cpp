#include "core/Sound/AmbienceSynth.h"
#include "core/Sound/MoodSoundtrack.h"
#include "core/Sound/MusicSynth.h"
#include "core/World/WeatherLook.h"
#include "platform/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

using namespace dioravel;

namespace {

constexpr double sampleRate = 44100;
constexpr int block = 512;
constexpr std::array<ChatMood, 8> moods { ChatMood::neutral, ChatMood::calm, ChatMood::happy, ChatMood::excited,
    ChatMood::love, ChatMood::sad, ChatMood::anxious, ChatMood::angry };

// The controls of one mood as the offline render sets them.
void setMood(SoundControls& controls, ChatMood mood)
{
    WeatherLook look = WeatherLook::of(mood, 0.8, false);
    controls.setValue(SoundControls::gate, 1);
    controls.setValue(SoundControls::intensity, 0.8);
    controls.setValue(MoodSoundtrack::styleSlot(mood), 1);
    controls.setValue(SoundControls::rain, look.rain);
    controls.setValue(SoundControls::heavyRain, std::clamp((look.rainSpeed - 210) / 90, 0.0, 1.0));
    controls.setValue(SoundControls::wind, look.wind);
    controls.setValue(SoundControls::snow, look.baseSnow + look.snow);
    controls.setValue(SoundControls::fog, look.fog);
    controls.setValue(SoundControls::shafts, look.shafts);
}

// Both synthesizers of one mood, 512 frames a call as the offline render pulls them; the
// counter "realtime" is seconds of sound made per second of work.
void synthesize(benchmark::State& state)
{
    ChatMood mood = moods[std::size_t(state.range(0))];
    SoundControls controls;
    setMood(controls, mood);
    MusicSynth music(sampleRate, controls);
    AmbienceSynth ambience(sampleRate, controls);
    std::array<float, block> l {}, r {}, wl {}, wr {};
    for (int i = 0; i < int(6 * sampleRate / block); ++i) { // past the fade-in, into the full mix
        music.render(l.data(), r.data(), block);
        ambience.render(wl.data(), wr.data(), block);
    }
    for (auto _ : state) {
        music.render(l.data(), r.data(), block);
        ambience.render(wl.data(), wr.data(), block);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(wl.data());
    }
    state.counters["realtime"] = benchmark::Counter(double(block) / sampleRate * double(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(synthesize)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// The live path: the mixer pulls both synthesizers through the reverb, as the output thread does;
// the share of one core while playing is 1 / realtime. A fixed 20 s of sound after the fade-in, so
// that its instructions under callgrind are the same from run to run.
void liveMix(benchmark::State& state)
{
    SoundControls controls;
    setMood(controls, moods[std::size_t(state.range(0))]);
    MusicSynth music(sampleRate, controls);
    AmbienceSynth ambience(sampleRate, controls);
    AudioMixer mixer(music, ambience, sampleRate);
    std::array<float, 2 * block> out {};
    for (int i = 0; i < int(6 * sampleRate / block); ++i)
        mixer.mix(out.data(), block);
    for (auto _ : state) {
        mixer.mix(out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter(double(block) / sampleRate * double(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(liveMix)->DenseRange(0, 7)->Iterations(int(20 * sampleRate / block))->Unit(benchmark::kMicrosecond);

}
