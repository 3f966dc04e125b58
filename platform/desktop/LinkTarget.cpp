#include "platform/desktop/LinkTarget.h"

#include <system_error>

namespace dioravel::LinkTarget {

namespace {

std::filesystem::path resolvedFolder(const std::filesystem::path& folder)
{
    const std::filesystem::path named = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(named, error);
    return error ? std::filesystem::absolute(named, error).lexically_normal() : resolved;
}

}

std::filesystem::path moved(const std::filesystem::path& target, const std::filesystem::path& oldFolder,
    const std::filesystem::path& newFolder)
{
    if (target.is_absolute())
        return target;
    const std::filesystem::path from = resolvedFolder(oldFolder);
    const std::filesystem::path back = from.lexically_relative(resolvedFolder(newFolder));
    if (back.empty())
        return from / target;
    if (back == ".")
        return target;
    return back / target;
}

}
