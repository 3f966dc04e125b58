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

}

FolderWatch::FolderWatch(MainQueue& queue, std::filesystem::path folder, std::function<void()> changed)
    : m_queue(queue)
    , m_folder(std::move(folder))
    , m_changed(std::move(changed))
    , m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_inotify < 0)
        return;
    m_readable = m_queue.watchFd(m_inotify, [this] { readEvents(); });
    watch();
}

FolderWatch::~FolderWatch()
{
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
        m_retry.cancel();
        return;
    }
    if (!m_retry.active()) {
        m_retry = m_queue.every(retryInterval, [this] {
            watch();
            if (watching())
                m_changed();
        });
    }
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool gone = false;
    bool any = false;
    for (;;) {
        ssize_t length = ::read(m_inotify, buffer.data(), buffer.size());
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            gone = gone || (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
            any = true;
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (gone && m_watch >= 0) {
        ::inotify_rm_watch(m_inotify, m_watch);
        m_watch = -1;
        watch();
    }
    if (any)
        settleThenReport();
}

void FolderWatch::settleThenReport()
{
    m_settle.cancel();
    m_settle = m_queue.after(settleDelay, [this] { m_changed(); });
}

}
