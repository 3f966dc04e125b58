#pragma once

// Small helpers shared by the process tests of the launcher, the process module and the main program: a text
// file written and read whole, an executable shell script written into a folder, a shell command's output, and
// a program started with its output in a file.

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dioravel::testing {

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `body` as an executable /bin/sh script.
inline std::filesystem::path writeScript(const std::filesystem::path& path, const std::string& body)
{
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

// What a shell command printed (standard error too, when the command sends it there) and its
// exit status as pclose gives it; -1 when it could not start.
struct ShellRun {
    std::string output;
    int status = -1;
};

inline ShellRun runShell(const std::string& command)
{
    ShellRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    run.status = ::pclose(pipe);
    return run;
}

// Starts `arguments[0]` with exactly `environment`, its standard output and error written to
// `output`; the child's process id, or 0 when it could not start.
inline pid_t spawnWithOutput(std::vector<std::string> arguments, std::vector<std::string> environment,
    const std::filesystem::path& output)
{
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}
