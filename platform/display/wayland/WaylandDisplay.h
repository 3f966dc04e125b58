#pragma once

#include "platform/display/Display.h"
#include "platform/display/wayland/OutputLayout.h"
#include "platform/display/wayland/WaylandGlobals.h"
#include "platform/runloop/SourceHandle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct wl_display;
struct wl_registry;

namespace dioravel {

class WaylandOutput;
class WaylandPointer;

// Screens, pointer and windows of a Wayland compositor that offers the layer shell: one
// background-layer surface per output. The connection's socket is a source on the main queue.
class WaylandDisplay final : public Display {
public:
    // Why open failed: no compositor answered, or it answered without the layer shell.
    enum class Failure { noConnection,
        noLayerShell };
    struct OpenError {
        Failure failure;
        std::string message;
    };
    // The compositor named by WAYLAND_DISPLAY.
    static std::variant<std::unique_ptr<WaylandDisplay>, OpenError> open(MainQueue& queue);
    ~WaylandDisplay() override;

    std::vector<Screen> screens() const override { return m_layout.screens(); }
    void onScreensChanged(std::function<void()> handler) override { m_screensChanged = std::move(handler); }
    Point pointerLocation() override;
    void onClick(std::function<void(const Click&)> handler) override;
    void onDrag(std::function<void(const PointerDrag&)> handler) override;
    std::unique_ptr<Window> makeWindow(const Screen& screen) override;
    // A StatusNotifierItem on the session bus, where there is one.
    std::unique_ptr<TrayIcon> makeTrayIcon(std::function<std::vector<MenuItem>()> menu) override;

private:
    WaylandDisplay(MainQueue& queue, wl_display* display);

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    static void globalRemove(void* data, wl_registry*, std::uint32_t name);
    void addOutput(std::uint32_t name, std::uint32_t version);
    // Reads what arrived and handles it, then any change of the screens.
    void dispatch();
    void afterEvents();
    OutputLayout readLayout() const;

    MainQueue& m_queue;
    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    WaylandGlobals m_globals;
    bool m_globalsKnown = false;
    // Registry names and versions of the outputs announced before that.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_firstOutputs;
    std::vector<std::unique_ptr<WaylandOutput>> m_outputs;
    // The scale each output's surface asked for, where the compositor says so per surface.
    std::map<std::string, double> m_preferredScales;
    std::unique_ptr<WaylandPointer> m_pointer;
    OutputLayout m_layout;
    bool m_layoutStale = false;
    std::function<void()> m_screensChanged;
    SourceHandle m_connectionWatch;
    SourceHandle m_beforeWait;
};

}
