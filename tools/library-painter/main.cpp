// Development tool: paints the shipped asset library, the pixel art of the made worlds' trees,
// plants, rocks, small structures, creatures and effects, into a library folder: per asset
// <category>/<id>/manifest.json and sheet.png, and index.json listing every asset. Everything is
// drawn from fixed seeds, so the same source paints the same files.
//   library-painter <library folder>
//   library-painter --check <library folder>   (fails when the folder differs from the drawing)
//   library-painter --contact <out.png>         (every strip four times enlarged on grass, to look at)
// The repository's library/ is its output; run it again after changing the drawing.

#include "platform/base/CommandLine.h"
#include "platform/image/Image.h"
#include "tools/library-painter/Flora.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

using namespace dioravel;
using namespace dioravel::LibraryPainter;

namespace fs = std::filesystem;

namespace {

// Gathers the three lists in a fixed order: flora, things, life. That order reaches index.json,
// where the entries form an array, so reordering them makes --check report the index until the
// library is painted again.
std::vector<Asset> everything()
{
    std::vector<Asset> all = flora();
    for (auto* more : { &things, &life }) {
        std::vector<Asset> part = more();
        all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return all;
}

// Relative to the library root. Painting, checking and the index all take the path from here, so
// they agree on where an asset lives.
fs::path folderOf(const Asset& asset) { return fs::path(asset.category) / asset.id; }

// Needs at least one frame, whose size stands for all of them. Optional fields are written only
// when they are set, so an asset without biomes or a frame rate has no such key at all.
nlohmann::json manifest(const Asset& asset)
{
    const Canvas& first = asset.frames.front();
    nlohmann::json m = { { "id", asset.id }, { "category", asset.category }, { "size", { first.width(), first.height() } },
        { "frames", asset.frames.size() }, { "tags", asset.tags } };
    if (!asset.biomes.empty())
        m["biomes"] = asset.biomes;
    if (asset.fps > 0)
        m["fps"] = asset.fps;
    if (asset.sway > 0)
        m["sway"] = asset.sway;
    if (!asset.time.empty())
        m["time"] = asset.time;
    if (!asset.footprint.empty())
        m["footprint"] = asset.footprint;
    for (const auto& [name, range] : asset.states)
        m["states"][name] = { range.first, range.second };
    return m;
}

// The frames side by side, in one row.
Image strip(const Asset& asset)
{
    // The first frame's width is the step between frames, which holds only because main runs
    // sound() beforehand. Three frames of 10 by 10 make a sheet of 30 by 10.
    const Canvas& first = asset.frames.front();
    Canvas sheet(first.width() * int(asset.frames.size()), first.height());
    for (std::size_t i = 0; i < asset.frames.size(); ++i)
        sheet.draw(asset.frames[i], int(i) * first.width(), 0);
    return sheet.image();
}

nlohmann::json index(const std::vector<Asset>& all)
{
    nlohmann::json entries = nlohmann::json::array();
    for (const Asset& asset : all)
        entries.push_back({ { "path", folderOf(asset).generic_string() } });
    return { { "assets", entries } };
}

// A sound drawing: ids unique, every frame of an asset the same size.
bool sound(const std::vector<Asset>& all)
{
    // Ids must be unique across all categories, even though the folders of two categories could
    // not collide. The search goes on after a problem, so one run reports them all.
    std::set<std::string> ids;
    bool fine = true;
    for (const Asset& asset : all) {
        if (!ids.insert(asset.id).second) {
            std::fprintf(stderr, "library-painter: two assets are called %s\n", asset.id.c_str());
            fine = false;
        }
        for (const Canvas& frame : asset.frames) {
            if (frame.width() != asset.frames.front().width() || frame.height() != asset.frames.front().height()) {
                std::fprintf(stderr, "library-painter: the frames of %s differ in size\n", asset.id.c_str());
                fine = false;
            }
        }
    }
    return fine;
}

bool writeText(const fs::path& path, const nlohmann::json& json)
{
    // Binary mode keeps the line ends the same on every platform.
    std::ofstream out(path, std::ios::binary);
    out << json.dump(2) << "\n";
    return bool(out);
}

// Stops at the first failure and leaves what is already written in place. Folders of assets that
// are no longer drawn are not removed; --check reports those.
int paint(const fs::path& root, const std::vector<Asset>& all)
{
    for (const Asset& asset : all) {
        fs::path folder = root / folderOf(asset);
        std::error_code error;
        fs::create_directories(folder, error);
        if (error || !writeText(folder / "manifest.json", manifest(asset)) || !ImageIO::writePng(folder / "sheet.png", strip(asset))) {
            std::fprintf(stderr, "library-painter: cannot write %s\n", folder.c_str());
            return 1;
        }
    }
    // The index comes last, once every asset it names has been written.
    if (!writeText(root / "index.json", index(all))) {
        std::fprintf(stderr, "library-painter: cannot write %s\n", (root / "index.json").c_str());
        return 1;
    }
    std::printf("painted %zu assets into %s\n", all.size(), root.c_str());
    return 0;
}

int contact(const fs::path& out, const std::vector<Asset>& all)
{
    // Two passes: the first only assigns places, since the page height is known once the last row
    // is filled; the second paints. A strip of 30 by 10 takes 120 by 40 here, so after one at x 8
    // the next starts at 136.
    constexpr int zoom = 4, gap = 8, width = 1400;
    std::vector<std::pair<int, int>> places;
    int x = gap, y = gap, row = 0;
    for (const Asset& asset : all) {
        Image sheet = strip(asset);
        if (x + sheet.width * zoom > width) {
            x = gap;
            y += row + gap;
            row = 0;
        }
        places.emplace_back(x, y);
        x += sheet.width * zoom + gap;
        // The tallest strip of a row decides where the next row begins.
        row = std::max(row, sheet.height * zoom);
    }
    Canvas page(width, y + row + gap, rgb(112, 150, 74));
    for (std::size_t i = 0; i < all.size(); ++i) {
        Canvas sheet = Canvas::from(strip(all[i]));
        for (int sy = 0; sy < sheet.height(); ++sy) {
            for (int sx = 0; sx < sheet.width(); ++sx)
                page.rect(places[i].first + sx * zoom, places[i].second + sy * zoom, zoom, zoom, sheet.get(sx, sy));
        }
    }
    return ImageIO::writePng(out, page.image()) ? 0 : 1;
}

std::optional<nlohmann::json> readJson(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off a parse error yields a discarded value. A missing file ends the
    // same way, with nothing returned, which the caller sees as a difference from what it
    // expected.
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    return in && !parsed.is_discarded() ? std::optional(parsed) : std::nullopt;
}

// Compares parsed JSON and decoded images rather than file bytes, so spacing in a manifest or
// another PNG compression makes no difference. All differences are counted and printed before the
// result is returned.
int check(const fs::path& root, const std::vector<Asset>& all)
{
    int faults = 0;
    auto fault = [&](const std::string& what) {
        std::fprintf(stderr, "library-painter: %s\n", what.c_str());
        ++faults;
    };
    if (readJson(root / "index.json") != index(all))
        fault((root / "index.json").string() + " is not the painted index");
    // Built from the same root as the listing below, so the paths of both can be compared
    // directly.
    std::set<fs::path> painted;
    for (const Asset& asset : all) {
        fs::path folder = root / folderOf(asset);
        painted.insert(folder);
        if (readJson(folder / "manifest.json") != manifest(asset))
            fault((folder / "manifest.json").string() + " is not the painted manifest");
        Result<Image> sheet = ImageIO::read(folder / "sheet.png");
        if (!sheet || sheet.value() != strip(asset))
            fault((folder / "sheet.png").string() + " is not the painted sheet");
    }
    // Leftovers are looked for in these categories only; an asset with a new category needs its
    // name added here, or its old folders go unnoticed.
    for (std::string_view category : { "sky", "tree", "plant", "rock", "creature", "structure", "water", "effect" }) {
        std::error_code error;
        // The error code replaces exceptions: a category folder that does not exist simply ends
        // the loop. Stray files count as leftovers just as folders do.
        for (fs::directory_iterator it(root / category, error); !error && it != fs::directory_iterator(); it.increment(error)) {
            if (!painted.contains(it->path()))
                fault(it->path().string() + " is not painted any more");
        }
    }
    if (faults == 0)
        std::printf("%s holds the %zu painted assets\n", root.c_str(), all.size());
    else
        std::fprintf(stderr, "library-painter: run library-painter %s to paint it again\n", root.c_str());
    return faults == 0 ? 0 : 1;
}

}

static const dioravel::CommandLine commandLine("library-painter",
    "[--check] <library folder>\n--contact <out.png>", { { "--check" }, { "--contact" } });

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    // Only a call with two arguments has a mode. With a single argument it stays empty and the
    // library is painted; any other count, or an unknown first word, prints the usage and returns
    // 2.
    const std::string mode = argc == 3 ? argv[1] : "";
    if (argc != 2 && mode != "--check" && mode != "--contact") {
        commandLine.printUsage();
        return 2;
    }
    const std::vector<Asset> all = everything();
    // Comes before every mode, because manifests and strips rely on frames of equal size.
    if (!sound(all))
        return 1;
    // The last argument is the library folder, or with --contact the picture to write.
    const fs::path root = argv[argc - 1];
    if (mode == "--contact")
        return contact(root, all);
    return mode == "--check" ? check(root, all) : paint(root, all);
}
