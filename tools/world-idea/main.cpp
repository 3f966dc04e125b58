// Development tool: the world a sentence makes on this machine, without any network: the world
// settings of the keyword idea (as saved JSON) and the 16 rows of the keyword sketch, seeded like a build.
//   world-idea "<sentence>" [plan-file]
// The plan file holds "biome: WORD" and the rows, as `map-sheet plan <file>` reads them.

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "core/HalfWorld/Planning/WorldPrompt.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/runloop/RandomSource.h"

#include <nlohmann/json.hpp>

using namespace dioravel;

static const dioravel::CommandLine commandLine("world-idea", "\"<sentence>\" [plan-file]");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    Log::setLineBuffered();
    if (argc < 2 || argc > 3) {
        commandLine.printUsage();
        return 1;
    }
    std::string sentence = argv[1];
    WorldPrompt::Made made = WorldPrompt::spec(sentence, *RandomSource::makeSystem());
    LayoutPlan plan = KeywordSketch::plan(sentence, WorldBuild::stableSeed(sentence));

    Log::line(made.spec.toJson().dump(2));
    Log::line(WorldPrompt::modelStatus());
    std::string planText = "biome: " + plan.biome.value_or("meadow") + "\n";
    for (const std::string& row : plan.grid)
        planText += row + "\n";
    for (const LayoutPlan::CustomProp& custom : plan.customs)
        Log::line("thing: " + custom.name + " (" + custom.size + ") at " + std::to_string(custom.c) + "," + std::to_string(custom.r));
    Log::line(planText.substr(0, planText.size() - 1));
    if (argc == 3) {
        if (Result<void> written = Files::writeAtomically(argv[2], planText); !written) {
            Log::line("world-idea: " + written.error().message);
            return 1;
        }
    }
    return 0;
}
