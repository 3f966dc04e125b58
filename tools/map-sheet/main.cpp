// Development tool: builds a map and shows it as text, one character per tile kind, and as a
// small PNG with its paving, ice, slots and spawn, so that a layout can be looked at. A map built
// from a layout plan is shown next to its repaired plan.
//   map-sheet <village|arctic|procedural|KIND|PLAN> [seed] [out.png]
//   map-sheet plan <file> [seed] [out.png]   a plan file: optional "biome: WORD" line, then rows
//   map-sheet all <folder> [seed]      every built-in, template and sample plan map, and a procedural one

#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Placement/PropPlacer.h"
#include "core/Primitives/Canvas.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"
#include "platform/text/Text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace dioravel;

namespace {

// Turns a built-in name, a skeleton kind, a sample plan or a plan file into a WorldMap and shows
// it twice: print writes the tile grid and slots as text, then writeSheet paints the same grid
// with props and markers into a PNG. Plans pass through mapOfPlan, which repairs them, and both
// outputs read the repaired plan back from the spec inside the map, so the raw input is never what
// appears beside it. Exit code 2 means wrong use, 1 a failed read or write.
constexpr int pixelsPerTile = 8;

// Ice hides whatever tile is below it, and paving changes the character of lower and upper ground
// alone: paved stairs still print as '='. The plan columns that print adds on the right use the
// plan's own characters, so a '#' or '=' there is not one of these.
char symbol(Tile tile, bool paved, bool iced)
{
    if (iced)
        return '*';
    switch (tile) {
    case Tile::lower:
        return paved ? '+' : '.';
    case Tile::upper:
        return paved ? '%' : ':';
    case Tile::face:
        return '#';
    case Tile::stairs:
        return '=';
    case Tile::water:
        return '~';
    case Tile::cliff:
        return '^';
    case Tile::waterfall:
        return '|';
    case Tile::bridge:
        return 'H';
    }
    return '?';
}

// Gives the base colour of the tile kind. Sand, paving and ice are not known here; writeSheet lays
// them over it as smaller squares.
RGBA colour(Tile tile)
{
    switch (tile) {
    case Tile::lower:
        return { 96, 150, 70, 255 };
    case Tile::upper:
        return { 150, 190, 100, 255 };
    case Tile::face:
        return { 90, 70, 60, 255 };
    case Tile::stairs:
        return { 200, 170, 120, 255 };
    case Tile::water:
        return { 50, 100, 190, 255 };
    case Tile::cliff:
        return { 110, 100, 100, 255 };
    case Tile::waterfall:
        return { 170, 210, 240, 255 };
    case Tile::bridge:
        return { 140, 90, 40, 255 };
    }
    return {};
}

// Placed props by the pass that placed them; props of maps without a plan carry no label.
RGBA propColour(const std::optional<std::string>& label)
{
    static const std::map<std::string, RGBA, std::less<>> colours {
        { "custom", { 230, 60, 200, 255 } },
        { "custom-feature", { 230, 60, 200, 255 } },
        { "building", { 200, 40, 40, 255 } },
        { "building-unplaced", { 255, 120, 120, 255 } },
        { "planned", { 250, 150, 30, 255 } },
        { "extra", { 255, 190, 220, 255 } },
        { "wood", { 20, 90, 30, 255 } },
        { "orchard", { 120, 200, 60, 255 } },
        { "lamp-line", { 255, 240, 60, 255 } },
        { "avenue", { 60, 160, 60, 255 } },
        { "decor", { 140, 70, 200, 255 } },
        { "libdecor", { 60, 210, 220, 255 } },
        { "scatter", { 110, 110, 110, 255 } },
    };
    if (!label)
        return { 150, 90, 40, 255 };
    // The part before the first colon is the pass: "building:x" is looked up as "building".
    // Without a colon, find returns npos and substr keeps the whole label. A pass missing from the
    // table comes out white, which makes it stand out.
    auto found = colours.find(label->substr(0, label->find(':')));
    return found == colours.end() ? RGBA { 255, 255, 255, 255 } : found->second;
}

// Roles without a case of their own share yellow, so a newly added role is drawn but cannot be
// told from those until it gets a colour here.
RGBA slotColour(PropSlot::Role role)
{
    switch (role) {
    case PropSlot::Role::centerpiece:
        return { 255, 0, 255, 255 };
    case PropSlot::Role::building:
        return { 220, 30, 30, 255 };
    case PropSlot::Role::water:
        return { 0, 255, 255, 255 };
    case PropSlot::Role::grove:
        return { 0, 90, 0, 255 };
    default:
        return { 255, 255, 0, 255 };
    }
}

// The default is the same green that colour gives lower ground, so plan cells without a case look
// like plain land in both halves of the sheet.
RGBA planColour(char cell)
{
    switch (cell) {
    case '~':
        return { 40, 80, 170, 255 };
    case 'r':
        return { 70, 130, 210, 255 };
    case ':':
        return { 210, 190, 120, 255 };
    case '#':
        return { 130, 110, 90, 255 };
    case '=':
        return { 180, 170, 150, 255 };
    case '+':
        return { 220, 220, 210, 255 };
    case 'B':
        return { 190, 60, 50, 255 };
    case 'T':
        return { 30, 100, 40, 255 };
    case '*':
        return { 255, 0, 255, 255 };
    default:
        return { 96, 150, 70, 255 };
    }
}

// Hand-drawn plans as a planner might write them: ragged rows, a straight coast, a river that
// stops, a bridge custom, a plateau with a road up.
struct SamplePlan {
    std::string biome;
    std::vector<std::string> grid;
    std::vector<LayoutPlan::CustomProp> customs;
};

// Built on the first call and shared afterwards, so the iterators and references callers hold stay
// valid. A key is at once the name typed on the command line and the PNG name in "all" mode, which
// visits them in sorted order: plan-city, plan-harbour, plan-plateau, plan-river-town.
const std::map<std::string, SamplePlan>& samplePlans()
{
    static const std::map<std::string, SamplePlan> plans {
        { "plan-harbour",
            { "beach",
                { "........................", "....TT..........#####...", "...TTT.........######...", "...........=...######...",
                    "...........=............", "....BB.....=.....BB.....", "....BB=====+=====BB.....", "...........+.............",
                    "...........=...*........", "...........=............", "........................", "...........=.........",
                    "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~" },
                { { "Old Lighthouse", "a white tower", 20, 11, "large", std::nullopt } } } },
        { "plan-river-town",
            { "town",
                { "..........rr............", "..........rr............", "...........rr...........", "...........rr...........",
                    "....B.......rr.....B....", "....B=======rr=====B....", "............rr..........", "...........rr...........",
                    "....TT.....rr...........", "...TTTT....rr.....+++....", "....TT.....r......+++....", "........................",
                    "........................", "...........#############", "...........#############", "...........#############" },
                { { "stone bridge", "an arched bridge", 6, 9, "medium", std::nullopt } } } },
        { "plan-plateau",
            { "meadow",
                { "........................", "...######.......######..", "...######.......######..", "...###=##.......######..",
                    "...###=##.......######..", "...###=##........#####..", "......=.................", "......=========.........",
                    "..............=.........", "......r.......=.........", ".....rr.......+.........", "....rr...................",
                    "........................", "..................TT.....", ".................TTTT....", "........................" },
                {} } },
        { "plan-city",
            { "city",
                { "........................", "........................", "........................", "........................",
                    "........................", "........................", "........................", "........++++............",
                    "........++++............", "........++++............", "~~~~~~..................", "~~~~~~~.................",
                    "~~~~~~..................", "........................", "........................", "........................" },
                {} } },
    };
    return plans;
}

// The rows are copied as they stand, without the stripRow that readPlan applies, so uneven lengths
// are left to the repair in mapOfPlan.
LayoutPlan planOf(const SamplePlan& sample)
{
    LayoutPlan plan;
    plan.grid = sample.grid;
    plan.biome = sample.biome;
    plan.customs = sample.customs;
    return plan;
}

// "biome: WORD" on the first line, then the plan rows; blank lines are skipped.
std::optional<LayoutPlan> readPlan(const std::filesystem::path& file)
{
    std::ifstream in(file);
    // Nothing is returned only when the file cannot be opened. An empty file gives a plan without
    // rows, which goes on to the repair like any other.
    if (!in)
        return std::nullopt;
    LayoutPlan plan;
    std::string line;
    while (std::getline(in, line)) {
        // Checked on each line, so a biome line may stand anywhere and the last one wins. The 6 is
        // the length of "biome:", which turns "biome: town" into " town" and, once trimmed,
        // "town".
        if (line.rfind("biome:", 0) == 0)
            plan.biome = std::string(Text::trimmingWhitespace(line.substr(6)));
        else if (!line.empty())
            plan.grid.push_back(LayoutPlan::stripRow(line));
    }
    return plan;
}

// Plan files and samples both come through here, so they get the same repair. The biome travels
// inside the plan and is not set on the spec. The repaired plan stays in map.theme.spec.plan,
// where print and writeSheet find it.
WorldMap mapOfPlan(const LayoutPlan& plan, std::uint64_t seed)
{
    WorldSpec spec;
    spec.id = "map-sheet";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    spec.plan = PlanRepair::repaired(plan);
    return WorldMap(Theme { spec });
}

// Tries the sample plans first, then the two built-in themes, then "procedural" and the skeleton
// kinds; an unknown name gives nullopt. The seed has no effect on "village" and "arctic", whose
// themes are taken as they are.
std::optional<WorldMap> mapNamed(const std::string& name, std::uint64_t seed)
{
    if (auto sample = samplePlans().find(name); sample != samplePlans().end())
        return mapOfPlan(planOf(sample->second), seed);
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
        // The parsed kind serves only as a test that the name exists; the spec stores the name
        // itself. Terraces, paving and sea keep their defaults here, unlike in the procedural
        // case.
        spec.skeleton = name;
    } else {
        return std::nullopt;
    }
    // Something to place: the counts change no tile of the map.
    spec.treeCount = 14;
    spec.bushCount = 6;
    spec.clutter = 6;
    spec.ruins = 2;
    spec.rocks = 4;
    spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::cottage, 3 }, { WorldSpec::Feature::Kind::stall, 1 },
        { WorldSpec::Feature::Kind::lantern, 4 } };
    return WorldMap(Theme { spec });
}

void print(const std::string& name, const WorldMap& map)
{
    std::printf("%s: %d x %d tiles of %d px, spawn (%g, %g), focus (%g, %g), %zu slots\n", name.c_str(), map.cols, map.rows,
        map.tile, map.spawn.x, map.spawn.y, map.focus.x, map.focus.y, map.slots.size());
    // Points into the map, so it is valid for as long as the map is. Null means the map was not
    // built from a plan.
    const LayoutPlan* plan = map.theme.spec.plan ? &*map.theme.spec.plan : nullptr;
    for (int r = 0; r < map.rows; ++r) {
        std::string line;
        for (int c = 0; c < map.cols; ++c)
            line += symbol(map.tiles[std::size_t(r)][std::size_t(c)], map.cobble[std::size_t(r)][std::size_t(c)], map.ice[std::size_t(r)][std::size_t(c)]);
        // The plan row of this map row, once per plan row.
        if (plan && map.rows > 0 && (r == 0 || r * LayoutPlan::rows / map.rows != (r - 1) * LayoutPlan::rows / map.rows)) {
            // Plan rows are spread over the map rows by integer division. If the plan had 16 rows
            // and the map 48, r * 16 / 48 would first become 1 at r = 3, so plan row 1 would stand
            // beside map row 3. Row 0 needs its own test: for r = 0 the previous value is -16 /
            // 48, which truncates to 0 and would look like no change.
            line += "   ";
            for (int c = 0; c < LayoutPlan::columns; ++c)
                line += plan->cell(c, r * LayoutPlan::rows / map.rows);
        }
        std::printf("%s\n", line.c_str());
    }
    // The strings built in this call live until printf has returned, so their c_str pointers hold.
    // A slot without a suggestion ends after its position.
    for (const PropSlot& slot : map.slots)
        std::printf("  %s (%d, %d)%s\n", std::string(rawValue(slot.role)).c_str(), slot.x, slot.y,
            slot.suggest ? (" \"" + *slot.suggest + "\"").c_str() : "");
}

// Paints in layers, later ones covering earlier ones: tiles with their overlays, props, slots,
// spawn, stair cuts. A marker moved up in the order could vanish under a prop. Returns false after
// logging when the PNG cannot be written, and main turns that into the exit code.
bool writeSheet(const WorldMap& map, const std::filesystem::path& out)
{
    // A map built from a plan gets its plan drawn to its left, cell for cell over the same area.
    const LayoutPlan* plan = map.theme.spec.plan ? &*map.theme.spec.plan : nullptr;
    // The width of the plan picture plus a gap of one tile. A map 60 tiles wide gives 480 + 8 =
    // 488, and everything that belongs to the map is shifted right by that much.
    const int left = plan ? map.cols * pixelsPerTile + pixelsPerTile : 0;
    Canvas sheet(left + map.cols * pixelsPerTile, map.rows * pixelsPerTile);
    if (plan) {
        for (int y = 0; y < map.rows * pixelsPerTile; ++y) {
            for (int x = 0; x < map.cols * pixelsPerTile; ++x) {
                // The map itself says which plan cell a tile came from, so the left half follows
                // its own mapping and not the even spread of rows that print uses.
                PlanCell cell = map.exactCell(x / pixelsPerTile, y / pixelsPerTile);
                sheet.set(x, y, planColour(plan->cell(cell.c, cell.r)));
            }
        }
    }
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            int x = left + c * pixelsPerTile;
            int y = r * pixelsPerTile;
            sheet.rect(x, y, pixelsPerTile, pixelsPerTile, colour(map.tiles[std::size_t(r)][std::size_t(c)]));
            // Sand may be absent altogether, hence the test for empty, while cobble and ice are
            // indexed directly and must have the size of the map. The overlays are inset by one
            // pixel, 6 x 6 in a tile of 8, so a rim of the tile colour still shows what lies
            // below. Ice comes last and covers the other two.
            if (!map.sand.empty() && map.sand[std::size_t(r)][std::size_t(c)])
                sheet.rect(x + 1, y + 1, pixelsPerTile - 2, pixelsPerTile - 2, { 215, 195, 130, 255 });
            if (map.cobble[std::size_t(r)][std::size_t(c)])
                sheet.rect(x + 1, y + 1, pixelsPerTile - 2, pixelsPerTile - 2, { 170, 160, 150, 255 });
            if (map.ice[std::size_t(r)][std::size_t(c)])
                sheet.rect(x + 1, y + 1, pixelsPerTile - 2, pixelsPerTile - 2, { 225, 240, 255, 255 });
        }
    }
    // Converts map pixels to sheet pixels. With 16 pixel tiles it is 0.5, so x = 100 lands at 50.
    // The cast matters, since 8 / 16 in integers would put everything at 0.
    double scale = double(pixelsPerTile) / map.tile;
    // Each placed prop as the base of its picture: as wide as the picture, one tile deep, the
    // foot at the middle of its lower edge.
    if (map.theme.spec.layout == WorldSpec::Layout::generated) {
        // The map does not hold its props; they are placed here for the picture, which is why
        // print does not list them. The paint context comes from the map's own spec.
        for (const PlacedItem& prop : PropPlacer::place(map, PaintContext::of(map.theme.spec))) {
            // At least 2 pixels, so that a narrow prop stays visible: a picture 3 wide at scale
            // 0.5 would otherwise shrink to 1.
            int width = std::max(2, int(prop.art.canvas->width() * scale));
            int x = left + int(prop.x * scale) - width / 2;
            // For a foot at sheet row 50 the bar starts at 43 and is 7 high, so it covers rows 43
            // to 49 and ends just above the foot.
            int y = int(prop.y * scale) - pixelsPerTile + 1;
            sheet.rect(x, y, width, pixelsPerTile - 1, propColour(prop.art.label));
            sheet.rect(left + int(prop.x * scale) - 1, int(prop.y * scale) - 1, 2, 2, { 0, 0, 0, 255 });
        }
    }
    for (const PropSlot& slot : map.slots)
        sheet.rect(left + int(slot.x * scale) - 2, int(slot.y * scale) - 2, 4, 4, slotColour(slot.role));
    // A white square with a black centre, so the spawn is not mistaken for the bare black dot at
    // the foot of a prop.
    sheet.rect(left + int(map.spawn.x * scale) - 3, int(map.spawn.y * scale) - 3, 6, 6, { 255, 255, 255, 255 });
    sheet.rect(left + int(map.spawn.x * scale) - 1, int(map.spawn.y * scale) - 1, 2, 2, { 0, 0, 0, 255 });
    // A white line in the last two pixels of the tile row above the cut, as long as the cut is
    // wide: a cut at row 5 is marked at rows 38 and 39, just before its own tiles begin at 40.
    for (StairCut cut : map.stairCuts)
        sheet.rect(left + cut.c * pixelsPerTile, cut.r * pixelsPerTile - 2, cut.w * pixelsPerTile, 2, { 255, 255, 255, 255 });
    if (auto written = ImageIO::writePng(out, sheet.image()); !written) {
        Log::line("map-sheet: " + written.error().message);
        return false;
    }
    Log::line("map-sheet: wrote " + out.string());
    return true;
}

}

static const dioravel::CommandLine commandLine("map-sheet", "<village|arctic|procedural|KIND|PLAN> [seed] [out.png]\nplan <file> [seed] [out.png]\nall <folder> [seed]");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    if (argc < 2) {
        commandLine.printUsage();
        return 2;
    }
    std::string name = argv[1];
    // "plan" and "all" are compared before any map name is looked up, so a sample or kind with one
    // of these names could not be reached.
    if (name == "plan") {
        if (argc < 3) {
            Log::line("map-sheet: plan needs a file");
            return 2;
        }
        std::optional<LayoutPlan> plan = readPlan(argv[2]);
        if (!plan) {
            Log::line(std::string("map-sheet: cannot read ") + argv[2]);
            return 1;
        }
        WorldMap map = mapOfPlan(*plan, argc > 3 ? std::stoull(argv[3]) : 1);
        // The text comes before the picture, so the layout can still be read when the PNG fails.
        print(argv[2], map);
        return writeSheet(map, argc > 4 ? argv[4] : "plan.png") ? 0 : 1;
    }
    if (name == "all") {
        std::filesystem::path folder = argc > 2 ? argv[2] : ".";
        std::uint64_t seed = argc > 3 ? std::stoull(argv[3]) : 1;
        std::vector<std::string> names { "village", "arctic", "procedural" };
        // Kinds are listed from the enum and samples from their table, so new ones join this mode
        // without a change here.
        for (Skeletons::Kind kind : allCases<Skeletons::Kind>())
            names.emplace_back(rawValue(kind));
        for (const auto& [sample, plan] : samplePlans())
            names.push_back(sample);
        for (const std::string& each : names) {
            // Dereferenced without a test because each name in the list is one that mapNamed
            // accepts. A name added to the list by hand must be added there too.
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
    // Without a path the picture is named after the map and goes to the current directory, as in
    // "arctic.png".
    return writeSheet(*map, argc > 3 ? argv[3] : name + ".png") ? 0 : 1;
}
