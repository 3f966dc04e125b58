/*
 * Carries a Desktop icon to another place with the rod, line and hook. moveErrand checks that the
 * errand can run and launches carryTask, which shows the layers, waits, runs carry and then takes
 * the layers away. Within carry the real icon is moved under patches of wallpaper while its ghost
 * still hangs at the old place. The casting steps then fling the ghost to where the Desktop put
 * the icon, and removing the last patch reveals the real one.
 */
#include "core/Lake/FishingOverlays.h"
#include "core/Lake/FishingRunner.h"
#include "core/Lake/LakeScene.h"
#include "platform/runloop/MainQueue.h"

#include <cmath>
#include <cstdint>

namespace dioravel {

namespace {

constexpr double patchDelay = 1.0;

// Truncated toward zero, as the log lines give places.
std::string whole(double value) { return std::to_string(std::int64_t(value)); }

std::string place(Point p) { return "(" + whole(p.x) + ", " + whole(p.y) + ")"; }

Rect moved(const Rect& rect, Point by) { return { rect.x + by.x, rect.y + by.y, rect.width, rect.height }; }

}

// Refuses before anything is shown: a busy runner, no layers, no scene for the two points or a
// mover that may not move files ends the errand with a log line.
void FishingRunner::moveErrand(const DesktopItem& item, Point target)
{
    if (m_busy) {
        m_log("fishing: busy, ignoring the move");
        return;
    }
    if (!overlays) {
        m_log("fishing: the lake is not on the wallpaper");
        return;
    }
    std::shared_ptr<LakeScene> scene = chooseScene({ item.frame.midX(), item.frame.midY() }, target);
    if (!scene) {
        m_log("fishing: the lake is not on the wallpaper");
        return;
    }
    if (Result<void> allowed = m_mover->mayMove(); !allowed) {
        m_log("fishing: not moving " + item.name + ": " + allowed.error().message);
        return;
    }
    std::shared_ptr<FishingOverlays> layers = overlays;
    launch([item, target, scene, layers](std::shared_ptr<FishingRunner> self) { return self->carryTask(item, target, scene, layers); });
}

// The parameters are copies kept in the coroutine's frame, so the scene and the layers live on
// across the waits.
Task<> FishingRunner::carryTask(DesktopItem item, Point target, std::shared_ptr<LakeScene> scene,
    std::shared_ptr<FishingOverlays> layers)
{
    layers->show();
    scene->lineOut = true;
    Task<> waiting = pause(takeOverWait);
    co_await waiting;
    setGrid(*layers, *scene);
    Task<> carrying = carry(item, target, scene, layers);
    co_await carrying;
    m_patchRemoval.cancel();
    layers->clear();
    layers->hide();
    scene->lineOut = false;
    logStep(m_log, "fishing: move done");
}

// Null without a frame source or for an empty rect; setPatch then fills the place with the plain
// background colour.
TexturePtr FishingRunner::capture(const LakeScene& scene, const Rect& rect) const
{
    if (!scene.lastFrame || rect.isEmpty())
        return nullptr;
    return scene.lastFrame(rect);
}

Task<> FishingRunner::carry(DesktopItem item, Point target, std::shared_ptr<LakeScene> scene,
    std::shared_ptr<FishingOverlays> layers)
{
    const Point c { item.frame.midX(), item.frame.midY() };
    const double h = item.frame.height;
    // y grows upward, so the bite is above the centre: a height of 100 and a centre at y 500 give
    // 535. The pendulum later gets the same 0.35 h as its length.
    const Point bite { c.x, c.y + 0.35 * h };
    // Leaves 8 at the left, right and top and 32 below: an icon of 64 by 64 at (100, 200) gives 80
    // by 104 at (92, 168).
    const Rect oldPlace { item.frame.x - 8, item.frame.y - 32, item.frame.width + 16, item.frame.height + 40 };
    Rect newPlace = moved(oldPlace, target - c);
    rigLine(scene, layers);
    const TexturePtr oldTexture = capture(*scene, oldPlace);
    const TexturePtr newTexture = capture(*scene, newPlace);
    const Color background = scene->backgroundColor;
    std::optional<IconPixels> exact = m_host.iconPixels(item);
    if (!exact && !reportedNoPixels) {
        reportedNoPixels = true;
        logStep(m_log, "fishing: the Desktop gives no picture of its icons; the hooked icon is drawn from its file");
    }

    Task<> castingOut = castOut(bite);
    co_await castingOut;
    // The offset keeps the picture exactly over the real icon even when its pixels are not centred
    // on the icon's frame.
    if (exact) {
        layers->setExactGhost(exact->image, { exact->rect.width, exact->rect.height },
            { exact->rect.midX() - c.x, exact->rect.midY() - c.y });
    } else {
        layers->setGhost(item.url, item.name, { item.frame.width, item.frame.height });
    }
    m_onHook = Pendulum::hanging(0.35 * h);
    // Both patches must lie before the icon is moved: A hides its disappearance behind the ghost,
    // B hides its arrival until the ghost lands.
    layers->setPatch(oldTexture, background, oldPlace, "A");
    layers->setPatch(newTexture, background, newPlace, "B");
    Task<> settle = simulate(0.08);
    co_await settle;

    // The icon moves only while the mover may move files: a refusal is told by the mover.
    Result<void> allowed = m_mover->mayMove();
    std::optional<std::string> failure = allowed ? m_host.setPosition(item.url.filename().string(), target) : std::nullopt;
    if (!allowed || failure) {
        if (failure)
            m_log("fishing: the Desktop could not move " + item.name + ": " + *failure);
        // The icon was not moved here, so dropping ghost and patches shows it again before the
        // empty hook is reeled in.
        m_onHook.reset();
        layers->clear();
        Task<> reeling = reelInEmpty();
        co_await reeling;
        co_return;
    }
    m_log(placedLine(item.url, target.x, target.y));
    Point landing = target;
    // The place is read back because the Desktop may put the icon elsewhere than asked; patch B
    // and the landing then follow the icon. If it is not found, the asked target stands.
    std::vector<IconFrame> frames = m_host.iconFrames();
    if (auto now = frame(item.url, frames, m_host.folder())) {
        Point at { now->midX(), now->midY() };
        if (distance(at, target) > reaimDistance) {
            newPlace = moved(oldPlace, at - c);
            layers->setPatch(capture(*scene, newPlace), background, newPlace, "B");
            logStep(m_log, "fishing: the Desktop put " + item.name + " at " + place(at) + ", landing there");
            landing = at;
        }
    }
    // Only this carry's old place is uncovered: the removal ends with the carry.
    m_patchRemoval = m_queue.after(patchDelay, [layers] { layers->setPatch(nullptr, Color::clear(), std::nullopt, "A"); });

    Task<> hooking = strikeAndLift(bite);
    co_await hooking;
    Task<> aimingAt = aim();
    co_await aimingAt;
    Task<> flinging = throwAt(landing, 0);
    co_await flinging;
    Task<> reelingHome = followThrough();
    co_await reelingHome;
    m_thrown.reset();
    m_patchRemoval.cancel();
    // The ghost has landed, so the cover over the new place goes together with the ghost and the
    // real icon takes over.
    layers->setPatch(nullptr, Color::clear(), std::nullopt, "B");
    layers->clear();
    layers->splash({ landing.x, landing.y - 0.45 * h });
    logStep(m_log, "fishing: flung " + item.name + " onto " + place(landing));
    Task<> resting = pause(0.4);
    co_await resting;
}

}
