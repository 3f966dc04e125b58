#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace dioravel {

// A descriptor that is closed when it goes out of scope; -1 holds nothing.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            discard();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~FileDescriptor() { discard(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

    // Hands the descriptor to an owner that closes it another way (fdopendir's).
    int release() { return std::exchange(m_fd, -1); }

    // Closes it now, for the callers that must know whether the last write reached the file:
    // 0 or the errno value of close.
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    void discard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};

}
