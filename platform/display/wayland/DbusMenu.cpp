/*
 * Answers a tray host's D-Bus calls for a menu. A layout call builds the menu anew, writes it as
 * nested items into the reply and notes the items' actions under the numbers it gives them; a
 * later click looks its number up in those notes. A click therefore has an effect only after a
 * layout, and each new layout voids the numbers of the one before. The properties are fixed
 * values. Replies are returned unsent, and the caller takes over their reference.
 */
#include "platform/display/wayland/DbusMenu.h"

#include <dbus/dbus.h>

#include <cstring>
#include <string>

namespace dioravel {

namespace {

constexpr const char* menuInterface = "com.canonical.dbusmenu";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr dbus_uint32_t menuVersion = 3;

// Writes one key with its variant into an "a{sv}" dictionary. `value` is the address of the value,
// as libdbus wants it for basic types, and `type` alone makes up the variant's signature, so
// containers cannot be written this way.
void appendEntry(DBusMessageIter* dictionary, const char* key, int type, const void* value)
{
    const char signature[2] = { char(type), 0 };
    DBusMessageIter entry;
    DBusMessageIter variant;
    dbus_message_iter_open_container(dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic(&variant, type, value);
    // Containers close from the inside out; the outer iterator may not be used again before its
    // inner one is closed.
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dictionary, &entry);
}

void appendString(DBusMessageIter* dictionary, const char* key, const char* value)
{
    appendEntry(dictionary, key, DBUS_TYPE_STRING, &value);
}

void appendBool(DBusMessageIter* dictionary, const char* key, bool value)
{
    // libdbus reads a boolean through a pointer to the wider dbus_bool_t, so the address of a C++
    // bool would not do.
    dbus_bool_t flag = value;
    appendEntry(dictionary, key, DBUS_TYPE_BOOLEAN, &flag);
}

// One item, "(ia{sv}av)", with its submenu's items inside it; numbers come from `next`.
void appendItem(DBusMessageIter* into, const MenuItem* item, int id, int& next, std::map<int, std::function<void()>>& actions,
    const std::vector<MenuItem>& children)
{
    DBusMessageIter entry;
    DBusMessageIter properties;
    DBusMessageIter childList;
    dbus_message_iter_open_container(into, DBUS_TYPE_STRUCT, nullptr, &entry);
    dbus_int32_t number = id;
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &number);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "{sv}", &properties);
    // Only the root comes without an item: it has number 0, no label and no action.
    if (item) {
        if (item->separator) {
            appendString(&properties, "type", "separator");
        } else {
            appendString(&properties, "label", item->title.c_str());
            appendBool(&properties, "enabled", item->enabled);
            if (item->checked) {
                appendString(&properties, "toggle-type", "checkmark");
                dbus_int32_t state = 1;
                appendEntry(&properties, "toggle-state", DBUS_TYPE_INT32, &state);
            }
        }
        if (item->action)
            actions[id] = item->action;
    }
    // This depends on there being a submenu function, not on its result, so a submenu that turns
    // out empty is still marked as one.
    if (!item || item->submenu)
        appendString(&properties, "children-display", "submenu");
    dbus_message_iter_close_container(&entry, &properties);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "v", &childList);
    for (const MenuItem& child : children) {
        DBusMessageIter variant;
        dbus_message_iter_open_container(&childList, DBUS_TYPE_VARIANT, "(ia{sv}av)", &variant);
        // The number is taken before the child's own submenu is written. For A holding B and C,
        // followed by D, the numbers are A 1, B 2, C 3, D 4.
        int childId = next++;
        // The submenu's items are a temporary that lasts until this call returns, which covers the
        // references to them used further down.
        appendItem(&variant, &child, childId, next, actions, child.submenu ? child.submenu() : std::vector<MenuItem> {});
        dbus_message_iter_close_container(&childList, &variant);
    }
    dbus_message_iter_close_container(&entry, &childList);
    dbus_message_iter_close_container(into, &entry);
}

}

DbusMenu::DbusMenu(std::function<std::vector<MenuItem>()> menu)
    : m_menu(std::move(menu))
{
}

DBusMessage* DbusMenu::answer(DBusMessage* call, const std::function<void(std::function<void()>)>& run)
{
    if (dbus_message_is_method_call(call, menuInterface, "GetLayout"))
        return layout(call);
    if (dbus_message_is_method_call(call, menuInterface, "Event"))
        return event(call, run);
    if (dbus_message_is_method_call(call, menuInterface, "AboutToShow")) {
        // Every layout is built afresh, so none is ever out of date.
        DBusMessage* reply = dbus_message_new_method_return(call);
        dbus_bool_t update = false;
        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &update, DBUS_TYPE_INVALID);
        return reply;
    }
    if (dbus_message_is_method_call(call, propertiesInterface, "Get"))
        return property(call, false);
    if (dbus_message_is_method_call(call, propertiesInterface, "GetAll"))
        return property(call, true);
    return nullptr;
}

// The whole menu whatever part is asked for: hosts take the items they asked for from it.
DBusMessage* DbusMenu::layout(DBusMessage* call)
{
    // Numbers start again at 1 in every layout, so an entry left from the last one could run its
    // action for a different item.
    m_actions.clear();
    ++m_revision;
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply, &arguments);
    dbus_uint32_t revision = m_revision;
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &revision);
    int next = 1;
    appendItem(&arguments, nullptr, 0, next, m_actions, m_menu());
    return reply;
}

DBusMessage* DbusMenu::event(DBusMessage* call, const std::function<void(std::function<void()>)>& run)
{
    dbus_int32_t id = 0;
    const char* kind = nullptr;
    DBusMessageIter arguments;
    // Only the number and the kind are read. If either is absent or of another type, `kind` stays
    // null and nothing runs.
    if (dbus_message_iter_init(call, &arguments) && dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_INT32) {
        dbus_message_iter_get_basic(&arguments, &id);
        if (dbus_message_iter_next(&arguments) && dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_STRING)
            dbus_message_iter_get_basic(&arguments, &kind);
    }
    if (kind && std::strcmp(kind, "clicked") == 0) {
        // A number that is not in the last layout, or whose item has no action, is passed over,
        // and the call still gets its empty reply. `run` receives a copy of the action, so a
        // layout that clears the map later does not affect it.
        if (auto action = m_actions.find(id); action != m_actions.end())
            run(action->second);
    }
    return dbus_message_new_method_return(call);
}

DBusMessage* DbusMenu::property(DBusMessage* call, bool all)
{
    const char* interface = nullptr;
    const char* name = nullptr;
    DBusError error;
    dbus_error_init(&error);
    // Get names an interface and a property, GetAll only an interface, so `name` stays null when
    // `all` is set.
    bool read = all ? dbus_message_get_args(call, &error, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID)
                    : dbus_message_get_args(call, &error, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    // `read` is tested first because `interface` may still be null after a failed read. Wrong
    // arguments get the same error as a foreign interface.
    if (!read || std::strcmp(interface, menuInterface) != 0)
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface");
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply, &arguments);
    if (!all) {
        DBusMessageIter variant;
        if (std::strcmp(name, "Version") == 0) {
            dbus_uint32_t version = menuVersion;
            dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "u", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &version);
        } else if (std::strcmp(name, "Status") == 0 || std::strcmp(name, "TextDirection") == 0) {
            const char* value = std::strcmp(name, "Status") == 0 ? "normal" : "ltr";
            dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "s", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
        } else {
            // The reply was made before the name was checked, so its reference is released before
            // the error takes its place.
            dbus_message_unref(reply);
            return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
        }
        dbus_message_iter_close_container(&arguments, &variant);
        return reply;
    }
    DBusMessageIter dictionary;
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &dictionary);
    dbus_uint32_t version = menuVersion;
    appendEntry(&dictionary, "Version", DBUS_TYPE_UINT32, &version);
    appendString(&dictionary, "Status", "normal");
    appendString(&dictionary, "TextDirection", "ltr");
    dbus_message_iter_close_container(&arguments, &dictionary);
    return reply;
}

}
