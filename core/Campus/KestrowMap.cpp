/*
 * Holds the campus data and converts map pixels to screen points. Loading reads the places first
 * and the picture second, because the picture is cropped to the height the places give; either may
 * fail without stopping the other. Lookups and scaling then work on this loaded data. The preview
 * and the sway mask cost more, so they are made on first demand and kept in mutable members.
 */
#include "core/Campus/KestrowMap.h"

#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Kestrow/CampusBuildings.h"
#include "core/SideView/Scene/FoliageSway.h"
#include "platform/base/Log.h"
#include "platform/files/JsonFile.h"
#include "platform/image/Resample.h"
#include "platform/text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace dioravel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* topic = "Kestrow map";

Result<KestrowMap::Places> decodePlaces(const json& root)
{
    auto image = root.find("image");
    if (image == root.end() || !image->is_array())
        return Error { "\"image\" is missing or not a list" };
    // The exact count is checked first, so the two reads by index below stay within the list.
    if (image->size() != 2)
        return Error { "\"image\" holds " + std::to_string(image->size()) + " entries, not a width and a height" };
    std::optional<int> width = CampusBuildings::wholeNumber((*image)[0]);
    std::optional<int> height = CampusBuildings::wholeNumber((*image)[1]);
    // A map without area would put every building at an infinite scale on the screen.
    if (!width || !height || *width <= 0 || *height <= 0)
        return Error { "\"image\" is not a positive whole width and height" };
    auto buildings = CampusBuildings::decode(root);
    if (!buildings)
        return buildings.error();
    return KestrowMap::Places { Size { double(*width), double(*height) }, std::move(buildings).value() };
}

// Rows below the map's height are cut off; the width is never cut.
Image croppedToHeight(Image image, double mapHeight)
{
    // A map height that clamps to 0 leaves the picture whole instead of emptying it.
    int rows = std::min(image.height, clampToInt(mapHeight, 0, INT_MAX));
    if (rows <= 0 || rows == image.height)
        return image;
    // Pixels are stored row by row from the top, four bytes each, so shortening the buffer drops
    // the lowest rows. A picture 2500 rows high on a map of 2436 loses its last 64.
    image.pixels.resize(std::size_t(image.width) * std::size_t(rows) * 4);
    image.height = rows;
    return image;
}

}

Result<KestrowMap::Places> KestrowMap::readPlaces(const fs::path& file)
{
    auto root = JsonFile::readObject(file, maxBuildingsBytes);
    if (!root)
        return Error { root.error().message() };
    auto places = decodePlaces(*root);
    // The decoder does not know the path, so the file's name is put in front here.
    if (!places)
        return Error { file.string() + ": " + places.error().message };
    return places;
}

KestrowMap KestrowMap::load(const std::optional<fs::path>& folder)
{
    KestrowMap map;
    map.m_folder = folder;
    if (!folder)
        return map;
    // On failure m_places keeps its defaults, so the size stays positive and the divisions in
    // screenPoint hold.
    if (auto places = readPlaces(*folder / buildingsName))
        map.m_places = std::move(places).value();
    else
        Log::topic(topic, places.error().message + "; using the default size and no buildings.");
    if (auto picture = ImageIO::read(*folder / pictureName))
        map.m_picture = croppedToHeight(std::move(picture).value(), map.m_places.size.height);
    else
        Log::topic(topic, picture.error().message);
    return map;
}

const KestrowMap& KestrowMap::shared()
{
    // Loaded once, even if several threads ask first together; a campus folder that turns up later
    // is not picked up here, though available() would find it.
    static const KestrowMap map = load(BakedWorlds::shared().locate());
    return map;
}

bool KestrowMap::available(const BakedWorlds& catalog)
{
    std::optional<fs::path> folder = catalog.locate();
    std::error_code error;
    // The error_code overload returns false on a file system error instead of throwing.
    return folder && fs::exists(*folder / pictureName, error);
}

const KestrowMap::Building* KestrowMap::building(std::string_view name) const
{
    // The returned pointer leads into m_places and is good only as long as this map's list.
    std::string wanted = Text::lowercased(name);
    for (const Building& building : m_places.buildings) {
        if (Text::lowercased(building.name) == wanted)
            return &building;
    }
    return nullptr;
}

Point KestrowMap::screenPoint(double x, double y, const Screen& screen, double primaryHeight) const
{
    const Rect& frame = screen.frame;
    Size map = m_places.size;
    // The larger ratio covers the screen on both axes. A 2060 x 1030 primary screen at the origin
    // gives 0.5, so the map is 1218 points high and offset.y is -94; map point (1000, 500) lands
    // at (500, 156).
    double scale = std::max(frame.width / map.width, frame.height / map.height);
    Point offset { (frame.width - map.width * scale) / 2, (frame.height - map.height * scale) / 2 };
    double top = primaryHeight - (frame.y + frame.height);
    return { frame.x + offset.x + x * scale, top + offset.y + y * scale };
}

std::optional<Image> KestrowMap::scaled(Size size) const
{
    if (!m_picture)
        return std::nullopt;
    // Keeps a tiny or huge request within the sides an image may have.
    auto side = [](double length) { return clampToInt(std::round(length), 1, ImageIO::maxSide); };
    return Resample::area(*m_picture, side(size.width), side(size.height));
}

const Image& KestrowMap::preview() const
{
    // std::once_flag can be neither copied nor moved; held through a pointer, it lets load()
    // return the map by value.
    std::call_once(*m_previewOnce, [this] {
        if (m_picture && m_picture->width > 0) {
            // Multiplied in 64 bits before dividing, so a tall picture does not overflow: 4120 x
            // 2436 gives 227. The lower bound below keeps a very wide picture from getting no
            // rows.
            const int height = int(std::int64_t(m_picture->height) * previewWidth / m_picture->width);
            *m_preview = Resample::area(*m_picture, previewWidth, std::max(1, height));
        } else {
            *m_preview = Image::blank(previewWidth, blankPreviewHeight);
        }
    });
    return *m_preview;
}

std::shared_ptr<const Image> KestrowMap::buildSwayMask() const
{
    // A mask file is cropped like the picture so that the two stay aligned; a mask made from
    // m_picture needs no crop, as that is already cut.
    if (m_folder) {
        if (std::optional<Image> mask = FoliageSway::load(*m_folder / swayName))
            return std::make_shared<const Image>(croppedToHeight(std::move(*mask), m_places.size.height));
    }
    if (!m_picture)
        return nullptr;
    Log::topic(topic, "no sway.png; building a foliage mask from the picture.");
    // Crowns of the campus's trees, in proportion to a picture 4120 pixels wide.
    const double s = m_picture->width / defaultSize.width;
    // Lengths grow with s and the pixel count with its square: a picture 2060 wide gives 70, 70
    // and 3000. The last value does not depend on the size.
    FoliageSway::CrownLimit limit { 140 * s, 140 * s, std::int64_t(12000 * s * s), 2.2 };
    return std::make_shared<const Image>(FoliageSway::autoMask(*m_picture, std::nullopt, limit));
}

void KestrowMap::withSwayMask(WorkerPool& pool, SwayCallback callback) const
{
    m_sway.request(
        pool, [this] { return buildSwayMask(); }, std::move(callback));
}

}
