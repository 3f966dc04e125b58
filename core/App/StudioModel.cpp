/*
 * Holds what the studio page shows and passes the user's choices on, calling one observer after a
 * change. A world the user picks enters through selectWorld and leaves through onWorld, while
 * setWorld only records a world without sending it on. The prompt and photos gather here until
 * makeWorld reads them and hands them to the builder.
 */
#include "core/App/StudioModel.h"

#include "core/App/VoiceMood.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "core/Studio/Library.h"
#include "platform/text/Text.h"

namespace dioravel {

StudioModel::StudioModel(const Defaults& defaults, const Library& library, std::optional<std::string> worldFolder,
    std::optional<std::string> avatarFolder)
    : m_library(library)
    , m_activeWorld(std::move(worldFolder))
    , m_activeAvatar(std::move(avatarFolder))
    , m_world(WallpaperWorld::current(defaults))
{
}

void StudioModel::changed()
{
    if (m_changed)
        m_changed();
}

std::string StudioModel::showingNames() const
{
    std::string world = m_activeWorld ? Library::nameOf(m_library.worlds(), m_activeWorld) : m_world.name();
    return world + " \u00b7 " + Library::nameOf(m_library.avatars(), m_activeAvatar);
}

bool StudioModel::canMakeWorld() const
{
    if (m_makingWorld)
        return false;
    return !Text::trimmingWhitespaceAndNewlines(m_worldPrompt).empty() || !m_worldImages.empty();
}

void StudioModel::setWorld(const WallpaperWorld& world)
{
    // The name is compared as well, so a world that counts as equal but carries a new name is
    // still stored and announced.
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
    // While a folder world shows, picking the stored world again still reaches onWorld, although
    // setWorld then finds nothing to change.
    if (world == m_world && !m_activeWorld)
        return;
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
    if (prompt.empty() && images.empty()) {
        m_worldStatus = "Couldn't read the photos.";
        changed();
        return;
    }
    if (!builder) {
        m_worldStatus = "Making a world is not available yet: this build has no world build.";
        changed();
        return;
    }
    // The flag goes up before the observer and the builder run, so a makeWorld call from either is
    // turned away by canMakeWorld.
    m_makingWorld = true;
    m_worldStatus = prompt.empty() ? "Looking at the photos..." : "Imagining \"" + prompt + "\"...";
    changed();
    LayoutPlanner::setApiKey(hostedKey);
    builder(*this, prompt, std::move(images));
}

std::optional<std::string> StudioModel::hostedKey()
{
    if (auto key = VoiceMood::providedKey())
        return key;
    return ServiceKey::defaultKey();
}

}
