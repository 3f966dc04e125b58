/*
 * Polls two files on a timer and keeps a flag from each: whether tracking is switched on and
 * whether the watcher is alive. A refresh and a switch set from here both end in the same
 * notification, sent only when a flag differs from the one kept. The timer's callback holds a bare
 * pointer to the object, so the destructor cancels it.
 */
#include "core/Studio/IMessageTracking.h"

#include "platform/files/Files.h"
#include "platform/runloop/MainQueue.h"

#include <sys/stat.h>

namespace dioravel {

namespace {

// Long enough for "off" with its blanks; anything longer cannot mean off.
constexpr std::size_t switchBytes = 64;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}

IMessageTracking::IMessageTracking(MainQueue& queue, std::filesystem::path folder, std::function<double()> wallNow)
    : m_queue(queue)
    , m_folder(std::move(folder))
    , m_wallNow(std::move(wallNow))
{
}

IMessageTracking::~IMessageTracking() { m_timer.cancel(); }

void IMessageTracking::start()
{
    if (m_timer.active())
        return;
    refresh();
    m_timer = m_queue.every(interval, [this] { refresh(); });
}

void IMessageTracking::refresh()
{
    bool on = switchSaysOn();
    bool running = heartbeatFresh();
    if (on == m_enabled && running == m_watcherRunning)
        return;
    // Both flags are stored before the observer is told, so it sees them in step.
    m_enabled = on;
    m_watcherRunning = running;
    changed();
}

bool IMessageTracking::switchSaysOn() const
{
    Result<std::string> text = Files::readWhole(m_folder / switchName, switchBytes);
    if (!text)
        return true;
    std::string_view content = *text;
    while (!content.empty() && isBlank(content.front()))
        content.remove_prefix(1);
    while (!content.empty() && isBlank(content.back()))
        content.remove_suffix(1);
    if (content.size() != 3)
        return true;
    std::string lower(content);
    // Folds ASCII letters only, so the result does not depend on the locale.
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return lower != "off";
}

bool IMessageTracking::heartbeatFresh() const
{
    struct stat info { };
    if (::stat((m_folder / heartbeatName).c_str(), &info) != 0)
        return false;
    // With a limit of 5 seconds, a file touched 4.9 seconds ago is fresh and one touched exactly 5
    // seconds ago is not.
    double touched = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    // A time ahead of the clock counts as fresh.
    return m_wallNow() - touched < freshSeconds;
}

void IMessageTracking::setEnabled(bool on)
{
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    (void)Files::writeAtomically(m_folder / switchName, on ? "on\n" : "off\n");
    if (on == m_enabled)
        return;
    // Kept at once, so the next refresh tells the observer again only if the file disagrees or the
    // watcher's state has changed.
    m_enabled = on;
    changed();
}

void IMessageTracking::changed()
{
    if (m_onChange)
        m_onChange();
}

}
