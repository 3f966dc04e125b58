#include "platform/display/Display.h"

#include "platform/base/Log.h"
#include "platform/display/TrayIcon.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/display/x11/X11Display.h"

#include <cstdlib>

namespace dioravel {

std::unique_ptr<Display> Display::open(MainQueue& queue)
{
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
        auto display = X11Display::open(queue, {});
        if (display)
            return std::move(*display);
        Log::topic("display", display.error().message + "; drawing off screen");
    }
    return std::make_unique<HeadlessDisplay>(queue, HeadlessScreens::fromEnvironment());
}

std::unique_ptr<TrayIcon> Display::makeTrayIcon(std::function<std::vector<MenuItem>()> menu)
{
    (void)menu;
    return nullptr;
}

}
