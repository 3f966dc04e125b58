/*
 * Turns the last drawn frame of each window into a PNG and hands it to the keeper, in two halves
 * joined by the background queue. On the main thread writeAll() records a request, tryPass() waits
 * for frames and buffers, and pass() copies pixels and queues jobs that convert, write and show
 * them. Those jobs hold shared pointers and copies instead of this object, so they may outlive it.
 * Requests merge while a retry or a workspace sync is pending.
 */
#include "core/App/Sync/WallpaperSnapshot.h"

#include "core/App/Run/WallpaperWindow.h"
#include "core/App/Settings/AppLog.h"
#include "core/App/Sync/DesktopPictureKeeper.h"
#include "core/App/Sync/SnapshotBuffers.h"
#include "platform/display/Screen.h"
#include "platform/display/View.h"
#include "platform/image/Image.h"
#include "platform/runloop/MainQueue.h"
#include "platform/stage/ShownArt.h"

#include <openssl/sha.h>

#include <cmath>

namespace dioravel {

namespace {

bool forces(std::string_view reason)
{
    return reason == "start" || reason == "screens changed" || reason == "scene swap";
}

}

WallpaperSnapshot::WallpaperSnapshot(MainQueue& queue, std::shared_ptr<DesktopPictureKeeper> keeper,
    Background background, std::function<void()> waitIdle)
    : m_queue(queue)
    , m_keeper(std::move(keeper))
    , m_background(std::move(background))
    , m_waitIdle(std::move(waitIdle))
    , m_buffers(std::make_shared<SnapshotBuffers>())
{
}

WallpaperSnapshot::~WallpaperSnapshot()
{
    // The callbacks of these three capture this, so they must not fire once the object is gone.
    // The user's pictures are put back by stop(), not here.
    m_timer.cancel();
    m_spacesSync.cancel();
    m_passRetry.cancel();
}

void WallpaperSnapshot::start(bool enabled, std::weak_ptr<const ShownWindows> windows)
{
    m_enabled = enabled;
    // The flag is stored before this test, so start(false) on a running sync leaves the timer
    // ticking but makes writeAll() turn new requests away.
    if (!m_enabled || m_timer.active())
        return;
    m_windows = std::move(windows);
    m_started = true;
    // Queued ahead of the first write, so the keeper has started before any job asks it to show a
    // file.
    m_background([keeper = m_keeper] { keeper->start(); });
    m_timer = m_queue.every(tickInterval, [this] { tickOnce(); });
    writeAll("start");
}

void WallpaperSnapshot::tickOnce()
{
    // Any accepted request resets the count, so a timer write comes ten ticks after the last
    // request of whatever kind.
    if (++m_ticksSinceWrite >= ticksPerWrite && m_enabled)
        writeAll("timer");
}

std::string WallpaperSnapshot::placeKey(std::size_t index)
{
    return "screen" + std::to_string(index);
}

std::string WallpaperSnapshot::key(const std::vector<std::uint8_t>& edid, std::size_t index)
{
    if (edid.empty())
        return placeKey(index);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(edid.data(), edid.size(), digest);
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // Uses the first 16 of the digest's 32 bytes, two digits each with the high half first: 0x3F
    // becomes "3F". The dashes before bytes 4, 6, 8 and 10 give the groups.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

std::filesystem::path WallpaperSnapshot::nextFile(const std::string& key)
{
    // A key not seen before is inserted as false, hence "-a" first. Alternating leaves the file of
    // the previous write whole while the next one is written.
    bool useB = m_useB[key];
    m_useB[key] = !useB;
    return m_keeper->folder() / (key + (useB ? "-b.png" : "-a.png"));
}

void WallpaperSnapshot::writeAll(std::string_view reason)
{
    if (!m_enabled || !m_windows)
        return;
    m_ticksSinceWrite = 0;
    m_passReason = reason;
    // Stays set until pass() takes it, so a "timer" request that joins a waiting "scene swap" does
    // not weaken it. The reason itself is overwritten by the latest request and serves only the
    // log.
    m_passForced = m_passForced || forces(reason);
    if (!m_passRetry.active())
        tryPass();
}

std::vector<WallpaperWindow*> WallpaperSnapshot::shownNow() const
{
    auto shown = m_windows ? m_windows->lock() : nullptr;
    return shown ? shown->shownWindows() : std::vector<WallpaperWindow*> {};
}

void WallpaperSnapshot::tryPass()
{
    std::vector<std::size_t> sizes;
    bool framesDue = false;
    for (WallpaperWindow* window : shownNow()) {
        if (!window || !window->scene())
            continue;
        const View& view = window->skView();
        if (std::size_t bytes = view.lastFrameBytes())
            sizes.push_back(bytes);
        else
            framesDue = framesDue || view.drawsFrames();
    }
    // Orders nothing while earlier orders are open: lacking() sees only free buffers, so asking
    // again each frame would order the same sizes over and over.
    if (!m_buffers->expecting()) {
        for (std::size_t bytes : m_buffers->lacking(sizes)) {
            // Counted before the job is queued, because make() may finish on the other thread at
            // once and takes one off the count.
            m_buffers->expect();
            m_background([buffers = m_buffers, bytes] { buffers->make(bytes); });
        }
    }
    bool ready = !framesDue && m_buffers->lacking(sizes).empty();
    // After 30 frames of waiting the pass goes ahead with whatever is there; pass() sets the count
    // back to zero.
    if (!ready && m_passWaits < maxPassWaits) {
        ++m_passWaits;
        m_passRetry = m_queue.onNextFrame([this] { tryPass(); });
        return;
    }
    pass();
}

void WallpaperSnapshot::pass()
{
    m_passWaits = 0;
    std::string reason = std::exchange(m_passReason, {});
    bool forced = std::exchange(m_passForced, false);
    std::vector<WallpaperWindow*> windows = shownNow();
    std::vector<Screen> screens;
    for (WallpaperWindow* window : windows) {
        if (window)
            screens.push_back(window->targetScreen());
    }
    double flipAt = primaryHeight(screens);
    std::vector<DesktopPictureKeeper::Piece> pieces;
    for (std::size_t index = 0; index < windows.size(); ++index) {
        WallpaperWindow* window = windows[index];
        if (!window || !window->scene())
            continue;
        const Screen& screen = window->targetScreen();
        // The index counts windows without a scene too, so a screen's fallback key does not shift
        // when another screen has nothing to show.
        std::string displayKey = key(edidOf ? edidOf(screen) : std::vector<std::uint8_t> {}, index);
        View& view = window->skView();
        // Filled on the background thread, before the jobs that read it.
        auto picture = std::make_shared<Image>();
        auto shown = std::make_shared<ShownArt>();
        if (std::size_t bytes = view.lastFrameBytes())
            shown->art.pixels = m_buffers->take(bytes);
        // Without a copied frame the buffer goes back to the pool, unless take() found none and
        // there is no memory to return. The view is then rendered here, on the main thread.
        if (!view.copyLastFrame(*shown)) {
            if (shown->art.pixels.capacity() > 0)
                m_buffers->give(std::move(shown->art.pixels));
            // A null `shown` tells the job below that the picture is already filled.
            shown.reset();
            Result<Image> image = view.render();
            if (!image) {
                AppLog::debug("wallpaper sync: could not render screen " + displayKey);
                continue;
            }
            *picture = std::move(*image);
        }
        std::filesystem::path file = nextFile(displayKey);
        // With flipAt 1080 and scale 2, a frame at (1920, 180) that is 900 points high lands at x
        // 3840 and y (1080 - 180 - 900) * 2 = 0.
        double scale = screen.backingScaleFactor;
        // Root pixels from the top-left corner; screen frames are in points from the bottom-left.
        pieces.push_back({ picture, int(std::lround(screen.frame.x * scale)),
            int(std::lround((flipAt - screen.frame.y - screen.frame.height) * scale)) });
        m_background([keeper = m_keeper, buffers = m_buffers, shown, picture, file, displayKey,
                         formerKey = placeKey(index), output = screen.name, why = reason] {
            if (shown) {
                *picture = shown->picture();
                // Returned before the PNG is written, so the next pass need not wait for the disk.
                buffers->give(std::move(shown->art.pixels));
            }
            // The keeper hears only of files that were written; after a failure this screen's
            // show() is skipped.
            if (!ImageIO::writePng(file, *picture))
                return;
            keeper->adoptKey(formerKey, displayKey);
            keeper->show(displayKey, output, file);
            AppLog::debug("wallpaper sync (" + why + "): " + file.filename().string() + " "
                + std::to_string(picture->width) + "x" + std::to_string(picture->height));
        });
    }
    // Queued after every picture job, so all the pieces are filled by the time it reads them.
    if (!pieces.empty())
        m_background([keeper = m_keeper, pieces = std::move(pieces)] { keeper->showOnRoot(pieces); });
    scheduleSpacesSync(forced);
}

void WallpaperSnapshot::scheduleSpacesSync(bool force)
{
    m_spacesSyncForced = m_spacesSyncForced || force;
    // The delay runs from the first request and is not restarted by later ones; a single forced
    // request makes the shared sync forced.
    if (m_spacesSync.active())
        return;
    m_spacesSync = m_queue.after(spacesSyncDelay, [this] {
        bool forced = std::exchange(m_spacesSyncForced, false);
        if (!m_timer.active())
            return;
        m_background([keeper = m_keeper, forced, now = m_queue.now()] { keeper->syncSpaces(forced, now); });
    });
}

void WallpaperSnapshot::stop()
{
    m_timer.cancel();
    m_spacesSync.cancel();
    m_passRetry.cancel();
    if (!m_started)
        return;
    m_started = false;
    // The order matters: the cancelled timers can queue nothing more, the jobs already queued run
    // out, and only then are the pictures restored. Otherwise a late show() could put a snapshot
    // back over the user's picture. A stop without a start, or a second one, returns before this.
    m_waitIdle();
    m_keeper->restore();
}

}
