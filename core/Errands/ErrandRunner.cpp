/*
 * Decides whether an errand may start and in which scene, and lets only one run at a time.
 * start(), carryInto() and sortDesktop() each ask the mover for permission and then go through
 * launch(), which checks the places, sets m_busy and detaches the coroutine. m_busy stays set
 * until the errand has ended; then the action left with whenFree() runs.
 */
#include "core/Errands/ErrandRunner.h"

#include "core/Errands/ErrandOverlays.h"
#include "core/World/ErrandScene.h"
#include "platform/desktop/DesktopHost.h"

#include <cassert>
#include <cmath>

namespace dioravel {

namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite(const Rect& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height); }

}

ErrandRunner::ErrandRunner(MainQueue& queue, DesktopHost& host, ErrandLog log, std::shared_ptr<DesktopMover> mover,
    ErrandServices* services)
    : m_queue(queue)
    , m_host(host)
    , m_log(std::move(log))
    , m_services(services)
    , m_mover(std::move(mover))
{
    // The mover is used without a null check everywhere below.
    assert(m_mover);
}

ErrandRunner::~ErrandRunner() = default;

// A source, when set, takes the place of the fixed list and is asked anew each time, so the scenes
// may change between errands.
ErrandRunner::Scenes ErrandRunner::currentScenes() const { return sceneSource ? sceneSource->errandScenes() : scenes; }

// The screen the item lies on goes before the target's, and the first scene serves when neither
// point is on a scene's screen. Null means there are no scenes.
std::shared_ptr<ErrandScene> ErrandRunner::scene(const DesktopItem& item, Point target) const
{
    Scenes list = currentScenes();
    if (list.empty())
        return nullptr;
    Point centre { item.frame.midX(), item.frame.midY() };
    for (const auto& scene : list) {
        if (screenHolds(scene->screenRect(), centre))
            return scene;
    }
    for (const auto& scene : list) {
        if (screenHolds(scene->screenRect(), target))
            return scene;
    }
    return list.front();
}

void ErrandRunner::start(const DesktopItem& item, Point target)
{
    if (Result<void> allowed = m_mover->mayMove(); !allowed) {
        m_log("errand: not carrying " + item.name + ": " + allowed.error().message);
        return;
    }
    launch(item, ErrandGoal::spot(target), target);
}

void ErrandRunner::carryInto(const DesktopItem& item, const DesktopItem& folder)
{
    if (Result<void> allowed = m_mover->mayMove(); !allowed) {
        m_log("errand: not carrying " + item.name + " into " + folder.name + ": " + allowed.error().message);
        return;
    }
    ErrandGoal goal = ErrandGoal::into(folder);
    launch(item, goal, goal.target);
}

void ErrandRunner::launch(const DesktopItem& item, const ErrandGoal& goal, Point toward)
{
    // A request made during an errand is dropped, not queued.
    if (m_busy) {
        m_log("errand: busy, ignoring");
        return;
    }
    // A point that is not a number would never be reached.
    if (!finite(toward) || !finite(item.frame) || (goal.folder && !finite(goal.folder->frame))) {
        m_log("errand: " + item.name + " has no place on the screen; not carrying it");
        return;
    }
    if (!overlays)
        return;
    std::shared_ptr<ErrandScene> host = scene(item, toward);
    if (!host)
        return;
    // Set only after the last early return, as nothing but the end of an errand clears it.
    m_busy = true;
    // The coroutine gets shared pointers to the runner and the overlays, so both live until the
    // errand ends. The runner must itself be owned by a shared pointer for this.
    errand(shared_from_this(), item, goal, std::move(host), overlays).detach(m_queue);
}

Task<> ErrandRunner::errand(std::shared_ptr<ErrandRunner> self, DesktopItem item, ErrandGoal goal,
    std::shared_ptr<ErrandScene> scene, std::shared_ptr<ErrandOverlays> layers)
{
    Task<> running = self->run(std::move(item), std::move(goal), std::move(scene), std::move(layers));
    co_await running;
    // Cleared before the action runs, so the action can launch the next errand. The action is
    // taken out first, so it may also leave a new one.
    self->m_busy = false;
    if (auto free = std::exchange(self->m_whenFree, nullptr))
        free();
}

void ErrandRunner::whenFree(std::function<void()> action)
{
    if (!m_busy) {
        action();
        return;
    }
    // There is one place for a waiting action: a later call replaces the earlier one.
    m_whenFree = std::move(action);
}

// Starts at most one errand: the first job whose file and folder both have an icon on screen.
// Further jobs need another call, for example after whenFree().
void ErrandRunner::sortDesktop(bool quiet)
{
    if (m_busy)
        return;
    Scenes list = currentScenes();
    if (!overlays || list.empty()) {
        if (!quiet)
            m_log("sort: no world on the wallpaper for the avatar");
        return;
    }
    if (!m_mover->mayMove())
        return;
    std::vector<SortJob> jobs = m_mover->jobs();
    if (jobs.empty()) {
        if (!quiet)
            m_log("sort: nothing to sort on the Desktop");
        return;
    }
    std::vector<IconFrame> frames = m_host.iconFrames();
    for (const SortJob& job : jobs) {
        auto item = DesktopSort::item(job.file, frames, m_host.folder());
        auto folder = item ? DesktopSort::item(job.folder, frames, m_host.folder()) : std::nullopt;
        if (!item || !folder) {
            std::string name = job.file.filename().string();
            // The insert succeeds only for a new name, so a missing file is logged once however
            // often sorting is tried.
            if (reportedMissing.insert(name).second)
                m_log("sort: can't see " + name + " or its folder on screen, skipping");
            continue;
        }
        ErrandGoal goal = ErrandGoal::into(*folder);
        launch(*item, goal, goal.target);
        return;
    }
}

}
