/*
 * Makes a uniquely named folder, in /dev/shm if possible and else in the system's temporary
 * directory, and ends the process when neither works.
 */
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>

namespace dioravel::test {

TempFolder::TempFolder()
{
    for (const std::filesystem::path& base : { std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path() }) {
        std::string pattern = (base / "dioravel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
            return;
        }
    }
    std::abort();
}

TempFolder::~TempFolder()
{
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(m_path))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

}
