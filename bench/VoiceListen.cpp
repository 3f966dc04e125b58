// The voice listener as it runs: the microphone is sound files played in real time through the
// resampler and the pocketsphinx recogniser into the listener. Two figures:
// - listening to silence: the process's CPU time over 10 s of wall time after a spoken word, as a
//   share of one core (core_share; the model loaded before the window opens);
// - the recognition latency: from the end of each spoken sentence's audio to the moment the
//   listener hands its words to the judge (latency_ms, the mean over four sentences; worst_ms).
// The judge is a loopback fake model server; its replies are not timed.
#include "core/Voice/VoiceMoodController.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RealClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/FakeModelServer.h"
#include "tests/support/SpokenSentence.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <chrono>

using namespace dioravel;

namespace {

double processSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double secondsOf(const std::filesystem::path& file)
{
    SF_INFO info {};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound)
        return 0;
    sf_close(sound);
    return double(info.frames) / info.samplerate;
}

void runFor(MainQueue& queue, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
        queue.runOnce(0.02);
}

void listenToSilence(benchmark::State& state)
{
    test::TempFolder folder;
    test::FakeModelServer server;
    RealClock clock;
    MainQueue queue(clock);
    WorkerPool workers(queue, 1);
    std::filesystem::path word = test::speak(folder.path(), "hello", "hello");
    for (auto _ : state) {
        VoiceMoodController voice(queue, workers, VoiceDevices::playing({ word }, 0), { "m", server.url() }, folder / "mood.json");
        voice.setEnabled(true);
        runFor(queue, 3);
        double cpu = processSeconds();
        auto began = std::chrono::steady_clock::now();
        runFor(queue, 10);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        state.counters["core_share"] = (processSeconds() - cpu) / wall;
        voice.stop();
    }
}

void recognitionLatency(benchmark::State& state)
{
    test::TempFolder folder;
    test::FakeModelServer server;
    server.reply(test::FakeModelServer::answer(R"({"mood": "calm", "score": 0.4})"));
    RealClock clock;
    MainQueue queue(clock);
    WorkerPool workers(queue, 1);
    const char* const sentences[] = { "I am so happy today", "this is terrible and sad", "I love you so much", "what a wonderful sunny day" };
    constexpr double gap = 2.5;
    std::vector<std::filesystem::path> files;
    std::vector<double> ends; // seconds from the capture's start
    double at = 0;
    for (std::size_t i = 0; i < std::size(sentences); ++i) {
        files.push_back(test::speak(folder.path(), "s" + std::to_string(i), sentences[i]));
        at += secondsOf(files.back());
        ends.push_back(at);
        at += gap;
    }
    for (auto _ : state) {
        VoiceMoodController voice(queue, workers, VoiceDevices::playing(files, gap), { "m", server.url() }, folder / "mood.json");
        std::optional<double> capturing;
        std::vector<double> heardAt;
        std::string last;
        voice.observe([&] {
            if (!capturing && voice.listening())
                capturing = clock.now();
            if (voice.lastHeard() != last) {
                last = voice.lastHeard();
                heardAt.push_back(clock.now() - *capturing);
            }
        });
        voice.setEnabled(true);
        runFor(queue, at + 1);
        voice.stop();
        double sum = 0;
        double worst = 0;
        for (std::size_t i = 0; i < heardAt.size() && i < ends.size(); ++i) {
            sum += heardAt[i] - ends[i];
            worst = std::max(worst, heardAt[i] - ends[i]);
        }
        state.counters["sentences_heard"] = double(heardAt.size());
        state.counters["latency_ms"] = heardAt.empty() ? 0 : 1000 * sum / double(std::min(heardAt.size(), ends.size()));
        state.counters["worst_ms"] = 1000 * worst;
    }
}

}

BENCHMARK(listenToSilence)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(recognitionLatency)->Iterations(1)->Unit(benchmark::kSecond);
