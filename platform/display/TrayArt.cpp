/*
 * Paints the tray picture from text: rows holds one character a pixel, inks gives a character its
 * colour, and icon looks each one up and writes it as an opaque pixel. A new character in rows
 * needs an entry in inks to show.
 */
#include "platform/display/TrayArt.h"

#include <array>
#include <string_view>

namespace dioravel::TrayArt {

namespace {

// Top row first. Each string must be side characters long, because icon reads every row at indices
// 0 to side - 1.
constexpr std::array<std::string_view, side> rows {
    "..................",
    ".oooooooooooooooo.",
    ".oFFFFFFFFFFFFFFo.",
    ".oFssssssssssssFo.",
    ".oFssssssssyyssFo.",
    ".oFssssssssyyssFo.",
    ".oFssssssssssssFo.",
    ".oFssssshhsssssFo.",
    ".oFssssbbbbssssFo.",
    ".oFsssssbbsssssFo.",
    ".oFsssssddsssssFo.",
    ".oFllllllllllllFo.",
    ".oFgGgGgGgGgGgGFo.",
    ".oFGgGgGgGgGgGgFo.",
    ".oFgGgGgGgGgGgGFo.",
    ".oFFFFFFFFFFFFFFo.",
    ".oooooooooooooooo.",
    "..................",
};

struct Ink {
    char key;
    std::array<std::uint8_t, 3> rgb;
};

// Keys differ by case: 'g' and 'G' are two greens that alternate as a checkerboard in the ground.
constexpr std::array<Ink, 10> inks { {
    { 'o', { 20, 18, 30 } },
    { 'F', { 240, 232, 212 } },
    { 's', { 126, 200, 240 } },
    { 'y', { 250, 215, 80 } },
    { 'h', { 250, 210, 170 } },
    { 'b', { 220, 90, 60 } },
    { 'd', { 60, 50, 80 } },
    { 'l', { 120, 200, 90 } },
    { 'g', { 80, 160, 70 } },
    { 'G', { 60, 130, 55 } },
} };

}

Image icon()
{
    static_assert(rows.size() == side);
    Image image = Image::blank(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            char key = rows[std::size_t(y)][std::size_t(x)];
            for (const Ink& ink : inks) {
                // A '.' matches no ink, so its pixel stays as Image::blank left it.
                if (ink.key != key)
                    continue;
                std::uint8_t* pixel = image.pixel(x, y);
                pixel[0] = ink.rgb[0];
                pixel[1] = ink.rgb[1];
                pixel[2] = ink.rgb[2];
                pixel[3] = 255;
            }
        }
    }
    return image;
}

}
