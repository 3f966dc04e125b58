/*
 * Keeps one signalfd in step with a set of watched signals. Watching or unwatching edits the set,
 * then update() hands it to the kernel; readPending() drains what has arrived.
 */
#include "platform/runloop/SignalDescriptor.h"

#include "platform/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/signalfd.h>
#include <unistd.h>

namespace dioravel {

SignalDescriptor::SignalDescriptor()
{
    sigemptyset(&m_watched);
    update();
}

SignalDescriptor::~SignalDescriptor() { ::close(m_fd); }

void SignalDescriptor::watch(int signo)
{
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signo);
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    // A signal blocked beforehand is not recorded, so unwatch() leaves it blocked.
    if (!sigismember(&blocked, signo)) {
        pthread_sigmask(SIG_BLOCK, &one, nullptr);
        m_blockedHere.insert(signo);
    }
    sigaddset(&m_watched, signo);
    update();
}

void SignalDescriptor::unwatch(int signo)
{
    sigdelset(&m_watched, signo);
    update();
    if (m_blockedHere.erase(signo)) {
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signo);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    }
}

std::size_t SignalDescriptor::readPending(const std::function<void(int signo)>& deliver)
{
    std::size_t count = 0;
    signalfd_siginfo info {};
    // The descriptor is non-blocking, so read fails once nothing is pending, ending the loop.
    while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info)) {
        deliver(int(info.ssi_signo));
        ++count;
    }
    return count;
}

void SignalDescriptor::update()
{
    // The first call passes -1 and makes the descriptor; later ones change its set in place, so
    // fd() stays the same.
    m_fd = ::signalfd(m_fd, &m_watched, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        Log::topic("main queue", std::string("signalfd failed: ") + std::strerror(errno));
        std::abort();
    }
}

}
