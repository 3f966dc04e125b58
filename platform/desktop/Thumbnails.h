#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dioravel {

class WorkerPool;

// Pictures of image files, decoded at the size they are shown on worker threads, a few at a
// time, and kept within a budget of bytes. Main thread only; a result arrives through `ready`
// with the file's name.
class Thumbnails {
public:
    // Larger files are shown by their drawn icon.
    static constexpr std::uintmax_t maxFileBytes = 64u << 20;
    // Pictures decoding at once: each holds its file's bytes while it is decoded.
    static constexpr int maxDecoding = 2;
    // The pictures kept, in bytes: about 250 icons at two pixels a point.
    static constexpr std::size_t defaultBudget = std::size_t(16) << 20;

    // The picture of a file, fitted into side x side.
    using Decode = std::function<Result<Image>(const std::filesystem::path& file, int side)>;

    Thumbnails(WorkerPool& pool, std::function<void(const std::string& name)> ready, std::size_t budget = defaultBudget,
        Decode decode = ImageIO::readFitted);
    ~Thumbnails();
    Thumbnails(const Thumbnails&) = delete;
    Thumbnails& operator=(const Thumbnails&) = delete;

    // The file's picture fitted into side x side pixels, as it was at `modified`: null while it
    // is being made (it is asked for then), and for files that are not pictures we can read. The
    // pointer holds until the next result arrives.
    const Image* get(const std::filesystem::path& file, std::optional<std::filesystem::file_time_type> modified, int side);

    // What the kept pictures take, as counted against the budget. Past the budget the least
    // recently asked for are dropped, all but the newest.
    std::size_t keptBytes() const;

private:
    struct State;

    std::shared_ptr<State> m_state;
};

}
