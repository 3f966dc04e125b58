/*
 * Joins sound files and their gaps into one sample buffer, then plays it from a thread in blocks
 * like a microphone's. open reads each file through readWhole, which also holds later files to the
 * first one's format. start paces the blocks by a steady clock and goes on with silence after the
 * last sample; stop ends the loop and joins the thread.
 */
#include "platform/speech/FileCapture.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>

namespace dioravel {

namespace {

constexpr int maxChannels = 8;
constexpr int minRate = 8000;
constexpr int maxRate = 192000;

Result<std::vector<float>> readWhole(const std::filesystem::path& file, AudioFormat& format)
{
    SF_INFO info {};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound)
        return Error { "cannot read " + file.string() + ": " + sf_strerror(nullptr) };
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closing(sound, sf_close);
    if (info.channels < 1 || info.channels > maxChannels || info.samplerate < minRate || info.samplerate > maxRate)
        return Error { file.string() + ": not a sound of 1 to 8 channels at 8 to 192 kHz" };
    // Compared before the buffer is sized from the header's frame count. At 48 kHz the limit is
    // 28,800,000 frames.
    if (info.frames < 0 || double(info.frames) > FileCapture::maxSeconds * info.samplerate)
        return Error { file.string() + ": longer than " + std::to_string(int(FileCapture::maxSeconds)) + " s" };
    // Zero channels means no file has been accepted yet, so the first one sets the format.
    if (format.channels && (format.channels != info.channels || format.sampleRate != info.samplerate))
        return Error { file.string() + ": not of the first file's rate and channels" };
    format = { double(info.samplerate), info.channels };
    std::vector<float> samples(std::size_t(info.frames) * std::size_t(info.channels));
    sf_count_t read = sf_readf_float(sound, samples.data(), info.frames);
    // The read may deliver fewer frames than the header declared, or fail; only what arrived is
    // kept.
    samples.resize(std::size_t(std::max<sf_count_t>(read, 0)) * std::size_t(info.channels));
    return samples;
}

}

Result<std::unique_ptr<FileCapture>> FileCapture::open(const std::vector<std::filesystem::path>& files, double gapSeconds, double speed)
{
    AudioFormat format;
    std::vector<float> all;
    for (const auto& file : files) {
        Result<std::vector<float>> samples = readWhole(file, format);
        if (!samples)
            return samples.error();
        all.insert(all.end(), samples->begin(), samples->end());
        // Rounded down to whole frames before multiplying by the channels, which keeps the
        // interleaving aligned: 0.5 s of 44.1 kHz stereo is 22050 frames, 44100 samples.
        std::size_t gap = std::size_t(std::clamp(gapSeconds, 0.0, maxSeconds) * format.sampleRate) * std::size_t(format.channels);
        all.resize(all.size() + gap, 0.0f);
    }
    if (!format.channels)
        return Error { "no sound file given" };
    return std::make_unique<FileCapture>(std::move(all), format, std::max(speed, 0.0));
}

FileCapture::~FileCapture() { stop(); }

Result<void> FileCapture::start(Block onBlock)
{
    if (m_thread.joinable())
        return Error { "already capturing" };
    m_stop = false;
    m_thread = std::thread([this, onBlock = std::move(onBlock)] {
        const std::size_t channels = std::size_t(m_format.channels);
        const std::vector<float> silence(blockFrames * channels, 0.0f);
        auto began = std::chrono::steady_clock::now();
        std::size_t delivered = 0; // frames
        while (!m_stop.load()) {
            std::size_t at = delivered * channels;
            const float* block = at < m_samples.size() ? m_samples.data() + at : silence.data();
            // The last block of sound may be short: 5000 frames go out as 2048, 2048 and 904, then
            // full blocks of silence follow.
            std::size_t frames = at < m_samples.size() ? std::min(blockFrames, (m_samples.size() - at) / channels) : blockFrames;
            if (m_speed > 0) {
                // A block is handed over when a microphone would have heard it whole.
                double due = double(delivered + frames) / m_format.sampleRate / m_speed;
                // Each deadline counts from the start, so time spent in callbacks does not add up
                // as drift. At 48 kHz and speed 2 the first block is due after about 21 ms.
                std::this_thread::sleep_until(began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(due)));
                // A stop during the sleep must not be followed by another block.
                if (m_stop.load())
                    break;
            }
            onBlock(block, frames);
            delivered += frames;
        }
    });
    return {};
}

void FileCapture::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
}

}
