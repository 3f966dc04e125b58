/*
 * Plays the fisher's movements as phases awaited one after another, and the errand that flings a
 * file into a folder. Each phase turns the rod toward a pose while its callback sets the line's
 * length, the tension and the hook. castOut pins the hook at the bite, strikeAndLift frees it and
 * hauls in the load, aim raises the rod, throwAt turns the hanging load into a flight and
 * followThrough winds the line in. The order matters: a throw needs a load on the hook and a
 * raised rod.
 */
#include "core/Lake/Easing.h"
#include "core/Lake/FishingOverlays.h"
#include "core/Lake/FishingRunner.h"
#include "core/Lake/LakeScene.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

Point centre(const Rect& rect) { return { rect.midX(), rect.midY() }; }

constexpr double fadeSeconds = 0.3;

}

// Splits the line beyond 240 into one to three equal pulls; an excess of 40 or less needs none. A
// line of 1000 has an excess of 760, and 760 / 420 rounds up to 2 pulls of 380. From an excess of
// 1260 on the count stays 3 and the shares grow instead.
FishingRunner::Pulls FishingRunner::reelPulls(double line)
{
    const double excess = line - 240;
    if (!(excess > 40))
        return {};
    const int count = std::clamp(int(std::ceil(excess / 420)), 1, 3);
    return { count, excess / count };
}

Task<> FishingRunner::castOut(Point bite)
{
    Task<> windUp = posePhase(0.55, 0.12, 1.25, Easing::inOut);
    co_await windUp;
    Task<> cast = posePhase(0.16, -0.08, -0.25, Easing::in);
    co_await cast;
    // Measured only after the forward swing, since the flight starts where that swing has left the
    // hook.
    const double flightTime = lineFlightTime(distance(m_hook.p, bite));
    Flight out = Flight::toward(m_hook.p, bite, flightTime, 0, 0.2);
    Task<> flight = posePhase(flightTime, 0.02, 0.12, Easing::inOut, [&](double dt, double) {
        out.t += dt;
        Point at = out.position();
        m_pinned = at;
        // The line only pays out here, with some slack over the straight distance: 300 from tip to
        // hook gives 315.
        m_line = std::max(m_line, 1.03 * distance(at, currentTip()) + 6);
    });
    co_await flight;
    m_pinned = bite;
    if (m_stage)
        m_stage->splash(bite);
    Task<> splashDown = simulate(0.35, [&](double, double) { m_line = std::max(m_line, 1.05 * distance(bite, currentTip())); });
    co_await splashDown;
}

Task<> FishingRunner::strikeAndLift(Point bite)
{
    Task<> strike = posePhase(0.3, 0.1, 0.55, Easing::inOut, [&](double, double) {
        // Takes up the slack left by the cast: the line shrinks to the straight distance and never
        // grows back during the strike.
        m_line = std::min(m_line, distance(bite, currentTip()));
        m_tension = 0.7;
    });
    co_await strike;
    // From here the hook moves freely. Without gravity and with strong drag it follows the line in
    // over the long pulls instead of falling; the lift brings its weight back.
    m_pinned.reset();
    m_hook.v = {};
    m_hook.gravity = 0;
    m_hook.drag = 12;
    const Pulls pulls = reelPulls(m_line);
    const double share = pulls.share;
    for (int i = 0; i < pulls.count; ++i) {
        const double pullFrom = m_line;
        Task<> pull = posePhase(0.8, 0.2, 1.0, Easing::inOut, [&](double, double k) {
            // Raising the rod takes 35 percent of the share and lowering it the other 65. A line
            // of 1000 with shares of 380 goes to 867, 620, 487 and 240, or shorter if the hook
            // comes closer by itself.
            m_line = std::min(m_line, pullFrom - 0.35 * share * k);
            m_tension = 1.0;
        });
        co_await pull;
        const double recoverFrom = m_line;
        Task<> recover = posePhase(0.6, 0.03, 0.3, Easing::inOut, [&](double, double k) {
            m_line = std::min({ distance(m_hook.p, currentTip()) + 2, m_line, recoverFrom - 0.65 * share * k });
            m_tension = 0.45;
        });
        co_await recover;
    }
    m_shortest = 80;
    const double liftFrom = m_line;
    Task<> lift = posePhase(0.8, 0.18, 1.1, Easing::inOut, [&](double, double k) {
        // Shortens toward 80, but a line that is already shorter stays so. Drag falls from 12 to
        // 2.5 as gravity rises to 1, so the load begins to swing gradually.
        m_line = std::min(m_line, liftFrom + (80 - liftFrom) * k);
        m_hook.gravity = k;
        m_hook.drag = 12 - 9.5 * k;
        m_tension = 0.8;
    });
    co_await lift;
    Task<> hang = simulate(0.45, [this](double, double) { m_tension = 0.6; });
    co_await hang;
}

Task<> FishingRunner::aim()
{
    Task<> aiming = posePhase(0.5, 0.14, 1.7, Easing::inOut, [this](double, double) { m_tension = 0.7; });
    co_await aiming;
}

Task<> FishingRunner::throwAt(Point target, double shrink)
{
    Task<> throwing = posePhase(0.22, -0.1, -0.2, Easing::in, [&](double, double) {
        m_tension = 0.9;
        // Lets go once, in the first frame in which the rod, coming down from aim's 1.7, is below
        // 0.75. A flight already begun or an empty hook leaves nothing to release.
        if (m_thrown || !m_onHook || !(m_pose.raise < 0.75))
            return;
        // Must be read before m_onHook is reset, as the load's place and angle are where the
        // flight begins.
        Point from = *hangingGhost();
        double time = throwTime(distance(from, target));
        m_thrown = Flight::toward(from, target, time, m_onHook->angle, shrink);
        m_onHook.reset();
        m_shortest = 0;
        m_hook.drag = 1.5;
        m_tension = 0;
    });
    co_await throwing;
}

Task<> FishingRunner::followThrough()
{
    // Lasts as long as the rest of the flight, but at least 0.35: a flight of 0.9 that is at 0.2
    // gives 0.7. Callers drop m_thrown afterwards.
    double duration = m_thrown ? std::max(m_thrown->duration - m_thrown->t, 0.35) : 0.35;
    Task<> following = posePhase(duration, 0, 0, Easing::inOut, [this](double dt, double) {
        m_line = std::max(m_line - 1500 * dt, 0.0);
        m_showHook = m_line > 10;
        m_tension = 0;
    });
    co_await following;
}

Task<> FishingRunner::fish(Job job, std::shared_ptr<LakeScene> scene, std::shared_ptr<FishingOverlays> layers)
{
    const std::string name = job.job.file.filename().string();
    const std::string folderName = job.job.folder.filename().string();
    rigLine(scene, layers);
    const Point bite { job.file.midX(), job.file.midY() + 0.35 * job.file.height };
    Task<> castingOut = castOut(bite);
    co_await castingOut;

    // A move's failure and a refusal are told where they happen: not again here.
    Task<Result<std::filesystem::path>> moving = m_mover->move(job.job.file, job.job.folder);
    std::optional<Result<std::filesystem::path>> moved = co_await moving;
    // An empty result and a failed move end alike, with the hook reeled in and no ghost made.
    if (!moved || !*moved) {
        Task<> reeling = reelInEmpty();
        co_await reeling;
        co_return;
    }
    // The file is already in the folder by now, so the ghost is made from its new path but with
    // the old name.
    layers->setGhost(moved->value(), name, { job.file.width, job.file.height });
    m_onHook = Pendulum::hanging(0.35 * job.file.height);
    Task<> hooking = strikeAndLift(bite);
    co_await hooking;

    std::vector<IconFrame> frames = m_host.iconFrames();
    Rect folderRect = frame(job.job.folder, frames, m_host.folder()).value_or(job.folder);
    Point target = centre(folderRect);
    Task<> aimingAt = aim();
    co_await aimingAt;
    layers->highlight(folderRect);
    Task<> flinging = throwAt(target, 0.2);
    co_await flinging;

    // The folder may have moved during the throw. The flight then restarts from its present point
    // and rotation with at least 0.25 left, so the ghost bends toward the new place without a
    // jump.
    frames = m_host.iconFrames();
    Rect now = frame(job.job.folder, frames, m_host.folder()).value_or(folderRect);
    if (distance(centre(now), target) > reaimDistance) {
        target = centre(now);
        if (m_thrown) {
            Flight& flight = *m_thrown;
            double remaining = std::max(flight.duration - flight.t, 0.25);
            flight = Flight::toward(flight.position(), target, remaining, flight.rotation(), 0.2);
        }
        logStep(m_log, "fishing: " + folderName + " moved, re-aiming");
    }
    Task<> reelingHome = followThrough();
    co_await reelingHome;
    m_thrown.reset();
    layers->splash(target);

    const double fadeStart = m_queue.now();
    while (true) {
        double e = std::min((m_queue.now() - fadeStart) / fadeSeconds, 1.0);
        // The scale starts at 0.8, matching the 0.2 shrink given to the throw. Halfway through the
        // fade it is 0.4 with an alpha of 0.5; the floor of 0.01 keeps it above zero.
        layers->placeGhost(target, 0, std::max(0.8 * (1 - e), 0.01), 1 - e);
        if (e >= 1)
            break;
        co_await sleep(frameSleep);
    }
    layers->clear();
    logStep(m_log, "fishing: flung " + name + " into " + folderName);
    Task<> resting = pause(takeOverWait);
    co_await resting;
}

}
