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

double smoothstep(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return std::clamp(u * u * (3 - 2 * u), 0.0, 1.0);
}

Point towards(Point from, Point to, double e) { return { from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e }; }

std::string whole(double value) { return std::to_string(std::int64_t(value)); }

const AvatarFrames& east(const AvatarActionClip& clip) { return clip.frames.at(AvatarDirection::east); }

// The item's picture, asked for at the start of an errand and waited for only when needed.
struct GhostPicture {
    std::optional<Image> image;
    bool ready = false;
    std::function<void()> waiter;

    void answer(std::optional<Image> picture)
    {
        if (ready)
            return;
        ready = true;
        image = std::move(picture);
        if (auto wake = std::exchange(waiter, nullptr))
            wake();
    }
};

Task<bool> ready(std::shared_ptr<GhostPicture> ghost)
{
    if (ghost->ready)
        co_return true;
    auto start = [ghost](std::function<void(bool)> resume) { ghost->waiter = [resume] { resume(true); }; };
    co_return co_await awaitCallback<bool>(start);
}

}

Task<> ErrandRunner::pause(double seconds) { co_await sleep(seconds); }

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
        const int f = int((m_queue.now() - t0) * clip.fps) + first;
        if (f >= end)
            co_return;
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
    const std::uint64_t errandId = ++m_errands;
    const Point target = goal.target;
    const double a = std::max(scene->artScale(), ErrandOverlay::minArtScale);
    body = { layers->bodyWidth(), layers->bodyHeight() };
    const double w = body.width;
    const double h = body.height;
    const Point start = scene->avatarScreenPoint();
    scene->beginErrand();
    layers->raise();

    const Point centre { item.frame.midX(), item.frame.midY() };
    double backing = 2;
    if (m_services.screens) {
        for (const Screen& screen : m_services.screens()) {
            const Rect& f = screen.frame;
            if (centre.x >= f.minX() && centre.x < f.maxX() && centre.y >= f.minY() && centre.y < f.maxY()) {
                backing = screen.backingScaleFactor;
                break;
            }
        }
    }
    auto ghost = std::make_shared<GhostPicture>();
    if (m_services.thumbnail) {
        m_services.thumbnail(item.url, backing, [ghost](std::optional<Image> image) { ghost->answer(std::move(image)); });
        m_queue.after(thumbnailWait, [ghost] { ghost->answer(std::nullopt); });
    } else {
        ghost->answer(std::nullopt);
    }

    const double reach = (w / 2 + 1) * a + 32;
    const std::optional<AvatarActionClip>& grab = layers->grab();
    const std::optional<AvatarActionClip>& drop = layers->drop();
    auto standY = [&](double y, bool clip) { return clip ? y - 32 : y - h / 2 * a; };
    auto hand = [&](Point p, int s) { return Point { p.x + s * reach, p.y + h / 2 * a }; };
    ErrandWalker* walker = dynamic_cast<ErrandWalker*>(scene.get());

    // The approach.
    Point pos = start;
    int side = 1;
    if (walker) {
        const Point stand { centre.x >= start.x ? centre.x - reach : centre.x + reach, standY(centre.y, bool(grab)) };
        Task<Point> approach = walk(*walker, stand, std::nullopt, false, true, layers, false);
        pos = (co_await approach).value_or(stand);
        side = centre.x >= pos.x ? 1 : -1;
        walker->faceErrandSide(side);
    } else {
        const int side0 = centre.x >= start.x ? 1 : -1;
        const Point stand { centre.x - side0 * reach, standY(centre.y, bool(grab)) };
        side = side0;
        Task<Point> approach = straightWalk(start, stand, Gait {}, side0, layers, &side);
        pos = (co_await approach).value_or(stand);
    }

    // The pick-up.
    if (grab)
        layers->placePose(pos, side, east(*grab).front());
    else
        layers->placeAvatar(pos, side, 0);
    const Rect hole { item.frame.minX() - holeSide, item.frame.minY() - holeBelow, item.frame.width + 2 * holeSide,
        item.frame.height + holeBelow + holeAbove };
    const ErrandSnapshot snapshotA = scene->snapshot(hole);
    std::optional<Rect> destinationHole;
    ErrandSnapshot snapshotB;
    if (!goal.folder) {
        destinationHole = Rect { hole.x + target.x - centre.x, hole.y + target.y - centre.y, hole.width, hole.height };
        snapshotB = scene->snapshot(*destinationHole);
    }
    if (auto pixels = m_host.iconPixels(item)) {
        layers->setExactGhost(pixels->image, { pixels->rect.width, pixels->rect.height },
            { pixels->rect.midX() - centre.x, pixels->rect.midY() - centre.y });
    } else {
        if (!warnedScreenRecording) {
            warnedScreenRecording = true;
            m_log("errand: the Desktop gives no picture of its icons; the ghost is a thumbnail");
        }
        Task<bool> waiting = ready(ghost);
        co_await waiting;
        Image picture = ghost->image ? std::move(*ghost->image)
            : m_services.fileIcon       ? m_services.fileIcon(item.url)
                                        : Image {};
        layers->setGhost(&picture, item.name);
    }
    if (grab) {
        const int contact = grab->contact;
        Task<> reachOut = playClip(*grab, 0, contact, pos, side, layers, {});
        co_await reachOut;
        layers->placePose(pos, side, east(*grab)[std::size_t(contact)]);
        layers->placeGhost(centre);
    } else {
        layers->placeGhost(hand(pos, side));
    }
    layers->setPatch(snapshotA.texture, snapshotA.fallback, hole, "A");
    if (destinationHole)
        layers->setPatch(snapshotB.texture, snapshotB.fallback, *destinationHole, "B");
    co_await pause(pickUpPause);

    // The delivery: the real item moves before anything is carried.
    const std::string fileName = item.url.filename().string();
    bool moved = true;
    if (goal.folder) {
        auto into = DesktopSort::move(item.url, goal.folder->url,
            m_services.moveSteps ? *m_services.moveSteps : MoveSteps::system());
        if (into) {
            m_log("sort: " + fileName + " \u2192 " + goal.folder->url.filename().string());
        } else {
            m_log("sort: couldn't move " + fileName + ": " + into.error().message);
            moved = false;
        }
    } else if (auto failure = m_host.setPosition(fileName, target)) {
        m_log("errand: the Desktop could not move " + item.name + ": " + *failure + "; falling back to a drag");
        if (m_services.drag) {
            Task<> dragging = m_services.drag(*this, item.name, centre, target);
            co_await dragging;
        }
        auto now = m_host.position(fileName);
        moved = now && std::hypot(now->x - target.x, now->y - target.y) <= dragTolerance;
        if (!moved)
            m_log("errand: could not move " + item.name);
    } else {
        m_log("errand: moved " + item.name + " to (" + whole(target.x) + ", " + whole(target.y) + ") with desktop position");
        if (m_host.arrangement() == Arrangement::arranged)
            m_log("errand: the Desktop is sorted (arranged), so it may undo the move");
    }
    if (!moved) {
        layers->setPatch(nullptr, Color::clear(), std::nullopt, "A");
        layers->setPatch(nullptr, Color::clear(), std::nullopt, "B");
        layers->clearGhost();
        Task<> back = goHome(walker, pos, start, side, layers);
        co_await back;
        layers->hide();
        scene->endErrand();
        m_log("errand: done");
        co_return;
    }

    // The lift.
    if (grab) {
        const int n = int(east(*grab).size());
        const int c = grab->contact;
        const double lift = std::max(1, n - 1 - c);
        const Point handAt = hand(pos, side);
        Task<> lifting = playClip(*grab, c + 1, n, pos, side, layers,
            [&](int f) { layers->placeGhost(towards(centre, handAt, smoothstep((f - c) / lift))); });
        co_await lifting;
    }
    layers->placeGhost(hand(pos, side));

    // The carry.
    const Point dest = goal.folder ? DesktopSort::centre(*goal.folder, m_host) : target;
    m_queue.after(patchADelay, [self = weak_from_this(), layers, errandId] {
        auto runner = self.lock();
        // Only while this errand is the last one: a later errand's patch stays.
        if (runner && runner->m_errands == errandId)
            layers->setPatch(nullptr, Color::clear(), std::nullopt, "A");
    });
    const Point carryStand { dest.x >= pos.x ? dest.x - reach : dest.x + reach, standY(dest.y, bool(drop)) };
    if (walker) {
        Task<Point> carrying = walk(*walker, carryStand, pos, true, !layers->carry(), layers, true);
        pos = (co_await carrying).value_or(carryStand);
        side = dest.x >= pos.x ? 1 : -1;
        walker->faceErrandSide(side);
        layers->placeGhost(hand(pos, side));
    } else {
        Task<Point> carrying = straightWalk(pos, carryStand, Gait { true, true }, side, layers, &side);
        pos = (co_await carrying).value_or(carryStand);
    }

    // The drop.
    const Point handAt = hand(pos, side);
    if (drop) {
        const int c = drop->contact;
        Task<> putting = playClip(*drop, 0, c, pos, side, layers, [&](int f) {
            layers->placeGhost(towards(handAt, dest, smoothstep(double(f) / std::max(1, c))));
        });
        co_await putting;
        layers->placePose(pos, side, east(*drop)[std::size_t(c)]);
    }
    if (goal.folder) {
        Task<> shrinking = shrink(drop ? dest : handAt, dest, layers);
        co_await shrinking;
    } else {
        layers->setPatch(nullptr, Color::clear(), std::nullopt, "B");
    }
    layers->clearGhost();
    co_await pause(drop ? 1 / std::max(1.0, drop->fps) : releasePause);
    if (drop) {
        Task<> rest = playClip(*drop, drop->contact + 1, int(east(*drop).size()), pos, side, layers, {});
        co_await rest;
    }

    // Home.
    Task<> back = goHome(walker, pos, start, side, layers);
    co_await back;
    layers->hide();
    scene->endErrand();
    m_log("errand: done");
}

}
