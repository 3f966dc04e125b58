/*
 * Builds a world either from a folder or from drawn pictures. The folder path goes through
 * manifest, sky colours, the three plane pictures and then the sway masks, and returns at the
 * first required piece that fails; load turns that error into a log line and the placeholder
 * world. The sky is drawn from two colours on both paths, never read from a picture.
 */
#include "core/SideView/WorldSource.h"

#include "core/SideView/FolderPaths.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/ImageScaling.h"
#include "core/SideView/Placeholders.h"
#include "core/SideView/WorldManifest.h"
#include "platform/base/Log.h"

#include <charconv>

namespace dioravel::WorldSource {

namespace {

constexpr std::size_t maxManifestBytes = 1u << 20;

SharedImage share(Image image)
{
    return std::make_shared<const Image>(std::move(image));
}

// A plane picture redrawn to 896 x 512, stretched nearest when it has another size.
Result<SharedImage> plane(const std::filesystem::path& folder, std::string_view name)
{
    auto file = fileIn(folder, name);
    if (!file)
        return file.error();
    auto image = ImageIO::read(*file);
    if (!image)
        return image.error();
    // Width and height are stretched separately, so proportions are not kept: a 448 x 512 picture
    // comes out twice as wide.
    if (image->width != planeWidth || image->height != planeHeight) {
        Log::line(file->filename().string() + " is " + std::to_string(image->width) + "x" + std::to_string(image->height)
            + ", scaling to " + std::to_string(planeWidth) + "x" + std::to_string(planeHeight));
        return share(ImageScaling::stretchNearest(*image, planeWidth, planeHeight));
    }
    return share(std::move(image).value());
}

// A sway mask that is missing or unreadable is simply absent.
SharedImage swayMask(const std::filesystem::path& folder, const std::optional<std::string>& name)
{
    if (!name)
        return nullptr;
    auto file = fileIn(folder, *name);
    if (!file)
        return nullptr;
    // Unlike a plane, a mask is not checked for size or scaled, so it keeps the dimensions of its
    // file.
    auto image = ImageIO::read(*file);
    return image ? share(std::move(image).value()) : nullptr;
}

// The world folder's grandparent holds the asset library.
std::filesystem::path libraryRootOf(const std::filesystem::path& folder)
{
    // A trailing slash leaves the last component empty and would use up one of the two steps
    // upward. With it dropped, "/a/worlds/w/" and "/a/worlds/w" both give "/a/library".
    auto path = folder;
    if (!path.has_filename())
        path = path.parent_path();
    return path.parent_path().parent_path() / "library";
}

}

std::optional<RGBA> color(std::string_view hex)
{
    // Finding nothing means the text is empty or all blanks; past this check the search from the
    // end must succeed too.
    auto first = hex.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    hex = hex.substr(first, hex.find_last_not_of(" \t") - first + 1);
    if (hex.starts_with('#'))
        hex.remove_prefix(1);
    if (hex.size() != 6)
        return std::nullopt;
    // from_chars takes no plus sign, so it is cut off after the length check: "+7ec8f" passes as
    // six characters and reads as 0x07ec8f.
    auto digits = hex.starts_with('+') ? hex.substr(1) : hex; // a sign counts among the six
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops at the first character that is not a hex digit without reporting an error,
    // so "7ec8fz" is caught only by comparing the end.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // Each cast keeps the low eight bits: 0x7ec8f0 gives 126, 200 and 240.
    return RGBA { std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255 };
}

WorldPlanes load(const std::optional<std::filesystem::path>& folder)
{
    if (!folder)
        return placeholders();
    auto loaded = loadFolder(*folder);
    if (!loaded) {
        Log::line("Could not load world from " + folder->string() + ": " + loaded.error().message + ". Using the placeholder world.");
        return placeholders();
    }
    Log::line("Loaded world from " + folder->string());
    return std::move(loaded).value();
}

Result<WorldPlanes> loadFolder(const std::filesystem::path& folderPath)
{
    // Made absolute first because libraryRootOf climbs two levels, which a bare relative name does
    // not have.
    auto folder = absolutePath(folderPath);
    auto bytes = readManifest(folder, maxManifestBytes);
    if (!bytes)
        return bytes.error();
    auto manifest = Manifest::decode(*bytes);
    if (!manifest)
        return Error { (folder / "manifest.json").string() + ": " + manifest.error().message };

    std::optional<RGBA> top;
    std::optional<RGBA> horizon;
    // With fewer than two entries both colours stay empty and meet the same error as unreadable
    // ones; entries past the second are ignored.
    if (manifest->sky.size() >= 2) {
        top = color(manifest->sky[0]);
        horizon = color(manifest->sky[1]);
    }
    if (!top || !horizon)
        return Error { "manifest sky needs two colours like \"#7ec8f0\"" };

    WorldPlanes world;
    world.sky = share(Placeholders::sky(*top, *horizon));
    // Pairs each file name with the member it fills. One failed plane abandons the whole world,
    // whereas a failed sway mask just stays null.
    for (auto [name, into] : { std::pair { &manifest->planes.far, &world.far }, std::pair { &manifest->planes.ground, &world.ground },
             std::pair { &manifest->planes.front, &world.front } }) {
        auto picture = plane(folder, *name);
        if (!picture)
            return picture.error();
        *into = std::move(picture).value();
    }
    world.skyTop = *top;
    if (manifest->village)
        world.village = Point { double(manifest->village->x), double(manifest->village->y) };
    world.generated = true;
    if (manifest->sway) {
        world.swayGround = swayMask(folder, manifest->sway->ground);
        world.swayFront = swayMask(folder, manifest->sway->front);
    }
    world.ambience = std::move(manifest->ambience);
    world.description = manifest->description.value_or("");
    world.libraryRoot = libraryRootOf(folder);
    return world;
}

WorldPlanes placeholders()
{
    // The ground comes first because the foreground is drawn from its surfaces, and it is moved
    // into the world only after the profile's last use.
    auto ground = Placeholders::groundPlane();
    GroundProfile profile(ground);
    WorldPlanes world;
    world.sky = share(Placeholders::sky(placeholderSkyTop, placeholderHorizon));
    world.far = share(Placeholders::farHills());
    world.front = share(Placeholders::foreground(profile.surfaces()));
    world.ground = share(std::move(ground));
    world.skyTop = placeholderSkyTop;
    return world;
}

}
