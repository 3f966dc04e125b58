/*
 * Runs espeak-ng as a child process and waits for it to end before giving back the path, so the
 * caller does not meet a half-written file.
 */
#include "tests/support/SpokenSentence.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace dioravel::test {

std::filesystem::path speak(const std::filesystem::path& folder, const std::string& name, const std::string& text)
{
    std::filesystem::path file = folder / (name + ".wav");
    std::vector<std::string> words { "espeak-ng", "-v", "en-us+f2", "-s", "170", "-w", file.string(), text };
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay unchanged until the spawn call has
    // returned.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return file;
}

}
