#include "platform/desktop/LinkTarget.h"

#include <system_error>
#include <vector>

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
    // Each ".." the target starts with undoes a step down the way back: those steps are folders of
    // a resolved path, never links, so the shorter way names the same thing, and keeps naming it
    // once the old folder is gone.
    std::vector<std::filesystem::path> way(back.begin(), back.end());
    auto rest = target.begin();
    while (rest != target.end() && *rest == ".." && !way.empty() && way.back() != "..") {
        way.pop_back();
        ++rest;
    }
    std::filesystem::path result;
    for (const std::filesystem::path& step : way)
        result /= step;
    for (; rest != target.end(); ++rest)
        result /= *rest;
    return result.empty() ? std::filesystem::path(".") : result;
}

}
