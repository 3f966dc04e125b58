#pragma once

// Small file helpers shared by the process tests of the launcher, the process module and the main program: a text
// file written and read whole, and an executable shell script written into a folder.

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

}
