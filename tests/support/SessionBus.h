#pragma once

#include "tests/support/ScopedEnv.h"

#include <memory>
#include <string>

namespace dioravel::test {

// A private D-Bus session bus for one test: dbus-daemon started with the test's environment (so
// the services it starts, such as the Xfce settings daemon, keep their files where the test
// says), named in DBUS_SESSION_BUS_ADDRESS while it lives, and ended with it.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    static bool available();
    bool running() const { return m_pid > 0 && !m_address.empty(); }
    const std::string& address() const { return m_address; }

private:
    int m_pid = -1;
    std::string m_address;
    std::unique_ptr<ScopedEnv> m_variable;
};

}
