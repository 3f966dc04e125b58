/*
 * Finds API keys and the folder whose ".env" holds them. lookup() asks the environment first and
 * the file second; value() and the one-argument origin() run it over the root's own file. root()
 * and rootFile() keep their results in function-local statics, so the folder is settled on first
 * use and a later change of the current directory does not move it.
 */
#include "core/App/Settings/Keys.h"

#include "core/App/Settings/AppPaths.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Files.h"
#include "platform/process/ExecutablePath.h"

#include <algorithm>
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
        // Made absolute so that the climb can reach the file system root; a relative "a/b" would
        // end at the empty path after "a". A start that cannot be resolved is skipped and the next
        // one tried.
        fs::path folder = fs::absolute(start, error).lexically_normal();
        if (error)
            continue;
        while (true) {
            // symlink_status() does not follow the link, so a ".env" that is a link to a missing
            // target still marks the root.
            if (fs::exists(fs::symlink_status(folder / ".env", error)) || fs::exists(folder / repositoryMarker, error))
                return folder;
            fs::path parent = folder.parent_path();
            // The file system root is its own parent, which ends the climb.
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

std::optional<std::string> fromEnvironment(std::string_view name)
{
    const std::optional<std::string>& value = RunConfig::current().apiKey(name);
    if (!value)
        return std::nullopt;
    std::string_view cleaned = EnvFile::cleanValue(*value);
    return cleaned.empty() ? std::nullopt : std::optional<std::string>(cleaned);
}

std::optional<std::string> fromFile(std::string_view name, EnvFile& file)
{
    auto value = file.value(name);
    return value && !value->empty() ? value : std::nullopt;
}

std::optional<std::string> lookup(std::string_view name, EnvFile& file)
{
    if (auto value = fromEnvironment(name))
        return value;
    return fromFile(name, file);
}

std::optional<std::string> problem(std::string_view value)
{
    if (value.size() > maxKeyCharacters)
        return "the key is longer than " + std::to_string(maxKeyCharacters) + " characters";
    // Read as unsigned, so that a byte such as 0xC3 falls in the "not printable ASCII" case; as a
    // negative char it would pass for a control character.
    for (unsigned char c : value) {
        // Tested before the control characters, since both line breaks are below 0x20 too.
        if (c == '\n' || c == '\r')
            return "the key holds a line break";
        if (c < 0x20 || c == 0x7F)
            return "the key holds a control character";
        if (c > 0x7E || c == ' ')
            return "a key is printable ASCII without spaces";
    }
    return std::nullopt;
}

std::string shownPath(const fs::path& path)
{
    fs::path home = Files::home();
    // A home written "/home/u/" iterates with an empty last component that would match nothing, so
    // the trailing slash is dropped first.
    if (!home.has_filename())
        home = home.parent_path();
    if (home.empty() || path.empty())
        return path.string();
    // Compared component by component: with home "/home/u", the path "/home/u/x/.env" becomes
    // "~/x/.env", while "/home/user/.env" stays as it is.
    auto [inHome, inPath] = std::mismatch(home.begin(), home.end(), path.begin(), path.end());
    if (inHome != home.end())
        return path.string();
    fs::path shown = "~";
    for (; inPath != path.end(); ++inPath)
        shown /= *inPath;
    return shown.string();
}

std::optional<std::string> value(std::string_view name) { return lookup(name, rootFile()); }

Origin origin(std::string_view name, EnvFile& file)
{
    if (const std::optional<std::string>& fromEnvironment = RunConfig::current().apiKey(name)) {
        // A variable of spaces and tabs alone does not count as set, and the decision passes to
        // lookup().
        if (fromEnvironment->find_first_not_of(" \t") != std::string::npos)
            return Origin::environment;
    }
    return lookup(name, file) ? Origin::file : Origin::missing;
}

Origin origin(std::string_view name) { return origin(name, rootFile()); }

}
