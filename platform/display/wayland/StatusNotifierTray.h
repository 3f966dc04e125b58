#pragma once

#include "platform/base/Result.h"
#include "platform/display/MenuItem.h"
#include "platform/display/TrayIcon.h"
#include "platform/display/wayland/DbusMenu.h"
#include "platform/runloop/SourceHandle.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dioravel {

class MainQueue;

// The program's icon in the tray of a desktop without XEmbed trays (Wayland's), as a freedesktop
// StatusNotifierItem on the session bus, with its menu through com.canonical.dbusmenu. It
// registers with the bus's StatusNotifierWatcher, and again whenever a new one appears.
class StatusNotifierTray final : public TrayIcon {
public:
    // Fails without a session bus.
    static Result<std::unique_ptr<StatusNotifierTray>> open(MainQueue& queue, std::function<std::vector<MenuItem>()> menu);
    ~StatusNotifierTray() override;

    bool docked() const override { return m_docked; }
    // The item's name on the bus.
    const std::string& busName() const { return m_busName; }

private:
    StatusNotifierTray(MainQueue& queue, DBusConnection* connection, std::string busName,
        std::function<std::vector<MenuItem>()> menu);

    static DBusHandlerResult handleMessage(DBusConnection* connection, DBusMessage* message, void* data);
    DBusMessage* answerItem(DBusMessage* call);
    void registerWithWatcher();
    void dispatch();

    MainQueue& m_queue;
    DBusConnection* m_connection;
    std::string m_busName;
    DbusMenu m_menu;
    bool m_docked = false;
    // The serial of the registration call whose answer is awaited; 0 for none.
    std::uint32_t m_registration = 0;
    bool m_missingReported = false;
    SourceHandle m_watch;
    SourceHandle m_beforeWait;
};

}
