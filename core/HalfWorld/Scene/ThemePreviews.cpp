/*
 * Supplies the small picture of a world from the first source that has it: the memory cache, a
 * pre-rendered world's own picture, the stored file of a generated world, and last by drawing it.
 * Pictures read or drawn go into the cache, and a drawn generated world is also written to disk.
 * preview and forget hold the same mutex throughout, so a picture cannot be dropped halfway
 * through its making.
 */
#include "core/HalfWorld/Scene/ThemePreviews.h"

#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/WorldProps.h"
#include "platform/base/Log.h"

#include <algorithm>

namespace dioravel {

namespace fs = std::filesystem;

namespace {

constexpr int tilesPerScale = 16;

}

ThemePreviews::ThemePreviews(fs::path libraryFolder, ScenePlugins::List plugins)
    : m_folder(std::move(libraryFolder))
    , m_plugins(std::move(plugins))
{
}

std::optional<fs::path> ThemePreviews::file(const std::string& id) const
{
    // The explicit length 2 keeps the NUL in the search set, where a plain C string would end
    // before it. With the slash it refuses ids that name another folder or would cut the path
    // short.
    bool plainName = !id.empty() && id != "." && id != ".." && id.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (!plainName)
        return std::nullopt;
    return m_folder / "previews" / (id + ".png");
}

void ThemePreviews::forget(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_cache.erase(id);
    if (std::optional<fs::path> stored = file(id)) {
        std::error_code ignored;
        fs::remove(*stored, ignored);
    }
}

Image ThemePreviews::draw(const Theme& theme, const ScenePlugins::List& plugins)
{
    const PaintContext paint = PaintContext::of(theme.spec);
    const WorldMap map(theme);
    const int s = std::max(map.tile / tilesPerScale, 1);
    Canvas ground(std::max(map.cols * map.tile, 0), std::max(map.rows * map.tile, 0));
    if (auto painted = GroundRenderer(map, paint).render())
        ground = **painted;
    else
        Log::topic("preview", theme.id() + ": the ground could not be painted: " + painted.error().message);

    std::vector<PlacedItem> items = WorldProps::of(map, plugins, paint);
    std::ranges::stable_sort(items, {}, &PlacedItem::y);
    for (const PlacedItem& item : items) {
        const PropArt& art = item.art;
        // Each shadow is drawn just before its own prop, so it falls on the props behind but not
        // on the one that casts it.
        const Canvas shadow = Props::shadow(art.shadow.rx, art.shadow.ry, paint);
        // Truncated toward zero.
        ground.draw(shadow, int(item.x + art.shadow.dx) - shadow.width() / 2, int(item.y + art.shadow.dy) - shadow.height() / 2);
        ground.draw(*art.canvas, int(item.x) - art.footX, int(item.y) - art.footY);
    }

    Canvas picture(pointWidth * s, pointHeight * s);
    // Shifts the ground so that the focus lands in the middle: at s = 2 a focus x of 1000 gives
    // -(1000 - 384) = -616.
    picture.draw(ground, -(int(map.focus.x) - pointWidth / 2 * s), -(int(map.focus.y) - pointHeight / 2 * s));
    return picture.image();
}

std::shared_ptr<const Image> ThemePreviews::preview(const Theme& theme)
{
    std::lock_guard lock(m_mutex);
    if (auto cached = m_cache.find(theme.id()); cached != m_cache.end())
        return cached->second;
    const WorldSpec& spec = theme.spec;
    if (spec.layout == WorldSpec::Layout::baked) {
        auto world = std::dynamic_pointer_cast<const LoadedBakedWorld>(BakedWorld::world(spec));
        // The pointer shares ownership of the whole world, which therefore lives as long as its
        // picture is held. A world that is not found is drawn below and kept in memory only.
        if (world)
            return std::shared_ptr<const Image>(world, &world->preview()); // kept by the world itself
    }
    const std::optional<fs::path> stored = spec.layout == WorldSpec::Layout::generated ? file(theme.id()) : std::nullopt;
    if (stored) {
        if (Result<Image> read = ImageIO::read(*stored)) {
            auto image = std::make_shared<const Image>(std::move(read).value());
            m_cache.emplace(theme.id(), image);
            return image;
        }
    }
    auto image = std::make_shared<const Image>(draw(theme, m_plugins));
    ++m_drawn;
    m_cache.emplace(theme.id(), image);
    if (stored) {
        std::error_code ignored;
        fs::create_directories(stored->parent_path(), ignored);
        (void)ImageIO::writePng(*stored, *image); // a failure keeps the picture in memory
    }
    return image;
}

}
