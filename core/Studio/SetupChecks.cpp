/*
 * Runs a list of probes off the calling thread and keeps their latest results for the observer.
 * start() checks at once and then on a timer; each check() submits the whole list as one job,
 * whose second callback stores the results if they differ. The flag m_checking spans the time from
 * submission to that callback, so at most one job is under way. The system probes look at the
 * environment, the ALSA device list and a TCP connection, and the caller adds one of its own.
 */
#include "core/Studio/SetupChecks.h"

#include "platform/base/RunConfig.h"
#include "platform/files/Files.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dioravel {

namespace {

constexpr const char* defaultModelServer = "http://127.0.0.1:11434";
constexpr int connectMilliseconds = 300;

// Whether ALSA lists a device for `direction` ("playback" or "capture").
bool soundDevice(const char* direction)
{
    // An unreadable list, as on a machine without ALSA, counts as no device.
    auto text = Files::readWhole("/proc/asound/pcm", 64u << 10);
    return text && text->find(direction) != std::string::npos;
}

// "http://host:port/..." split; none for another form.
std::optional<std::pair<std::string, std::string>> hostAndPort(std::string url)
{
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme))
        return std::nullopt;
    url = url.substr(scheme.size());
    url = url.substr(0, url.find('/'));
    std::size_t colon = url.rfind(':');
    if (colon == std::string::npos)
        return std::pair(url, std::string("80"));
    return std::pair(url.substr(0, colon), url.substr(colon + 1));
}

// A plain connection attempt, bounded in time: the server answers or it does not.
bool listening(const std::string& url)
{
    auto target = hostAndPort(url);
    if (!target)
        return false;
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    // The port must be digits; it is not looked up as a service name.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(target->first.c_str(), target->second.c_str(), &hints, &found) != 0 || !found)
        return false;
    bool connected = false;
    // A name may resolve to several addresses, tried in turn until one connects. The wait below
    // holds for each, so two silent addresses take about 600 ms.
    for (addrinfo* at = found; at && !connected; at = at->ai_next) {
        int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd poller { fd, POLLOUT, 0 };
            int error = 0;
            socklen_t length = sizeof error;
            // A refused connection also wakes the poll, so SO_ERROR must be read to tell it from a
            // successful one.
            connected = ::poll(&poller, 1, connectMilliseconds) == 1
                && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

}

SetupChecks::SetupChecks(MainQueue& queue, WorkerPool& probes, std::vector<Probe> list)
    : m_queue(queue)
    , m_probes(probes)
    , m_list(std::make_shared<const std::vector<Probe>>(std::move(list)))
    , m_self(std::make_shared<SetupChecks*>(this))
{
}

SetupChecks::~SetupChecks() { m_timer.cancel(); }

bool SetupChecks::passes(const std::string& id) const
{
    auto found = std::ranges::find(m_results, id, &Check::id);
    return found == m_results.end() || found->ok;
}

void SetupChecks::start()
{
    // Without this test a second start would run an extra check and replace the timer.
    if (m_timer.active())
        return;
    check();
    m_timer = m_queue.every(interval, [this] { check(); });
}

// Ends the timer only: a job already submitted still finishes and publishes its results.
void SetupChecks::stop() { m_timer.cancel(); }

void SetupChecks::check()
{
    if (m_checking)
        return;
    m_checking = true;
    m_probes.submit(
        [list = m_list] {
            std::vector<Check> results;
            for (const Probe& probe : *list)
                results.push_back(probe());
            return results;
        },
        [self = std::weak_ptr<SetupChecks*>(m_self)](std::vector<Check> results) {
            // Guards against a job that outlives this object; its results are then dropped.
            auto checks = self.lock();
            if (!checks)
                return;
            SetupChecks& me = **checks;
            // Cleared before the comparison, since returning on equal results with the flag still
            // set would block every later check. It also lets the observer call check() again.
            me.m_checking = false;
            if (results == me.m_results)
                return;
            // Stored before the observer is told, so that results() and passes() already give the
            // new state inside it.
            me.m_results = std::move(results);
            if (me.m_changed)
                me.m_changed();
        });
}

std::vector<SetupChecks::Probe> SetupChecks::system(Probe keyState)
{
    return {
        [] {
            const char* display = std::getenv("DISPLAY");
            if (display && *display)
                return Check { "display", "Display", true, std::string("X display ") + display };
            return Check { "display", "Display", false, "No X display: the wallpaper draws off screen" };
        },
        [] {
            bool found = soundDevice("playback");
            return Check { "sound", "Sound", found, found ? "A sound device plays the soundtrack" : "No sound device: the soundtrack stays silent" };
        },
        [] {
            bool found = soundDevice("capture");
            return Check { "microphone", "Microphone", found, found ? "A microphone hears the voice mood" : "No microphone: the voice mood cannot listen" };
        },
        [] {
            const auto& configured = RunConfig::current().ollamaUrl;
            // An absent or empty setting falls back to the default address. A setting with a path
            // works too, as hostAndPort() drops the path.
            std::string url = configured && !configured->empty() ? *configured : std::string(defaultModelServer);
            bool up = listening(url);
            return Check { "model-server", "Local model server", up,
                up ? "Running at " + url : "Not running at " + url + ": the voice mood uses keywords" };
        },
        std::move(keyState),
    };
}

}
