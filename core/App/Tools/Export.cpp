/*
 * Paints the placeholder art in memory and writes it out as PNG files and a manifest, or passes a
 * wallpaper render on to WallpaperRender. The placeholder export sends its writes through one
 * Writer, whose failure flag is the only state shared between the steps. Folders are made before
 * the files that go into them, and the exit status is read from the Writer once, at the end.
 */
#include "core/App/Tools/Export.h"

#include "core/App/Tools/WallpaperRender.h"
#include "core/SideView/ArtPainter.h"
#include "core/SideView/AvatarManifest.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/PlaceholderAvatar.h"
#include "core/SideView/Placeholders.h"
#include "core/SideView/WorldSource.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/image/Image.h"

#include <system_error>

namespace dioravel::Export {

namespace {

constexpr int sheetRows = int(allAvatarAnims.size());

Result<void> makeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    // A folder that already exists is no error here, so exporting twice into the same place works.
    // The error_code form reports trouble as a value instead of throwing.
    std::filesystem::create_directories(folder, error);
    if (error)
        return Error { error.message() };
    return {};
}

// Writes files in turn; the first that cannot be written is named, and nothing is written after it.
class Writer {
public:
    bool ok() const { return !m_failed; }

    void png(const std::filesystem::path& path, const Image& image)
    {
        write(path, [&] { return ImageIO::writePng(path, image); });
    }
    void text(const std::filesystem::path& path, std::string_view text)
    {
        write(path, [&] { return Files::writeAtomically(path, text); });
    }
    void folder(const std::filesystem::path& path)
    {
        write(path, [&] { return makeFolder(path); });
    }

private:
    template<typename Write>
    void write(const std::filesystem::path& path, Write&& attempt)
    {
        // After a failure the callers carry on and still draw their images; only the writing is
        // skipped. That is why they need no check between calls.
        if (m_failed)
            return;
        auto written = attempt();
        if (written)
            return;
        Log::line("Could not write " + path.string() + ": " + written.error().message);
        m_failed = true;
    }

    bool m_failed = false;
};

// One row per animation, in the placeholder manifest's row order, frames from the left.
Image placeholderSheet()
{
    // The animation with the most frames sets the sheet's width; shorter rows leave their
    // right-hand cells unpainted.
    int columns = 1;
    for (auto anim : allAvatarAnims)
        columns = std::max(columns, PlaceholderAvatar::frameCount(anim));
    ArtPainter painter(columns * PlaceholderAvatar::cellWidth, sheetRows * PlaceholderAvatar::cellHeight);
    for (int row = 0; row < sheetRows; ++row) {
        auto frames = PlaceholderAvatar::frames(allAvatarAnims[std::size_t(row)]);
        // Row 0 gets the largest vertical offset and the last row gets 0: with three rows the
        // offsets are 2, 1 and 0 cell heights.
        for (std::size_t i = 0; i < frames.size(); ++i)
            painter.place(frames[i], int(i) * PlaceholderAvatar::cellWidth, (sheetRows - 1 - row) * PlaceholderAvatar::cellHeight);
    }
    return std::move(painter).image();
}

void exportAvatarFolder(Writer& writer, const std::filesystem::path& folder)
{
    writer.folder(folder);
    writer.png(folder / "sheet.png", placeholderSheet());
    writer.text(folder / "manifest.json", AvatarManifest::placeholder("placeholder").encode());
}

}

int run(const std::filesystem::path& folder)
{
    Writer writer;
    writer.folder(folder);
    auto ground = Placeholders::groundPlane();
    // The profile is taken from the same ground image that is exported, so the foreground is laid
    // out on the surfaces of that very picture.
    GroundProfile profile(ground);
    writer.png(folder / "1-sky.png", Placeholders::sky(WorldSource::placeholderSkyTop, WorldSource::placeholderHorizon));
    writer.png(folder / "2-far-background.png", Placeholders::farHills());
    writer.png(folder / "3-ground.png", ground);
    writer.png(folder / "4-foreground.png", Placeholders::foreground(profile.surfaces()));
    for (auto anim : allAvatarAnims) {
        auto frames = PlaceholderAvatar::frames(anim);
        for (std::size_t i = 0; i < frames.size(); ++i)
            writer.png(folder / ("avatar-" + std::string(name(anim)) + "-" + std::to_string(i) + ".png"), frames[i]);
    }
    exportAvatarFolder(writer, folder / "avatar");
    // The Writer has already logged the path that failed, so only the status is left to give.
    if (!writer.ok())
        return 1;
    Log::line("Exported placeholders to " + folder.string());
    return 0;
}

int renderWallpaper(const std::filesystem::path& png, const RunFlags& flags)
{
    return WallpaperRender::run(png, flags);
}

}
