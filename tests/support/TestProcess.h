#pragma once

// Small helpers shared by the process tests of the launcher, the process module and the main program: a text
// file written and read whole, an executable shell script written into a folder, and a shell command's output.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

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

}
