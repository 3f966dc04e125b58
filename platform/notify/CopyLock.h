#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace dioravel {

// One running copy per name for one user: the copy that holds the lock file "<name>.lock" in the
// user's note folder. The lock lasts while the copy runs and goes with its process however that
// ends; no program it starts inherits it. The holder writes its process id in the file, so that
// the others can reach it.
class CopyLock {
public:
    // Takes the lock when no other process holds it; otherwise the result holds nothing and tells
    // who does. Refused when the folder is not the user's alone or the file cannot be opened.
    static Result<CopyLock> take(const std::filesystem::path& folder, std::string_view name);

    CopyLock(CopyLock&& other) noexcept;
    CopyLock& operator=(CopyLock&& other) noexcept;
    CopyLock(const CopyLock&) = delete;
    CopyLock& operator=(const CopyLock&) = delete;
    ~CopyLock();

    bool held() const { return m_held; }
    // When not held: the holder's process id, read anew at each call; absent while the holder has
    // not written it yet.
    std::optional<pid_t> holder() const;

private:
    CopyLock(int file, bool held)
        : m_file(file)
        , m_held(held)
    {
    }

    int m_file = -1;
    bool m_held = false;
};

}
