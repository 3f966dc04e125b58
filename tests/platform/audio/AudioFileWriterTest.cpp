/*
 * Checks that a sound file shows under its target name only once it is committed, and that a
 * refused or abandoned write leaves the folder as it was. Each test works in its own temporary
 * folder, goes through create, write and commit in that order, and then looks from outside:
 * libsndfile reads the samples back, and the list of names in the folder shows any leftover.
 */
#include "platform/audio/AudioFileWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace dioravel {
namespace {

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AudioFileWriter, WritesFloatStereoThatReadsBack)
{
    test::TempFolder folder;
    // The sides differ in sign and slope, so swapped or mixed channels cannot pass: frame 1500
    // holds 0.5 on the left and -0.25 on the right.
    std::vector<float> left(3000), right(3000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = float(i) / 3000;
        right[i] = -float(i) / 6000;
    }
    {
        Result<AudioFileWriter> writer = AudioFileWriter::create(folder / "out.wav", 44100);
        ASSERT_TRUE(writer) << writer.error().message;
        ASSERT_TRUE(writer->write(left.data(), right.data(), 3000));
        EXPECT_FALSE(fs::exists(folder / "out.wav")); // nothing shows until it is whole
        ASSERT_TRUE(writer->commit());
    }
    // The writer has been destroyed by now, so a temporary file it left would show here as a
    // second name.
    EXPECT_EQ(folder.names(), std::vector<std::string> { "out.wav" });

    SF_INFO info {};
    SNDFILE* file = sf_open((folder / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 3000);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::vector<float> back(6000);
    EXPECT_EQ(sf_readf_float(file, back.data(), 3000), 3000);
    sf_close(file);
    // The samples come back interleaved, so frame 1234 has its left sample at 2468 and the last
    // frame its right one at 5999. Exact equality holds because floats are stored as floats.
    EXPECT_EQ(back[2 * 1234], left[1234]);
    EXPECT_EQ(back[2 * 2999 + 1], right[2999]);
}

TEST(AudioFileWriter, FailuresLeaveNothingBehindAndKeepTheOldFile)
{
    test::TempFolder folder;
    std::ofstream(folder / "keep.wav") << "the user's file";
    fs::create_directory(folder / "sub.wav");
    struct Case {
        fs::path target;
        std::string error;
    };
    const Case cases[] = {
        { folder / "missing" / "out.wav", "No such file or directory" },
        { folder / "out.mp3", "unsupported file type \".mp3\" (use .wav, .aiff or .caf)" },
        { folder / "sub.wav", "it is a folder" },
    };
    for (const Case& c : cases) {
        Result<AudioFileWriter> writer = AudioFileWriter::create(c.target, 44100);
        ASSERT_FALSE(writer) << c.target;
        EXPECT_EQ(writer.error().message, c.error);
    }
    {
        // Dropped before it was committed: the half-written file goes, the old one stays.
        Result<AudioFileWriter> writer = AudioFileWriter::create(folder / "keep.wav", 44100);
        ASSERT_TRUE(writer);
        float sample = 0.5f;
        ASSERT_TRUE(writer->write(&sample, &sample, 1));
    }
    // This covers the refused targets too: none of them may have created a file or the missing
    // folder.
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "keep.wav", "sub.wav" }));
    EXPECT_EQ(contents(folder / "keep.wav"), "the user's file");
}

}
}
