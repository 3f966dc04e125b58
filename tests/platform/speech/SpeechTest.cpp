/*
 * Checks the way from sound to text: a capture delivers blocks of floats, a resampler brings them
 * to the request's rate, the request holds them as 16-bit samples, and the recogniser reads the
 * request and reports results. The earlier tests take the parts singly, and the last joins them
 * with spoken sentences. There the capture is stopped before the audio is ended, so that no block
 * arrives after the end.
 */
#include "platform/speech/FileCapture.h"
#include "platform/speech/Loudness.h"
#include "platform/speech/PocketSphinxRecognizer.h"
#include "platform/speech/RecognitionRequest.h"
#include "platform/speech/Resampler.h"
#include "tests/support/SpokenSentence.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <limits>
#include <numbers>
#include <numeric>

using namespace dioravel;

TEST(Loudness, DecibelsOfTheFirstChannelAndTheMeter)
{
    EXPECT_EQ(Loudness::decibels(nullptr, 0, 1), -100.0f);
    const float stereo[] = { 0.5f, 1.0f, -0.5f, 1.0f }; // the right channel is not heard
    // Both left samples have magnitude 0.5, so the level is about -6.02 dB; with the right channel
    // counted in it would be about -2.04 dB.
    EXPECT_NEAR(Loudness::decibels(stereo, 2, 2), 20 * std::log10(0.5), 1e-5);
    const float silence[] = { 0, 0, 0 };
    // Sampled silence reads lower than the -100 given for no samples at all; the meter shows 0 for
    // both.
    EXPECT_NEAR(Loudness::decibels(silence, 3, 1), -140, 1e-3);

    struct Case {
        float decibels;
        double meter;
    };
    // The values fit a line from -55 to -10, as in (-32.5 + 55) / 45 = 0.5, held to 0 and 1
    // outside it. Not-a-number reads as 0.
    const Case cases[] = { { -100, 0 }, { -140, 0 }, { -55, 0 }, { -32.5f, 0.5 }, { -10, 1 }, { 0, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Loudness::meter(c.decibels), c.meter) << c.decibels;
}

TEST(Resampler, KeepsTheToneAndTheLengthAcrossBlocks)
{
    // One second of 440 Hz at 48 kHz, in capture-sized blocks.
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / 48000));
    Resampler resampler(48000, 16000);
    std::vector<float> out;
    // One resampler serves all the blocks, so its state carries across their edges: 23 full blocks
    // and a last one of 896 samples.
    for (std::size_t at = 0; at < tone.size(); at += 2048)
        resampler.process(tone.data() + at, std::min<std::size_t>(2048, tone.size() - at), out);
    // The filter holds back a few hundred samples of delay until more comes.
    EXPECT_LE(out.size(), 16000u);
    EXPECT_GT(out.size(), 15000u);
    // Past the filter's delay, the level is the tone's.
    ASSERT_GT(out.size(), 8000u);
    // A sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about -9.03 dB. The 4000
    // samples span 0.25 s, or 110 whole cycles, so the phase does not matter.
    EXPECT_NEAR(Loudness::decibels(out.data() + 4000, 4000, 1), 20 * std::log10(0.5 / std::sqrt(2)), 0.2);

    Resampler same(16000, 16000);
    std::vector<float> copied;
    same.process(tone.data(), 100, copied);
    // At equal rates the samples come through unchanged and without delay.
    EXPECT_EQ(copied, std::vector<float>(tone.begin(), tone.begin() + 100));
}

TEST(FileCapture, RefusesWhatIsNoSound)
{
    test::TempFolder folder;
    std::filesystem::path spoken = test::speak(folder.path(), "hello", "hello");
    ASSERT_FALSE(spoken.empty());
    {
        // The inner scope closes the stream, so the text is written out before the file is opened
        // below.
        std::ofstream(folder / "noise.wav") << "RIFF not really";
    }
    EXPECT_FALSE(FileCapture::open({ folder / "noise.wav" }, 0));
    EXPECT_FALSE(FileCapture::open({ folder / "missing.wav" }, 0));
    EXPECT_FALSE(FileCapture::open({}, 0));
    auto capture = FileCapture::open({ spoken, spoken }, 0.5, 0);
    ASSERT_TRUE(capture);
    EXPECT_EQ((*capture)->format().sampleRate, 22050);
    EXPECT_EQ((*capture)->format().channels, 1);
}

TEST(RecognitionRequest, HandsOutTheSoundInOrderInPiecesAndWhatWasNotTakenAtTheEnd)
{
    RecognitionRequest request;
    std::vector<std::int16_t> sound(10);
    std::iota(sound.begin(), sound.end(), std::int16_t(0));
    request.append(sound);
    std::vector<std::int16_t> piece;
    std::vector<std::int16_t> took;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(request.take(piece, 3));
        took.insert(took.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(took, std::vector<std::int16_t>(sound.begin(), sound.begin() + 9));
    request.append(std::vector<std::int16_t> { 10, 11 });
    // Counts all 12 samples ever appended, including the nine already taken.
    EXPECT_DOUBLE_EQ(request.appendedSeconds(), 12.0 / RecognitionRequest::sampleRate);
    // Three takes of 3 left sample 9 behind, and 10 and 11 came after it.
    EXPECT_EQ(request.endAudioWhereTaken(), (std::vector<std::int16_t> { 9, 10, 11 }));
    EXPECT_FALSE(request.take(piece, 3)) << "nothing is left once the audio ended there";
    request.append(std::vector<std::int16_t> { 12 });
    EXPECT_DOUBLE_EQ(request.appendedSeconds(), 12.0 / RecognitionRequest::sampleRate) << "nothing is appended after the end";
}

TEST(PocketSphinxSpeech, SpokenSentencesComeOutWithTheirKeyWords)
{
    test::TempFolder folder;
    struct Case {
        std::string sentence;
        std::string keyWord;
    };
    const Case cases[] = {
        { "I am so happy today", "happy" },
        { "this is terrible and sad", "sad" },
        { "I love you so much", "love" },
        { "what a wonderful sunny day", "wonderful" },
    };
    auto recognizer = PocketSphinxRecognizer::load();
    ASSERT_TRUE(recognizer) << recognizer.error().message;
    for (const Case& c : cases) {
        std::filesystem::path file = test::speak(folder.path(), c.keyWord, c.sentence);
        ASSERT_FALSE(file.empty());
        // The file as a microphone hears it, as fast as it goes, brought to the recogniser's rate.
        auto capture = FileCapture::open({ file }, 0.3, 0);
        ASSERT_TRUE(capture);
        auto request = std::make_shared<RecognitionRequest>();
        Resampler resampler((*capture)->format().sampleRate, RecognitionRequest::sampleRate);
        std::size_t wanted = std::size_t((*capture)->format().sampleRate * 2.5);
        std::size_t heard = 0;
        std::promise<void> enough;
        ASSERT_TRUE((*capture)->start([&](const float* samples, std::size_t frames) {
            // Blocks can still arrive between the last one wanted and the stop, and setting a
            // promise twice throws, so this return keeps set_value to one call.
            if (heard >= wanted)
                return;
            std::vector<float> out;
            resampler.process(samples, frames, out);
            // Full scale of 1.0 becomes 32767. Without the clamp, a sample that the filter pushes
            // past 1.0 would not fit in 16 bits.
            std::vector<std::int16_t> pcm(out.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                pcm[i] = std::int16_t(std::lround(std::clamp(out[i], -1.0f, 1.0f) * 32767));
            request->append(pcm);
            heard += frames;
            if (heard >= wanted)
                enough.set_value();
        }));
        enough.get_future().wait();
        (*capture)->stop();
        request->endAudio();
        std::promise<RecognitionResult> final;
        (*recognizer)->recognize(request, [&](RecognitionResult result) {
            // Partial results are passed over. An error must end the wait too, or the future below
            // would block for good.
            if (result.isFinal || result.error)
                final.set_value(result);
        });
        RecognitionResult result = final.get_future().get();
        EXPECT_FALSE(result.error);
        EXPECT_NE(result.text.find(c.keyWord), std::string::npos) << c.sentence << " was heard as: " << result.text;
    }
}
