#pragma once

#include "platform/desktop/MoveSource.h"
#include "platform/desktop/MoveSteps.h"
#include "platform/desktop/MoveTemporaries.h"
#include "tests/support/TestProcess.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace dioravel::test {

// Every entry below `root`: a file's contents, "<folder>", or "-> target" for a link, so that a
// test sees any file lost, changed, duplicated or left over by name.
inline std::map<std::string, std::string> tree(const std::filesystem::path& root)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = entry.path().lexically_relative(root).string();
        if (entry.is_symlink())
            found[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else
            found[name] = entry.is_directory() ? "<folder>" : dioravel::testing::readFile(entry.path());
    }
    return found;
}

// The real steps, one of which fails (or has something happen first) when the test says so.
struct ScriptedMoveSteps : MoveSteps {
    enum class Step { rename,
        copy,
        sync,
        remove,
        removeSource };
    // Runs before each step; an errno value fails the step, 0 lets it run. `from` is the source's
    // path for copy and removeSource.
    std::function<int(Step, const std::filesystem::path& from, const std::filesystem::path& to)> before;
    // Makes renames answer as across file systems, but those of the move's own hidden copies,
    // which never leave their folder.
    bool acrossDevices = false;

    int check(Step step, const std::filesystem::path& from, const std::filesystem::path& to = {})
    {
        return before ? before(step, from, to) : 0;
    }
    int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (int failure = check(Step::rename, from, to))
            return failure;
        if (acrossDevices && !MoveTemporaries::owner(from.filename().string()))
            return EXDEV;
        return MoveSteps::renameNoReplace(from, to);
    }
    int copy(const MoveSource& from, const std::filesystem::path& to) override
    {
        if (int failure = check(Step::copy, from.path(), to))
            return failure;
        return MoveSteps::copy(from, to);
    }
    int sync(const std::filesystem::path& path) override
    {
        if (int failure = check(Step::sync, path))
            return failure;
        return MoveSteps::sync(path);
    }
    int remove(const std::filesystem::path& path) override
    {
        if (int failure = check(Step::remove, path))
            return failure;
        return MoveSteps::remove(path);
    }
    int removeSource(const MoveSource& source) override
    {
        if (int failure = check(Step::removeSource, source.path()))
            return failure;
        return MoveSteps::removeSource(source);
    }
};

}
