/*
 * Times opening an asset library from disk, with a new AssetLibrary built from the same folder in
 * each iteration, and picking a tree from it by seed. Both benchmarks write 1000 assets before
 * timing starts, and the folder is removed when the benchmark function returns.
 */
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/LibraryPicker.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace dioravel;

namespace {

// A library of n assets listed in one index, each entry its own manifest, in a fresh folder under
// the system's temporary folder; every tree has a small sheet.
struct BenchLibrary {
    std::filesystem::path root;

    explicit BenchLibrary(int n)
    {
        // The process id keeps concurrent runs apart, but two of these alive in one process would
        // share a folder, and the first destroyed would remove it for the other.
        root = std::filesystem::temp_directory_path() / ("dioravel-bench-library-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        const char* categories[] = { "tree", "plant", "rock", "creature" };
        nlohmann::json entries = nlohmann::json::array();
        Canvas sheet(16, 16, { 90, 120, 60, 255 });
        for (int i = 0; i < n; ++i) {
            std::string id = "asset_" + std::to_string(i);
            entries.push_back({ { "path", id }, { "id", id }, { "category", categories[i % 4] }, { "size", { 16, 16 } },
                { "tags", { "oak", "tag" + std::to_string(i % 17) } }, { "biomes", { i % 3 ? "forest" : "village" } } });
            if (i % 4 == 0) {
                std::filesystem::create_directories(root / id);
                (void)ImageIO::writePng(root / id / "sheet.png", sheet.image());
            }
        }
        // The temporary stream closes at the end of this statement, so the index is complete on
        // disk before a library opens it.
        std::ofstream(root / "index.json") << nlohmann::json { { "assets", entries } }.dump();
    }
    ~BenchLibrary() { std::filesystem::remove_all(root); }
};

void loadIndex(benchmark::State& state)
{
    BenchLibrary lib(1000);
    for (auto _ : state) {
        AssetLibrary library(lib.root);
        benchmark::DoNotOptimize(library.all().size());
    }
}
BENCHMARK(loadIndex)->Unit(benchmark::kMillisecond);

// One generic tree pick in a forest world over that library, sheets already decoded.
void weightedPick(benchmark::State& state)
{
    BenchLibrary lib(1000);
    AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(lib.root));
    LibraryPicker::Context context { { "forest" }, { "oak", "tall" }, {}, false, "forest" };
    // These are the 50 seeds the timed loop cycles through, so work done only on a seed's first
    // pick stays out of the measurement.
    for (std::int64_t seed = 0; seed < 50; ++seed)
        benchmark::DoNotOptimize(LibraryPicker::art(LibraryPicker::Role::tree, context, seed));
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryPicker::art(LibraryPicker::Role::tree, context, seed++ % 50));
}
BENCHMARK(weightedPick)->Unit(benchmark::kMicrosecond);

}
