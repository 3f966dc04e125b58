/*
 * Renders one mood's music and weather to an audio file in a plain loop. The controls are set
 * once, then each block is synthesized, mixed, limited and written, and the file is committed
 * after the last one. An error from the file ends the run at once and is returned.
 */
#include "core/Sound/OfflineRender.h"

#include "core/Sound/AmbienceSynth.h"
#include "core/Sound/MoodSoundtrack.h"
#include "core/Sound/MusicSynth.h"
#include "core/Sound/WeatherSlots.h"
#include "core/World/WeatherLook.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/audio/SoftLimit.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace dioravel {

namespace {

constexpr int blockFrames = 512;
constexpr double sampleRate = MoodSoundtrack::sampleRate;
constexpr float mixGain = 0.8f;

double elapsed(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}

Result<double> OfflineRender::run(RandomSource& random) const
{
    SoundControls controls;
    MusicSynth music(sampleRate, controls);
    AmbienceSynth ambience(sampleRate, controls);

    controls.setValue(SoundControls::gate, 1);
    controls.setValue(SoundControls::intensity, intensity);
    // The other style weights stay 0, so only this mood's track runs. Its gain starts at 0, so the
    // music fades in at the start of the file.
    controls.setValue(MoodSoundtrack::styleSlot(mood), 1);
    WeatherSlots::write(controls, WeatherLook::of(mood, intensity, snowyWorld));

    Result<AudioFileWriter> file = AudioFileWriter::create(output, int(sampleRate));
    if (!file)
        return file.error();

    // Muting acts on the mix only: both synthesizers still run, and the returned time covers both.
    float musicGain = 1, weatherGain = 1;
    if (const auto& only = RunConfig::current().soundOnly) {
        if (*only == "weather")
            musicGain = 0;
        else if (*only == "music")
            weatherGain = 0;
    }

    // A length of 0 or less gives no frames, and the loop is skipped.
    const std::int64_t total = seconds > 0 ? std::int64_t(seconds * sampleRate) : 0; // whole frames
    std::array<float, blockFrames> left {}, right {}, weatherLeft {}, weatherRight {};
    double nextThunder = thunderEvery;
    double musicTime = 0, allTime = 0;
    for (std::int64_t done = 0; done < total;) {
        // Checked once per block, so a thunder may be queued up to a block late. The due time
        // moves on by the fixed interval, so the delay does not add up.
        if (thunderEvery > 0 && nextThunder <= double(done) / sampleRate) {
            double u1 = random.uniform(0, 1);
            double u2 = random.uniform(0, 1);
            double u3 = random.uniform(0, 1);
            // u1 sets both delay and distance, so farther thunder comes later: 0.5 gives 0.85 s at
            // distance 0.5.
            controls.queueThunder({ 0.1 + 1.5 * u1, u1, -0.6 + 1.2 * u2, 3.5 + 3.5 * u3 });
            nextThunder += thunderEvery;
        }
        int k = int(std::min<std::int64_t>(blockFrames, total - done));
        auto start = std::chrono::steady_clock::now();
        music.render(left.data(), right.data(), k);
        auto between = std::chrono::steady_clock::now();
        ambience.render(weatherLeft.data(), weatherRight.data(), k);
        auto end = std::chrono::steady_clock::now();
        musicTime += elapsed(between - start);
        // Includes the music, so the weather's share is the difference. Mixing and writing are not
        // counted.
        allTime += elapsed(end - start);

        for (int i = 0; i < k; ++i) {
            std::size_t j = std::size_t(i);
            left[j] = softLimit((weatherLeft[j] * weatherGain + left[j] * musicGain) * mixGain);
            right[j] = softLimit((weatherRight[j] * weatherGain + right[j] * musicGain) * mixGain);
        }
        if (Result<void> written = file->write(left.data(), right.data(), k); !written)
            return written.error();
        done += k;
    }

    if (RunConfig::current().soundTiming) {
        char line[96];
        std::snprintf(line, sizeof line, "music %.2f s, weather %.2f s", musicTime, allTime - musicTime);
        Log::line(line);
    }
    if (Result<void> committed = file->commit(); !committed)
        return committed.error();
    return allTime;
}

}
