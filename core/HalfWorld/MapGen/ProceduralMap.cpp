/*
 * Fills a WorldMap from a WorldSpec, either through a named template or through ProceduralBuilder.
 * The builder first fixes the coast and margins in Frame, then lays terraces, sea, paving,
 * streets, ice and plaza, each step reading the columns and rows that earlier ones stored. Later
 * fills overwrite earlier tiles, so the order of steps shapes the map. The random draws share one
 * generator seeded from the spec, so adding, removing or moving a draw changes what follows it.
 */
#include "core/HalfWorld/MapGen/Roll.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/MapGen/SpecLimits.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr std::uint64_t coastNoiseModulus = 997;
constexpr int coastWidenedFromRow = 19;
constexpr int minDepth = 7;
constexpr int maxDepth = 12;
constexpr int mainStairWidth = 3;
constexpr int sideStairWidth = 2;
constexpr int pavingSteps = 6;
constexpr int streetSpacingRows = 7;
constexpr int streetSpacingCols = 12;

// Everything the later steps of one procedural map need from the earlier ones.
struct Frame {
    // Sea width in tiles for each map row; all zeros when there is no sea.
    std::vector<int> coast;
    int margin = 0; // O: widest coast row + 3
    int west = 0; // W
    int east = 0; // E
    int depth = 0; // D
    int faceRows = 0; // F
    int stairs = 0; // s
};

class ProceduralBuilder {
public:
    ProceduralBuilder(WorldMap& map, const WorldSpec& spec)
        : m(map)
        , spec(spec)
        , rng(spec.seed)
    {
    }

    void build()
    {
        coastAndMargins();
        mainTerrace();
        int terraces = SpecLimits::terraces(spec);
        if (terraces >= 2)
            secondTerrace();
        if (terraces >= 3)
            thirdTerrace();
        sea();
        paving();
        if (spec.streets.value_or(false))
            streets();
        iceSheets();
        if (spec.plaza)
            plaza();
        // The main stairs are three wide, so stairs + 1 is their middle column. The spawn lies
        // four rows below the wall, and the focus is at the top of the stairs.
        m.spawn = { double((frame.stairs + 1) * m.tile + 8), double((frame.depth + frame.faceRows + 4) * m.tile) };
        m.focus = { double((frame.stairs + 1) * m.tile), double(frame.depth * m.tile) };
    }

private:
    WorldMap& m;
    const WorldSpec& spec;
    SeededRNG rng;
    Frame frame;
    // The second terrace, kept for the third.
    bool secondEast = false;
    int secondWidth = 0; // X
    int secondColumn = 0; // v
    int secondBottom = 0;

    bool hasSea() const { return spec.sea != WorldSpec::SeaSide::none; }

    // Works out how far the sea reaches in each row and which columns stay clear of it. A noise
    // value of 0.5 with an extra of 1 gives a width of 2 + 1 + 3 = 6, or 7 from row 19 on. If 7 is
    // the widest, the margin is 10, and a west sea moves the west limit from 2 to 10.
    void coastAndMargins()
    {
        frame.coast.assign(std::size_t(m.rows), 0);
        if (hasSea()) {
            int extra = nextBelow(rng, 3);
            std::int64_t noiseSeed = std::int64_t(spec.seed % coastNoiseModulus);
            for (int j = 0; j < m.rows; ++j) {
                // Rounded half away from zero.
                int wobble = int(std::round(4 * Noise::value(0.5, j * 0.25, noiseSeed)));
                frame.coast[std::size_t(j)] = wobble + extra + 3 + (j >= coastWidenedFromRow ? 1 : 0);
            }
        }
        int widest = frame.coast.empty() ? 0 : *std::max_element(frame.coast.begin(), frame.coast.end());
        frame.margin = widest + 3;
        frame.west = spec.sea == WorldSpec::SeaSide::west ? frame.margin : 2;
        frame.east = spec.sea == WorldSpec::SeaSide::east ? m.cols - 3 - frame.margin : m.cols - 3;
        // Later steps count upward from this edge: paving starts at depth - 6, which the minimum
        // of 7 keeps at row 1 or lower on the map.
        frame.depth = std::clamp(spec.terraceDepth, minDepth, maxDepth);
        frame.faceRows = spec.faceRows();
    }

    // Must follow the fill of the wall it cuts, since that fill would cover the stairs again.
    void cut(int c, int r, int w)
    {
        m.fill(c, r, w, frame.faceRows, Tile::stairs);
        m.stairCuts.push_back({ c, r, w });
    }

    void mainTerrace()
    {
        m.fill(0, 0, m.cols, frame.depth, Tile::upper);
        m.fill(0, frame.depth, m.cols, frame.faceRows, Tile::face);
        // On a narrow map the upper limit can fall below the lower one; roll then returns the
        // lower one without a draw.
        frame.stairs = roll(rng, std::max(frame.west + 6, 14), std::min(m.cols - 16, frame.east - 6));
        cut(frame.stairs, frame.depth, mainStairWidth);
    }

    // Extends the upper ground downward at the left or right map edge, replacing the main wall in
    // those columns with upper tiles and putting its own wall further down.
    void secondTerrace()
    {
        secondEast = ((rng.next() >> 17) & 1) != 0;
        secondWidth = 9 + nextBelow(rng, 5) + (hasSea() ? frame.margin / 2 : 0);
        secondColumn = secondEast ? m.cols - secondWidth : 0;
        secondBottom = frame.depth + 4 + nextBelow(rng, 3);
        m.fill(secondColumn, frame.depth, secondWidth, secondBottom - frame.depth, Tile::upper);
        m.fill(secondColumn, secondBottom, secondWidth, frame.faceRows, Tile::face);
        // Keeps two terrace columns on both sides of the two-wide stairs. A terrace at column 0
        // with width 12 allows starts from 2 to 8, and stairs at 8 and 9 leave 10 and 11. When the
        // coast limits leave no room, the terrace stays without stairs.
        int lo = std::max(secondColumn + 2, frame.west);
        int hi = std::min(frame.east, secondColumn + secondWidth - 4);
        if (hi < lo)
            return;
        cut(roll(rng, lo, hi), secondBottom, sideStairWidth);
    }

    void thirdTerrace()
    {
        int a = nextBelow(rng, 4);
        int b = nextBelow(rng, 2);
        int height = b + 3;
        int length = a + 8;
        int topCandidate = std::max(frame.depth + frame.faceRows + 4, secondBottom + frame.faceRows + 2);
        int c = nextBelow(rng, 4);
        // The cap leaves three rows below the wall. With depth 8, two face rows, secondBottom 13,
        // height 4 and 24 map rows, top is held at 15. That is less than the 17 needed to pass
        // below the second terrace, so the block is kept three columns to its side instead.
        int top = std::min(topCandidate + c, m.rows - height - frame.faceRows - 3);
        int hi = frame.east - length;
        int lo = frame.west + 1;
        if (top < secondBottom + frame.faceRows + 2) {
            // Beside the second terrace's rows: keep clear of its columns.
            if (secondEast)
                hi = std::min(hi, secondColumn - length - 3);
            else
                lo = std::max(lo, secondWidth + 3);
        }
        if (hi < lo || top <= frame.depth + 4)
            return;
        int x = roll(rng, lo, hi);
        m.fill(x, top, length, height, Tile::upper);
        m.fill(x, top + height, length, frame.faceRows, Tile::face);
        cut(x + roll(rng, 2, length - 4), top + height, sideStairWidth);
    }

    // Runs after the terraces so that water replaces their outer columns, and before streets(),
    // whose tiles are tested for land.
    void sea()
    {
        for (int r = 0; r < m.rows; ++r) {
            int width = frame.coast[std::size_t(r)];
            if (spec.sea == WorldSpec::SeaSide::west)
                m.fill(0, r, width, 1, Tile::water);
            else if (spec.sea == WorldSpec::SeaSide::east)
                m.fill(m.cols - width, r, width, 1, Tile::water);
        }
    }

    void paving()
    {
        // Rounded half away from zero; clamped first, so at most six patches.
        int p = int(std::round(SpecLimits::paving(spec) * pavingSteps));
        // A paving value of 0.25 gives 1.5, rounded to 2: one patch above the main stairs and one
        // below. Patches beyond those two are placed at random.
        if (p <= 0)
            return;
        m.paveRagged(frame.stairs - 4, frame.depth - 6, 11, 6, rng);
        if (p >= 2)
            m.paveRagged(frame.stairs - 3, frame.depth + frame.faceRows, 9, 5, rng);
        for (int i = 2; i < p; ++i) {
            int w = 6 + nextBelow(rng, 7);
            int h = 3 + nextBelow(rng, 4);
            int x = roll(rng, 1, m.cols - w - 1);
            int y = roll(rng, 1, m.rows - h - 1);
            m.paveRagged(x, y, w, h, rng);
        }
    }

    void street(int c, int r)
    {
        if (m.isLandAt(c, r))
            m.cobble[std::size_t(r)][std::size_t(c)] = true;
    }

    void streets()
    {
        for (int y = frame.depth + frame.faceRows; y < m.rows - 1; y += streetSpacingRows) {
            for (int x = 0; x < m.cols; ++x) {
                street(x, y);
                street(x, y + 1);
            }
        }
        for (int x = 0; x < m.cols; ++x) {
            street(x, frame.depth - 4);
            street(x, frame.depth - 3);
        }
        auto avenue = [&](int x) {
            for (int y = 0; y < m.rows; ++y) {
                street(x, y);
                street(x + 1, y);
            }
        };
        for (int x = frame.stairs + 1; x < m.cols; x += streetSpacingCols)
            avenue(x);
        // Starts twelve columns left of the first avenue at stairs + 1, so both loops form one
        // evenly spaced grid that runs through the main stairs.
        for (int x = frame.stairs - 11; x > 0; x -= streetSpacingCols)
            avenue(x);
    }

    void iceSheets()
    {
        for (int i = 0, n = SpecLimits::iceSheets(spec); i < n; ++i) {
            int w = 3 + nextBelow(rng, 4);
            int h = 2 + nextBelow(rng, 2);
            int x = roll(rng, frame.west, m.cols - w - 2);
            int y = roll(rng, frame.depth + 3, m.rows - h - 1);
            m.glaze(x, y, w, h, rng);
        }
    }

    void plaza()
    {
        int lo = frame.west + 4;
        int hi = frame.stairs - 7;
        // Takes the side of the stairs with more of the map. If that side has no room, the method
        // returns without a draw and leaves plazaCentre as it was.
        if (frame.stairs < m.cols / 2) {
            lo = frame.stairs + 9;
            hi = frame.east - 4;
        }
        if (hi < lo)
            return;
        int px = roll(rng, lo, hi);
        // depth / 2 drops the remainder. With 16-pixel tiles, depth 9 gives 4 * 16 + 4 = 68, while
        // depth 7 gives 52 and is lifted to 64.
        m.plazaCentre = PixelPoint { px * m.tile, std::max(4 * m.tile, (frame.depth / 2) * m.tile + 4) };
    }
};

}

void WorldMap::generate(const WorldSpec& spec)
{
    // A skeleton value that matches no kind falls through to the procedural builder.
    if (spec.skeleton) {
        if (auto kind = fromRawValue<Skeletons::Kind>(*spec.skeleton)) {
            Skeletons::build(*kind, *this, spec.seed);
            return;
        }
    }
    ProceduralBuilder(*this, spec).build();
}

}
