#pragma once

#include "core/HalfWorld/Kestrow/CampusBuildings.h"
#include "platform/base/Result.h"
#include "platform/display/Screen.h"
#include "platform/image/Image.h"
#include "platform/runloop/OnceInBackground.h"
#include "platform/stage/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class BakedWorlds;
class WorkerPool;

// The campus map: the named buildings of "buildings.json" and the picture "world.png" of the
// campus folder, in map pixels (x to the right, y down from the picture's top-left corner).
class KestrowMap {
public:
    static constexpr Size defaultSize { 4120, 2436 };
    static constexpr const char* buildingsName = "buildings.json";
    static constexpr const char* pictureName = "world.png";
    static constexpr const char* swayName = "sway.png";
    static constexpr int previewWidth = 384;
    static constexpr int blankPreviewHeight = 216;
    // Far beyond any real campus list.
    static constexpr std::size_t maxBuildingsBytes = std::size_t(4) << 20;

    using Building = CampusBuilding;

    struct Places {
        Size size = defaultSize;
        std::vector<Building> buildings;
    };

    // Every key is required, "w" and "h" whole numbers, "image" exactly a positive width and
    // height; the message names the file and what is wrong.
    static Result<Places> readPlaces(const std::filesystem::path& file);

    // The campus folder's data; without a folder or with a bad buildings list the default size
    // and no buildings, without a readable picture no picture.
    static KestrowMap load(const std::optional<std::filesystem::path>& folder);
    // The program's campus, loaded on first use from the shared catalog's folder.
    static const KestrowMap& shared();
    // Whether the catalog finds the campus folder and a "world.png" in it; looked up anew.
    static bool available(const BakedWorlds& catalog);

    const Places& places() const { return m_places; }
    // "world.png" cut to the map's height from the top; the width is kept.
    const std::optional<Image>& picture() const { return m_picture; }

    // Letter case ignored, otherwise exact; the first in file order.
    const Building* building(std::string_view name) const;
    // The Desktop point (top-left global coordinates, y down) of a map point when the picture
    // fills the screen keeping its aspect, cut evenly on the overhanging axis. Neither rounded
    // nor clamped: a point outside the shown part lies off the screen.
    Point screenPoint(double x, double y, const Screen& screen, double primaryHeight) const;
    // The whole picture stretched to the size rounded to whole pixels (at least 1); none
    // without a picture.
    std::optional<Image> scaled(Size size) const;
    // The picture 384 pixels wide (its height in proportion, truncated), or a clear 384 x 216;
    // made once.
    const Image& preview() const;

    // The sway mask of the picture's tree crowns: "sway.png" cut as the picture, else one found
    // in the picture. Built once, on the pool, the first time it is asked for; callers who ask
    // meanwhile wait, and all are called back on the main queue in turn. Without a mask nobody
    // is called and the next call tries again. Main thread only; the map must outlive the build.
    using SwayCallback = std::function<void(const std::shared_ptr<const Image>&)>;
    void withSwayMask(WorkerPool& pool, SwayCallback callback) const;
    // The build itself, on any thread: none without a folder's mask or a picture.
    std::shared_ptr<const Image> buildSwayMask() const;

private:
    std::optional<std::filesystem::path> m_folder;
    Places m_places;
    std::optional<Image> m_picture;
    mutable std::shared_ptr<std::once_flag> m_previewOnce = std::make_shared<std::once_flag>();
    mutable std::shared_ptr<Image> m_preview = std::make_shared<Image>();
    mutable OnceInBackground<Image> m_sway;
};

}
