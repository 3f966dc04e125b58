#pragma once

#include "core/Errands/DesktopSort.h"
#include "core/Errands/ErrandLog.h"
#include "core/Errands/SetAsideFiles.h"
#include "platform/base/Result.h"
#include "platform/desktop/DesktopMoverLock.h"
#include "platform/runloop/Task.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

class DesktopSortSettings;
class MainQueue;
class MoveSteps;
class WorkerPool;

// Where and how a DesktopMover moves files.
struct DesktopMoveServices {
    // Where the moves run; on the calling thread when null.
    WorkerPool* pool = nullptr;
    // The file-system calls of a move; the real ones when null.
    MoveSteps* steps = nullptr;
    // Where the folders the sort makes are placed near their files; none: where the Desktop lists them.
    DesktopHost* host = nullptr;
};

// The Desktop's file moves, shared by the avatar's errands and the lake's fisher: the sort's jobs
// less the files set aside after a failed move, and each move run on a worker thread while the
// errand waits and the wallpaper draws. Every move asks first: files move only while the user
// allows errands on the Desktop, read anew each time so that a withdrawal stops the next move, and
// while this running copy holds the Desktop's mover lock. Main thread only.
class DesktopMover {
public:
    using Services = DesktopMoveServices;

    // `queue`, `consent` and what `services` points to must outlive the mover. Without a lock
    // no file moves.
    DesktopMover(MainQueue& queue, std::filesystem::path desktop, ErrandLog log, const DesktopSortSettings& consent,
        std::unique_ptr<DesktopMoverLock> lock, Services services = {});
    ~DesktopMover();
    DesktopMover(const DesktopMover&) = delete;
    DesktopMover& operator=(const DesktopMover&) = delete;

    // Whether this copy may move files now, else why not: the user's consent, then the Desktop's
    // lock, taken when it is free. A refusal is logged once with its reason, and so is moving
    // again after one.
    Result<void> mayMove();
    // The sort's jobs (see DesktopSort::jobs) whose files are not set aside.
    std::vector<SortJob> jobs();
    // Moves the file into the folder under a free name (see SafeMove::move, which logs the move
    // or its failure), when it may move now. A failure sets the file aside; a move frees it.
    Task<Result<std::filesystem::path>> move(std::filesystem::path file, std::filesystem::path folder);

    DesktopSort& sort() { return m_sort; }

private:
    MainQueue& m_queue;
    ErrandLog m_log;
    const DesktopSortSettings& m_consent;
    std::unique_ptr<DesktopMoverLock> m_lock;
    Services m_services;
    DesktopSort m_sort;
    SetAsideFiles m_setAside;
    // Why the last refusal was given; nothing while moves are allowed.
    std::optional<std::string> m_refused;
};

}
