// Development tool: builds a map and shows it as text, one character per tile kind, and as a
// small PNG with its paving, ice, slots and spawn, so that a layout can be looked at.
//   map-sheet <village|arctic|procedural|KIND> [seed] [out.png]
//   map-sheet all <folder> [seed]      every built-in and template map, and a procedural one

#include "core/HalfWorld/Foundation/Canvas.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace dioravel;

namespace {

constexpr int pixelsPerTile = 8;

char symbol(Tile tile, bool paved, bool iced)
{
    if (iced)
        return '*';
    switch (tile) {
    case Tile::lower: return paved ? '+' : '.';
    case Tile::upper: return paved ? '%' : ':';
    case Tile::face: return '#';
    case Tile::stairs: return '=';
    case Tile::water: return '~';
    case Tile::cliff: return '^';
    case Tile::waterfall: return '|';
    case Tile::bridge: return 'H';
    }
    return '?';
}

RGBA colour(Tile tile)
{
    switch (tile) {
    case Tile::lower: return { 96, 150, 70, 255 };
    case Tile::upper: return { 150, 190, 100, 255 };
    case Tile::face: return { 90, 70, 60, 255 };
    case Tile::stairs: return { 200, 170, 120, 255 };
    case Tile::water: return { 50, 100, 190, 255 };
    case Tile::cliff: return { 110, 100, 100, 255 };
    case Tile::waterfall: return { 170, 210, 240, 255 };
    case Tile::bridge: return { 140, 90, 40, 255 };
    }
    return {};
}

RGBA slotColour(PropSlot::Role role)
{
    switch (role) {
    case PropSlot::Role::centerpiece: return { 255, 0, 255, 255 };
    case PropSlot::Role::building: return { 220, 30, 30, 255 };
    case PropSlot::Role::water: return { 0, 255, 255, 255 };
    case PropSlot::Role::grove: return { 0, 90, 0, 255 };
    default: return { 255, 255, 0, 255 };
    }
}

std::optional<WorldMap> mapNamed(const std::string& name, std::uint64_t seed)
{
    if (name == "village")
        return WorldMap(Theme::village());
    if (name == "arctic")
        return WorldMap(Theme::arctic());
    WorldSpec spec;
    spec.id = "map-sheet";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    if (name == "procedural") {
        spec.terraces = 3;
        spec.terraceDepth = 9;
        spec.paving = 0.5;
        spec.iceSheets = 2;
        spec.plaza = true;
        spec.sea = WorldSpec::SeaSide::west;
    } else if (fromRawValue<Skeletons::Kind>(name)) {
        spec.skeleton = name;
    } else {
        return std::nullopt;
    }
    return WorldMap(Theme { spec });
}

void print(const std::string& name, const WorldMap& map)
{
    std::printf("%s: %d x %d tiles of %d px, spawn (%g, %g), focus (%g, %g), %zu slots\n", name.c_str(), map.cols, map.rows,
        map.tile, map.spawn.x, map.spawn.y, map.focus.x, map.focus.y, map.slots.size());
    for (int r = 0; r < map.rows; ++r) {
        std::string line;
        for (int c = 0; c < map.cols; ++c)
            line += symbol(map.tiles[std::size_t(r)][std::size_t(c)], map.cobble[std::size_t(r)][std::size_t(c)], map.ice[std::size_t(r)][std::size_t(c)]);
        std::printf("%s\n", line.c_str());
    }
    for (const PropSlot& slot : map.slots)
        std::printf("  %s (%d, %d)%s\n", std::string(rawValue(slot.role)).c_str(), slot.x, slot.y,
            slot.suggest ? (" \"" + *slot.suggest + "\"").c_str() : "");
}

bool writeSheet(const WorldMap& map, const std::filesystem::path& out)
{
    Canvas sheet(map.cols * pixelsPerTile, map.rows * pixelsPerTile);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            int x = c * pixelsPerTile;
            int y = r * pixelsPerTile;
            sheet.rect(x, y, pixelsPerTile, pixelsPerTile, colour(map.tiles[std::size_t(r)][std::size_t(c)]));
            if (map.cobble[std::size_t(r)][std::size_t(c)])
                sheet.rect(x + 1, y + 1, pixelsPerTile - 2, pixelsPerTile - 2, { 170, 160, 150, 255 });
            if (map.ice[std::size_t(r)][std::size_t(c)])
                sheet.rect(x + 1, y + 1, pixelsPerTile - 2, pixelsPerTile - 2, { 225, 240, 255, 255 });
        }
    }
    double scale = double(pixelsPerTile) / map.tile;
    for (const PropSlot& slot : map.slots)
        sheet.rect(int(slot.x * scale) - 2, int(slot.y * scale) - 2, 4, 4, slotColour(slot.role));
    sheet.rect(int(map.spawn.x * scale) - 3, int(map.spawn.y * scale) - 3, 6, 6, { 255, 255, 255, 255 });
    sheet.rect(int(map.spawn.x * scale) - 1, int(map.spawn.y * scale) - 1, 2, 2, { 0, 0, 0, 255 });
    if (auto written = ImageIO::writePng(out, sheet.image()); !written) {
        Log::line("map-sheet: " + written.error().message);
        return false;
    }
    Log::line("map-sheet: wrote " + out.string());
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        Log::line("usage: map-sheet <village|arctic|procedural|KIND> [seed] [out.png] | map-sheet all <folder> [seed]");
        return 2;
    }
    std::string name = argv[1];
    if (name == "all") {
        std::filesystem::path folder = argc > 2 ? argv[2] : ".";
        std::uint64_t seed = argc > 3 ? std::stoull(argv[3]) : 1;
        std::vector<std::string> names { "village", "arctic", "procedural" };
        for (Skeletons::Kind kind : allCases<Skeletons::Kind>())
            names.emplace_back(rawValue(kind));
        for (const std::string& each : names) {
            WorldMap map = *mapNamed(each, seed);
            print(each, map);
            if (!writeSheet(map, folder / (each + ".png")))
                return 1;
        }
        return 0;
    }
    std::uint64_t seed = argc > 2 ? std::stoull(argv[2]) : 1;
    auto map = mapNamed(name, seed);
    if (!map) {
        Log::line("map-sheet: no map named " + name);
        return 2;
    }
    print(name, *map);
    return writeSheet(*map, argc > 3 ? argv[3] : name + ".png") ? 0 : 1;
}
