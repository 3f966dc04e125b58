#pragma once

#include "core/Primitives/RGBA.h"
#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace dioravel {

// The lake world's pictures: the painted plate and the fisher from PNG files, the sway mask of the
// plate's groves, and small drawn sprites. Each is made on first use and kept, also when it is
// missing: a missing picture is looked for, and reported, once. Any thread.
class LakeArt {
public:
    static constexpr std::string_view plateName = "lake-plate";
    static constexpr std::string_view fisherName = "fisher";
    // The plate's design canvas.
    static constexpr double designWidth = 1920;
    static constexpr double designHeight = 1080;
    // The plate's picture on the lake's world pill.
    static constexpr int previewWidth = 384;
    static constexpr int previewHeight = 216;
    // The groves whose crowns sway, in design units with y down.
    static constexpr std::array<Rect, 2> groves { Rect { 0, 330, 440, 250 }, Rect { 1060, 230, 860, 330 } };
    static constexpr std::array<RGBA, 5> leafColors { RGBA { 200, 68, 42, 255 }, RGBA { 224, 112, 46, 255 },
        RGBA { 240, 160, 58, 255 }, RGBA { 158, 47, 36, 255 }, RGBA { 229, 138, 44, 255 } };

    // The folders a picture "<name>.png" is looked for in, in order.
    explicit LakeArt(std::vector<std::filesystem::path> folders);

    // The program's pictures; the first call fixes the folders, later calls ignore theirs.
    static LakeArt& shared(std::vector<std::filesystem::path> folders = {});
    // The folders a run looks in: the installed content, then "Lake" and "Sources/Havrelle/Lake" under
    // the repository root and under the current folder.
    static std::vector<std::filesystem::path> searchFolders(const std::optional<std::filesystem::path>& installed,
        const std::filesystem::path& root, const std::filesystem::path& current);

    // Where the plate's sun is painted, in design units with y down.
    static constexpr Rect sunPatch { 621, 274, 144, 141 };
    // Where the sun's glitter path is painted on the water, and its two colours.
    static constexpr Rect glitterPatch { 477, 600, 405, 480 };
    static constexpr std::array<RGBA, 2> glitterColors { RGBA { 240, 150, 110, 255 }, RGBA { 255, 214, 150, 255 } };

    // Null when missing.
    TexturePtr painting();
    // The plate's sky over the sun patch with the sun left out: the rows of sky just left of it
    // carried across, so that at night the sky's moon is the only body. Null without a plate.
    TexturePtr sunCover();
    // The glitter patch with each glitter pixel in the water of its row (the nearest pixel to its
    // left in the same place of the dither that is no glitter) and every other pixel clear: at
    // night the sun's path leaves the water. Null without a plate.
    TexturePtr glitterCover();
    TexturePtr fisher();
    TexturePtr swayMask();
    // The plate at previewWidth x previewHeight, made on first use and kept; blank without a plate.
    const Image& preview();

    // Drawn sprites, made once for the process; the fish face right.
    static const std::array<TexturePtr, 3>& fish();
    static const std::array<TexturePtr, 2>& bird();
    static const TexturePtr& bobber();
    // A 64 x 64 warm radial glow, smoothly filtered.
    static const TexturePtr& glow();

private:
    struct Loaded {
        bool tried = false;
        std::optional<Image> image;
        TexturePtr texture;
    };
    Loaded& load(Loaded& slot, std::string_view name);

    const std::vector<std::filesystem::path> m_folders;
    std::mutex m_mutex;
    Loaded m_plate;
    Loaded m_fisher;
    bool m_maskTried = false;
    TexturePtr m_mask;
    bool m_coverTried = false;
    TexturePtr m_cover;
    bool m_glitterTried = false;
    TexturePtr m_glitter;
    std::optional<Image> m_preview;
};

}
