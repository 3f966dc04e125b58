// Development tool: draws the default avatar, a small red fox, into an avatar folder (manifest.json
// and sheet.png): every animation the side view and the top-down worlds play, facing east.
//   fox-sheet <folder>
// The repository's avatars/fox-01 is its output; run it again after changing the drawing.
// The fox is drawn on a 40 x 32 grid and every grid pixel becomes 2 x 2 sheet pixels, so the
// top-down worlds, which halve an avatar this tall, show the drawing exactly.

#include "core/Primitives/Canvas.h"
#include "core/SideView/AvatarManifest.h"
#include "platform/base/CommandLine.h"
#include "platform/files/Files.h"
#include "platform/image/Image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

constexpr int gridWidth = 40;
constexpr int gridHeight = 32;
constexpr int zoom = 2;
constexpr int cellWidth = gridWidth * zoom;
constexpr int cellHeight = gridHeight * zoom;
// Room for the tail behind the fox.
constexpr int L = 5;

constexpr RGBA outline { 52, 28, 22, 255 };
constexpr RGBA fur { 222, 108, 38, 255 };
constexpr RGBA furLight { 240, 142, 62, 255 };
constexpr RGBA furShade { 176, 78, 30, 255 };
constexpr RGBA cream { 250, 238, 218, 255 };
constexpr RGBA sock { 62, 38, 32, 255 };
constexpr RGBA sockFar { 44, 28, 24, 255 };
constexpr RGBA eye { 24, 16, 14, 255 };
constexpr RGBA glint { 255, 255, 255, 255 };
constexpr RGBA paper { 246, 246, 240, 255 };
constexpr RGBA paperLine { 150, 160, 180, 255 };

// One frame of the fox seen from the side, y down, paws on row 30.
struct Pose {
    int bob = 0; // body and head down
    // Paw offsets (forward) and lifts of the far back, near back, far front and near front legs.
    int dx[4] {};
    int lift[4] {};
    int tail = 0; // tail tip up (negative) or down
    int head = 0; // head up (negative) or down, over the bob
    int stretch = 0; // body longer, for the gallop
    bool item = false; // carries a sheet of paper in its mouth
};

void leg(Canvas& c, int hipX, int hipY, int dx, int lift, bool far)
{
    const int pawY = 30 - lift;
    const int pawX = hipX + dx;
    const int rows = pawY - hipY;
    for (int y = hipY; y <= pawY; ++y) {
        int x = rows > 0 ? hipX + int(std::lround(double(dx) * (y - hipY) / rows)) : pawX;
        RGBA colour = y >= pawY - 2 ? (far ? sockFar : sock) : (far ? furShade : fur);
        c.rect(x, y, 2, 1, colour);
    }
    c.set(pawX + 2, pawY, far ? sockFar : sock); // the paw points forward
}

void tail(Canvas& c, int baseX, int baseY, int lift)
{
    struct Puff {
        double x, y, r;
    };
    const Puff puffs[] = { { 0, 0, 2.2 }, { -2, -1, 2.6 }, { -4, -2.5, 2.6 }, { -5.5, -4.5, 2.3 }, { -6.5, -6.5, 1.8 } };
    for (int i = 0; i < 5; ++i) {
        const Puff& p = puffs[i];
        double y = baseY + p.y + lift * i / 4.0;
        c.ellipse(baseX + p.x, y, p.r, p.r, i == 4 ? cream : (i == 3 ? furLight : fur));
    }
}

void head(Canvas& c, int x, int y, bool item)
{
    // Ears, black-tipped.
    for (int ex : { x - 3, x + 1 }) {
        c.rect(ex, y - 3, 3, 2, fur);
        c.rect(ex + 1, y - 5, 1, 2, sock);
        c.set(ex + 1, y - 3, furShade);
    }
    c.ellipse(x, y + 0.5, 4, 3.5, fur);
    c.rect(x - 3, y - 2, 3, 1, furLight);
    // Snout and cheek.
    c.rect(x + 3, y + 1, 4, 2, fur);
    c.rect(x + 3, y + 3, 3, 1, cream);
    c.rect(x - 1, y + 2, 5, 2, cream);
    c.set(x + 7, y + 1, eye); // nose
    c.set(x + 2, y - 1, eye);
    c.set(x + 2, y - 2, glint);
    if (item) {
        c.rect(x + 4, y + 3, 5, 4, paper);
        c.hline(x + 5, y + 4, 3, paperLine);
        c.hline(x + 5, y + 5, 3, paperLine);
    }
}

Canvas side(const Pose& p)
{
    Canvas c(gridWidth, gridHeight);
    const int bodyY = 21 + p.bob;
    leg(c, L + 9, bodyY + 2, p.dx[0], p.lift[0], true);
    leg(c, L + 19 + p.stretch, bodyY + 2, p.dx[2], p.lift[2], true);
    tail(c, L + 8, bodyY, p.tail);
    c.ellipse(L + 15 + p.stretch / 2.0, bodyY, 7 + p.stretch / 2.0, 3.6, fur);
    c.rect(L + 10, bodyY - 3, 9 + p.stretch, 1, furLight);
    c.rect(L + 11, bodyY + 2, 8 + p.stretch, 2, cream);
    c.ellipse(L + 21 + p.stretch, bodyY, 2, 2.6, cream);
    leg(c, L + 11, bodyY + 2, p.dx[1], p.lift[1], false);
    leg(c, L + 20 + p.stretch, bodyY + 2, p.dx[3], p.lift[3], false);
    head(c, L + 23 + p.stretch, bodyY - 6 + p.head, p.item);
    c.outline(outline);
    return c;
}

Canvas sitting(int tailLift)
{
    Canvas c(gridWidth, gridHeight);
    // The tail curls along the ground in front of the paws.
    for (int i = 0; i < 5; ++i)
        c.ellipse(L + 8 + 3.5 * i, 28.5 - (i == 4 ? 1 + tailLift : 0), 2.2, 1.8, i == 4 ? cream : fur);
    c.ellipse(L + 12, 25, 5, 4.5, fur); // haunch
    c.ellipse(L + 16, 22, 4, 6, fur); // upright body
    c.ellipse(L + 18, 22, 2, 4, cream);
    for (int x : { L + 16, L + 19 }) {
        c.rect(x, 24, 2, 4, x == L + 16 ? furShade : fur);
        c.rect(x, 28, 2, 2, sock);
        c.set(x + 2, 29, sock);
    }
    c.rect(L + 9, 29, 3, 1, sock); // hind paw
    head(c, L + 18, 12, false);
    c.outline(outline);
    return c;
}

// Facing the viewer, half way through turning around.
Canvas facingUs()
{
    Canvas c(gridWidth, gridHeight);
    tail(c, L + 10, 22, 0);
    c.ellipse(L + 16, 23, 5, 4.5, fur);
    c.ellipse(L + 16, 24, 2.5, 3, cream);
    for (int x : { L + 12, L + 18 }) {
        c.rect(x, 26, 2, 2, fur);
        c.rect(x, 28, 2, 3, sock);
    }
    for (int ex : { L + 12, L + 18 }) {
        c.rect(ex, 10, 3, 3, fur);
        c.rect(ex + 1, 8, 1, 2, sock);
        c.set(ex + 1, 11, furShade);
    }
    c.ellipse(L + 16, 15, 5, 4, fur);
    c.rect(L + 12, 17, 9, 2, cream);
    c.rect(L + 15, 18, 3, 2, cream);
    c.set(L + 16, 17, eye); // nose
    c.set(L + 14, 15, eye);
    c.set(L + 18, 15, eye);
    c.outline(outline);
    return c;
}

// Walk and trot cycles: diagonal pairs swing together, the near pair half a cycle after the far.
std::vector<Canvas> gait(int stride, int lift, int bob, int stretch, bool item)
{
    std::vector<Canvas> frames;
    for (int i = 0; i < 8; ++i) {
        double a = 2 * std::numbers::pi * i / 8;
        Pose p;
        p.stretch = stretch;
        p.item = item;
        const double phase[4] = { a, a + std::numbers::pi, a + std::numbers::pi, a };
        for (int k = 0; k < 4; ++k) {
            p.dx[k] = int(std::lround(stride * std::cos(phase[k])));
            p.lift[k] = std::sin(phase[k]) > 0.3 ? int(std::lround(lift * std::sin(phase[k]))) : 0;
        }
        p.bob = std::abs(std::cos(a)) < 0.5 ? bob : 0;
        p.tail = i % 4 < 2 ? -1 : 0;
        frames.push_back(side(p));
    }
    return frames;
}

std::vector<Canvas> idle()
{
    std::vector<Canvas> frames;
    for (int i = 0; i < 4; ++i) {
        Pose p;
        p.bob = i == 2 ? 1 : 0;
        p.tail = i < 2 ? -1 : 1;
        p.head = i == 3 ? -1 : 0;
        frames.push_back(side(p));
    }
    return frames;
}

std::vector<Canvas> jump()
{
    Pose crouch;
    crouch.bob = 2;
    crouch.tail = 1;
    crouch.dx[0] = crouch.dx[1] = -1;
    Pose leap;
    leap.bob = -3;
    leap.tail = -2;
    leap.dx[0] = leap.dx[1] = -4;
    leap.dx[2] = leap.dx[3] = 4;
    for (int& l : leap.lift)
        l = 3;
    leap.head = -1;
    Pose tuck = leap;
    tuck.dx[0] = tuck.dx[1] = 1;
    tuck.dx[2] = tuck.dx[3] = -1;
    for (int& l : tuck.lift)
        l = 4;
    Pose land;
    land.bob = 1;
    land.dx[2] = land.dx[3] = 2;
    return { side(crouch), side(leap), side(tuck), side(land) };
}

std::vector<Canvas> climb()
{
    std::vector<Canvas> frames;
    for (int i = 0; i < 4; ++i) {
        Pose p;
        p.head = -2;
        p.bob = i % 2;
        p.dx[2] = p.dx[3] = 3;
        p.lift[2 + i % 2] = 5;
        p.lift[i % 2] = 2;
        p.tail = 1;
        frames.push_back(side(p));
    }
    return frames;
}

struct Row {
    const char* name;
    std::vector<Canvas> frames;
    double fps;
};

}

static const dioravel::CommandLine commandLine("fox-sheet", "<folder>");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    if (argc != 2) {
        commandLine.printUsage();
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::vector<Row> rows = {
        { "idle", idle(), 4 },
        { "walk", gait(3, 2, 1, 0, false), 10 },
        { "run", gait(5, 3, 1, 1, false), 14 },
        { "sit", { sitting(0), sitting(1) }, 1 },
        { "jump", jump(), 10 },
        { "climb", climb(), 8 },
        { "turn", { side(Pose {}), facingUs(), side(Pose {}) }, 12 },
        { "carry", gait(3, 2, 1, 0, true), 10 },
    };

    std::size_t widest = 0;
    for (const Row& row : rows)
        widest = std::max(widest, row.frames.size());
    Image sheet = Image::blank(int(widest) * cellWidth, int(rows.size()) * cellHeight);
    AvatarManifest manifest;
    manifest.id = "fox-01";
    manifest.sheet = "sheet.png";
    manifest.cell = { cellWidth, cellHeight };
    manifest.feet = { zoom * (L + 16), cellHeight };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        for (std::size_t f = 0; f < row.frames.size(); ++f) {
            Image frame = row.frames[f].image();
            for (int y = 0; y < cellHeight; ++y) {
                for (int x = 0; x < cellWidth; ++x)
                    std::copy_n(frame.pixel(x / zoom, y / zoom), 4, sheet.pixel(int(f) * cellWidth + x, int(r) * cellHeight + y));
            }
        }
        AvatarManifest::Anim anim;
        anim.row = std::int64_t(r);
        anim.frames = std::int64_t(row.frames.size());
        anim.fps = row.fps;
        manifest.anims[row.name] = anim;
    }
    if (auto problems = manifest.validate(); !problems.empty()) {
        std::fprintf(stderr, "fox-sheet: %s\n", problems.front().c_str());
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (auto written = ImageIO::writePng(folder / "sheet.png", sheet); !written) {
        std::fprintf(stderr, "fox-sheet: %s\n", written.error().message.c_str());
        return 1;
    }
    if (auto written = Files::writeAtomically(folder / "manifest.json", manifest.encode()); !written) {
        std::fprintf(stderr, "fox-sheet: %s\n", written.error().message.c_str());
        return 1;
    }
    std::printf("wrote %s\n", folder.c_str());
    return 0;
}
