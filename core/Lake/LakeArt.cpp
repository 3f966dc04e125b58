/*
 * Looks up two PNG pictures in a list of folders and derives the sway mask, the sun and glitter
 * covers and the preview from the first of them, the plate. Each of these getters locks the one
 * mutex, checks whether its result was already tried, and reaches the plate through load, which
 * counts on the lock being held. The tried flags are set before the work, so a failure is
 * remembered like a success. The small drawn sprites touch no member and need no lock, because C++
 * initialises a function's static once even when threads race for it.
 */
#include "core/Lake/LakeArt.h"

#include "core/Lake/LakeSprites.h"
#include "core/SideView/Scene/FoliageSway.h"
#include "core/World/AmbienceDial.h"
#include "platform/base/Log.h"
#include "platform/image/Resample.h"

#include <algorithm>

namespace dioravel {

namespace {

using Key = AmbienceDial::PixelKey;

using LakeSprites::drawn;
using LakeSprites::rgb;

// Two art pixels of 4.5 units are 9 units: the plate's dither repeats every 9 units across.
constexpr int ditherPeriod = 9;

// All four channels must match exactly; a pixel even one step off a glitter colour counts as
// water.
bool isGlitter(const std::uint8_t* pixel)
{
    return std::ranges::any_of(LakeArt::glitterColors,
        [pixel](RGBA c) { return pixel[0] == c.r && pixel[1] == c.g && pixel[2] == c.b && pixel[3] == c.a; });
}

}

LakeArt::LakeArt(std::vector<std::filesystem::path> folders)
    : m_folders(std::move(folders))
{
}

LakeArt& LakeArt::shared(std::vector<std::filesystem::path> folders)
{
    static LakeArt art(std::move(folders));
    return art;
}

std::vector<std::filesystem::path> LakeArt::searchFolders(const std::optional<std::filesystem::path>& installed,
    const std::filesystem::path& root, const std::filesystem::path& current)
{
    std::vector<std::filesystem::path> folders;
    if (installed)
        folders.push_back(*installed / "Lake");
    // When root and current are the same folder, its two entries appear twice, which only costs a
    // second look at the same paths.
    for (const auto& base : { root, current }) {
        folders.push_back(base / "Lake");
        folders.push_back(base / "Sources" / "Havrelle" / "Lake");
    }
    return folders;
}

// The caller must hold m_mutex; it is not recursive, so locking here would deadlock. The slot is
// returned in either case, and after a failure its image is empty and its texture null.
LakeArt::Loaded& LakeArt::load(Loaded& slot, std::string_view name)
{
    if (slot.tried)
        return slot;
    slot.tried = true;
    std::string file = std::string(name) + ".png";
    for (const auto& folder : m_folders) {
        if (auto image = FoliageSway::load(folder / file)) {
            // Pixel art: shown with its pixels whole, however the canvas is scaled.
            slot.texture = Texture::make(*image, Filtering::nearest);
            slot.image = std::move(image);
            return slot;
        }
    }
    Log::line("Lake wallpaper: Lake/" + file + " not found.");
    return slot;
}

TexturePtr LakeArt::painting()
{
    std::lock_guard lock(m_mutex);
    return load(m_plate, plateName).texture;
}

TexturePtr LakeArt::fisher()
{
    std::lock_guard lock(m_mutex);
    return load(m_fisher, fisherName).texture;
}

TexturePtr LakeArt::swayMask()
{
    std::lock_guard lock(m_mutex);
    if (m_maskTried)
        return m_mask;
    m_maskTried = true;
    // Goes to load and not to painting(), which would lock the mutex a second time.
    const Loaded& plate = load(m_plate, plateName);
    if (!plate.image || plate.image->empty())
        return m_mask;
    m_mask = FoliageSway::texture(FoliageSway::autoMask(*plate.image, std::span<const Rect>(groves)));
    return m_mask;
}

TexturePtr LakeArt::sunCover()
{
    std::lock_guard lock(m_mutex);
    if (m_coverTried)
        return m_cover;
    m_coverTried = true;
    const Loaded& plate = load(m_plate, plateName);
    const int left = int(sunPatch.x), top = int(sunPatch.y), width = int(sunPatch.width), height = int(sunPatch.height);
    // The patch must lie wholly inside the plate, as the loop reads pixels without further checks:
    // the plate has to be at least 765 wide and 415 high.
    if (!plate.image || plate.image->width < left + width || plate.image->height < top + height)
        return m_cover;
    Image cover = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Repeats the nine columns left of the patch so that the dither stays in phase: x = 0
            // reads column 612, x = 8 reads 620, x = 9 reads 612 again. The patch is 144 wide, 16
            // whole periods, so the pattern also meets the sky on its right in step.
            int from = left + x % ditherPeriod - ditherPeriod;
            const std::uint8_t* source = plate.image->pixel(from, top + y);
            std::copy(source, source + 4, cover.pixel(x, y));
        }
    }
    m_cover = Texture::make(std::move(cover), Filtering::nearest);
    return m_cover;
}

TexturePtr LakeArt::glitterCover()
{
    std::lock_guard lock(m_mutex);
    if (m_glitterTried)
        return m_glitter;
    m_glitterTried = true;
    const Loaded& plate = load(m_plate, plateName);
    const int left = int(glitterPatch.x), top = int(glitterPatch.y);
    const int width = int(glitterPatch.width), height = int(glitterPatch.height);
    if (!plate.image || plate.image->width < left + width || plate.image->height < top + height)
        return m_glitter;
    Image cover = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels skipped here stay as the blank image has them, so the plate shows through.
            if (!isGlitter(plate.image->pixel(left + x, top + y)))
                continue;
            // Steps left by whole dither periods to a pixel in the same phase: for column 500 it
            // tries 491, 482 and so on. If no water is found before the left edge, the pixel stays
            // clear.
            for (int from = left + x - ditherPeriod; from >= 0; from -= ditherPeriod) {
                const std::uint8_t* water = plate.image->pixel(from, top + y);
                if (!isGlitter(water)) {
                    std::copy(water, water + 4, cover.pixel(x, y));
                    break;
                }
            }
        }
    }
    m_glitter = Texture::make(std::move(cover), Filtering::nearest);
    return m_glitter;
}

// The reference stays valid after the lock is released because m_preview is filled once and not
// replaced. A blank made for lack of a plate is kept in the same way.
const Image& LakeArt::preview()
{
    std::lock_guard lock(m_mutex);
    if (!m_preview) {
        const Loaded& plate = load(m_plate, plateName);
        m_preview = plate.image && !plate.image->empty() ? Resample::area(*plate.image, previewWidth, previewHeight)
                                                         : Image::blank(previewWidth, previewHeight);
    }
    return *m_preview;
}

const std::array<TexturePtr, 3>& LakeArt::fish()
{
    static const std::array<TexturePtr, 3> made {
        drawn({ "..oo..", "#oooo#", "..oo.." }, { { 'o', rgb(176, 122, 72) }, { '#', rgb(107, 74, 51) } }),
        drawn({ ".ooo..", "#ooood", ".ooo.." },
            { { 'o', rgb(154, 106, 66) }, { '#', rgb(92, 64, 48) }, { 'd', rgb(46, 42, 42) } }),
        drawn({ "..oo..", "#ooo.o", "..oo.." }, { { 'o', rgb(196, 139, 82) }, { '#', rgb(122, 82, 54) } }),
    };
    return made;
}

// Two wing positions of the same 5 by 2 size, raised and then lowered.
const std::array<TexturePtr, 2>& LakeArt::bird()
{
    static const std::array<TexturePtr, 2> made {
        drawn({ "#...#", ".###." }, { { '#', rgb(90, 58, 53) } }),
        drawn({ ".###.", "#...#" }, { { '#', rgb(90, 58, 53) } }),
    };
    return made;
}

const TexturePtr& LakeArt::bobber()
{
    static const TexturePtr made = drawn({ "rr", "rr", "ww" }, { { 'r', rgb(216, 67, 46) }, { 'w', rgb(242, 234, 218) } });
    return made;
}

const TexturePtr& LakeArt::glow()
{
    // The outer colour has alpha 0, so the light fades out towards the rim instead of ending in a
    // hard edge.
    static const TexturePtr made = AmbienceDial::radialGradient(64, { 1, 0.85, 0.55, 1 }, { 1, 0.6, 0.3, 0 }, Filtering::linear);
    return made;
}

}
