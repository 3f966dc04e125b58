#pragma once

#include "platform/display/MenuItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct DBusMessage;

namespace dioravel {

// A menu shown by a tray host through com.canonical.dbusmenu: each layout asked for is built
// afresh from the program's menu, its items numbered, and a click names an item by its number.
class DbusMenu {
public:
    explicit DbusMenu(std::function<std::vector<MenuItem>()> menu);

    // The reply to a call on the menu's object, or null for a call it does not answer. A clicked
    // item's action is handed to `run`.
    DBusMessage* answer(DBusMessage* call, const std::function<void(std::function<void()>)>& run);

private:
    DBusMessage* layout(DBusMessage* call);
    DBusMessage* event(DBusMessage* call, const std::function<void(std::function<void()>)>& run);
    DBusMessage* property(DBusMessage* call, bool all);

    std::function<std::vector<MenuItem>()> m_menu;
    std::uint32_t m_revision = 0;
    // The actions of the items of the last layout, by number.
    std::map<int, std::function<void()>> m_actions;
};

}
