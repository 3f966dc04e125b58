#include "core/HalfWorld/CustomProps/CustomProps.h"
#include "core/HalfWorld/CustomProps/Finisher.h"
#include "core/HalfWorld/CustomProps/GridSketch.h"
#include "core/HalfWorld/CustomProps/ShapeSketch.h"
#include "core/HalfWorld/CustomProps/StoneBias.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A drawing reply read as a shape program, as a legend and grid (finished and partial) and as a
// silhouette, each sketch then finished; the first line doubles as a description for the stone
// bias.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    static const Palette palette;
    static const PropMaterials materials(palette);
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    auto finish = [&](std::optional<Sketch> sketch) {
        if (!sketch)
            return;
        if (std::optional<StoneBias::Kind> kind = StoneBias::kind(reply.substr(0, reply.find('\n'))))
            StoneBias::biasToStone(*sketch, *kind);
        (void)CustomProps::isPrimitive({ Finisher::finish(*sketch, palette, 7), std::string(reply), {} });
    };
    finish(ShapeSketch::parse(reply, materials));
    finish(GridSketch::parse(reply, materials, false));
    finish(GridSketch::parse(reply, materials, true));
    if (std::optional<std::vector<std::string>> rows = GridSketch::parseSilhouette(reply))
        finish(GridSketch::silhouetteSketch(*rows, palette));
    return 0;
}
