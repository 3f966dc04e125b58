/*
 * Carries notes between processes over Unix datagram sockets in one folder, where each listening
 * centre binds a file of its own and a sender finds its targets by reading the folder. Listening
 * prepares the folder, binds the socket and has the main queue call readNotes when a datagram
 * waits; that checks sender and size, decodes the note and tells the observers of its name.
 * Posting needs no centre: it encodes the note once and sends the same bytes to each matching
 * socket, the poster's own included.
 */
#include "platform/notify/NoteCentre.h"

#include "platform/base/Log.h"
#include "platform/notify/NoteFolder.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace dioravel {

namespace {

constexpr std::string_view socketSuffix = ".sock";
constexpr mode_t ownerReadWrite = 0600;

// Sockets are named "<pid>-<n>.sock": n counts the centres of one process.
std::atomic<std::uint64_t> centresMade { 0 };

// Judges the form alone: "812-1.sock" passes, while "main.lock" and a bare ".sock" do not. Whether
// the entry really is a socket is for post to find out with lstat.
bool isSocketName(const std::string& name)
{
    if (name.size() <= socketSuffix.size() || !name.ends_with(socketSuffix))
        return false;
    std::string_view stem(name.data(), name.size() - socketSuffix.size());
    return std::ranges::all_of(stem, [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// Absent when the path and its closing zero do not fit in sun_path; with the 108 bytes Linux gives
// it, 107 characters is the longest path.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Takes the reason from errno, so it has to run before a close or another call that may overwrite
// it.
Error failed(std::string_view what)
{
    return Error { std::string(what) + ": " + std::strerror(errno) };
}

}

NoteCentre::NoteCentre(MainQueue& queue, int socket, std::filesystem::path path)
    : m_queue(queue)
    , m_socket(socket)
    , m_path(std::move(path))
{
    // The callback captures this, so the centre must keep its address for as long as the watch
    // lasts.
    m_readable = m_queue.watchFd(m_socket, [this] { readNotes(); });
}

NoteCentre::~NoteCentre()
{
    // The watch goes first because the queue takes it out of epoll by descriptor number, and after
    // the close that number could belong to another file.
    m_readable.cancel();
    ::close(m_socket);
    ::unlink(m_path.c_str());
}

Result<std::unique_ptr<NoteCentre>> NoteCentre::listen(MainQueue& queue, const std::filesystem::path& folder)
{
    if (Result<void> safe = NoteFolder::make(folder); !safe)
        return safe.error();
    // The second centre of process 812 gets "812-2.sock"; the process id leads so that post can
    // pick one process by prefix.
    const std::filesystem::path path = folder / (std::to_string(::getpid()) + "-" + std::to_string(++centresMade) + std::string(socketSuffix));
    std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return Error { "the note socket's path is too long: " + path.string() };
    int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return failed("no note socket");
    // A socket left by an earlier process of the same id is stale.
    ::unlink(path.c_str());
    // Every note then comes with its sender's user, which decides whether it is heard.
    int on = 1;
    // The option is set before the bind, so no note can arrive through the path while it is still
    // off.
    if (::setsockopt(socket, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0
        || ::bind(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        Error error = failed("the note socket " + path.string() + " cannot be made");
        ::close(socket);
        return error;
    }
    ::chmod(path.c_str(), ownerReadWrite);
    return std::unique_ptr<NoteCentre>(new NoteCentre(queue, socket, path));
}

std::uint64_t NoteCentre::observe(std::string name, Observer observer)
{
    // Ids rise from 1 and are not given out again, so stopping the same observer twice cannot end
    // a later one.
    std::uint64_t id = m_nextId++;
    m_observers.emplace(id, Observation { std::move(name), std::move(observer) });
    return id;
}

void NoteCentre::stopObserving(std::uint64_t id) { m_observers.erase(id); }

void NoteCentre::readNotes()
{
    // Refused notes count towards the limit too. Notes left over keep the descriptor readable, so
    // the queue calls again on its next turn.
    for (int read = 0; read < notesPerTurn; ++read) {
        std::array<char, Note::maxBytes> bytes;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(ucred))> control {};
        iovec slice { bytes.data(), bytes.size() };
        msghdr message {};
        message.msg_iov = &slice;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        // With MSG_TRUNC the length is the datagram's own, also when it did not fit.
        ssize_t length = ::recvmsg(m_socket, &message, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (length < 0)
            return;
        std::optional<ucred> sender;
        for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
            if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_CREDENTIALS && part->cmsg_len == CMSG_LEN(sizeof(ucred))) {
                ucred credentials;
                // Copied out because the data of a control message need not be aligned for a
                // ucred.
                std::memcpy(&credentials, CMSG_DATA(part), sizeof credentials);
                sender = credentials;
            }
        }
        // The kernel supplies or verifies these credentials, so an ordinary process cannot name
        // another user; a note that comes without them is refused as well.
        if (!sender || sender->uid != ::getuid()) {
            Log::topic("notes", "refused a note from another user");
            continue;
        }
        const std::string from = "process " + std::to_string(sender->pid);
        // A datagram of 5000 bytes reports 5000 though only 4096 were stored, so this test must
        // come before a view of that length is made.
        if (std::size_t(length) > bytes.size()) {
            Log::topic("notes", "refused a note from " + from + ": larger than " + std::to_string(Note::maxBytes) + " bytes");
            continue;
        }
        Result<Note> note = Note::decode(std::string_view(bytes.data(), std::size_t(length)));
        if (!note) {
            Log::topic("notes", "refused a note from " + from + ": " + note.error().message);
            continue;
        }
        // An observer may stop observing, or start another, while it is told.
        std::vector<Observer> told;
        for (const auto& [id, observation] : m_observers) {
            if (observation.name == note->name)
                told.push_back(observation.observer);
        }
        // These are copies, so the map may change during the calls; an observer stopped by an
        // earlier one in this round still hears this note.
        for (const Observer& observer : told)
            observer(*note);
    }
}

Result<int> NoteCentre::post(const std::filesystem::path& folder, const Note& note, std::optional<pid_t> onlyTo)
{
    // The dash keeps process 81 from matching "812-1.sock"; without onlyTo the prefix is empty and
    // matches each name.
    const std::string ofProcess = onlyTo ? std::to_string(*onlyTo) + "-" : std::string();
    const std::string bytes = note.encode();
    if (bytes.size() > Note::maxBytes)
        return Error { "the note is larger than " + std::to_string(Note::maxBytes) + " bytes" };
    // Asked before check, which would turn a missing folder into an error instead of 0.
    std::error_code missing;
    if (!std::filesystem::exists(folder, missing))
        return 0;
    if (Result<void> safe = NoteFolder::check(folder); !safe)
        return safe.error();
    int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return failed("no note socket");
    std::vector<std::filesystem::path> listeners;
    std::error_code unreadable;
    // The names are gathered before the sending starts, because that loop removes entries from the
    // same folder. A read error ends the listing with what was found so far.
    for (std::filesystem::directory_iterator entry(folder, unreadable), end; !unreadable && entry != end; entry.increment(unreadable)) {
        const std::string name = entry->path().filename().string();
        if (isSocketName(name) && name.starts_with(ofProcess))
            listeners.push_back(entry->path());
    }
    int reached = 0;
    for (const std::filesystem::path& path : listeners) {
        // lstat looks at the entry itself, so a symbolic link to a socket is skipped.
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
            continue;
        std::optional<sockaddr_un> address = addressOf(path);
        if (!address)
            continue;
        // A listener whose queue is full is not waited for: it misses this note and is not
        // counted, but its socket file stays.
        if (::sendto(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&*address), sizeof *address)
            == ssize_t(bytes.size())) {
            ++reached;
        } else if (errno == ECONNREFUSED) {
            // Its copy has ended without removing it.
            ::unlink(path.c_str());
        }
    }
    ::close(socket);
    return reached;
}

}
