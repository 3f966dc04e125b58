#pragma once

#include "platform/base/Log.h"
#include "platform/files/Files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel::fuzz {

// A folder of files made from one input: the parts between lines of "----" become the files
// named in order by `names` (parts past the last name are ignored). The folder is this process's
// own and is emptied for every input; the logger is silenced.
inline std::filesystem::path folderOf(const std::uint8_t* data, std::size_t size, const std::vector<std::string>& names)
{
    static const std::filesystem::path folder = [] {
        Log::setSink([](std::string_view) { });
        std::string pattern = (std::filesystem::temp_directory_path() / "dioravel-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);

    constexpr std::string_view separator = "\n----\n";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : names) {
        std::size_t end = text.find(separator);
        (void)Files::writeAtomically(folder / name, text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + separator.size());
    }
    return folder;
}

}
