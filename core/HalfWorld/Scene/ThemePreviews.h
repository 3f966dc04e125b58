#pragma once

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "platform/image/Image.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dioravel {

// The small picture of every world for the studio: its focus area with ground, props and their
// shadows, drawn offline without a scene. Kept in memory by world id for the rest of the run and,
// for generated worlds, stored as "previews/<id>.png" in the world library so each is drawn once.
class ThemePreviews {
public:
    // Shown at this many points whatever the picture's pixel size.
    static constexpr int pointWidth = 384;
    static constexpr int pointHeight = 216;

    // The previews show the props of the plug-ins that serve each world.
    ThemePreviews(std::filesystem::path libraryFolder, ScenePlugins::List plugins);

    // Draws at most once per id, with the world's paint context. 384 x 216 times the map's
    // tile / 16 (at least 1) pixels; a found pre-rendered world gives its own 768 x 432 picture.
    std::shared_ptr<const Image> preview(const Theme& theme);
    // Where a made world's picture is kept; none for an id that is not one plain file name (a made
    // world's id comes from a file the user may have edited).
    std::optional<std::filesystem::path> file(const std::string& id) const;
    // Drops a deleted world's picture, kept and stored, so that a later world of its id is drawn.
    void forget(const std::string& id);
    // Pictures drawn (not loaded) by this instance.
    int drawn() const { return m_drawn; }

    // The picture of a theme as the drawing step makes it (no cache, no files).
    static Image draw(const Theme& theme, const ScenePlugins::List& plugins);

private:
    std::filesystem::path m_folder;
    const ScenePlugins::List m_plugins;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const Image>> m_cache;
    int m_drawn = 0;
};

}
