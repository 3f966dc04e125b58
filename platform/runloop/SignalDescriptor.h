#pragma once

#include <functional>
#include <set>

#include <signal.h>

namespace dioravel {

// A signalfd that reads the signals being watched. Each watched signal is blocked in this
// thread, so that it waits for the descriptor instead of running its default action.
class SignalDescriptor {
public:
    SignalDescriptor();
    // Leaves the signals blocked: one arriving during exit must not end the process.
    ~SignalDescriptor();
    SignalDescriptor(const SignalDescriptor&) = delete;
    SignalDescriptor& operator=(const SignalDescriptor&) = delete;

    int fd() const { return m_fd; }

    void watch(int signo);
    // Unblocks the signal again when it was this descriptor that blocked it.
    void unwatch(int signo);

    // Reads every signal pending; returns how many.
    std::size_t readPending(const std::function<void(int signo)>& deliver);

private:
    void update();

    int m_fd = -1;
    sigset_t m_watched;
    std::set<int> m_blockedHere;
};

}
