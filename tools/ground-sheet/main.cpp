// Development tool: paints the ground of a map and writes it as a PNG, one pixel per world pixel,
// so that the painters can be looked at.
//   ground-sheet <arctic|procedural|plan-ruins|KIND> [--seed N] [--snow] [--cliff] [--frozen] [--dry]
//                [--liquid KIND] [--prompt TEXT] [--out file.png]
//   ground-sheet all <folder> [options]
// --snow paints a snowy world in the arctic palette, --cliff gives rock walls, --frozen a frozen sea,
// --dry a parched palette; --liquid names the world's liquid and --prompt gives it words (its
// ground theme). plan-ruins is a plan-built world with a paved plaza, a lake and a plateau.

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

// Turns a map name and a set of flags into one painted ground image, or into a folder of them. The
// arguments after the name become an Options, themeNamed combines it with the name into a Theme,
// and writeGround builds the map, renders it and saves the PNG. Parsing has to succeed before
// anything is painted, and the Options don't change afterwards, so a run over all names gives
// every map the same flags. Bad arguments end with exit code 2, a failed render or write with 1.
struct Options {
    std::uint64_t seed = 1;
    bool snow = false;
    bool cliff = false;
    bool frozen = false;
    bool dry = false;
    std::optional<std::string> liquid;
    std::optional<std::string> prompt;
    std::filesystem::path out;
};

// Old ruins round a paved square, a lake below and a plateau with a road up.
LayoutPlan ruinsPlan()
{
    // The grid is 16 rows of 24 characters, and a new row should keep that width. The '=' cells
    // form one unbroken path: from the notch in the lower edge of the left '#' block at column 6,
    // down two rows, then right through columns 6 to 9 to the '+' block at column 10.
    LayoutPlan plan;
    plan.biome = "ruins";
    plan.grid = { "........................", "...######.......######..", "...######.......######..", "...###=##.......######..",
        "......=.................", "......====+++++++.......", "..........+++++++.......", "..TT......+++++++...TT..",
        "..TT......+++++++.......", "..........+++++++.......", "........................", "......~~~~~~~~~.........",
        ".....~~~~~~~~~~~~.......", ".....~~~~~~~~~~~~.......", "......~~~~~~~~~.........", "........................" };
    return plan;
}

std::optional<Theme> themeNamed(const std::string& name, const Options& options)
{
    // Returns before any option is read, so the seed and the flags have no effect on this map.
    if (name == "arctic")
        return Theme::arctic();
    WorldSpec spec;
    spec.id = "ground-sheet";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = options.seed;
    spec.snow = options.snow;
    spec.frozenSea = options.frozen;
    if (options.snow)
        spec.palette = Palette::arctic;
    // Comes after the snow palette on purpose of order: with both --snow and --dry the arctic
    // palette stays and only its grass colour is replaced.
    if (options.dry)
        spec.palette.grass = { 196, 170, 104, 255 };
    if (options.cliff)
        spec.walls = WorldSpec::Walls::cliff;
    spec.liquid = options.liquid;
    spec.prompt = options.prompt;
    if (name == "plan-ruins") {
        spec.plan = PlanRepair::repaired(ruinsPlan());
        spec.plaza = true;
    } else if (name == "procedural") {
        spec.terraces = 3;
        spec.terraceDepth = 9;
        spec.paving = 0.5;
        spec.iceSheets = 2;
        spec.sea = WorldSpec::SeaSide::west;
    } else if (fromRawValue<Skeletons::Kind>(name)) {
        // The lookup only checks that the name is a known kind; the spec keeps the text itself.
        // The fixed names are tested first, so they win over a kind of the same name.
        spec.skeleton = name;
    } else {
        return std::nullopt;
    }
    return Theme { spec };
}

// Logs its own failure before returning false, so callers only choose the exit code.
bool writeGround(const Theme& theme, const std::filesystem::path& out)
{
    auto ground = GroundRenderer(WorldMap(theme), PaintContext::of(theme.spec)).render();
    if (!ground) {
        Log::line("ground-sheet: " + ground.error().message);
        return false;
    }
    if (auto written = ImageIO::writePng(out, (*ground)->image()); !written) {
        Log::line("ground-sheet: " + written.error().message);
        return false;
    }
    Log::line("ground-sheet: wrote " + out.string());
    return true;
}

// Gives nullopt for an unknown flag, a flag without its value or a malformed seed. When a flag is
// repeated, the last one wins.
std::optional<Options> parse(const std::vector<std::string>& args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // When a flag that needs a value comes last, this is false, its branch is skipped and the
        // final else rejects the whole line.
        bool hasValue = i + 1 < args.size();
        if (arg == "--snow") {
            options.snow = true;
        } else if (arg == "--cliff") {
            options.cliff = true;
        } else if (arg == "--frozen") {
            options.frozen = true;
        } else if (arg == "--dry") {
            options.dry = true;
        } else if (arg == "--liquid" && hasValue) {
            options.liquid = args[++i];
        } else if (arg == "--prompt" && hasValue) {
            options.prompt = args[++i];
        } else if (arg == "--out" && hasValue) {
            options.out = args[++i];
        } else if (arg == "--seed" && hasValue) {
            const std::string& text = args[++i];
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), options.seed);
            // from_chars stops at the first character that is no digit, so "12x" parses as 12
            // without an error; comparing the end pointer is what rejects it.
            if (error != std::errc() || end != text.data() + text.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}

// Must agree with parse: the entries with a 1 are the flags for which it takes the next argument
// as a value.
static const dioravel::CommandLine commandLine("ground-sheet",
    "<arctic|procedural|plan-ruins|KIND> [--seed N] [--snow] [--cliff] [--frozen] [--dry] [--liquid KIND] [--prompt TEXT] [--out file.png]\n"
    "all <folder> [options]",
    { { "--seed", 1 }, { "--snow" }, { "--cliff" }, { "--frozen" }, { "--dry" }, { "--liquid", 1 }, { "--prompt", 1 }, { "--out", 1 } });

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    if (argc < 2) {
        commandLine.printUsage();
        return 2;
    }
    std::string name = argv[1];
    bool all = name == "all";
    int firstOption = all ? 3 : 2;
    // "all" alone has argc 2, below the 3 needed, so it ends in the usage text and argv[2] is
    // never read without a folder. With argc equal to firstOption the range is empty and the
    // defaults apply.
    auto options = argc >= firstOption ? parse({ argv + firstOption, argv + argc }) : std::nullopt;
    if (!options) {
        commandLine.printUsage();
        return 2;
    }
    if (all) {
        std::filesystem::path folder = argv[2];
        std::vector<std::string> names { "arctic", "procedural", "plan-ruins" };
        for (Skeletons::Kind kind : allCases<Skeletons::Kind>())
            names.emplace_back(rawValue(kind));
        for (const std::string& each : names) {
            // The dereference relies on themeNamed knowing each name in the list, so a name added
            // above needs a branch there. The first failure ends the run and leaves the files
            // already written; --out is not used here.
            if (!writeGround(*themeNamed(each, *options), folder / (each + ".png")))
                return 1;
        }
        return 0;
    }
    auto theme = themeNamed(name, *options);
    if (!theme) {
        Log::line("ground-sheet: no map named " + name);
        return 2;
    }
    return writeGround(*theme, options->out.empty() ? std::filesystem::path(name + ".png") : options->out) ? 0 : 1;
}
