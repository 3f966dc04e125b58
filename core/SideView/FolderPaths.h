#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace dioravel {

// The path made absolute from the current folder, or as given when that folder cannot be read.
inline std::filesystem::path absolutePath(const std::filesystem::path& path)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

// A file a manifest names, always inside its folder: a leading "/" does not leave it.
inline std::filesystem::path fileIn(const std::filesystem::path& folder, std::string_view name)
{
    return folder / std::filesystem::path(name).relative_path();
}

}
