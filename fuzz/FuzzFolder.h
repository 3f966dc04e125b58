#pragma once

#include "fuzz/FileReach.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel::fuzz {

// A folder removed when the process ends, so that runs leave nothing behind in memory.
struct ScratchFolder {
    std::filesystem::path path;
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A folder of files made from one input: the parts between lines of "----" become the files
// named in order by `names` (parts past the last name are ignored). The folder is this process's
// own and is emptied for every input; the logger is silenced. Every file is meant to reach the
// target's reader, but those named in `passedOver`, which the reader is meant to skip.
inline std::filesystem::path folderOf(const std::uint8_t* data, std::size_t size, const std::vector<std::string>& names,
    const std::vector<std::string>& passedOver = {})
{
    static const ScratchFolder scratch { [] {
        Log::setSink([](std::string_view) {});
        // In memory where the machine allows: every write is synced, which on a disk takes most
        // of each run.
        for (const std::filesystem::path& base : { std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path() }) {
            std::string pattern = (base / "dioravel-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()))
                return std::filesystem::path(pattern);
        }
        std::abort();
    }() };
    const std::filesystem::path& folder = scratch.path;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);

    constexpr std::string_view separator = "\n----\n";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::filesystem::path> written;
    for (const std::string& name : names) {
        std::size_t end = text.find(separator);
        bool read = std::find(passedOver.begin(), passedOver.end(), name) == passedOver.end();
        if (Files::writeAtomically(folder / name, text.substr(0, end)) && read)
            written.push_back(folder / name);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + separator.size());
    }
    if (filesWritten)
        filesWritten(written);
    return folder;
}

}
