/*
 * Runs the errands that move Desktop files: carrying by click, timed sorting and fishing. setUp()
 * builds the runners once the user has allowed errands; until then a watch on the settings' folder
 * leads back to it. Both runners share one mover and get their scenes, overlays and frame readers
 * from wire(). When windows or scenes change, rewire() takes the frame readers away at once and
 * wires again only when both runners are free. The runner also holds this object as its scene
 * source, a link the destructor cuts.
 */
#include "core/App/Run/DesktopErrands.h"

#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/WallpaperWindow.h"
#include "core/Errands/DesktopSort.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/Errands/ErrandDrag.h"
#include "core/Errands/ErrandOverlays.h"
#include "core/Lake/FishingOverlays.h"
#include "core/Lake/LakeScene.h"
#include "core/World/ErrandScene.h"
#include "platform/base/Log.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopMoverLock.h"
#include "platform/desktop/IconArt.h"
#include "platform/desktop/QuotedPath.h"
#include "platform/desktop/Thumbnails.h"
#include "platform/display/Display.h"
#include "platform/display/View.h"
#include "platform/runloop/WorkerPool.h"

#include <cmath>
#include <utility>

namespace dioravel {

namespace {

// Messages name the user's files, whose names may hold a line break.
void errandLog(std::string_view message)
{
    Log::tagged("havrelle", oneLine(message));
}

// Drawn at scale 1, unselected and without a thumbnail. If the file cannot be examined,
// is_directory() gives false and the icon is that of a file, not a folder.
Image drawnFileIcon(const std::filesystem::path& file)
{
    std::error_code error;
    bool folder = std::filesystem::is_directory(file, error);
    std::string name = file.filename().string();
    return IconArt::draw({ name, iconKindOf(name, folder), nullptr, false }, 1);
}

// The window's last frame under a screen rectangle (global points, y up), at its own pixels.
std::function<TexturePtr(const Rect&)> framesOf(View& view, const Screen& screen)
{
    return [&view, screen](const Rect& rect) -> TexturePtr {
        const double b = screen.backingScaleFactor;
        // Pixel rows count down from the top, so the top edge comes from maxY. Left and top round
        // down, right and bottom round up, so that the box covers the whole rectangle. On a screen
        // with minX 0, maxY 900 and scale 2, x from 10 to 60.25 and y from 100 to 150 give left
        // 20, top 1500, right 121 and bottom 1600.
        PixelBox box { int(std::floor((rect.minX() - screen.frame.minX()) * b)),
            int(std::floor((screen.frame.maxY() - rect.maxY()) * b)), int(std::ceil((rect.maxX() - screen.frame.minX()) * b)),
            int(std::ceil((screen.frame.maxY() - rect.minY()) * b)) };
        PixelBox inside = box.intersected({ 0, 0, view.pixelWidth(), view.pixelHeight() });
        // Only a rectangle wholly on the screen: a part would be stretched over the whole.
        if (inside.left != box.left || inside.top != box.top || inside.right != box.right || inside.bottom != box.bottom)
            return nullptr;
        auto pixels = view.lastScenePixels(box);
        return pixels ? Texture::make(std::move(*pixels)) : nullptr;
    };
}

}

DesktopErrands::DesktopErrands(MainQueue& queue, Display& display, Desktop& desktop, Thumbnails& thumbnails,
    DesktopSortSettings& settings)
    : m_queue(queue)
    , m_display(display)
    , m_desktop(desktop)
    , m_thumbnails(thumbnails)
    , m_settings(settings)
    , m_shake(queue, desktop)
{
}

DesktopErrands::~DesktopErrands()
{
    // Both queued jobs hold a plain this, so they are cancelled before anything else goes.
    m_consentCheck.cancel();
    m_fishing.cancel();
    // A running errand may keep the runner a while longer.
    if (m_runner)
        m_runner->sceneSource = nullptr;
}

void DesktopErrands::waitForConsent(AppDelegate& delegate)
{
    // setUp() can come here many times while consent is missing; the exchange lets the message out
    // once, and the test below keeps it to one watch.
    if (!std::exchange(m_waitingForConsent, true)) {
        Log::line("Folder errands are waiting for your consent to move files on the Desktop: switch on \"Let the avatar "
                  "move files on my Desktop\" in the studio's Errands card, or run dioravel-core --ask-accessibility. "
                  "They start by themselves once allowed.");
    }
    if (m_consentWatch)
        return;
    // The watch is not ended from its own report: the look comes from the queue.
    m_consentWatch = std::make_unique<FolderWatch>(m_queue, m_settings.file().parent_path(), [this, &delegate] {
        // Any change in the settings' folder leads here, not just the consent switch. If errands
        // are still not allowed, setUp() returns to waitForConsent(), which then finds the message
        // given and the watch in place.
        m_consentCheck = m_queue.after(0, [this, &delegate] { setUp(delegate); });
    });
}

void DesktopErrands::setUp(AppDelegate& delegate)
{
    // A runner that exists means the set-up is complete, so the launch, the consent watch and
    // goFishing() may each call this.
    if (m_runner)
        return;
    if (!m_settings.errandsAllowed()) {
        waitForConsent(delegate);
        return;
    }
    m_consentWatch.reset();
    m_waitingForConsent = false;
    // Both runners move files through one mover, which moves them only while the user allows it
    // and this copy of the program holds the Desktop's lock: a withdrawal stops the next move.
    m_movePool = std::make_unique<WorkerPool>(m_queue, 1, "desktop-mover");
    DesktopMover::Services moves;
    moves.pool = m_movePool.get();
    moves.host = &m_desktop;
    auto mover = std::make_shared<DesktopMover>(m_queue, m_desktop.folder(), errandLog, m_settings,
        std::make_unique<DesktopMoverLock>(DesktopMoverLock::fileFor(m_desktop.folder())), std::move(moves));
    // Takes a copy of the shared mover, so it has to come before the next line, which moves the
    // pointer away.
    m_fisher = std::make_shared<FishingRunner>(m_queue, m_desktop, errandLog, mover);
    m_runner = std::make_shared<ErrandRunner>(m_queue, m_desktop, errandLog, std::move(mover), this);
    m_taker = std::make_unique<ManualErrands>(m_settings, *m_runner, *m_fisher, m_shake, errandLog);
    m_input = std::make_unique<ErrandInput>(m_queue, m_desktop, *m_taker, errandLog);
    // Asked for before the watcher starts, so that the scenes and overlays come ahead of the first
    // timed errand.
    rewire(delegate);
    Log::line("Folder errands on (2.5D worlds): click an item on the Desktop, then double-click an empty spot to "
              "move it there, or a folder to put it inside.");
    std::string folders;
    for (const DesktopSort::Rule& rule : DesktopSort::rules())
        folders.append(folders.empty() ? "" : ", ").append(rule.folder);
    Log::line("Fishing on (lake): loose Desktop files get hooked and flung into " + folders + " on the Desktop.");
    m_watcher = std::make_unique<DesktopSortWatcher>(m_queue, m_settings);
    // Both runners are handed over before start(), so the watcher has them from its first round.
    m_watcher->errands = m_runner;
    m_watcher->fisher = m_fisher;
    m_watcher->start(DesktopSortWatcher::interval);
    Log::line(m_settings.autoSort() ? "Auto sort on: the avatar carries loose Desktop files into their folders, one errand at a time."
                                    : "Auto sort off.");
}

// Without the user's consent a click is the Desktop's own: it opens what it opens.
bool DesktopErrands::press(const Click& click) { return m_input && m_settings.errandsAllowed() && m_input->press(click); }

void DesktopErrands::rewire(AppDelegate& delegate)
{
    if (!m_runner)
        return;
    // The windows the scenes were wired to are gone: their frames can no longer be read, also not
    // by an errand under way. It keeps its layers until it ends.
    unwire();
    // wire() replaces the overlays of both runners, so it waits for the one and then for the
    // other.
    m_runner->whenFree([this, &delegate] { m_fisher->whenFree([this, &delegate] { wire(delegate); }); });
}

Result<void> DesktopErrands::goFishing(AppDelegate& delegate)
{
    if (!m_settings.errandsAllowed()) {
        return Error { "Fishing is off: the avatar may not move files on your Desktop yet. Switch on \"Let the avatar "
                       "move files on my Desktop\" in the studio's Errands card, or run dioravel-core "
                       "--ask-accessibility, then try again." };
    }
    // Consent was checked just above, so after this call m_fisher exists, whether made now or
    // earlier; the timer below relies on that.
    setUp(delegate);
    m_fishing = m_queue.after(0.5, [this] { m_fisher->fishDesktop(false); });
    return {};
}

void DesktopErrands::unwire()
{
    // The scenes are held weakly because they may have gone with their windows. In one that is
    // still alive the reader has to go, since the closure from framesOf() holds a plain reference
    // to a view.
    for (auto& scene : m_framed) {
        if (auto alive = scene.lock())
            alive->lastFrame = nullptr;
    }
    m_framed.clear();
    for (auto& lake : m_framedLakes) {
        if (auto alive = lake.lock())
            alive->lastFrame = nullptr;
    }
    m_framedLakes.clear();
}

void DesktopErrands::wire(AppDelegate& delegate)
{
    // The old overlays are hidden and their layers taken off the kept views before new ones are
    // assigned below. The views hold plain pointers to those layers, so dropping the overlays
    // first would leave the pointers behind.
    if (m_runner->overlays)
        m_runner->overlays->hide();
    if (m_fisher->overlays)
        m_fisher->overlays->hide();
    // The views of windows that were rebuilt are gone with them; those of kept ones still hold layers.
    for (auto [view, layer] : std::exchange(m_attached, {})) {
        // A remembered view is used only if a current window still has a view at that address; the
        // pointer itself is just compared, as its window may be gone.
        for (const auto& window : delegate.windows()) {
            if (&window->skView() == view)
                view->removeLayer(layer);
        }
    }
    unwire();

    std::vector<ErrandOverlays::ScreenScale> screens;
    std::vector<Screen> fishingScreens;
    ErrandRunner::Scenes scenes;
    std::vector<std::shared_ptr<LakeScene>> lakes;
    for (const auto& window : delegate.windows()) {
        auto scene = capabilityOf(window->wallpaper(), &WallpaperScene::hostsErrands);
        // A window whose scene hosts no errands still gets an entry, with scale 1. The overlays
        // are matched to the windows by index further down, so leaving one out would shift the
        // rest.
        screens.push_back({ window->targetScreen(), scene ? scene->artScale() : 1 });
        fishingScreens.push_back(window->targetScreen());
        if (scene) {
            scene->lastFrame = framesOf(window->skView(), window->targetScreen());
            m_framed.push_back(scene);
            scenes.push_back(scene);
        }
        if (auto lake = capabilityOf(window->wallpaper(), &WallpaperScene::fishes)) {
            lake->lastFrame = framesOf(window->skView(), window->targetScreen());
            m_framedLakes.push_back(lake);
            lakes.push_back(lake);
        }
    }
    // The conditional yields a temporary copy in both cases, and binding it to a const reference
    // keeps it alive to the end of the method.
    const AvatarSet& avatar = delegate.avatarSet() ? *delegate.avatarSet() : AvatarSet {};
    m_runner->overlays = std::make_shared<ErrandOverlays>(screens, avatar);
    m_fisher->overlays = std::make_shared<FishingOverlays>(fishingScreens,
        FishingOverlays::Services { [this] { return m_queue.now(); }, drawnFileIcon, nullptr });
    m_fisher->scenes = std::move(lakes);
    // Relies on each overlay set having one overlay per screen given, in the same order. The pairs
    // noted in m_attached are what the next wire() uses to take the layers off again.
    for (std::size_t i = 0; i < delegate.windows().size(); ++i) {
        View& view = delegate.windows()[i]->skView();
        for (ViewLayer* layer : { static_cast<ViewLayer*>(m_runner->overlays->overlays()[i].get()),
                 static_cast<ViewLayer*>(m_fisher->overlays->overlays()[i].get()) }) {
            view.addLayer(layer);
            m_attached.emplace_back(&view, layer);
        }
    }
    m_runner->scenes = scenes;
    // Set together with the scene source, so errandScenes() has a delegate to ask from then on.
    m_wired = &delegate;
    m_runner->sceneSource = this;
}

std::vector<Screen> DesktopErrands::screens() const { return m_display.screens(); }

void DesktopErrands::thumbnail(const std::filesystem::path& file, double scale, std::function<void(std::optional<Image>)> answer)
{
    std::error_code error;
    auto modified = std::filesystem::last_write_time(file, error);
    // A file whose time cannot be read is not looked up. The answer is given before this method
    // returns, with an empty optional when there is no picture, and the image is copied, so the
    // receiver does not depend on the pointer from the thumbnails.
    const Image* picture = error ? nullptr : m_thumbnails.get(file, modified, IconArt::iconPixels(scale));
    answer(picture ? std::optional(*picture) : std::nullopt);
}

Image DesktopErrands::fileIcon(const std::filesystem::path& file) const { return drawnFileIcon(file); }

Task<> DesktopErrands::drag(ErrandRunner& runner, const std::string& name, Point from, Point to)
{
    // With no synthetic pointer the task ends without dragging anything. The runner and the name
    // are references kept across the wait, so the caller has to keep both alive until the task is
    // done.
    if (SyntheticPointer* pointer = m_display.syntheticPointer()) {
        Task<> dragging = ErrandDrag::quickDrag(runner, *pointer, name, from, to);
        co_await dragging;
    }
}

ErrandSceneSource::Scenes DesktopErrands::errandScenes() const
{
    // Empty until the first wire(). After that the windows are read anew on each call, whereas
    // m_runner->scenes holds the list as it was at wiring.
    Scenes current;
    if (!m_wired)
        return current;
    for (const auto& window : m_wired->windows()) {
        if (auto scene = capabilityOf(window->wallpaper(), &WallpaperScene::hostsErrands))
            current.push_back(scene);
    }
    return current;
}

}
