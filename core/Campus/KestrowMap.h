#pragma once

#include "platform/base/Result.h"
#include "platform/display/Screen.h"
#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class BakedWorlds;

// The campus map: the named buildings of "buildings.json" and the picture "world.png" of the
// campus folder, in map pixels (x to the right, y down from the picture's top-left corner).
class KestrowMap {
public:
    static constexpr Size defaultSize { 4120, 2436 };
    static constexpr const char* buildingsName = "buildings.json";
    static constexpr const char* pictureName = "world.png";
    // Far beyond any real campus list.
    static constexpr std::size_t maxBuildingsBytes = std::size_t(4) << 20;

    struct Building {
        std::string name;
        // The centre.
        double x = 0;
        double y = 0;
        int w = 0;
        int h = 0;

        friend bool operator==(const Building&, const Building&) = default;
    };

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

private:
    Places m_places;
    std::optional<Image> m_picture;
};

}
