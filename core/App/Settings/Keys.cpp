#include "core/App/Settings/Keys.h"

#include "core/App/Settings/AppPaths.h"
#include "platform/process/ExecutablePath.h"

#include <cstdlib>
#include <system_error>

namespace dioravel::Keys {

namespace fs = std::filesystem;

namespace {

constexpr const char* repositoryMarker = ".dioravel-root";

}

EnvFile& rootFile()
{
    static EnvFile file(root() / ".env");
    return file;
}

std::optional<fs::path> findRoot(std::initializer_list<fs::path> startFolders)
{
    std::error_code error;
    for (const fs::path& start : startFolders) {
        if (start.empty())
            continue;
        fs::path folder = fs::absolute(start, error).lexically_normal();
        if (error)
            continue;
        while (true) {
            if (fs::exists(fs::symlink_status(folder / ".env", error)) || fs::exists(folder / repositoryMarker, error))
                return folder;
            fs::path parent = folder.parent_path();
            if (parent == folder)
                break;
            folder = parent;
        }
    }
    return std::nullopt;
}

const fs::path& root()
{
    static const fs::path folder = [] {
        if (AppPaths::shippedRoot())
            return *AppPaths::shippedRoot();
        std::error_code error;
        fs::path here = fs::current_path(error);
        fs::path program = ExecutablePath::own(std::string());
        return findRoot({ program.parent_path(), here }).value_or(here);
    }();
    return folder;
}

std::optional<std::string> lookup(std::string_view name, EnvFile& file)
{
    if (const char* fromEnvironment = std::getenv(std::string(name).c_str())) {
        std::string_view cleaned = EnvFile::cleanValue(fromEnvironment);
        if (!cleaned.empty())
            return std::string(cleaned);
    }
    auto fromFile = file.value(name);
    if (!fromFile || fromFile->empty())
        return std::nullopt;
    return fromFile;
}

std::optional<std::string> value(std::string_view name) { return lookup(name, rootFile()); }

Origin origin(std::string_view name, EnvFile& file)
{
    if (const char* fromEnvironment = std::getenv(std::string(name).c_str())) {
        if (std::string_view(fromEnvironment).find_first_not_of(" \t") != std::string_view::npos)
            return Origin::environment;
    }
    return lookup(name, file) ? Origin::file : Origin::missing;
}

Origin origin(std::string_view name) { return origin(name, rootFile()); }

}
