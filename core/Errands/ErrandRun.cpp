/*
 * Plays one errand as a chain of coroutines: the avatar walks to the icon, picks up its picture,
 * the real item is moved, and only then is the ghost carried to the goal and put down. run()
 * awaits the steps in turn; a Trip holds what stays the same for all of them and a Stand hands on
 * where the avatar stands and which way it faces. Patch A hides the item's old place and patch B
 * its new one, so that the ghost stands in for the real icon meanwhile. If the move fails, the
 * carrying is skipped, and both ways end in comeHome().
 */
#include "core/Errands/ErrandOverlays.h"
#include "core/Errands/ErrandRunner.h"
#include "core/World/ErrandScene.h"
#include "core/World/ErrandWalker.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/runloop/AwaitCallback.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double pickUpPause = 0.08;
constexpr double releasePause = 0.15;
constexpr double patchADelay = 1.0;
// The hole around an icon: its square and the label below it.
constexpr double holeSide = 8;
constexpr double holeBelow = 32;
constexpr double holeAbove = 8;

// Eases a share of the way, slow at both ends: 0.25 gives about 0.16, 0.5 gives 0.5. Input outside
// 0 to 1 is clamped, so a ghost moved by it does not overshoot.
double smoothstep(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return std::clamp(u * u * (3 - 2 * u), 0.0, 1.0);
}

Point towards(Point from, Point to, double e) { return { from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e }; }

// Clips are played from their east frames; a side of -1 mirrors them when they are drawn.
const AvatarFrames& east(const AvatarActionClip& clip) { return clip.frames.at(AvatarDirection::east); }

}

// The item's picture, asked for at the start of an errand and waited for only when needed.
struct ErrandRunner::GhostPicture {
    std::optional<Image> image;
    bool ready = false;
    std::function<void()> waiter;

    void answer(std::optional<Image> picture)
    {
        // The thumbnail and the timeout both answer, and the first one wins: a picture that comes
        // after the timeout is dropped.
        if (ready)
            return;
        ready = true;
        image = std::move(picture);
        // The waiter is taken out before it is called, so it runs once at most.
        if (auto wake = std::exchange(waiter, nullptr))
            wake();
    }

    static Task<bool> awaitReady(std::shared_ptr<GhostPicture> ghost);
};

// Out of the class: clang 14 with UBSan cannot assemble a coroutine defined inline.
Task<bool> ErrandRunner::GhostPicture::awaitReady(std::shared_ptr<GhostPicture> ghost)
{
    if (ghost->ready)
        co_return true;
    auto start = [ghost](std::function<void(bool)> resume) { ghost->waiter = [resume] { resume(true); }; };
    co_return co_await awaitCallback<bool>(start);
}

Task<> ErrandRunner::pause(double seconds) { co_await sleep(seconds); }

// Plays the frames from first up to, but not including, end. The clip is held by reference and
// must outlive the coroutine; callers take it from the layers, which are kept alive here.
Task<> ErrandRunner::playClip(const AvatarActionClip& clip, int first, int end, Point pos, int side,
    std::shared_ptr<ErrandOverlays> layers, std::function<void(int)> onFrame)
{
    const AvatarFrames& frames = east(clip);
    end = std::min(end, int(frames.size()));
    if (first >= end)
        co_return;
    const double t0 = m_queue.now();
    int shown = -1;
    while (true) {
        // The frame comes from the clock and not from a count, so a late wake skips frames and the
        // clip keeps its length. At 10 frames a second, starting at frame 3, 0.25 seconds in shows
        // frame 5.
        const int f = int((m_queue.now() - t0) * clip.fps) + first;
        if (f >= end)
            co_return;
        // The loop may wake several times within one frame; the pose and the callback still happen
        // once for it.
        if (f != shown) {
            layers->placePose(pos, side, frames[std::size_t(f)]);
            if (onFrame)
                onFrame(f);
            shown = f;
        }
        co_await sleep(step);
    }
}

Task<> ErrandRunner::run(DesktopItem item, ErrandGoal goal, std::shared_ptr<ErrandScene> scene,
    std::shared_ptr<ErrandOverlays> layers)
{
    // Lets the delayed removal of patch A in carry() tell this errand from a later one.
    const std::uint64_t errandId = ++m_errands;
    // standBeside() measures with this, so it is set before the first walk.
    body = { layers->bodyWidth(), layers->bodyHeight() };
    const Point centre { item.frame.midX(), item.frame.midY() };
    ErrandWalker* walker = dynamic_cast<ErrandWalker*>(scene.get());
    // The avatar's place is read before the errand moves it, since comeHome() walks back to it. A
    // scene scale of 0 counts as 0.25 here, the same floor as the overlays have.
    const Trip trip { item, goal, scene, layers, walker, scene->avatarScreenPoint(), centre,
        std::max(scene->artScale(), ErrandOverlay::minArtScale) };
    scene->beginErrand();
    layers->raise();
    // Set on every errand, also to neutral, because the layers keep the tint of the errand before.
    layers->setAvatarTint(walker ? walker->errandTint() : Tint::neutral());
    // Asked before the walk, so the picture can arrive while the avatar is on its way.
    std::shared_ptr<GhostPicture> ghost = askGhost(item);

    Task<Stand> approaching = approach(trip);
    Stand at = (co_await approaching).value_or(Stand { trip.start });
    Task<> picking = pickUp(trip, at, ghost);
    co_await picking;
    // The real item moves before anything is carried.
    Task<bool> delivering = deliver(trip);
    if (!(co_await delivering).value_or(false)) {
        // The real icon has not moved, so both patches come off to show it again before the avatar
        // goes home without the ghost.
        layers->setPatch(nullptr, Color::clear(), std::nullopt, "A");
        layers->setPatch(nullptr, Color::clear(), std::nullopt, "B");
        layers->clearGhost();
        Task<> back = comeHome(trip, at);
        co_await back;
        co_return;
    }
    Task<> lifting = lift(trip, at);
    co_await lifting;
    // A folder's centre is asked for only now, after the walk and the move, and not taken from the
    // goal.
    const Point dest = goal.folder ? DesktopSort::centre(*goal.folder, m_host) : goal.target;
    Task<Stand> carrying = carry(trip, at, dest, errandId);
    at = (co_await carrying).value_or(at);
    Task<> putting = putDown(trip, at, dest);
    co_await putting;
    Task<> back = comeHome(trip, at);
    co_await back;
}

std::shared_ptr<ErrandRunner::GhostPicture> ErrandRunner::askGhost(const DesktopItem& item)
{
    const Point centre { item.frame.midX(), item.frame.midY() };
    // Used when no screen holds the item's centre.
    double backing = 2;
    if (m_services) {
        for (const Screen& screen : m_services->screens()) {
            const Rect& f = screen.frame;
            if (screenHolds(f, centre)) {
                backing = screen.backingScaleFactor;
                break;
            }
        }
    }
    auto ghost = std::make_shared<GhostPicture>();
    if (m_services) {
        m_services->thumbnail(item.url, backing, [ghost](std::optional<Image> image) { ghost->answer(std::move(image)); });
        m_queue.after(thumbnailWait, [ghost] { ghost->answer(std::nullopt); });
    } else {
        // Answered at once, so awaitReady() does not wait for a picture nobody will send.
        ghost->answer(std::nullopt);
    }
    return ghost;
}

Point ErrandRunner::standBeside(const Trip& trip, Point spot, Point from, bool clip) const
{
    // The avatar stops short of the spot on the side it comes from. With a body 20 wide at scale 2
    // the reach is (10 + 1) * 2 + 32 = 54, so coming from x 100 to a spot at x 500 it stands at
    // 446. With a clip the feet are 32 points below the spot, otherwise half the body's height.
    const double reach = (body.width / 2 + 1) * trip.artScale + 32;
    return { spot.x >= from.x ? spot.x - reach : spot.x + reach, clip ? spot.y - 32 : spot.y - body.height / 2 * trip.artScale };
}

Task<ErrandRunner::Stand> ErrandRunner::approach(Trip trip)
{
    const Point stand = standBeside(trip, trip.centre, trip.start, bool(trip.layers->grab()));
    if (trip.walker) {
        Task<Point> walking = walk(*trip.walker, stand, std::nullopt, false, true, trip.layers, false);
        const Point pos = (co_await walking).value_or(stand);
        // Worked out again from where the walk really ended, which may not be the planned place.
        const int side = trip.centre.x >= pos.x ? 1 : -1;
        trip.walker->faceErrandSide(side);
        co_return Stand { pos, side };
    }
    int side = trip.centre.x >= trip.start.x ? 1 : -1;
    // The pointer to the local side stays valid because this coroutine waits here until the walk
    // has ended.
    Task<Point> walking = straightWalk(trip.start, stand, Gait {}, side, trip.layers, &side);
    const Point pos = (co_await walking).value_or(stand);
    co_return Stand { pos, side };
}

Task<> ErrandRunner::pickUp(Trip trip, Stand at, std::shared_ptr<GhostPicture> ghost)
{
    const DesktopItem& item = trip.item;
    const std::shared_ptr<ErrandOverlays>& layers = trip.layers;
    const std::optional<AvatarActionClip>& grab = layers->grab();
    if (grab)
        layers->placePose(at.pos, at.side, east(*grab).front());
    else
        layers->placeAvatar(at.pos, at.side, 0);
    // With y up, the label lies at lower y. An icon of 64 x 64 at (100, 200) gives a hole at (92,
    // 168), 80 wide and 104 high.
    const Rect hole { item.frame.minX() - holeSide, item.frame.minY() - holeBelow, item.frame.width + 2 * holeSide,
        item.frame.height + holeBelow + holeAbove };
    // The wallpaper pieces are fetched now but laid only further down, once the ghost can stand in
    // for the icon.
    const ErrandSnapshot snapshotA = trip.scene->snapshot(hole);
    std::optional<Rect> destinationHole;
    ErrandSnapshot snapshotB;
    if (!trip.goal.folder) {
        const Point target = trip.goal.target;
        // The same hole, moved as far as the item will move: a target 200 points right of the
        // centre puts it 200 points right. An item going into a folder gets no place of its own,
        // so it has no patch B.
        destinationHole = Rect { hole.x + target.x - trip.centre.x, hole.y + target.y - trip.centre.y, hole.width, hole.height };
        snapshotB = trip.scene->snapshot(*destinationHole);
    }
    if (auto pixels = m_host.iconPixels(item)) {
        // The offset keeps the pixels where they were around the item's centre, so a ghost placed
        // at that centre lies exactly over the icon.
        layers->setExactGhost(pixels->image, { pixels->rect.width, pixels->rect.height },
            { pixels->rect.midX() - trip.centre.x, pixels->rect.midY() - trip.centre.y });
    } else {
        if (!warnedScreenRecording) {
            warnedScreenRecording = true;
            logStep(m_log, "errand: the Desktop gives no picture of its icons; the ghost is a thumbnail");
        }
        Task<bool> waiting = GhostPicture::awaitReady(ghost);
        co_await waiting;
        // Tried in order: the thumbnail, the file's icon, then an empty image, which gives an
        // empty ghost. The thumbnail is moved out, as nothing reads it after this.
        Image picture = ghost->image ? std::move(*ghost->image)
            : m_services             ? m_services->fileIcon(item.url)
                                     : Image {};
        layers->setGhost(&picture, item.name);
    }
    if (grab) {
        const int contact = grab->contact;
        Task<> reachOut = playClip(*grab, 0, contact, at.pos, at.side, layers, {});
        co_await reachOut;
        // The ghost appears with the contact frame, when the hand touches the icon, and not while
        // the arm still reaches out.
        layers->placePose(at.pos, at.side, east(*grab)[std::size_t(contact)]);
        layers->placeGhost(trip.centre);
    } else {
        layers->placeGhost(handPoint(at.pos, at.side, trip.artScale));
    }
    // There is no await between placing the ghost and laying the patches, so no frame can show the
    // icon hidden and the ghost not yet there. Patch B must lie before deliver() moves the icon,
    // or the icon would show at the target ahead of the avatar.
    layers->setPatch(snapshotA.texture, snapshotA.fallback, hole, "A");
    if (destinationHole)
        layers->setPatch(snapshotB.texture, snapshotB.fallback, *destinationHole, "B");
    co_await pause(pickUpPause);
}

Task<bool> ErrandRunner::deliver(Trip trip)
{
    const DesktopItem& item = trip.item;
    const Point target = trip.goal.target;
    const std::string fileName = item.url.filename().string();
    // A file's move, its failure and a refusal are told where they happen: not again here.
    if (trip.goal.folder) {
        Task<Result<std::filesystem::path>> moving = m_mover->move(item.url, trip.goal.folder->url);
        std::optional<Result<std::filesystem::path>> moved = co_await moving;
        // No result at all counts as a failure, like an error.
        co_return moved&&* moved;
    }
    // Asked again although start() did so, since the walk has taken time and the answer may have
    // changed.
    if (!m_mover->mayMove())
        co_return false;
    if (auto failure = m_host.setPosition(fileName, target)) {
        m_log("errand: the Desktop could not move " + item.name + ": " + *failure + "; falling back to a drag");
        if (m_services) {
            Task<> dragging = m_services->drag(*this, item.name, trip.centre, target);
            co_await dragging;
        }
        // A drag is judged by where the icon lies afterwards: 3 points off in x and 4 in y is a
        // distance of 5, compared with the tolerance. An icon without a position counts as not
        // moved.
        auto now = m_host.position(fileName);
        const bool moved = now && std::hypot(now->x - target.x, now->y - target.y) <= dragTolerance;
        if (!moved)
            m_log("errand: could not move " + item.name);
        co_return moved;
    }
    m_log(placedLine(item.url, target.x, target.y));
    if (m_host.arrangement() == Arrangement::arranged)
        m_log("errand: the Desktop is sorted (arranged), so it may undo the move");
    co_return true;
}

Task<> ErrandRunner::lift(Trip trip, Stand at)
{
    const std::shared_ptr<ErrandOverlays>& layers = trip.layers;
    const Point handAt = handPoint(at.pos, at.side, trip.artScale);
    if (const std::optional<AvatarActionClip>& grab = layers->grab()) {
        const int n = int(east(*grab).size());
        const int c = grab->contact;
        // With 8 frames and contact at 3 this is 4, so frames 4 to 7 bring the ghost 1/4, 2/4, 3/4
        // and all of the way before easing. The floor of 1 avoids a division by zero when contact
        // is the last frame.
        const double lift = std::max(1, n - 1 - c);
        const Point from = trip.centre;
        Task<> lifting = playClip(*grab, c + 1, n, at.pos, at.side, layers,
            [&](int f) { layers->placeGhost(towards(from, handAt, smoothstep((f - c) / lift))); });
        co_await lifting;
    }
    // Needed after the clip too: a late wake can skip its last frame and leave the ghost short of
    // the hand.
    layers->placeGhost(handAt);
}

Task<ErrandRunner::Stand> ErrandRunner::carry(Trip trip, Stand at, Point dest, std::uint64_t errandId)
{
    const std::shared_ptr<ErrandOverlays>& layers = trip.layers;
    // The real icon has left its old place by now, so patch A goes after a second without waiting
    // for the walk to end. The weak pointer keeps this timer from holding the runner alive.
    m_queue.after(patchADelay, [self = weak_from_this(), layers, errandId] {
        auto runner = self.lock();
        // Only while this errand is the last one: a later errand's patch stays.
        if (runner && runner->m_errands == errandId)
            layers->setPatch(nullptr, Color::clear(), std::nullopt, "A");
    });
    // The drop clip decides the standing height here, as the grab clip did in approach().
    const Point stand = standBeside(trip, dest, at.pos, bool(layers->drop()));
    if (trip.walker) {
        Task<Point> walking = walk(*trip.walker, stand, at.pos, true, !layers->carry(), layers, true);
        const Point pos = (co_await walking).value_or(stand);
        const int side = dest.x >= pos.x ? 1 : -1;
        trip.walker->faceErrandSide(side);
        // The avatar may have turned at the end of the walk, so the ghost is put into the hand on
        // the new side.
        layers->placeGhost(handPoint(pos, side, trip.artScale));
        co_return Stand { pos, side };
    }
    int side = at.side;
    Task<Point> walking = straightWalk(at.pos, stand, Gait { true, true }, side, layers, &side);
    const Point pos = (co_await walking).value_or(stand);
    co_return Stand { pos, side };
}

Task<> ErrandRunner::putDown(Trip trip, Stand at, Point dest)
{
    const std::shared_ptr<ErrandOverlays>& layers = trip.layers;
    const std::optional<AvatarActionClip>& drop = layers->drop();
    const Point handAt = handPoint(at.pos, at.side, trip.artScale);
    if (drop) {
        const int c = drop->contact;
        Task<> putting = playClip(*drop, 0, c, at.pos, at.side, layers, [&](int f) {
            // With contact at frame 4, frames 0 to 3 give shares of 0, 0.25, 0.5 and 0.75; the
            // last stretch to the goal is left to what follows the clip.
            layers->placeGhost(towards(handAt, dest, smoothstep(double(f) / std::max(1, c))));
        });
        co_await putting;
        layers->placePose(at.pos, at.side, east(*drop)[std::size_t(c)]);
    }
    if (trip.goal.folder) {
        Task<> shrinking = shrink(drop ? dest : handAt, dest, layers);
        co_await shrinking;
    } else {
        // The real icon already lies under patch B. Taking the patch off and clearing the ghost
        // without an await between them swaps one for the other in the same frame.
        layers->setPatch(nullptr, Color::clear(), std::nullopt, "B");
    }
    layers->clearGhost();
    // Holds the contact frame for one frame's time, 0.1 seconds at 10 a second; the floor of 1
    // limits it to a second.
    co_await pause(drop ? 1 / std::max(1.0, drop->fps) : releasePause);
    if (drop) {
        Task<> rest = playClip(*drop, drop->contact + 1, int(east(*drop).size()), at.pos, at.side, layers, {});
        co_await rest;
    }
}

Task<> ErrandRunner::comeHome(Trip trip, Stand at)
{
    Task<> back = goHome(trip.walker, at.pos, trip.start, at.side, trip.layers);
    co_await back;
    // This also takes off patch A when the errand ended before its delay ran out.
    trip.layers->hide();
    trip.scene->endErrand();
    logStep(m_log, "errand: done");
}

}
