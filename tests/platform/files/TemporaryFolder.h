#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <cstdlib>

#include <stdlib.h>

namespace dioravel {

// A fresh folder, removed with everything in it at the end of the test. Made in memory where
// the system offers it, so that the fsync of every atomic write costs nothing.
struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder()
    {
        for (std::string base : { "/dev/shm", "/tmp" }) {
            std::string name = base + "/dioravel-test-XXXXXX";
            if (::mkdtemp(name.data())) {
                path = name;
                return;
            }
        }
        std::abort();
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

}
