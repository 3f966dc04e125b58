// Development tool: a generated world under each light mood, as the wallpaper shows it through the
// post effect (art pixels of a 1440 x 900 screen, one PNG pixel each), so the grades can be looked
// at side by side.
//   light-sheet <folder> [--seed N] [--save]
// --save also keeps each world in the world library (HAVRELLE_WORLDS2D), as "light-<mood>", so
// the wallpaper can be run with one.

#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "platform/base/CommandLine.h"
#include "platform/image/Image.h"
#include "platform/stage/Renderer.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace dioravel;

namespace {

// Takes the rows of a fixed table one by one, builds a generated world from each, runs it briefly
// as a wallpaper scene, renders it at screen size and shrinks the result to one PNG pixel per art
// pixel. The rows differ in prompt, snow and liquid, while seed, terraces, paving and sea side are
// shared, which keeps the pictures comparable. A single Renderer serves the whole run. The first
// render or write error ends it with code 1, and pictures written before that stay on disk.
struct Sample {
    const char* file;
    const char* prompt;
    bool snow;
    const char* liquid;
};

// The first column names both the PNG and the world id, so two rows with the same name would
// overwrite each other.
const Sample samples[] = {
    { "day", "a quiet town", false, nullptr },
    { "dawn", "a quiet town at sunrise", false, nullptr },
    { "dusk", "a quiet town at sunset", false, nullptr },
    { "night", "a quiet town at night", false, nullptr },
    { "gloom", "a foggy bog village", false, nullptr },
    { "snow", "a winter town", true, nullptr },
    { "lava", "a town by the fire", false, "lava" },
};

const ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 1 };

}

static const dioravel::CommandLine commandLine("light-sheet", "<folder> [--seed N] [--save]", { { "--seed", 1 }, { "--save" } });

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    if (argc < 2) {
        commandLine.printUsage();
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::uint64_t seed = 12345;
    bool save = false;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--seed" && i + 1 < argc) {
            std::string value = argv[++i];
            // from_chars leaves the seed untouched when the text has no leading digits, so "abc"
            // keeps 12345, while "12x" gives 12.
            std::from_chars(value.data(), value.data() + value.size(), seed);
        } else if (option == "--save") {
            save = true;
        }
    }
    HalfWorlds::install();
    std::error_code ignored;
    // The error code overload does not throw; if the folder cannot be made, the failure shows up
    // when the first PNG is written.
    std::filesystem::create_directories(folder, ignored);
    Renderer renderer;
    for (const Sample& sample : samples) {
        WorldSpec spec;
        spec.id = std::string("light-") + sample.file;
        spec.name = "Sheet";
        spec.prompt = sample.prompt;
        spec.layout = WorldSpec::Layout::generated;
        spec.seed = seed;
        spec.terraces = 2;
        spec.terraceDepth = 8;
        spec.paving = 0.5;
        spec.sea = WorldSpec::SeaSide::west;
        spec.snow = sample.snow;
        // A string must not be built from a null pointer, so rows without a liquid keep the
        // default of the spec.
        if (sample.liquid)
            spec.liquid = sample.liquid;
        if (save) {
            if (auto saved = WorldLibrary::save(spec); !saved)
                std::fprintf(stderr, "%s: %s\n", spec.id.c_str(), saved.error().message.c_str());
        }
        HalfWorldSettings settings;
        settings.plugins = HalfWorlds::plugins();
        auto scene = HalfWorldWallpaper::make(screen, { screen.frame.width, screen.frame.height }, AvatarSource::placeholder(),
            Theme { spec }, std::move(settings));
        scene->didMove();
        scene->step(1);
        scene->step(1 + 1.0 / 30);
        // Also the stride of the sampling below and a divisor, so it has to be at least 1. With a
        // zoom of 3 the 1440 x 900 render becomes 480 x 300.
        int zoom = int(scene->sceneCamera().pointsPerPixel);
        auto image = renderer.render(*scene, int(screen.frame.width), int(screen.frame.height), zoom);
        if (!image) {
            std::fprintf(stderr, "%s: %s\n", sample.file, image.error().message.c_str());
            return 1;
        }
        // One art pixel per PNG pixel.
        Image art = Image::blank(image->width / zoom, image->height / zoom);
        // The top left pixel stands for its whole zoom by zoom block. The divided size rounds
        // down, so the last sample stays inside the render even when the zoom does not divide it.
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x)
                std::copy_n(image->pixel(x * zoom, y * zoom), 4, art.pixel(x, y));
        auto path = folder / (std::string(sample.file) + ".png");
        if (auto written = ImageIO::writePng(path, art); !written) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), written.error().message.c_str());
            return 1;
        }
        // This is the mood the scene arrived at, not the one the row is named after, so the number
        // shows whether the prompt had the intended effect.
        std::printf("%s: mood %d\n", path.c_str(), int(scene->judgement.light));
    }
    return 0;
}
