/*
 * Holds the studio page's state and runs its three slow jobs: making a world, reading a schedule
 * and organizing the course folders. Each job raises a flag that turns away a second start, and
 * its callback lowers the flag and announces the change. A finished and saved world goes through
 * selectWorld to onWorld, the same path as a world picked by hand. Callbacks that come later hold
 * m_self weakly, so they do nothing once the model is gone.
 */
#include "core/App/Studio/StudioModel.h"

#include "core/App/Settings/VoiceMood.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "core/Studio/ClassSchedule.h"
#include "core/Studio/Library.h"
#include "platform/base/Log.h"
#include "platform/runloop/MainQueue.h"
#include "platform/text/Text.h"

#include <cctype>
#include <cstdio>

namespace dioravel {

namespace {

// "%.1f" of the seconds, as "3.0".
std::string tenths(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}

// m_self owns just a small box with the model's address, not the model; as its lasting owner is
// the model, a failed lock tells a late callback that the model is gone.
StudioModel::StudioModel(MainQueue& queue, const Defaults& defaults, const Library& library, ClassSchedule& classes,
    BuildMaker makeBuild, std::optional<std::string> worldFolder, std::optional<std::string> avatarFolder)
    : m_queue(queue)
    , m_library(library)
    , m_classes(classes)
    , m_makeBuild(std::move(makeBuild))
    , m_activeWorld(std::move(worldFolder))
    , m_activeAvatar(std::move(avatarFolder))
    , m_world(WallpaperWorld::current(defaults))
    , m_courses(classes.courses())
    , m_self(std::make_shared<StudioModel*>(this))
{
}

// A build still running is let go: its callbacks hold the model weakly and find it gone.
StudioModel::~StudioModel() = default;

void StudioModel::changed()
{
    if (m_changed)
        m_changed();
}

// A side-view folder world hides the chosen one, so its name wins while it is set.
std::string StudioModel::showingNames() const
{
    std::string world = m_activeWorld ? Library::nameOf(m_library.worlds(), m_activeWorld) : m_world.name();
    return world + " \u00b7 " + Library::nameOf(m_library.avatars(), m_activeAvatar);
}

// A prompt of two spaces counts as empty: alone it gives false, with one photo true.
bool StudioModel::canMakeWorld() const
{
    if (m_makingWorld)
        return false;
    return !Text::trimmingWhitespaceAndNewlines(m_worldPrompt).empty() || !m_worldImages.empty();
}

void StudioModel::setWorld(const WallpaperWorld& world)
{
    // The name is compared as well, so an equal world under a new name still reaches the page's
    // header.
    if (world == m_world && world.name() == m_world.name())
        return;
    m_world = world;
    changed();
}

void StudioModel::clearActiveWorld()
{
    if (!m_activeWorld)
        return;
    m_activeWorld.reset();
    changed();
}

void StudioModel::selectWorld(const WallpaperWorld& world)
{
    // Picking the same world again still matters while a folder world covers it: setWorld then
    // stays quiet, but onWorld is called.
    if (world == m_world && !m_activeWorld)
        return;
    // The model takes the world before onWorld runs, so an observer that hands the same world back
    // through setWorld ends at its early return.
    setWorld(world);
    if (onWorld)
        onWorld(world);
}

void StudioModel::setWorldPrompt(std::string prompt)
{
    if (prompt == m_worldPrompt)
        return;
    m_worldPrompt = std::move(prompt);
    changed();
}

void StudioModel::addWorldImages(const std::vector<std::filesystem::path>& files)
{
    for (const auto& file : files) {
        // With three photos kept and two more given, the first is added and the second dropped.
        if (m_worldImages.size() == maxWorldImages)
            break;
        m_worldImages.push_back(file);
    }
    changed();
}

void StudioModel::clearWorldImages()
{
    m_worldImages.clear();
    changed();
}

void StudioModel::makeWorld()
{
    std::string prompt(Text::trimmingWhitespaceAndNewlines(m_worldPrompt));
    if (!canMakeWorld())
        return;
    std::vector<ReferenceImage> images;
    for (const auto& file : m_worldImages) {
        if (auto image = ReferenceImage::fromFile(file))
            images.push_back(std::move(*image));
    }
    // An empty prompt got past canMakeWorld because photos were listed; the flag is still down
    // here and the list is kept, so another try is possible.
    if (prompt.empty() && images.empty()) {
        m_worldStatus = "Couldn't read the photos.";
        changed();
        return;
    }
    // Raised before the build starts, because its callbacks may run inside start.
    m_makingWorld = true;
    // Otherwise the last build's timer could wipe this build's first picture.
    m_previewClearing.cancel();
    m_worldPreview.reset();
    m_worldStage.clear();
    m_worldStatus = prompt.empty() ? "Looking at the photos..." : "Imagining \"" + prompt + "\"...";
    changed();
    LayoutPlanner::setApiKey(hostedKey);
    CustomProps::setApiKey(hostedKey);
    // A hook that is already installed is left in place.
    if (!CustomPropHook::draw())
        CustomPropHook::installDefault();
    m_build = m_makeBuild(prompt, std::move(images));
    std::weak_ptr<StudioModel*> self = m_self;
    m_build->onFrame = [self](const WorldBuild::Frame& frame) {
        if (auto model = self.lock())
            (*model)->buildFrame(frame);
    };
    m_build->onDone = [self](const WorldBuild::Finished& finished) {
        if (auto model = self.lock())
            (*model)->buildDone(finished);
    };
    // The first frame may arrive before start returns.
    std::shared_ptr<WorldBuild::Job> build = m_build;
    // Started through a local pointer, since buildDone empties m_build and the job must outlast
    // its own start call.
    build->start();
}

double StudioModel::buildSeconds() const { return m_build ? m_queue.now() - m_build->started() : 0; }

void StudioModel::buildFrame(const WorldBuild::Frame& frame)
{
    // A frame without a picture changes nothing, not even the caption or the count.
    if (!frame.image)
        return;
    m_worldPreview = frame.image;
    ++m_previewCount;
    m_worldStage = frame.caption;
    // A caption "Sky" after 2.34 seconds reads "Sky (2.3s)".
    m_worldStatus = frame.caption + " (" + tenths(buildSeconds()) + "s)";
    changed();
}

void StudioModel::buildDone(const WorldBuild::Finished& finished)
{
    // Taken first, because the time reads as 0 once m_build has been moved away below.
    const double seconds = buildSeconds();
    m_makingWorld = false;
    m_worldPrompt.clear();
    m_worldImages.clear();
    // A world that could not be saved is not in the library: it is not shown as made.
    if (finished.saveError)
        m_worldStatus = finished.spec.name + " " + *finished.saveError + ".";
    else
        m_worldStatus = finished.spec.name + " is on the desktop (" + finished.source + ", " + tenths(seconds) + "s).";
    // A service that failed is named, so that a world made on the machine is not taken for its work.
    if (finished.serviceFailure) {
        std::string failure = *finished.serviceFailure + "; made on the machine instead";
        Log::topic("studio", finished.spec.name + ": " + failure);
        // The text added above means there is always a first character; the cast is needed because
        // toupper is undefined for negative char values.
        failure[0] = char(std::toupper(static_cast<unsigned char>(failure[0])));
        *m_worldStatus += " " + failure + ".";
    }
    changed();
    // An unsaved world leaves the current wallpaper as it is.
    if (!finished.saveError)
        selectWorld(WallpaperWorld::half(Theme { finished.spec }));
    // The build is in the middle of telling its end: it is let go once that is over.
    m_queue.post([build = std::move(m_build)] {});
    // The handle is kept so that makeWorld can cancel the clearing.
    m_previewClearing = m_queue.after(previewLinger, [self = std::weak_ptr<StudioModel*>(m_self)] {
        auto model = self.lock();
        if (!model || !(*model)->m_worldPreview)
            return;
        (*model)->m_worldPreview.reset();
        (*model)->changed();
    });
}

void StudioModel::readSchedule(const std::filesystem::path& picture, std::string_view name)
{
    // A second picture is ignored while one is being read, and organize waits on the same flag.
    if (m_readingSchedule)
        return;
    m_readingSchedule = true;
    m_scheduleStatus = "Claude is reading " + std::string(name) + "...";
    changed();
    m_classes.read(picture, [self = std::weak_ptr<StudioModel*>(m_self)](Result<ClassSchedule::Reading> reading) {
        auto model = self.lock();
        if (!model)
            return;
        StudioModel& me = **model;
        me.m_readingSchedule = false;
        if (reading) {
            // Replaced on success alone: after a failed reading the earlier count stays, and
            // organize can still run on it.
            me.m_courses = reading->courses;
            me.m_scheduleStatus = std::to_string(reading->courses) + " courses, " + std::to_string(reading->onMap) + " on the map.";
        } else {
            me.m_scheduleStatus = reading.error().message;
        }
        me.changed();
    });
}

void StudioModel::organize()
{
    if (m_courses == 0 || m_readingSchedule || m_organizing)
        return;
    // Stays up through the delay and the run itself, until the report arrives.
    m_organizing = true;
    changed();
    if (m_world.kind() != WallpaperWorld::Kind::kestrowMap)
        selectWorld(WallpaperWorld::kestrowMap());
    // The delay applies even when the map was showing already.
    m_queue.after(organizeDelay, [self = std::weak_ptr<StudioModel*>(m_self)] {
        auto model = self.lock();
        if (!model)
            return;
        (*model)->m_classes.organize([self = std::weak_ptr<StudioModel*>(model)](std::vector<std::string> lines) {
            auto done = self.lock();
            if (!done)
                return;
            (*done)->m_organizing = false;
            (*done)->m_organizeLines = std::move(lines);
            (*done)->changed();
        });
    });
}

std::optional<std::string> StudioModel::programKey() { return VoiceMood::providedKey(); }

}
