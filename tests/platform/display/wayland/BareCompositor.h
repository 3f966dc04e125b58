#pragma once

#include "tests/support/TempFolder.h"

#include <atomic>
#include <string>
#include <thread>

struct wl_display;

namespace dioravel::test {

// A Wayland compositor that offers only a compositor and shared memory, as one without the layer
// shell does, on a socket of its own in a temporary folder. Its events run on a thread of its own.
class BareCompositor {
public:
    BareCompositor();
    ~BareCompositor();
    BareCompositor(const BareCompositor&) = delete;
    BareCompositor& operator=(const BareCompositor&) = delete;

    // The socket's path, for WAYLAND_DISPLAY.
    const std::string& name() const { return m_name; }

private:
    TempFolder m_folder;
    std::string m_name;
    wl_display* m_display = nullptr;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

}
