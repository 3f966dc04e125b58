/*
 * Carries out the Desktop errands of the lake, one at a time. A request first passes its refusals
 * (an errand under way, no scenes, no permission from the mover), then launch raises the busy flag
 * and detaches a coroutine. That coroutine holds the runner alive, awaits the body, lowers the
 * flag and calls the waiting action. The body shown here, run, takes the files one after the
 * other: it looks up their icons afresh, picks the scene to cast from, aligns the pixel grid and
 * awaits the cast.
 */
#include "core/Lake/FishingRunner.h"

#include "core/Lake/FishingOverlays.h"
#include "core/Lake/LakeScene.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <cassert>

namespace dioravel {

FishingRunner::FishingRunner(MainQueue& queue, DesktopHost& host, ErrandLog log, std::shared_ptr<DesktopMover> mover)
    : m_queue(queue)
    , m_host(host)
    , m_log(std::move(log))
    , m_mover(std::move(mover))
{
    // Tests the member, since the parameter has been moved from by now.
    assert(m_mover);
}

FishingRunner::~FishingRunner() = default;

std::optional<Rect> FishingRunner::frame(const std::filesystem::path& url, std::span<const IconFrame> frames,
    const std::filesystem::path& desktop)
{
    auto item = DesktopSort::item(url, frames, desktop);
    return item ? std::optional(item->frame) : std::nullopt;
}

void FishingRunner::whenFree(std::function<void()> action)
{
    if (!m_busy) {
        action();
        return;
    }
    // There is one slot: a later call replaces an action still waiting.
    m_whenFree = std::move(action);
}

// Needs a shared pointer to own the runner already, because of shared_from_this. The flag goes up
// before the task is detached, so a second request is refused from here on.
void FishingRunner::launch(std::function<Task<>(std::shared_ptr<FishingRunner>)> body)
{
    m_busy = true;
    errand(shared_from_this(), std::move(body)).detach(m_queue);
}

// Static with `self` by value, so the coroutine's own frame owns the runner; the body's member
// coroutines hold only a plain `this`.
Task<> FishingRunner::errand(std::shared_ptr<FishingRunner> self, std::function<Task<>(std::shared_ptr<FishingRunner>)> body)
{
    Task<> running = body(self);
    co_await running;
    // Lowered before the action is called, so that the action can start the next errand itself.
    self->m_busy = false;
    // The slot is emptied before the call, so an action that registers another does not lose it.
    if (auto free = std::exchange(self->m_whenFree, nullptr))
        free();
}

void FishingRunner::fishDesktop(bool quiet)
{
    if (m_busy)
        return;
    if (scenes.empty()) {
        if (!quiet)
            m_log("fishing: the lake is not on the wallpaper");
        return;
    }
    if (!m_mover->mayMove())
        return;
    std::vector<SortJob> jobs = m_mover->jobs();
    // A file already reported as out of sight would only be reported as skipped again: the
    // watcher's quiet runs leave it out, and start nothing for it alone.
    if (quiet) {
        std::erase_if(jobs, [this](const SortJob& job) { return reportedMissing.contains(job.file.filename().string()); });
    }
    if (jobs.empty()) {
        if (!quiet)
            m_log("fishing: nothing to sort on the Desktop");
        return;
    }
    launch([jobs](std::shared_ptr<FishingRunner> self) { return self->run(jobs); });
}

void FishingRunner::fishInto(const DesktopItem& item, const DesktopItem& folder)
{
    if (m_busy) {
        m_log("fishing: busy, ignoring the move");
        return;
    }
    if (scenes.empty()) {
        m_log("fishing: the lake is not on the wallpaper");
        return;
    }
    // Unlike fishDesktop, which returns silently here, a refused single move is logged with its
    // reason.
    if (Result<void> allowed = m_mover->mayMove(); !allowed) {
        m_log("fishing: not fishing " + item.name + " into " + folder.name + ": " + allowed.error().message);
        return;
    }
    std::vector<SortJob> jobs { SortJob { item.url, folder.url } };
    launch([jobs](std::shared_ptr<FishingRunner> self) { return self->run(jobs); });
}

// Tries the first point on all scenes before the second point gets a turn. When neither lies on a
// scene's screen the first scene serves; null comes back only without scenes.
std::shared_ptr<LakeScene> FishingRunner::chooseScene(Point first, std::optional<Point> second) const
{
    for (std::optional<Point> point : { std::optional(first), second }) {
        if (!point)
            continue;
        for (const auto& scene : scenes) {
            if (FishingOverlays::holds(scene->hostScreenFrame, *point))
                return scene;
        }
    }
    return scenes.empty() ? nullptr : scenes.front();
}

void FishingRunner::setGrid(FishingOverlays& layers, const LakeScene& scene) const
{
    const double fit = scene.fit();
    layers.grid.pixel = LakeScene::artUnit * fit;
    // The painting is centred on the scene, and 960 and 540 are half its design size. On a scene
    // 2000 wide with a fit of 1, the left edge lies 1000 - 960 = 40 points right of the screen's.
    layers.grid.origin = { scene.hostScreenFrame.x + scene.size.width / 2 - 960 * fit,
        scene.hostScreenFrame.y + scene.size.height / 2 - 540 * fit };
}

Task<> FishingRunner::run(std::vector<SortJob> jobs)
{
    // A copy of the pointer keeps this set alive across the waits, even if `overlays` is replaced
    // meanwhile.
    std::shared_ptr<FishingOverlays> layers = overlays;
    if (!layers)
        co_return;
    logStep(m_log, "fishing: " + std::to_string(jobs.size()) + " file(s) to sort");
    layers->show();
    std::vector<std::shared_ptr<LakeScene>> takenOver;
    for (const SortJob& job : jobs) {
        // Consent taken back, or the lock lost, ends the run after the file in hand.
        if (!m_mover->mayMove())
            break;
        // Read again for each file, as icons may have moved during the cast before.
        std::vector<IconFrame> frames = m_host.iconFrames();
        auto file = frame(job.file, frames, m_host.folder());
        auto folder = frame(job.folder, frames, m_host.folder());
        if (!file || !folder) {
            std::string name = job.file.filename().string();
            if (reportedMissing.insert(name).second)
                m_log("fishing: can't see " + name + " or its folder on screen, skipping");
            continue;
        }
        std::shared_ptr<LakeScene> scene = chooseScene({ file->midX(), file->midY() }, std::nullopt);
        if (!scene)
            break;
        // The flag and the wait come once per scene and run; the next file on the same scene is
        // cast without delay.
        if (std::find(takenOver.begin(), takenOver.end(), scene) == takenOver.end()) {
            scene->lineOut = true;
            takenOver.push_back(scene);
            Task<> waiting = pause(takeOverWait);
            co_await waiting;
        }
        setGrid(*layers, *scene);
        Task<> casting = fish({ job, *file, *folder }, scene, layers);
        co_await casting;
    }
    // Reached after a break too, so the layers are emptied and the flags of the scenes used are
    // lowered however the loop ends.
    layers->clear();
    layers->hide();
    for (const auto& scene : takenOver)
        scene->lineOut = false;
    logStep(m_log, "fishing: done");
}

}
