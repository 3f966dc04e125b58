/*
 * Runs one inotify descriptor that carries a watch on the folder itself or, while that is missing,
 * on the nearest existing folder above. The run loop calls readEvents, which sorts events by
 * watch, moves between the two watches as folders come and go, and starts the settle timer that
 * ends in the callback. A repeating timer stands in when the folder above cannot be watched.
 */
#include "platform/desktop/FolderWatch.h"

#include "platform/runloop/MainQueue.h"

#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace dioravel {

namespace {

constexpr std::uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
    | IN_DELETE_SELF | IN_MOVE_SELF;
// What a folder above a missing one tells: an entry came, or it went away itself.
constexpr std::uint32_t arrivalEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Climbs until a folder exists: with /home/a missing, /home/a/Desktop gives /home. The root is its
// own parent, which ends the loop, and a bare relative name gives ".".
std::filesystem::path nearestFolderAbove(const std::filesystem::path& folder)
{
    std::filesystem::path above = folder.parent_path();
    std::error_code error;
    while (!above.empty() && !std::filesystem::is_directory(above, error) && above != above.parent_path())
        above = above.parent_path();
    return above.empty() ? std::filesystem::path(".") : above;
}

}

FolderWatch::FolderWatch(MainQueue& queue, std::filesystem::path folder, std::function<void()> changed)
    : m_queue(queue)
    , m_folder(std::move(folder))
    , m_changed(std::move(changed))
    , m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // Without inotify no source or timer is set, so the callback never comes and watching() stays
    // false.
    if (m_inotify < 0)
        return;
    m_readable = m_queue.watchFd(m_inotify, [this] { readEvents(); });
    watch();
}

FolderWatch::~FolderWatch()
{
    // The handlers capture this, so they are cancelled before the members go, and the descriptor
    // is closed only once the queue no longer watches it.
    m_readable.cancel();
    m_settle.cancel();
    m_retry.cancel();
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void FolderWatch::watch()
{
    m_watch = ::inotify_add_watch(m_inotify, m_folder.c_str(), entryEvents | IN_ONLYDIR);
    if (m_watch >= 0) {
        forgetAbove();
        m_retry.cancel();
        return;
    }
    watchAbove();
    if (m_aboveWatch >= 0 || m_retry.active())
        return;
    m_retry = m_queue.every(retryInterval, [this] {
        watch();
        if (watching())
            m_changed();
    });
}

// Watches the nearest folder above the missing one. The folder, or a folder between, may come
// while the watch is being set: the look is made again until it finds the same folder above.
void FolderWatch::watchAbove()
{
    for (;;) {
        std::filesystem::path above = nearestFolderAbove(m_folder);
        if (m_aboveWatch >= 0 && above == m_above)
            return;
        forgetAbove();
        m_aboveWatch = ::inotify_add_watch(m_inotify, above.c_str(), arrivalEvents);
        if (m_aboveWatch < 0)
            return;
        m_above = above;
        // Tried again after the watch above is set: a folder made before that watch sends no event
        // to it and would otherwise be missed.
        m_watch = ::inotify_add_watch(m_inotify, m_folder.c_str(), entryEvents | IN_ONLYDIR);
        if (m_watch >= 0) {
            forgetAbove();
            m_retry.cancel();
            settleThenReport();
            return;
        }
    }
}

void FolderWatch::forgetAbove()
{
    if (m_aboveWatch >= 0)
        ::inotify_rm_watch(m_inotify, m_aboveWatch);
    m_aboveWatch = -1;
}

void FolderWatch::readEvents()
{
    // Aligned because the events are read in place through a cast pointer.
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool gone = false;
    bool any = false;
    bool arrived = false;
    for (;;) {
        ssize_t length = ::read(m_inotify, buffer.data(), buffer.size());
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            // Events vary in length: len counts the padded name that follows the fixed part.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (m_aboveWatch >= 0 && event->wd == m_aboveWatch) {
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                    forgetAbove();
                // Set even when the folder above went away, so that a new one is looked for below.
                arrived = true;
                continue;
            }
            if (m_watch < 0 || event->wd != m_watch)
                continue; // the last words of a watch given up
            gone = gone || (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
            any = true;
        }
    }
    // A watch follows the folder itself, not its path: after a rename it would go on reporting the
    // folder under its new name, so it is dropped and the path is looked up afresh.
    if (gone) {
        ::inotify_rm_watch(m_inotify, m_watch);
        m_watch = -1;
        watch();
    }
    if (arrived && !watching()) {
        watch();
        if (watching())
            settleThenReport();
    }
    if (any)
        settleThenReport();
}

void FolderWatch::settleThenReport()
{
    // Each new batch restarts the wait: batches at 0, 0.1 and 0.2 s give one report at 0.35 s.
    m_settle.cancel();
    m_settle = m_queue.after(settleDelay, [this] { m_changed(); });
}

}
