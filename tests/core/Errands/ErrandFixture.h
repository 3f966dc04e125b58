/*
 * Gives tests a whole errand runner whose time, Desktop, screens and scenes they control. Nothing
 * timed happens until a test advances the queue; then walks arrive and the runner's tasks go on.
 * The scenes keep lists of the calls they get, the log goes into a list of lines, and the overlays
 * can be asked where the avatar is shown. A test that needs layers sets them up before it asks for
 * the avatar.
 */
#pragma once

// A runner on a virtual clock with the scripted Desktop host, errand layers over one or two
// screens, and scenes whose answers a test sets.

#include "core/Errands/ErrandOverlays.h"
#include "core/Errands/ErrandRunner.h"
#include "core/World/ErrandScene.h"
#include "core/World/ErrandWalker.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/stage/SpriteNode.h"
#include "tests/core/Errands/TestConsent.h"
#include "tests/support/ScriptedDesktopHost.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace dioravel::test {

// Frames of w x h art pixels, each a solid colour that tells them apart.
inline AvatarFrames solidFrames(int count, int w = 4, int h = 6)
{
    AvatarFrames frames;
    for (int i = 0; i < count; ++i) {
        Image image = Image::blank(w, h);
        for (std::size_t p = 0; p < image.pixels.size(); p += 4) {
            // Frame 0 has red 10, frame 1 red 11 and so on; one byte holds this for up to 246
            // frames. Each call starts at 10 again, so frames of two animations can look alike and
            // differ only as textures.
            image.pixels[p] = std::uint8_t(10 + i);
            image.pixels[p + 3] = 255;
        }
        frames.push_back(Texture::make(std::move(image)));
    }
    return frames;
}

// Only the east side has frames; a test that needs another direction must add it.
inline AvatarActionClip clip(int frames, int contact, double fps)
{
    AvatarActionClip clip;
    clip.frames[AvatarDirection::east] = solidFrames(frames);
    clip.contact = contact;
    clip.fps = fps;
    return clip;
}

// A small avatar with one idle frame and eight run frames. Its feet are at the middle of the
// cell's bottom edge, with y counted from the top: (2, 6) in a cell of 4 x 6.
inline AvatarSet testAvatar()
{
    AvatarSet set;
    set.id = "test";
    set.anims[std::size_t(AvatarAnim::idle)] = solidFrames(1);
    set.anims[std::size_t(AvatarAnim::run)] = solidFrames(8);
    set.fpsByAnim[std::size_t(AvatarAnim::run)] = 14;
    set.cellSize = { 4, 6 };
    set.feet = { 2, 6 };
    set.bodyWidth = 2;
    set.bodyHeight = 4;
    return set;
}

// Screens stand on y 0 and the visible part is the whole frame. The name comes from x, so screens
// placed side by side have different names.
inline Screen screenAt(double x, double width = 1000, double height = 800)
{
    Screen screen;
    screen.frame = { x, 0, width, height };
    screen.visibleFrame = screen.frame;
    screen.name = "test-" + std::to_string(int(x));
    return screen;
}

class FakeScene : public ErrandScene {
public:
    explicit FakeScene(Rect screen)
        : rect(screen)
    {
    }
    Rect rect;
    double scale = 2;
    Point avatar { 100, 100 };
    std::vector<std::string> calls;

    Rect screenRect() const override { return rect; }
    double artScale() const override { return scale; }
    Point avatarScreenPoint() const override { return avatar; }
    void beginErrand() override { calls.push_back("begin"); }
    void endErrand() override { calls.push_back("end"); }
    // There is no picture here, only a plain green, whatever rectangle is asked for.
    ErrandSnapshot snapshot(const Rect&) const override { return { nullptr, Color { 0, 0.5, 0, 1 } }; }
};

// A scene whose own avatar walks: it arrives after `travel` seconds unless `arrives` is off, then
// stands at `arrivesAt` (the goal itself when not set).
class FakeWalkerScene final : public FakeScene, public ErrandWalker {
public:
    FakeWalkerScene(Rect screen, MainQueue& queue)
        : FakeScene(screen)
        , m_queue(queue)
    {
    }
    // Set these before the walk starts: they are read then, and a later change doesn't touch a
    // walk under way.
    double travel = 1;
    bool arrives = true;
    std::optional<Point> arrivesAt;
    Point feet { 100, 100 };
    TexturePtr texture = solidFrames(1).front();
    std::optional<ErrandCover> cover;
    Tint tint;
    std::vector<std::string> walks;

    void errandWalk(Point to, bool, bool, std::function<void()> done) override { begin(to, std::move(done)); }
    ErrandPose errandPose() const override { return { feet, texture, false, 1, cover, tint }; }
    Point errandFeet() const override { return feet; }
    Tint errandTint() const override { return tint; }
    // Ends a walk early: the feet stay where they are, and the callback runs now unless it already
    // has. With `arrives` off this is the only way a walk gets to call back.
    void finishErrandWalk() override
    {
        walks.push_back("finish");
        m_arrival.cancel();
        // The callback is taken out of the member before it runs, so it runs once at most and may
        // itself start the next walk.
        if (auto done = std::exchange(m_done, nullptr))
            done();
    }
    // Home is the base scene's `avatar` point. The walk is written down like any other, and
    // `arrivesAt` applies to it too.
    void walkErrandHome(bool, std::function<void()> done) override { begin(avatar, std::move(done)); }
    void faceErrandSide(int side) override { walks.push_back("face " + std::to_string(side)); }
    bool errandActive() const override { return false; }

private:
    // Starts a walk to a point. The goal is written down even if the feet are to end elsewhere,
    // and the feet jump to the end when the time is up, with no places between.
    void begin(Point to, std::function<void()> done)
    {
        walks.push_back("walk to " + std::to_string(int(to.x)) + "," + std::to_string(int(to.y)));
        m_done = std::move(done);
        if (!arrives)
            return;
        Point end = arrivesAt.value_or(to);
        m_arrival = m_queue.after(travel, [this, end] {
            feet = end;
            if (auto finished = std::exchange(m_done, nullptr))
                finished();
        });
    }

    MainQueue& m_queue;
    std::function<void()> m_done;
    SourceHandle m_arrival;
};

// Members are built in the order they stand in, and the runner's initialiser uses the queue, the
// host, the log and the consent, so it has to stay below them. The log keeps a pointer to this
// fixture and writes to its `lines`.
struct ErrandFixture {
    VirtualClock clock;
    MainQueue queue { clock };
    TempFolder desktop;
    ScriptedDesktopHost host { desktop.path() };
    std::vector<std::string> lines;
    AvatarSet avatar = testAvatar();
    ErrandLog log = [this](std::string_view line) { lines.emplace_back(line); };
    TestConsent consent;
    std::shared_ptr<ErrandRunner> runner = std::make_shared<ErrandRunner>(queue, host, log, consent.mover(queue, desktop.path(), log));

    ErrandFixture()
    {
        Image picture = Image::blank(8, 8);
        host.pixels = IconPixels { picture, { 0, 0, 8, 8 } };
    }

    // A new runner whose files move through this mover, or one with these services; it keeps the
    // layers and scenes of the one before.
    void moveThrough(std::shared_ptr<DesktopMover> mover, ErrandServices* services = nullptr)
    {
        // Only the layers and scenes are carried over, the rest of the runner's state starts
        // afresh. A pointer or reference taken to the earlier runner doesn't follow, so call this
        // before taking one.
        auto next = std::make_shared<ErrandRunner>(queue, host, log, std::move(mover), services);
        next->overlays = runner->overlays;
        next->scenes = runner->scenes;
        runner = std::move(next);
    }
    void moveWith(DesktopMover::Services services) { moveThrough(consent.mover(queue, desktop.path(), log, std::move(services))); }

    // Layers over the given screens, all at one art scale.
    void layers(const std::vector<Screen>& screens, double scale = 2)
    {
        std::vector<ErrandOverlays::ScreenScale> pairs;
        for (const Screen& screen : screens)
            pairs.push_back({ screen, scale });
        // Replaces the whole set of layers, so a second call drops what the first one's layers
        // showed.
        runner->overlays = std::make_shared<ErrandOverlays>(pairs, avatar);
    }

    // The avatar's feet on the overlay that shows it, in global points.
    std::optional<Point> shownAvatar() const
    {
        // An overlay's positions count from its own screen's corner, so that corner is added back:
        // x 20 on a screen at 1000 gives 1020. The result is the drawn place, which snaps to whole
        // art pixels and can differ a little from the point asked for. Nothing is returned when
        // the avatar is hidden on every overlay.
        for (const auto& overlay : runner->overlays->overlays()) {
            if (!overlay->avatar().isHidden())
                return Point { overlay->avatar().position().x + overlay->screenFrame().minX(),
                    overlay->avatar().position().y + overlay->screenFrame().minY() };
        }
        return std::nullopt;
    }
};

}
