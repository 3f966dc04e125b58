#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <string_view>

namespace dioravel {

// A folder for this user alone, held open: made 0700 when missing, refused when it is a link,
// not a folder or another user's, and narrowed to 0700 when it is ours but wider. Its files are
// made by name through the open folder, so nothing put in the folder's place later is reached.
class OwnFolder {
public:
    // Makes the folder's parents as needed.
    static Result<OwnFolder> open(const std::filesystem::path& path);

    OwnFolder(OwnFolder&& other) noexcept;
    OwnFolder& operator=(OwnFolder&& other) noexcept;
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    ~OwnFolder();

    const std::filesystem::path& path() const { return m_path; }

    // A new file readable by this user alone (0600), never through a link and never over a name
    // that is there already, be it a file or a link.
    Result<void> writeNew(std::string_view name, std::string_view bytes) const;
    // As writeNew, once whatever held the name is gone (a link itself, not what it leads to).
    Result<void> rewrite(std::string_view name, std::string_view bytes) const;

private:
    OwnFolder(std::filesystem::path path, int fd)
        : m_path(std::move(path))
        , m_fd(fd)
    {
    }

    std::filesystem::path m_path;
    int m_fd = -1;
};

}
