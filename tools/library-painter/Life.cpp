/*
 * Draws the moving and airy assets, some from letter grids with one grid per frame, others
 * computed pixel by pixel, and lists them with their tags, biomes, frame rates and states. The
 * drawing functions return frames in a fixed order, and the state ranges in the list point into
 * that order by number, so the two must change together. The frames of one animation share one
 * canvas size, because they end up side by side in a strip with a single frame width.
 */
#include "tools/library-painter/Flora.h"

#include <cmath>

namespace dioravel::LibraryPainter {

namespace {

// Takes the canvas by value, so the caller's picture stays as it was. It adds the ring alone,
// without the darkened lower edges that ink gives, which would eat into bodies only a few pixels
// high.
Canvas inked(Canvas c, RGBA line)
{
    c.outline(line);
    return c;
}

// Rabbit and hare share one body, facing east: sitting, mid-leap, nibbling.
std::vector<Canvas> leporid(RGBA fur, RGBA light, RGBA dark, RGBA tail, RGBA line)
{
    // Eye and nose colours are fixed here, while the coat comes from the arguments, so one set of
    // poses serves both animals.
    std::map<char, RGBA> key { { 'b', fur }, { 'l', light }, { 'd', dark }, { 't', tail }, { 'e', rgb(24, 18, 20) }, { 'p', rgb(236, 150, 150) } };
    // The order matters: life() names pose 0 idle, pose 1 hop and pose 2 graze. All three are 10
    // by 10.
    std::vector<std::vector<std::string>> poses {
        { "..........", ".......dl.", ".......db.", "......dbb.", "......lbeb", ".t.lbbbbbp", "tbblbbbbb.", ".bbbbbbb..", ".dbbbbbd..", "..dd.dd..." },
        { "..........", "........dl", "........db", "........bb", "..t.lbbbbe", ".tblbbbbbp", "..bbbbbbd.", ".dbb..bd..", "dd......d.", ".........." },
        { "..........", "..........", ".....dl...", ".....db...", ".t..lbbb..", "tblbbbbbb.", ".bbbbbbbeb", ".dbbbbbbbp", "..dd.dd...", ".........." },
    };
    std::vector<Canvas> frames;
    for (const auto& rows : poses)
        frames.push_back(inked(grid(rows, key), line));
    return frames;
}

std::vector<Canvas> deer()
{
    // The deer is stacked from parts that are 20 columns wide: 7 rows of head, 4 of body and 6 of
    // legs make 17 rows. Head and legs can then be swapped without moving the body.
    std::map<char, RGBA> key { { 'b', rgb(164, 110, 64) }, { 'l', rgb(200, 146, 92) }, { 'd', rgb(110, 72, 42) },
        { 'w', rgb(244, 232, 210) }, { 'e', rgb(24, 18, 20) }, { 'a', rgb(120, 96, 70) }, { 's', rgb(236, 220, 190) } };
    const std::vector<std::string> head { "...............a.a..", "...............aa...", "..............dlb...", "..............lbbe..",
        "..............bbbbd.", "..............bb....", "..............bb...." };
    const std::vector<std::string> body { "..wdbbbbbbbbbbbb....", "..bllllbbbsbbbb.....", "...bbbbbbbbbbbb.....", "...bbsssssssbbd....." };
    std::vector<std::string> legsStand { "...db.b.....d.b.....", "...db.b.....d.b.....", "...d..d.....d..d....", "...d..d.....d..d....",
        "...d..d.....d..d....", "..dd.dd....dd.dd...." };
    std::vector<std::string> legsWalk { "...db..b...d..b.....", "...d...b...d...b....", "..d.....d..d....d...", "..d.....d.d.....d...",
        ".d......d.d......d..", "dd.......dd......dd." };
    // The top part comes first, so its first row sets the canvas width for the whole figure.
    auto pose = [&](const std::vector<std::string>& top, const std::vector<std::string>& legs) {
        std::vector<std::string> rows = top;
        rows.insert(rows.end(), body.begin(), body.end());
        rows.insert(rows.end(), legs.begin(), legs.end());
        return inked(grid(rows, key), rgb(54, 36, 26));
    };
    // Grazing: the head comes down in front of the chest.
    std::vector<std::string> low(7, std::string(20, '.'));
    // The lowered head is part of these body rows, reaching out to the last column. The 7 blank
    // rows above stand in for the raised head, which keeps the frame 17 rows high and the back at
    // the same level as in the other poses.
    std::vector<std::string> grazeBody { "..wdbbbbbbbbbbbb....", "..bllllbbbsbbbbbb...", "...bbbbbbbbbbbbbbl..", "...bbsssssssbbd.bbbe" };
    std::vector<std::string> rows = low;
    rows.insert(rows.end(), grazeBody.begin(), grazeBody.end());
    rows.insert(rows.end(), legsStand.begin(), legsStand.end());
    return { pose(head, legsStand), pose(head, legsWalk), inked(grid(rows, key), rgb(54, 36, 26)) };
}

std::vector<Canvas> duck()
{
    std::map<char, RGBA> key { { 'g', rgb(40, 118, 78) }, { 'G', rgb(70, 150, 96) }, { 'y', rgb(236, 170, 50) }, { 'b', rgb(146, 120, 90) },
        { 'B', rgb(110, 88, 66) }, { 'w', rgb(240, 236, 224) }, { 'e', rgb(16, 16, 20) }, { 'r', rgb(220, 238, 255, 150) } };
    Canvas up = grid({ "...........", ".......Gg...", "......Ggeg..", "......gggyy.", "BbbbwwBbb...", ".BbbbbbbB...", "..BBBBBB....",
                         "r.........r", "..........." },
        key);
    // One row lower than the first frame, so the bird bobs. The water marks stay on the same row
    // in both frames, and here the hull has sunk into it: the marks close in around the body.
    Canvas down = grid({ "...........", "...........", ".......Gg...", "......Ggeg..", "......gggyy.", "BbbbwwBbb...", ".BbbbbbbB...",
                           "rrBBBBBBrr.", "..........." },
        key);
    return { inked(up, rgb(40, 34, 30)), inked(down, rgb(40, 34, 30)) };
}

std::vector<Canvas> songbird()
{
    std::map<char, RGBA> key { { 'k', rgb(52, 46, 58) }, { 'b', rgb(120, 84, 60) }, { 'o', rgb(224, 110, 60) } };
    Canvas up = grid({ "k.....k", ".k...k.", "..bbbo.", "...k..." }, key);
    Canvas level = grid({ ".......", "kkbbbkk", "...bo..", "......." }, key);
    Canvas down = grid({ ".......", "..bbbo.", ".k...k.", "k.....k" }, key);
    // The level wings appear twice, so the beat passes through the middle both ways. At 8 frames a
    // second the four frames make two beats a second.
    return { up, level, down, level };
}

std::vector<Canvas> hawk()
{
    std::map<char, RGBA> key { { 'd', rgb(70, 50, 36) }, { 'b', rgb(130, 94, 60) }, { 'l', rgb(214, 190, 150) }, { 'y', rgb(230, 190, 70) } };
    Canvas glide = grid({ "...............", "dddddbbbbbddddd", ".dbbbllllbbbbd.", "......dbdy.....", "......d.d......" }, key);
    Canvas up = grid({ "dd...........dd", ".ddb.......bdd.", "...bbllllbbb...", "......dbdy.....", "......d.d......" }, key);
    // Gliding fills two frames of three, and as the loop closes the last runs into the first, so
    // the wings lift only briefly.
    return { glide, up, glide };
}

std::vector<Canvas> butterfly()
{
    std::map<char, RGBA> key { { 'o', rgb(244, 150, 60) }, { 'O', rgb(200, 100, 40) }, { 'k', rgb(44, 36, 34) }, { 'w', rgb(255, 236, 200) } };
    Canvas open = grid({ "oo.k.oo", "owokowo", "OOOkOOO", ".OOkOO.", ".k...k." }, key);
    // Folded wings draw in toward the body column, which stays in the middle of the same 7 by 5
    // frame.
    Canvas closed = grid({ "...k...", "..oko..", "..OkO..", "..OkO..", "......." }, key);
    return { open, closed };
}

std::vector<Canvas> firefly()
{
    // The glow is made by alpha: an opaque core, a nearly solid ring and a faint halo. The dim
    // frame drops the core and shrinks the rest within the same 5 by 5 frame.
    std::map<char, RGBA> key { { 'c', rgb(255, 255, 214) }, { 'g', rgb(214, 246, 110, 220) }, { 'h', rgb(150, 214, 70, 90) } };
    Canvas bright = grid({ ".hhh.", "hgggh", "hgcgh", "hgggh", ".hhh." }, key);
    Canvas dim = grid({ ".....", "..h..", ".hgh.", "..h..", "....." }, key);
    return { bright, dim };
}

std::vector<Canvas> dragonfly()
{
    std::map<char, RGBA> key { { 'b', rgb(46, 140, 190) }, { 'B', rgb(26, 84, 120) }, { 'w', rgb(220, 240, 255, 170) } };
    // The body lies on row 2 in both frames, so only the wings seem to move, above it and then
    // below.
    Canvas up = grid({ "...ww.ww.", "...ww.ww.", "bbbbbbbBB", "........." }, key);
    Canvas down = grid({ ".........", ".........", "bbbbbbbBB", "..ww.ww.." }, key);
    return { up, down };
}

Canvas smokePuff()
{
    Canvas c(14, 14);
    // Three overlapping discs, each given as centre and radius. A later disc paints over an
    // earlier one.
    for (auto [x, y, r] : { std::tuple { 6.0, 8.0, 5.0 }, { 9.0, 6.0, 3.8 }, { 4.5, 5.0, 3.2 } }) {
        for (int j = 0; j < 14; ++j) {
            for (int i = 0; i < 14; ++i) {
                double d = std::hypot(i + 0.5 - x, j + 0.5 - y) / r;
                if (d >= 1)
                    continue;
                bool lit = (i - x) + (j - y) < -1;
                // Solid out to three quarters of the radius, then every other pixel or so. For the
                // first disc, pixel (10, 8) lies at 0.91 of the radius and passes the dither, so
                // it gets alpha 150.
                std::uint8_t a = d < 0.75 ? 220 : dither(i, j, 0.5) ? 150
                                                                    : 0;
                // A pixel the dither leaves out is skipped rather than set, so what an earlier
                // disc painted there still shows.
                if (a)
                    c.set(i, j, lit ? rgb(246, 244, 240, a) : rgb(206, 204, 200, a));
            }
        }
    }
    return c;
}

Canvas tumbleweed()
{
    Canvas c(12, 12);
    for (int k = 0; k < 9; ++k) {
        // Nine steps of 0.7 radians go once round the circle. Each chord spans 2.4 radians and
        // passes about 1.8 pixels from the centre, which leaves the tangle a small hollow. The
        // first runs from (11, 6) to (2, 9).
        double a = k * 0.7;
        c.line(int(6 + 5 * std::cos(a)), int(6 + 5 * std::sin(a)), int(6 + 5 * std::cos(a + 2.4)), int(6 + 5 * std::sin(a + 2.4)),
            k % 2 ? rgb(170, 136, 84) : rgb(132, 100, 60));
    }
    return c;
}

Canvas ripple()
{
    Canvas c(13, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 13; ++x) {
            double e = std::pow((x - 6) / 6.0, 2) + std::pow((y - 2) / 2.0, 2);
            // The limit of 1.1 instead of 1 lets the ring's flat ends fill out: (5, 0) has e of
            // about 1.03 and is drawn, so the top row is three pixels wide, not one.
            if (e > 0.6 && e < 1.1)
                c.set(x, y, y < 2 ? rgb(236, 246, 255, 210) : rgb(190, 220, 240, 160));
        }
    }
    return c;
}

Canvas cloud()
{
    Canvas c(34, 14);
    const Ramp white { rgb(196, 208, 226), rgb(226, 234, 244), rgb(246, 248, 252), rgb(255, 255, 255) };
    // Painted in turn, so the right-hand puff overlaps the tall middle one, which overlaps the
    // left. There is no outline, which keeps the edge soft against the sky.
    shadedBlob(c, 10, 9, 8, 4.5, white, 1);
    shadedBlob(c, 18, 6, 8, 5.5, white, 2);
    shadedBlob(c, 26, 9, 7, 4, white, 3);
    return c;
}

}

std::vector<Asset> life()
{
    std::vector<Asset> all;
    // The fields are filled by position: after the frames come the biomes, here empty, then the
    // frame rate.
    Asset rabbit { "rabbit", "creature", { "rabbit", "bunny" },
        leporid(rgb(138, 100, 70), rgb(176, 140, 104), rgb(90, 64, 46), rgb(246, 240, 230), rgb(48, 34, 28)), {}, 4 };
    // Each range is a first frame and a count, as { 2, 1 } shows: one frame, starting at 2.
    rabbit.states = { { "idle", { 0, 1 } }, { "hop", { 1, 1 } }, { "graze", { 2, 1 } } };
    all.push_back(rabbit);
    Asset hare { "snow-hare", "creature", { "hare", "snow" },
        leporid(rgb(226, 232, 240), rgb(252, 252, 255), rgb(160, 172, 190), rgb(255, 255, 255), rgb(84, 94, 112)), { "arctic", "any" }, 4 };
    hare.states = rabbit.states;
    all.push_back(hare);
    Asset fawn { "red-deer", "creature", { "deer" }, deer(), { "forest", "any" }, 3 };
    // The walk covers frames 0 and 1, so it shares its standing frame with idle.
    fawn.states = { { "idle", { 0, 1 } }, { "walk", { 0, 2 } }, { "graze", { 2, 1 } } };
    all.push_back(fawn);
    all.push_back({ "mallard", "creature", { "duck", "water" }, duck(), { "lake", "any" }, 3 });
    all.push_back({ "songbird", "creature", { "bird", "flying" }, songbird(), {}, 8 });
    all.push_back({ "hawk", "creature", { "hawk", "raptor", "flying" }, hawk(), {}, 4 });
    all.push_back({ "butterfly", "creature", { "butterfly", "insect" }, butterfly(), {}, 8 });
    all.push_back({ "firefly", "creature", { "firefly", "insect", "glow" }, firefly(), {}, 4 });
    all.push_back({ "blue-dragonfly", "creature", { "dragonfly", "insect" }, dragonfly(), { "lake", "any" }, 12 });
    // A single frame needs no rate; fps stays 0, and the manifest then leaves it out.
    all.push_back({ "smoke-puff", "effect", { "smoke" }, { smokePuff() } });
    all.push_back({ "tumbleweed", "effect", { "tumbleweed", "desert" }, { tumbleweed() }, { "desert" } });
    all.push_back({ "water-ripple", "effect", { "ripple", "water" }, { ripple() } });
    all.push_back({ "cloud-wisp", "sky", { "cloud" }, { cloud() } });
    return all;
}

}
