/*
 * Turns separate left and right samples into an interleaved float file through libsndfile.
 * create() picks the container and opens a temporary file, write() appends to it, and commit()
 * closes it and renames it over the target. State owns the open file and the temporary's name, so
 * its destructor cleans up whenever a writer ends without that rename.
 */
#include "platform/audio/AudioFileWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace dioravel {

namespace {

constexpr int writerBlockFrames = 1024;

// Compares in lower case, so ".WAV" counts as ".wav"; an unlisted or absent extension gives
// nullopt.
std::optional<int> containerFor(const fs::path& target)
{
    std::string extension = target.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".wav")
        return SF_FORMAT_WAV;
    if (extension == ".aif" || extension == ".aiff")
        return SF_FORMAT_AIFF;
    if (extension == ".caf")
        return SF_FORMAT_CAF;
    return std::nullopt;
}

}

struct AudioFileWriter::State {
    fs::path target;
    fs::path temporary;
    SNDFILE* file = nullptr;
    std::vector<float> interleaved;

    ~State()
    {
        // Closes before removing. An empty name means there is nothing to delete: no file was
        // made, or commit() has moved it.
        if (file)
            sf_close(file);
        if (!temporary.empty()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
        }
    }
};

AudioFileWriter::AudioFileWriter(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}
AudioFileWriter::AudioFileWriter(AudioFileWriter&&) noexcept = default;
AudioFileWriter& AudioFileWriter::operator=(AudioFileWriter&&) noexcept = default;
AudioFileWriter::~AudioFileWriter() = default;

Result<AudioFileWriter> AudioFileWriter::create(const fs::path& target, int sampleRate)
{
    std::optional<int> container = containerFor(target);
    if (!container)
        return Error { "unsupported file type \"" + target.extension().string() + "\" (use .wav, .aiff or .caf)" };
    std::error_code error;
    if (fs::is_directory(target, error))
        return Error { "it is a folder" };

    auto state = std::make_unique<State>();
    state->target = target;
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // The temporary shares the target's folder because a rename cannot cross filesystems:
    // "a/song.wav" gives "a/.song.wav." plus six characters that mkstemp fills in.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return Error { std::strerror(errno) };
    state->temporary = pattern;

    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = *container | SF_FORMAT_FLOAT;
    // SF_TRUE hands the descriptor over, so sf_close() closes it too.
    state->file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!state->file)
        return Error { sf_strerror(nullptr) };
    // No peak chunk: it carries the time of writing, and the same sound should make the same file.
    sf_command(state->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    state->interleaved.resize(2 * writerBlockFrames);
    return AudioFileWriter(std::move(state));
}

Result<void> AudioFileWriter::write(const float* left, const float* right, int frames)
{
    State& s = *m_state;
    // Goes through a fixed block: 2500 frames are written as 1024, 1024 and 452.
    for (int done = 0; done < frames;) {
        int n = std::min(writerBlockFrames, frames - done);
        for (int i = 0; i < n; ++i) {
            s.interleaved[std::size_t(2 * i)] = left[done + i];
            s.interleaved[std::size_t(2 * i + 1)] = right[done + i];
        }
        if (sf_writef_float(s.file, s.interleaved.data(), n) != n)
            return Error { sf_strerror(s.file) };
        done += n;
    }
    return {};
}

Result<void> AudioFileWriter::commit()
{
    State& s = *m_state;
    if (!s.file)
        return Error { "already finished" };
    sf_write_sync(s.file);
    int closed = sf_close(s.file);
    // Nulled before the result is checked, so that the destructor does not close it again and a
    // second commit() is refused.
    s.file = nullptr;
    if (closed != 0)
        return Error { sf_error_number(closed) };
    std::error_code error;
    // mkstemp grants access to the owner alone, so reading is opened to others before the file
    // gets its final name.
    fs::permissions(s.temporary, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, error);
    fs::rename(s.temporary, s.target, error);
    if (error)
        return Error { error.message() };
    s.temporary.clear();
    return {};
}

}
