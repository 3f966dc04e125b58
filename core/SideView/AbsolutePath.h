#pragma once

#include <filesystem>
#include <system_error>

namespace dioravel {

// The path made absolute from the current folder, or as given when that folder cannot be read.
inline std::filesystem::path absolutePath(const std::filesystem::path& path)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

}
