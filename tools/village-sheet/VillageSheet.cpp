// Development tool: paints the village ground and writes it as a PNG, so that it can be looked at.
//   village-sheet [out.png]

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <string>

using namespace dioravel;

int main(int argc, char** argv)
{
    std::string out = argc > 1 ? argv[1] : "village-sheet.png";
    ThemeSwitch village(Theme::village());
    VillageGroundRenderer renderer { WorldMap(Theme::village()) };
    Canvas sheet = renderer.render();
    if (auto written = ImageIO::writePng(out, sheet.image()); !written) {
        Log::line("village-sheet: " + written.error().message);
        return 1;
    }
    Log::line("village-sheet: wrote " + out);
    return 0;
}
