#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dioravel::test {

// A fresh folder, removed with everything in it at the end. Made in memory where the system
// offers it, so that the fsync of every atomic write costs nothing.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

    // The names of the entries directly inside, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path m_path;
};

}
