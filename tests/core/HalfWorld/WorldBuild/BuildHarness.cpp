/*
 * Builds a fixed layout reply, line by line, for tests to feed to a build as if a model had
 * written it; each map row is 24 characters wide.
 */
#include "tests/core/HalfWorld/WorldBuild/BuildHarness.h"

#include <cstdio>

namespace dioravel::test {

std::vector<std::string> layoutReply()
{
    std::vector<std::string> lines { "NAME: Fjord Haven", "BIOME: snow", "SNOW: yes", "WALLS: cliff", "LIGHT: dawn", "LIQUID: sea",
        "STYLE: medieval | stone cottages", "COLORS: ground=#8A9A70 stone=#808080 water=#3060A0 leaves=#406030 accent=#C04030", "MAP:" };
    for (int r = 0; r < 16; ++r) {
        std::string row = "........................";
        if (r < 3)
            row = "~~~~~~~~~~~~~~~~~~~~~~~~";
        else if (r == 3)
            row = "~~~~~~..................";
        else if (r == 6 || r == 7)
            row = "....BBB.....TTTT........";
        else if (r == 8)
            row = "........====*===........";
        // Room for two digits and the terminating null, enough for rows 00 to 15; row 6 becomes
        // "06|....BBB.....TTTT........|".
        char number[4];
        std::snprintf(number, sizeof number, "%02d", r);
        lines.push_back(std::string(number) + "|" + row + "|");
    }
    lines.insert(lines.end(), { "PROPS:", "pine 3 5", "rock 20 12", "END" });
    return lines;
}

}
