#pragma once

#include "platform/image/Image.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace dioravel {

class WorkerPool;

// Pictures of image files, decoded and fitted into the icon square on worker threads. Main thread
// only; a result arrives through `ready` with the file's name.
class Thumbnails {
public:
    // Larger files are shown by their drawn icon.
    static constexpr std::uintmax_t maxFileBytes = 64u << 20;

    Thumbnails(WorkerPool& pool, std::function<void(const std::string& name)> ready);
    ~Thumbnails();
    Thumbnails(const Thumbnails&) = delete;
    Thumbnails& operator=(const Thumbnails&) = delete;

    // The file's picture fitted into side x side pixels, as it was at `modified`: null while it
    // is being made (it is asked for then), and for files that are not pictures we can read.
    const Image* get(const std::filesystem::path& file, std::optional<std::filesystem::file_time_type> modified, int side);

private:
    struct Key {
        std::string path;
        std::filesystem::file_time_type::rep modified = 0;
        int side = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct State;

    WorkerPool& m_pool;
    std::shared_ptr<State> m_state;
};

}
