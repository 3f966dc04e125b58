#pragma once

#include "platform/display/Screen.h"
#include "platform/display/View.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace dioravel {

// A borderless window at desktop level covering one screen, behind everything else, on every
// workspace, with one view as its content. Closed when destroyed.
class Window {
public:
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const Screen& screen() const { return m_screen; }
    // Global points, y up: the screen's frame.
    const Rect& frame() const { return m_screen.frame; }
    View& view() { return *m_view; }
    const View& view() const { return *m_view; }

    // Shows the window (it starts hidden).
    virtual void orderFront() = 0;
    // Hides the window; it can be shown again.
    virtual void orderOut() = 0;
    // Shown and not wholly covered by other windows.
    bool isVisible() const { return m_shown && !m_covered; }
    // Called when isVisible() changes.
    void onOcclusionChanged(std::function<void()> handler) { m_occlusionHandler = std::move(handler); }

    // A number that tells the window apart in logs.
    virtual std::uint64_t number() const = 0;

protected:
    Window(Screen screen, std::unique_ptr<View> view)
        : m_screen(std::move(screen))
        , m_view(std::move(view))
    {
    }
    bool isShown() const { return m_shown; }
    bool isCovered() const { return m_covered; }
    // What the backend learnt; the handler runs when that changes isVisible().
    void updateVisibility(bool shown, bool covered)
    {
        bool wasVisible = isVisible();
        m_shown = shown;
        m_covered = covered;
        if (isVisible() != wasVisible && m_occlusionHandler)
            m_occlusionHandler();
    }

private:
    Screen m_screen;
    std::unique_ptr<View> m_view;
    std::function<void()> m_occlusionHandler;
    bool m_shown = false;
    bool m_covered = false;
};

}
