#include "platform/display/wayland/StatusNotifierTray.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RunUntil.h"
#include "tests/support/SessionBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

namespace dioravel {
namespace {

// The tray's side of the bus as a panel has it: the watcher that items register with, answering
// on a thread of its own.
class FakeWatcher {
public:
    FakeWatcher()
    {
        // Opened by address: libdbus keeps the first session bus address it read for the process.
        m_connection = dbus_connection_open_private(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
        // Registering gives the connection its unique name, which it needs before it can own the
        // watcher's name. Both calls wait for the bus to reply and come before the thread starts,
        // so the thread never competes with them for incoming messages.
        dbus_bus_register(m_connection, nullptr);
        dbus_bus_request_name(m_connection, "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
        // The 20 ms limit on each read lets the loop look at m_stopping even when the bus is
        // quiet. One read can bring in several messages, so the inner loop empties the queue
        // before the next wait.
        m_thread = std::thread([this] {
            while (!m_stopping && dbus_connection_read_write(m_connection, 20)) {
                while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
                    answer(message);
                    dbus_message_unref(message);
                }
            }
        });
    }
    ~FakeWatcher()
    {
        // The flag has to be set before the join, or the thread would go on reading. Only after
        // the join is the connection closed, as the thread uses it until then. A private
        // connection must be closed explicitly before its last reference goes, and closing it also
        // gives up the watcher's name on the bus.
        m_stopping = true;
        m_thread.join();
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
    }

    // Returns a copy made under the lock, because the watcher's thread may add a name while the
    // test compares the list.
    std::vector<std::string> registered()
    {
        std::lock_guard lock(m_mutex);
        return m_registered;
    }

private:
    // Runs on the watcher's thread. Messages other than the registration call get no reply and are
    // just dropped.
    void answer(DBusMessage* message)
    {
        if (!dbus_message_is_method_call(message, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem"))
            return;
        const char* name = nullptr;
        // The name points into the message, which the caller releases after this returns, so it is
        // stored as a string of its own.
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
            std::lock_guard lock(m_mutex);
            m_registered.push_back(name);
        }
        DBusMessage* reply = dbus_message_new_method_return(message);
        // Sending only queues the reply; the next dbus_connection_read_write in the thread's loop
        // writes out what is still waiting.
        dbus_connection_send(m_connection, reply, nullptr);
        dbus_message_unref(reply);
    }

    DBusConnection* m_connection = nullptr;
    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex;
    std::vector<std::string> m_registered;
    std::thread m_thread;
};

// What gdbus prints for a call, as a panel would make it; the queue runs meanwhile, since the
// tray answers there.
std::string callWithGdbus(MainQueue& queue, const std::string& arguments)
{
    // Reading the pipe blocks until gdbus ends, and gdbus waits for an answer that comes from the
    // queue, so reading it on this thread would stall both. Errors are joined to the output, so a
    // failed call shows up in the text a test compares.
    auto printed = std::async(std::launch::async, [arguments] {
        std::string text;
        FILE* pipe = popen(("gdbus call --session " + arguments + " 2>&1").c_str(), "r");
        char chunk[4096];
        while (pipe && std::fgets(chunk, sizeof chunk, pipe))
            text += chunk;
        if (pipe)
            pclose(pipe);
        return text;
    });
    test::runUntil(queue, [&] { return printed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return printed.get();
}

TEST(StatusNotifierTray, RegistersItsMenuWithTheWatcherAndRunsTheItemClicked)
{
    if (!test::SessionBus::available() || std::system("command -v gdbus >/dev/null") != 0)
        GTEST_SKIP() << "needs dbus-daemon and gdbus";
    test::SessionBus bus;
    ASSERT_TRUE(bus.running());
    VirtualClock clock;
    MainQueue queue { clock };
    std::vector<std::string> chosen;
    auto watcher = std::make_unique<FakeWatcher>();
    // Each action keeps its own copy of the title but refers to the list of choices, which is
    // declared before the tray and so outlives it.
    auto choice = [&chosen](std::string title, bool checked = false) {
        MenuItem item;
        item.title = title;
        item.action = [&chosen, title] { chosen.push_back(title); };
        item.checked = checked;
        return item;
    };
    auto tray = StatusNotifierTray::open(queue, [&choice] {
        MenuItem world;
        world.title = "World";
        world.submenu = [&choice] { return std::vector<MenuItem> { choice("Village", true), choice("Lake") }; };
        return std::vector<MenuItem> { choice("Open Studio"), MenuItem::line(), choice("Soundtrack", true), world };
    });
    ASSERT_TRUE(tray.ok()) << tray.error().message;
    StatusNotifierTray& icon = **tray;
    ASSERT_TRUE(test::runUntil(queue, [&] { return icon.docked(); }));
    EXPECT_EQ(watcher->registered(), std::vector<std::string> { icon.busName() });

    const std::string item = "--dest " + icon.busName() + " --object-path /StatusNotifierItem ";
    EXPECT_EQ(callWithGdbus(queue, item + "--method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu"),
        "(<objectpath '/MenuBar'>,)\n");
    std::string properties = callWithGdbus(queue, item + "--method org.freedesktop.DBus.Properties.GetAll org.kde.StatusNotifierItem");
    // The icon's picture at each size, ARGB bytes: the first rows are clear, then the frame is opaque.
    for (const char* shown : { "'ItemIsMenu': <true>", "'Title': <'Dioravel'>", "(18, 18, [byte 0x00", "(36, 36, [0x00",
             "(54, 54, [0x00", "0xff, 0x14, 0x12, 0x1e" })
        EXPECT_NE(properties.find(shown), std::string::npos) << shown << " in " << properties.substr(0, 300);

    // Items are numbered in the order shown, depth first: the submenu's come after "World".
    const std::string menu = "--dest " + icon.busName() + " --object-path /MenuBar --method com.canonical.dbusmenu.";
    // The two dashes keep gdbus from taking -1 for an option. The call asks for the root, 0, at
    // unlimited depth and with no filter on properties. Village is 5 and Lake 6, being inside
    // World, 4.
    std::string layout = callWithGdbus(queue, menu + "GetLayout -- 0 -1 '[]'");
    for (const char* shown : { "(1, {'label': <'Open Studio'>, 'enabled': <true>}, @av [])",
             "(2, {'type': <'separator'>}, @av [])",
             "(3, {'label': <'Soundtrack'>, 'enabled': <true>, 'toggle-type': <'checkmark'>, 'toggle-state': <1>}, @av [])",
             "(4, {'label': <'World'>, 'enabled': <true>, 'children-display': <'submenu'>}",
             "(6, {'label': <'Lake'>, 'enabled': <true>}, @av [])" })
        EXPECT_NE(layout.find(shown), std::string::npos) << shown << " in " << layout;
    // Only the first of these three events may run an action: 6 is Lake, 2 is the separator, and
    // the last is not a click. The list must therefore hold Lake alone.
    callWithGdbus(queue, menu + "Event 6 clicked '<0>' 0");
    callWithGdbus(queue, menu + "Event 2 clicked '<0>' 0");
    callWithGdbus(queue, menu + "Event 1 hovered '<0>' 0");
    ASSERT_TRUE(test::runUntil(queue, [&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<std::string> { "Lake" });

    // A panel that restarts gets the icon again.
    watcher.reset();
    // Waiting for the icon to undock first matters: otherwise the next wait could be met by the
    // old registration. The new watcher starts with an empty list, so the name found in it comes
    // from a second registration.
    ASSERT_TRUE(test::runUntil(queue, [&] { return !icon.docked(); }));
    watcher = std::make_unique<FakeWatcher>();
    ASSERT_TRUE(test::runUntil(queue, [&] { return icon.docked(); }));
    EXPECT_EQ(watcher->registered(), std::vector<std::string> { icon.busName() });
}

TEST(StatusNotifierTray, WithoutAWatcherSaysSoOnceAndWaits)
{
    if (!test::SessionBus::available())
        GTEST_SKIP() << "needs dbus-daemon";
    test::SessionBus bus;
    ASSERT_TRUE(bus.running());
    VirtualClock clock;
    MainQueue queue { clock };
    test::CapturedLog log;
    auto tray = StatusNotifierTray::open(queue, [] { return std::vector<MenuItem> {}; });
    ASSERT_TRUE(tray.ok()) << tray.error().message;
    // The line has to be waited for, as it is logged while the queue runs. Comparing the whole
    // list then also shows that nothing else was logged up to that point.
    ASSERT_TRUE(test::runUntil(queue, [&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.lines,
        std::vector<std::string> { "Tray: no system tray is running, so there is no tray icon; --studio opens the studio." });
    FakeWatcher watcher;
    EXPECT_TRUE(test::runUntil(queue, [&] { return (*tray)->docked(); }));
}

}
}
