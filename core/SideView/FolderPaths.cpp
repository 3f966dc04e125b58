/*
 * Resolves and reads paths with the error_code forms of the filesystem calls, so a failed lookup
 * comes back as a fallback path or an Error sentence instead of an exception.
 */
#include "core/SideView/FolderPaths.h"

#include "platform/files/Files.h"

#include <system_error>

namespace dioravel {

std::filesystem::path absolutePath(const std::filesystem::path& path)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

Result<std::filesystem::path> fileIn(const std::filesystem::path& folder, std::string_view name)
{
    // Works on the text alone: "a/../b" becomes "b" and is accepted, while "a/../../b" becomes
    // "../b" and is refused.
    std::filesystem::path inside = std::filesystem::path(name).relative_path().lexically_normal();
    if (inside.empty() || *inside.begin() == "..")
        return Error { "\"" + std::string(name) + "\" names a file outside " + folder.string() };
    return folder / inside;
}

Result<std::string> readManifest(const std::filesystem::path& folder, std::size_t maxBytes)
{
    std::error_code error;
    auto status = std::filesystem::status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return Error { "there is no folder " + folder.string() };
    if (!error && status.type() != std::filesystem::file_type::directory)
        return Error { folder.string() + " is not a folder" };
    auto manifestPath = folder / "manifest.json";
    // symlink_status does not follow links, so a dangling link counts as present and its failure
    // is left to readWhole.
    if (!std::filesystem::exists(std::filesystem::symlink_status(manifestPath, error)))
        return Error { "missing " + manifestPath.string() };
    return Files::readWhole(manifestPath, maxBytes);
}

}
