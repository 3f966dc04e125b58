#pragma once

#include <string>

namespace dioravel::test {

// A private X server for one test: Xvfb on a display number it picks itself, with RandR, ended
// when the object goes.
class XvfbServer {
public:
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether Xvfb is installed at all; tests skip without it.
    static bool available();

    bool running() const { return m_pid > 0 && !m_name.empty(); }
    // ":N", to open with XOpenDisplay; empty when the server did not start.
    const std::string& name() const { return m_name; }
    // What went wrong when it did not start.
    const std::string& failure() const { return m_failure; }

private:
    int m_pid = -1;
    std::string m_name;
    std::string m_failure;
};

}
