/*
 * Compares plans drawn as text before and after two repairs that rewrite the cells in place. The
 * city cases go through the shared grid helper and check which street rows are kept, where alleys
 * are added and what survives on top of the blocks. The coast cases also need a seed, so they have
 * a loop of their own that parses the drawing, roughens the coast and compares the text. Their
 * expected drawings are exact, so a change to the wave or to the flood shows up as a different
 * grid.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "tests/core/HalfWorld/MapGen/PlanText.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::testing::expectGrids;
using dioravel::testing::GridCase;
using dioravel::testing::planRows;
using dioravel::testing::planText;

namespace {

using Drawn = std::vector<std::string>;

const std::string street(24, '=');
const std::string blocks = "BBBB=BBBBB=BBBBB=BBBB=BB";

// The default city: streets in rows 3, 8, 13 and columns 4, 10, 16, 21, blocks between.
Drawn defaultCity()
{
    Drawn city(16, blocks);
    for (int r : { 3, 8, 13 })
        city[std::size_t(r)] = street;
    return city;
}

TEST(PlanCoasts, CityGrid)
{
    Drawn twoRows(16, "");
    twoRows[2] = street;
    twoRows[9] = street;
    // The alleys lie halfway, rounded down: (2 + 9) / 2 = 5 between the streets, and (9 + 16) / 2
    // = 12 below the second, where 16 is one past the last row.
    Drawn twoRowsCity(16, blocks);
    for (int r : { 2, 5, 9, 12 })
        twoRowsCity[std::size_t(r)] = street;

    Drawn riverAndPlaza(16, ".......r");
    riverAndPlaza[1] = ".+.....r";
    Drawn riverCity(16, "BBBB=BBrBB=BBBBB=BBBB=BB");
    for (int r : { 3, 8, 13 })
        riverCity[std::size_t(r)] = "=======r================";
    riverCity[1] = "B+BB=BBrBB=BBBBB=BBBB=BB";

    Drawn oneRow(16, "");
    oneRow[6] = street;
    // The three default rows are laid as if nothing had been drawn, and the drawn row 6 remains as
    // a fourth street.
    Drawn oneRowCity = defaultCity();
    oneRowCity[6] = street;

    Drawn crowded(16, "");
    for (int r : { 2, 3, 4, 6 })
        crowded[std::size_t(r)] = street;
    // Rows 3 and 4 are passed over when the bands are measured but remain streets. The band from 2
    // to 6 gets no alley, so row 5 is blocks; below row 6 the alley is at (6 + 16) / 2 = 11.
    Drawn crowdedCity(16, blocks);
    for (int r : { 2, 3, 4, 6, 11 })
        crowdedCity[std::size_t(r)] = street;

    const GridCase cases[] = {
        { "no streets: the default grid, no alley", {}, defaultCity() },
        { "streets in rows 2 and 9: alleys in rows 5 and 12", twoRows, twoRowsCity },
        { "rivers cut the streets; a plaza between them stays", riverAndPlaza, riverCity },
        { "one street row is not enough; its cells stay street", oneRow, oneRowCity },
        { "rows 2, 3, 4, 6 thin to 2, 6; the band below row 6 gets an alley", crowded, crowdedCity },
    };
    expectGrids(cases, PlanRepair::cityGrid);
}

TEST(PlanCoasts, OrganicCoasts)
{
    Drawn bottomSea(13, "");
    bottomSea.insert(bottomSea.end(), 3, std::string(24, '~'));
    // Where the coast advances, water climbs as far as row 10; where it recedes, the old water
    // turns to sand. The last row stays water throughout.
    Drawn bottomRough { "", "", "", "", "", "", "", "", "", "", "...............~~", ".~~..~~........~~~", ".~~~~~~.......~~~~",
        "~~~~~~~~:::~~:~~~~~:~:::", "~~~~~~~~:::~~~~~~~~~~~::", "~~~~~~~~~~~~~~~~~~~~~~~~" };
    Drawn bottomRoughSeed5 { "", "", "", "", "", "", "", "", "", "", ".~.............~~", ".~~..~........~~~", "~~~~~~~.......~~~",
        "~~~~~~~::::~:~~~~~::::::", "~~~~~~~:::~~~~~~~~~~~:::", "~~~~~~~~~~~~~~~~~~~~~~~~" };

    Drawn uneven(16, "");
    uneven[11] = "~~~~~~~~~~~~";
    uneven[12] = "~~~~~~~~~~~~";
    uneven[13] = "~~~~~~~~~~~~";
    uneven[14] = std::string(24, '~');
    uneven[15] = std::string(24, '~');
    // 15 of 24 columns is the same share, 0.625, as the 10 of 16 rows that do make a left coast
    // below, so one common fraction for both edges would break one of the two cases.
    Drawn narrow(16, "");
    narrow[14] = std::string(15, '~');
    narrow[15] = std::string(15, '~');

    Drawn leftSea(16, "");
    for (std::size_t r = 0; r < 10; ++r)
        leftSea[r] = "~~~";
    Drawn leftRough { "~::", "~::", "~::", "~~~", "~~~~~", "~~~~~", "~~~~", "~~~~~", "~~~~~", "~~~~~" };

    Drawn allWater(16, std::string(24, '~'));
    // The sea is cut back from two sides: 16 - 3 = 13 rows and 24 - 3 = 21 columns stay water, and
    // the rest becomes sand.
    Drawn allWaterAfter(3, std::string(24, ':'));
    allWaterAfter.insert(allWaterAfter.end(), 13, "~~~~~~~~~~~~~~~~~~~~~:::");

    Drawn obstacles = bottomSea;
    obstacles[12] = "..=.....#";
    // Only the path and the plateau cell differ from the unobstructed result. The water above the
    // path, at column 2 of row 11, is still there because the flood can come in from column 1.
    Drawn flowedAround = bottomRough;
    flowedAround[12] = ".~=~~~~.#.....~~~~";

    struct CoastCase {
        GridCase grid;
        std::uint16_t seed;
    };
    const CoastCase cases[] = {
        { { "a straight bottom coast three deep is roughened", bottomSea, bottomRough }, 0 },
        { { "another seed, another wave", bottomSea, bottomRoughSeed5 }, 5 },
        { { "depths 2 and 5 are uneven and stay", uneven, uneven }, 0 },
        { { "15 water columns of 24 are no coast", narrow, narrow }, 0 },
        { { "10 water rows of 16 make a left coast", leftSea, leftRough }, 0 },
        { { "a column of water 16 deep recedes to 13", allWater, allWaterAfter }, 0 },
        { { "the flood flows around a path and a plateau", obstacles, flowedAround }, 0 },
    };
    for (const CoastCase& each : cases) {
        PlanRows cells = planRows(each.grid.before);
        PlanRepair::organicCoasts(cells, each.seed);
        EXPECT_EQ(planText(cells), planText(each.grid.after)) << each.grid.name;
    }
}

}
