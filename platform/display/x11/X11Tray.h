#pragma once

#include "platform/display/MenuItem.h"
#include "platform/display/TrayIcon.h"
#include "platform/display/x11/X11Client.h"
#include "platform/display/x11/X11Menu.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace dioravel {

class X11Display;

// The tray icon by the freedesktop system tray protocol: a small window of ours that the tray
// (the owner of the screen's _NET_SYSTEM_TRAY_S selection) embeds by XEmbed. Its background is
// the tray's own, with the icon's opaque pixels drawn over it, only when the tray exposes it.
// A press on it opens the menu. A tray that starts later is joined when it announces itself;
// with none at the start, that is said once.
class X11Tray final : public TrayIcon, public X11Client {
public:
    // `display` must outlive the icon. `menu` builds the menu's items each time it opens.
    X11Tray(X11Display& display, std::function<std::vector<MenuItem>()> menu);
    ~X11Tray() override;

    bool docked() const override { return m_embedded; }
    void handle(const XEventData& event) override;

    XResourceId iconWindow() const { return m_icon; }
    // The menu while it is open.
    const X11Menu* menu() const { return m_menu.get(); }

private:
    // Asks the screen's tray to embed the icon; false when there is no tray.
    bool dock();
    void trayGone();
    void drawIcon();
    void openMenu();
    void closeMenu(std::function<void()> action);

    X11Display& m_display;
    std::function<std::vector<MenuItem>()> m_items;
    XAtomId m_selection;
    XAtomId m_opcode;
    XAtomId m_manager;
    XResourceId m_icon = 0;
    XResourceId m_tray = 0;
    bool m_embedded = false;
    int m_width = 0;
    int m_height = 0;
    // The server's pixel value of each of the icon's colours, 0xRRGGBB.
    std::map<unsigned, unsigned long> m_pixels;
    std::unique_ptr<X11Menu> m_menu;
};

}
