/*
 * Chooses the display backend for the session. The attempts run in a fixed order, Wayland, X11,
 * then headless screens, and one that fails logs its reason and lets control fall to the next.
 * Forcing Wayland cuts this short, since X11 is then never tried. The first display that opens is
 * handed to the caller, who owns it.
 */
#include "platform/display/Display.h"

#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/display/TrayIcon.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/display/wayland/WaylandDisplay.h"
#include "platform/display/x11/X11Display.h"

#include <cstdlib>
#include <string>

namespace dioravel {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable; it becomes an empty string, so unset and empty
    // count the same below.
    return value ? value : "";
}

}

std::unique_ptr<Display> Display::open(MainQueue& queue)
{
    std::string forced = RunConfig::current().displayBackend.value_or("");
    if (!forced.empty() && forced != "x11" && forced != "wayland") {
        Log::topic("display", "HAVRELLE_DISPLAY_BACKEND=" + forced + " is neither x11 nor wayland; choosing by the session");
        // Left in place, an unknown name would match neither test for Wayland below, and the
        // session's own compositor would be passed over.
        forced.clear();
    }
    const bool hasX11 = !environment("DISPLAY").empty();
    if (forced == "wayland" || (forced.empty() && !environment("WAYLAND_DISPLAY").empty())) {
        auto opened = WaylandDisplay::open(queue);
        if (auto* display = std::get_if<std::unique_ptr<WaylandDisplay>>(&opened))
            return std::move(*display);
        const auto& error = std::get<WaylandDisplay::OpenError>(opened);
        // Null rather than headless: the lack of the layer shell ends the search when Wayland is
        // forced, even if DISPLAY is set, or when there is no X server to try. Any other failure
        // goes on to the fallbacks.
        if (error.failure == WaylandDisplay::Failure::noLayerShell && (forced == "wayland" || !hasX11)) {
            Log::topic("display", error.message + ", which the wallpaper needs to lie under the windows: "
                                                  "log in to an X11 session, or to a Wayland one whose compositor offers it");
            return nullptr;
        }
        if (forced == "wayland") {
            Log::topic("display", error.message + "; drawing off screen");
            return std::make_unique<HeadlessDisplay>(queue, HeadlessScreens::fromEnvironment());
        }
        Log::topic("display", error.message + "; trying X11");
    }
    if (forced != "wayland" && hasX11) {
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
