#pragma once

#include "platform/base/Result.h"
#include "platform/notify/Note.h"
#include "platform/runloop/SourceHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace dioravel {

class MainQueue;

// This copy's ear for notes from the other running copies of the program of the same user: a
// datagram socket in the user's note folder. A note arrives on the main queue and goes to the
// observers of its name; a note from another user, over the size limit, not UTF-8 or not of the
// note's form is refused with a line and goes nowhere.
class NoteCentre {
public:
    using Observer = std::function<void(const Note&)>;
    // Read at most this many notes a turn, so that a flood cannot hold the main queue.
    static constexpr int notesPerTurn = 64;

    // Listens in `folder` (made when missing); refused when the folder is not the user's alone
    // or the socket cannot be made. `queue` must outlive the centre.
    static Result<std::unique_ptr<NoteCentre>> listen(MainQueue& queue, const std::filesystem::path& folder);
    ~NoteCentre();
    NoteCentre(const NoteCentre&) = delete;
    NoteCentre& operator=(const NoteCentre&) = delete;

    // Calls the observer with every note of that name, until stopped.
    std::uint64_t observe(std::string name, Observer observer);
    void stopObserving(std::uint64_t id);

    const std::filesystem::path& socketPath() const { return m_path; }

    // Sends the note to every copy listening in `folder`, or only to the process `onlyTo`, and
    // removes the sockets nobody listens at any more: how many sockets it reached. Nothing reached
    // when the folder is not there.
    static Result<int> post(const std::filesystem::path& folder, const Note& note, std::optional<pid_t> onlyTo = std::nullopt);

private:
    struct Observation {
        std::string name;
        Observer observer;
    };

    NoteCentre(MainQueue& queue, int socket, std::filesystem::path path);
    void readNotes();

    MainQueue& m_queue;
    int m_socket = -1;
    std::filesystem::path m_path;
    SourceHandle m_readable;
    std::map<std::uint64_t, Observation> m_observers;
    std::uint64_t m_nextId = 1;
};

}
