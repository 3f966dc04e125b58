#pragma once

#include <string>

// Xlib's connection type, declared as Xlib does, so that this header need not include Xlib.
typedef struct _XDisplay Display;

namespace dioravel::test {

// A system tray for one test: trayer on the given X server, a panel at the top right, ended
// when the object goes.
class TrayerProcess {
public:
    // Waits, through `observer`, until the tray owns the screen's tray selection.
    TrayerProcess(const std::string& displayName, ::Display* observer);
    ~TrayerProcess();
    TrayerProcess(const TrayerProcess&) = delete;
    TrayerProcess& operator=(const TrayerProcess&) = delete;

    // Whether trayer is installed at all; tests skip without it.
    static bool available();

    bool running() const { return m_running; }
    const std::string& failure() const { return m_failure; }
    // Ends the tray now and waits until its selection is gone.
    void stop();

private:
    ::Display* m_observer;
    int m_pid = -1;
    bool m_running = false;
    std::string m_failure;
};

}
