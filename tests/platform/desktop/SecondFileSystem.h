/*
 * Supplies tests with a folder on another file system and removes it again when the object dies.
 * The constructor takes the first way that applies: a fresh folder below the directory named by
 * the environment variable, or a small tmpfs mounted at the given path. Exactly one of folder()
 * and reason() is filled afterwards, so a test checks the folder and can report the reason when
 * there is none.
 */
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace dioravel::test {

// A folder on another file system than the test's TempFolder: below DIORAVEL_TEST_SECOND_FS
// when a script mounted one for the tests, else a tmpfs mounted here where the process may
// (as root), else none, with the reason.
class SecondFileSystem {
public:
    explicit SecondFileSystem(const std::filesystem::path& mountPoint)
    {
        if (const char* given = std::getenv("DIORAVEL_TEST_SECOND_FS"); given && *given) {
            // mkdtemp replaces the six X's inside the string itself, so pattern holds the real
            // folder name afterwards.
            std::string pattern = (std::filesystem::path(given) / "dioravel-test-XXXXXX").string();
            if (::mkdtemp(pattern.data()))
                m_folder = m_made = pattern;
            else
                m_reason = "DIORAVEL_TEST_SECOND_FS=" + std::string(given) + " has no room for a folder: " + std::strerror(errno);
            return;
        }
        std::filesystem::create_directories(mountPoint);
        if (::mount("dioravel-test", mountPoint.c_str(), "tmpfs", 0, "size=8m") != 0) {
            m_reason = "no second file system: mounting a tmpfs needs root (" + std::string(std::strerror(errno))
                + "); tests/platform/desktop/moves-across-tmpfs.sh runs these cases in a namespace of their own";
            return;
        }
        m_folder = m_mounted = mountPoint;
    }
    ~SecondFileSystem()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code error;
        if (m_made)
            std::filesystem::remove_all(*m_made, error);
        // MNT_DETACH unhooks the mount even while a file on it is still open.
        if (m_mounted)
            ::umount2(m_mounted->c_str(), MNT_DETACH);
    }
    SecondFileSystem(const SecondFileSystem&) = delete;
    SecondFileSystem& operator=(const SecondFileSystem&) = delete;

    const std::optional<std::filesystem::path>& folder() const { return m_folder; }
    const std::string& reason() const { return m_reason; }

private:
    std::optional<std::filesystem::path> m_folder;
    std::optional<std::filesystem::path> m_made;
    std::optional<std::filesystem::path> m_mounted;
    std::string m_reason;
};

}
