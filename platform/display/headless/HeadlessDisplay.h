#pragma once

#include "platform/display/Display.h"

namespace dioravel {

// Screens that exist only in memory: for tests, snapshots and exports on a machine without a
// display. Windows render into images that can be read back; the pointer, clicks, occlusion and
// screen changes are driven by the caller.
class HeadlessDisplay final : public Display {
public:
    HeadlessDisplay(MainQueue& queue, std::vector<Screen> screens);

    std::vector<Screen> screens() const override { return m_screens; }
    void onScreensChanged(std::function<void()> handler) override { m_screensChanged = std::move(handler); }
    Point pointerLocation() override { return m_pointer; }
    void onClick(std::function<void(const Click&)> handler) override { m_click = std::move(handler); }
    void onDrag(std::function<void(const PointerDrag&)> handler) override { m_drag = std::move(handler); }
    std::unique_ptr<Window> makeWindow(const Screen& screen) override;

    // Replaces the screens and reports the change.
    void setScreens(std::vector<Screen> screens);
    void setPointerLocation(Point location) { m_pointer = location; }
    // Reports a click as if it had landed on one of our windows.
    void click(const Click& click);
    // Reports the held button's move or release.
    void drag(const PointerDrag& drag);

private:
    MainQueue& m_queue;
    std::vector<Screen> m_screens;
    Point m_pointer;
    std::function<void()> m_screensChanged;
    std::function<void(const Click&)> m_click;
    std::function<void(const PointerDrag&)> m_drag;
    std::uint64_t m_windowCount = 0;
};

}
