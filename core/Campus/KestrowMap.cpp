#include "core/Campus/KestrowMap.h"

#include "core/HalfWorld/Baked/BakedWorlds.h"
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

// A whole number that fits an int, written as 12 or as 12.0; a fraction is refused.
std::optional<int> wholeNumber(const json& value)
{
    if (!value.is_number())
        return std::nullopt;
    double number = value.get<double>();
    if (value.is_number_float() && number != std::floor(number))
        return std::nullopt;
    if (!(number >= INT_MIN && number <= INT_MAX))
        return std::nullopt;
    return int(number);
}

Result<KestrowMap::Building> decodeBuilding(const json& entry, std::size_t index)
{
    auto failure = [&](const std::string& what) {
        return Error { "building " + std::to_string(index) + ": " + what };
    };
    if (!entry.is_object())
        return failure("not an object");
    KestrowMap::Building building;
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string())
        return failure("\"name\" is missing or not a string");
    building.name = name->get<std::string>();
    for (auto [key, field] : { std::pair { "x", &building.x }, std::pair { "y", &building.y } }) {
        auto value = entry.find(key);
        if (value == entry.end() || !value->is_number())
            return failure(std::string("\"") + key + "\" is missing or not a number");
        *field = value->get<double>();
    }
    for (auto [key, field] : { std::pair { "w", &building.w }, std::pair { "h", &building.h } }) {
        auto value = entry.find(key);
        std::optional<int> whole = value == entry.end() ? std::nullopt : wholeNumber(*value);
        if (!whole)
            return failure(std::string("\"") + key + "\" is missing or not a whole number");
        *field = *whole;
    }
    return building;
}

Result<KestrowMap::Places> decodePlaces(const json& root)
{
    auto image = root.find("image");
    if (image == root.end() || !image->is_array())
        return Error { "\"image\" is missing or not a list" };
    if (image->size() != 2)
        return Error { "\"image\" holds " + std::to_string(image->size()) + " entries, not a width and a height" };
    std::optional<int> width = wholeNumber((*image)[0]);
    std::optional<int> height = wholeNumber((*image)[1]);
    // A map without area would put every building at an infinite scale on the screen.
    if (!width || !height || *width <= 0 || *height <= 0)
        return Error { "\"image\" is not a positive whole width and height" };
    auto list = root.find("buildings");
    if (list == root.end() || !list->is_array())
        return Error { "\"buildings\" is missing or not a list" };
    KestrowMap::Places places { Size { double(*width), double(*height) }, {} };
    for (std::size_t index = 0; index < list->size(); ++index) {
        auto building = decodeBuilding((*list)[index], index);
        if (!building)
            return building.error();
        places.buildings.push_back(std::move(building).value());
    }
    return places;
}

// Rows below the map's height are cut off; the width is never cut.
Image croppedToHeight(Image image, double mapHeight)
{
    int rows = std::min(image.height, clampToInt(mapHeight, 0, INT_MAX));
    if (rows <= 0 || rows == image.height)
        return image;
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
    if (!places)
        return Error { file.string() + ": " + places.error().message };
    return places;
}

KestrowMap KestrowMap::load(const std::optional<fs::path>& folder)
{
    KestrowMap map;
    if (!folder)
        return map;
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
    static const KestrowMap map = load(BakedWorlds::shared().locate());
    return map;
}

bool KestrowMap::available(const BakedWorlds& catalog)
{
    std::optional<fs::path> folder = catalog.locate();
    std::error_code error;
    return folder && fs::exists(*folder / pictureName, error);
}

const KestrowMap::Building* KestrowMap::building(std::string_view name) const
{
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
    double scale = std::max(frame.width / map.width, frame.height / map.height);
    Point offset { (frame.width - map.width * scale) / 2, (frame.height - map.height * scale) / 2 };
    double top = primaryHeight - (frame.y + frame.height);
    return { frame.x + offset.x + x * scale, top + offset.y + y * scale };
}

std::optional<Image> KestrowMap::scaled(Size size) const
{
    if (!m_picture)
        return std::nullopt;
    auto side = [](double length) { return clampToInt(std::round(length), 1, ImageIO::maxSide); };
    return Resample::area(*m_picture, side(size.width), side(size.height));
}

}
