/*
 * Puts a tray item on a private session bus connection and answers the desktop's questions about
 * it. open() connects and asks for a bus name; the constructor hooks the connection into the main
 * queue and sends the registration. From then on everything arrives in handleMessage(): the
 * registration's answer, which decides m_docked, changes of the watcher's owner, which start a new
 * registration, and calls to the item or its menu. Property reads are answered by answerItem(),
 * menu calls by m_menu.
 */
#include "platform/display/wayland/StatusNotifierTray.h"

#include "platform/base/Log.h"
#include "platform/display/TrayArt.h"
#include "platform/runloop/MainQueue.h"

#include <dbus/dbus.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace dioravel {

namespace {

constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* menuPath = "/MenuBar";
constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherPath = "/StatusNotifierWatcher";
constexpr const char* trayPropertiesInterface = "org.freedesktop.DBus.Properties";
// The icon's picture at these multiples of its pixel-art size, for hosts to pick the nearest.
constexpr int iconScales[] = { 1, 2, 3 };

// IconPixmap: "a(iiay)", each picture's pixels as ARGB words in network byte order.
void appendPixmaps(DBusMessageIter* into)
{
    // Each picture is enlarged by repeating pixels: at scale 2, column 5 reads source column 5 / 2
    // = 2. Alpha is moved from the last byte to the first, which gives ARGB in network order on
    // any machine.
    Image art = TrayArt::icon();
    DBusMessageIter pictures;
    dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "(iiay)", &pictures);
    for (int scale : iconScales) {
        dbus_int32_t width = art.width * scale;
        dbus_int32_t height = art.height * scale;
        std::vector<unsigned char> bytes;
        bytes.reserve(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* pixel = &art.pixels[(std::size_t(y / scale) * art.width + std::size_t(x / scale)) * 4];
                bytes.insert(bytes.end(), { pixel[3], pixel[0], pixel[1], pixel[2] });
            }
        }
        DBusMessageIter picture;
        DBusMessageIter data;
        dbus_message_iter_open_container(&pictures, DBUS_TYPE_STRUCT, nullptr, &picture);
        dbus_message_iter_append_basic(&picture, DBUS_TYPE_INT32, &width);
        dbus_message_iter_append_basic(&picture, DBUS_TYPE_INT32, &height);
        dbus_message_iter_open_container(&picture, DBUS_TYPE_ARRAY, "y", &data);
        // libdbus takes the address of a pointer to the elements, not the elements themselves,
        // hence the extra variable.
        const unsigned char* start = bytes.data();
        dbus_message_iter_append_fixed_array(&data, DBUS_TYPE_BYTE, &start, int(bytes.size()));
        dbus_message_iter_close_container(&picture, &data);
        dbus_message_iter_close_container(&pictures, &picture);
    }
    dbus_message_iter_close_container(into, &pictures);
}

// One property of the item as a variant; false for a name it does not have.
bool appendItemProperty(DBusMessageIter* into, const char* name)
{
    // The value is a pointer because libdbus wants the address of a string pointer when a string
    // is appended.
    struct Text {
        const char* name;
        const char* value;
    };
    static constexpr Text texts[] = {
        { "Category", "ApplicationStatus" },
        { "Id", "dioravel" },
        { "Title", "Dioravel" },
        { "Status", "Active" },
        { "IconName", "" },
    };
    // Opened only in a branch that knows the name. For an unknown name nothing is written to
    // `into`, and the caller can still drop its message and answer with an error.
    DBusMessageIter variant;
    for (const Text& text : texts) {
        if (std::strcmp(name, text.name) != 0)
            continue;
        dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text.value);
        dbus_message_iter_close_container(into, &variant);
        return true;
    }
    if (std::strcmp(name, "ItemIsMenu") == 0) {
        dbus_bool_t menu = true;
        dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &menu);
    } else if (std::strcmp(name, "Menu") == 0) {
        dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, "o", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_OBJECT_PATH, &menuPath);
    } else if (std::strcmp(name, "IconPixmap") == 0) {
        dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, "a(iiay)", &variant);
        appendPixmaps(&variant);
    } else {
        return false;
    }
    dbus_message_iter_close_container(into, &variant);
    return true;
}

}

Result<std::unique_ptr<StatusNotifierTray>> StatusNotifierTray::open(MainQueue& queue, std::function<std::vector<MenuItem>()> menu)
{
    DBusError error;
    dbus_error_init(&error);
    // By the address the environment holds now: libdbus keeps the first it read for the process.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Private connections, since the destructor closes this one, which is not allowed for a
    // connection shared within the process.
    DBusConnection* connection = address && *address ? dbus_connection_open_private(address, &error)
                                                     : dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    // A connection opened by address has not said hello to the bus yet, and the bus accepts
    // nothing else before that. dbus_bus_get_private() does it by itself, so that path skips this
    // step. A connection that fails here must be closed before its last reference goes.
    if (connection && address && *address && !dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    if (!connection) {
        // Copied before dbus_error_free() releases the text.
        std::string message = error.message ? error.message : "no session bus";
        dbus_error_free(&error);
        return Error { "no session bus: " + message };
    }
    // libdbus ends the process by default when a bus connection drops; losing the tray must not do
    // that.
    dbus_connection_set_exit_on_disconnect(connection, false);
    std::string busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    dbus_bus_request_name(connection, busName.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
    return std::unique_ptr<StatusNotifierTray>(new StatusNotifierTray(queue, connection, std::move(busName), std::move(menu)));
}

StatusNotifierTray::StatusNotifierTray(MainQueue& queue, DBusConnection* connection, std::string busName,
    std::function<std::vector<MenuItem>()> menu)
    : m_queue(queue)
    , m_connection(connection)
    , m_busName(std::move(busName))
    , m_menu(std::move(menu))
{
    // The filter gets each incoming message during dispatch, ahead of any object handlers. It
    // holds a bare `this`, so the destructor has to remove it.
    dbus_connection_add_filter(m_connection, handleMessage, this, nullptr);
    // A watcher that starts later (a panel restarting) is told of the icon again.
    std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                   "member='NameOwnerChanged',arg0='")
        + watcherName + "'";
    // Without an error to fill in, the match is sent without waiting for the bus to answer.
    dbus_bus_add_match(m_connection, rule.c_str(), nullptr);
    int fd = -1;
    dbus_connection_get_unix_fd(m_connection, &fd);
    // A timeout of 0 keeps this from blocking: it moves what the socket has into libdbus's queue,
    // and dispatch() then hands the messages to the filter.
    m_watch = m_queue.watchFd(fd, [this] {
        dbus_connection_read_write(m_connection, 0);
        dispatch();
    });
    // Messages may already sit in libdbus's queue, where they no longer make the descriptor
    // readable, so they are handled before the loop sleeps. The flush sends replies and calls that
    // were merely queued, the first registration among them.
    m_beforeWait = m_queue.beforeWait([this] {
        dispatch();
        dbus_connection_flush(m_connection);
    });
    registerWithWatcher();
}

StatusNotifierTray::~StatusNotifierTray()
{
    // Both callbacks use `this` and the connection, so they are cancelled before either goes away.
    // The close comes before the unref because libdbus requires a private connection to be closed
    // before its last reference is dropped.
    m_watch.cancel();
    m_beforeWait.cancel();
    dbus_connection_remove_filter(m_connection, handleMessage, this);
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
}

// One call dispatches at most one message, so it repeats until the queue is empty or libdbus
// cannot go on for now.
void StatusNotifierTray::dispatch()
{
    while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) { }
}

// Does not wait for the answer: the serial is kept, and handleMessage() recognises the reply by
// it. A newer registration replaces the serial, so a late answer to an older one no longer matches
// and cannot change m_docked.
void StatusNotifierTray::registerWithWatcher()
{
    DBusMessage* call = dbus_message_new_method_call(watcherName, watcherPath, watcherName, "RegisterStatusNotifierItem");
    const char* name = m_busName.c_str();
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    dbus_uint32_t serial = 0;
    dbus_connection_send(m_connection, call, &serial);
    dbus_message_unref(call);
    m_registration = serial;
}

DBusHandlerResult StatusNotifierTray::handleMessage(DBusConnection* connection, DBusMessage* message, void* data)
{
    auto* self = static_cast<StatusNotifierTray*>(data);
    int type = dbus_message_get_type(message);
    // Serial 0 stands for no pending call, and it is also what libdbus reports for a message that
    // answers nothing, so the two must not be compared.
    if ((type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) && self->m_registration != 0
        && dbus_message_get_reply_serial(message) == self->m_registration) {
        self->m_registration = 0;
        self->m_docked = type == DBUS_MESSAGE_TYPE_METHOD_RETURN;
        if (!self->m_docked && !self->m_missingReported)
            Log::line("Tray: no system tray is running, so there is no tray icon; --studio opens the studio.");
        // Repeated failures are logged once. A success resets this, so a tray that goes away later
        // and then refuses the icon is reported again.
        self->m_missingReported = !self->m_docked;
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING,
                &after, DBUS_TYPE_INVALID)
            && std::strcmp(name, watcherName) == 0) {
            // The old registration went with the old owner. `after` is empty when the name has no
            // new owner; then there is nobody to register with until the next such signal.
            self->m_docked = false;
            if (*after)
                self->registerWithWatcher();
        }
        // Signals are broadcasts, so this one is left for other handlers too.
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (type != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* path = dbus_message_get_path(message);
    DBusMessage* reply = nullptr;
    if (path && std::strcmp(path, itemPath) == 0)
        reply = self->answerItem(message);
    else if (path && std::strcmp(path, menuPath) == 0)
        reply = self->m_menu.answer(message, [self](std::function<void()> action) { self->m_queue.post(std::move(action)); });
    // For a method call that nobody handles, libdbus itself replies with an unknown-method error,
    // so the caller is not left waiting.
    if (!reply)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

// Returns a new message that the caller sends and releases, or null for a call that is not the
// item's.
DBusMessage* StatusNotifierTray::answerItem(DBusMessage* call)
{
    // Clicks open the menu, which the host does itself for an item that is a menu.
    for (const char* method : { "Activate", "SecondaryActivate", "ContextMenu", "Scroll" }) {
        if (dbus_message_is_method_call(call, itemInterface, method))
            return dbus_message_new_method_return(call);
    }
    // GetAll carries the interface alone, Get also a property name; `name` stays null for GetAll
    // and is not used on that path.
    bool all = dbus_message_is_method_call(call, trayPropertiesInterface, "GetAll");
    if (!all && !dbus_message_is_method_call(call, trayPropertiesInterface, "Get"))
        return nullptr;
    const char* interface = nullptr;
    const char* name = nullptr;
    bool read = all ? dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID)
                    : dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    if (!read || std::strcmp(interface, itemInterface) != 0)
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface");
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply, &arguments);
    if (!all) {
        // A reply that got no value is released and replaced by an error.
        if (appendItemProperty(&arguments, name))
            return reply;
        dbus_message_unref(reply);
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
    }
    DBusMessageIter dictionary;
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &dictionary);
    // The result of appendItemProperty() is not looked at here, so each name in this list must be
    // one it knows: an entry with a key but no value is not a valid message. A property added
    // there shows up in GetAll only when it is listed here too.
    for (const char* each : { "Category", "Id", "Title", "Status", "IconName", "IconPixmap", "ItemIsMenu", "Menu" }) {
        DBusMessageIter entry;
        dbus_message_iter_open_container(&dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &each);
        appendItemProperty(&entry, each);
        dbus_message_iter_close_container(&dictionary, &entry);
    }
    dbus_message_iter_close_container(&arguments, &dictionary);
    return reply;
}

}
