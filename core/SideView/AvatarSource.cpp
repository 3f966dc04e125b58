/*
 * Builds an AvatarSet either from a folder or from the drawn placeholder. loadFolder reads and
 * decodes the manifest, validates it, reads the sheet image, cuts it into frames and measures the
 * body on the first idle frame, stopping at the first step that fails. The order matters, because
 * the cutting code dereferences entries and divides by cell sizes that validation has vouched for.
 * Required animations that do not fit fail the folder, while optional ones are dropped. load turns
 * a failure into a log line and the placeholder.
 */
#include "core/SideView/AvatarSource.h"

#include "core/SideView/AvatarManifest.h"
#include "core/SideView/FolderPaths.h"
#include "core/SideView/PlaceholderAvatar.h"
#include "platform/base/Log.h"

#include <algorithm>

namespace dioravel::AvatarSource {

namespace {

constexpr int bodyAlpha = 129;
constexpr std::size_t maxManifestBytes = 1u << 20;
// East is absent because cutRequired has already cut it as the main row.
constexpr std::array<AvatarDirection, 2> sideRows { AvatarDirection::south, AvatarDirection::north };
constexpr std::array<AvatarDirection, 3> optionalRows { AvatarDirection::south, AvatarDirection::east, AvatarDirection::north };

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Cuts the sheet into cells of a given size.
class SheetCutter {
public:
    // Both cell sides must be above 0, since row divides by them.
    SheetCutter(Image sheet, int cellWidth, int cellHeight)
        : m_width(sheet.width)
        , m_height(sheet.height)
        , m_cellWidth(cellWidth)
        , m_cellHeight(cellHeight)
        , m_sheet(Texture::make(std::move(sheet)))
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

    // The first `count` cells of a row, or none when one of them lies outside the sheet.
    std::optional<AvatarFrames> row(std::int64_t row, std::int64_t count) const
    {
        // Compared by division so that huge rows and counts cannot overflow.
        if (row < 0 || row >= m_height / m_cellHeight || count > m_width / m_cellWidth)
            return std::nullopt;
        AvatarFrames frames;
        // A count of 0 yields an empty list rather than none, since no cell lies outside the
        // sheet.
        for (std::int64_t i = 0; i < count; ++i) {
            // Rows count from the top of the sheet but the unit rectangle's y runs up from the
            // bottom. For a 32x48 cell in a 128x96 sheet, row 0 and column 1 give x 0.25, y 0.5,
            // width 0.25 and height 0.5.
            Rect unit { double(i * m_cellWidth) / m_width, 1 - double((row + 1) * m_cellHeight) / m_height,
                double(m_cellWidth) / m_width, double(m_cellHeight) / m_height };
            frames.push_back(Texture::sub(m_sheet, unit));
        }
        return frames;
    }

private:
    // Members are initialized in this order, so the sizes are read before the image is moved into
    // the texture. Keep m_sheet below them.
    int m_width;
    int m_height;
    int m_cellWidth;
    int m_cellHeight;
    TexturePtr m_sheet;
};

// The frames of every direction an optional entry names; directions that do not fit are left out.
std::map<AvatarDirection, AvatarFrames> optionalDirections(const SheetCutter& cutter, const AvatarManifest::Anim& entry)
{
    std::map<AvatarDirection, AvatarFrames> result;
    for (auto direction : optionalRows) {
        auto row = entry.rowFor(direction);
        if (!row)
            continue;
        if (auto frames = cutter.row(*row, entry.frames))
            result[direction] = std::move(*frames);
    }
    return result;
}

// Expects a manifest for which validate found no problems: the entry and its east row are
// dereferenced unchecked. On an error the set may be partly filled, and loadFolder discards it.
Result<void> cutRequired(const SheetCutter& cutter, const AvatarManifest& manifest, AvatarSet& set)
{
    for (auto anim : allAvatarAnims) {
        const auto& entry = *manifest.anim(name(anim));
        auto east = *entry.eastRow();
        auto frames = cutter.row(east, entry.frames);
        if (!frames) {
            return Error { inQuotes(name(anim)) + " row " + std::to_string(east) + " is outside the "
                + std::to_string(cutter.width()) + "x" + std::to_string(cutter.height()) + " sheet" };
        }
        set.anims[std::size_t(anim)] = std::move(*frames);
        // Stays empty when the manifest names no rate; the default is not filled in here.
        set.fpsByAnim[std::size_t(anim)] = entry.fps;
        if (!entry.rows)
            continue;
        for (auto direction : sideRows) {
            auto row = entry.rowFor(direction);
            if (!row)
                continue;
            auto side = cutter.row(*row, entry.frames);
            if (!side)
                return Error { inQuotes(name(anim)) + " " + std::string(name(direction)) + " row " + std::to_string(*row) + " is outside the sheet" };
            // The entry appears only once a side row has been cut, so an animation with east alone
            // has none in directional.
            set.directional[anim][direction] = std::move(*side);
        }
    }
    return {};
}

// Returns no error: whatever cannot be cut is skipped and the avatar still loads.
void cutOptional(const SheetCutter& cutter, const AvatarManifest& manifest, AvatarSet& set)
{
    if (const auto* turn = manifest.anim("turn")) {
        set.turnFps = turn->fps.value_or(defaultTurnFps);
        if (turn->frames >= 0)
            set.turn = optionalDirections(cutter, *turn);
    }
    for (auto action : allAvatarActions) {
        const auto* entry = manifest.anim(name(action));
        // At least one frame is needed so that last below is not negative, which would give the
        // clamp an inverted range.
        if (!entry || entry->frames < 1)
            continue;
        AvatarActionClip clip;
        clip.frames = optionalDirections(cutter, *entry);
        // South or north frames alone do not keep an action; without east the whole clip is
        // dropped.
        if (!clip.frames.contains(AvatarDirection::east)) {
            Log::line("Avatar " + inQuotes(manifest.id) + ": " + inQuotes(name(action)) + " has no usable east row; left out");
            continue;
        }
        // The narrowing loses nothing, because an east row was cut and its frame count is
        // therefore at most the number of cells across the sheet.
        int last = int(entry->frames - 1);
        clip.fps = entry->fps.value_or(defaultActionFps);
        // With 6 frames last is 5, so a contact of 9 becomes 5 and one of -2 becomes 0. The
        // default is clamped in the same way.
        clip.contact = int(std::clamp<std::int64_t>(entry->contact.value_or(defaultContact(action, last + 1)), 0, last));
        set.actions[action] = std::move(clip);
    }
}

}

AvatarSet load(const std::optional<std::filesystem::path>& folder)
{
    if (!folder)
        return placeholder();
    auto loaded = loadFolder(*folder);
    if (!loaded) {
        Log::line("Could not load avatar from " + folder->string() + ": " + loaded.error().message + ". Using the placeholder avatar.");
        return placeholder();
    }
    Log::line("Loaded avatar " + inQuotes(loaded->id) + " from " + folder->string() + " (" + std::to_string(int(loaded->cellSize.width))
        + "x" + std::to_string(int(loaded->cellSize.height)) + " cell)");
    // Moves the set out of the result, so the log line that reads it has to come first.
    return std::move(loaded).value();
}

Result<AvatarSet> loadFolder(const std::filesystem::path& folder)
{
    auto directory = absolutePath(folder);
    auto bytes = readManifest(directory, maxManifestBytes);
    if (!bytes)
        return bytes.error();
    auto manifest = AvatarManifest::decode(*bytes);
    // The decoder sees only text, so the file's path is added here.
    if (!manifest)
        return Error { (directory / "manifest.json").string() + ": " + manifest.error().message };
    auto problems = manifest->validate();
    if (!problems.empty()) {
        // Joins the whole list with "; ", so one failed load reports each problem found.
        std::string message;
        for (const auto& problem : problems)
            message += (message.empty() ? "" : "; ") + problem;
        return Error { message };
    }
    auto sheetPath = fileIn(directory, manifest->sheet);
    if (!sheetPath)
        return sheetPath.error();
    auto sheet = ImageIO::read(*sheetPath);
    if (!sheet)
        return sheet.error();

    int cellWidth = int(manifest->cell[0]);
    int cellHeight = int(manifest->cell[1]);
    SheetCutter cutter(std::move(sheet).value(), cellWidth, cellHeight);
    AvatarSet set;
    set.id = manifest->id;
    set.cellSize = { double(cellWidth), double(cellHeight) };
    set.feet = { double(manifest->feet[0]), double(manifest->feet[1]) };
    if (auto cut = cutRequired(cutter, *manifest, set); !cut)
        return cut.error();
    cutOptional(cutter, *manifest, set);

    // front needs a frame to exist: validate demands at least one for idle, and cutRequired has
    // stored it by now.
    auto body = measure(set.frames(AvatarAnim::idle).front()->image(), int(manifest->feet[1]));
    // Height is also below 1 when the topmost body pixel is on or under the feet line: feet at 40
    // and top at 45 give -5.
    if (body.height < 1 || body.width < 1)
        return Error { "the first idle frame is empty" };
    set.bodyHeight = body.height;
    set.bodyWidth = body.width;
    return set;
}

// Scans from the top, so the first row with a body pixel fixes the top. With that row at 10 and
// feet at 46 the height is 36. A frame without body pixels gives 0 for both sizes.
BodySize measure(const Image& frame, int feetY)
{
    int top = -1;
    int width = 0;
    for (int y = 0; y < frame.height; ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < frame.width; ++x) {
            if (frame.pixel(x, y)[3] < bodyAlpha)
                continue;
            if (first < 0)
                first = x;
            last = x;
        }
        if (first < 0)
            continue;
        if (top < 0)
            top = y;
        // The span includes gaps: body pixels at x 4 and x 11 alone count as 8 wide. Rows below
        // the feet line count too.
        width = std::max(width, last - first + 1);
    }
    return { feetY - (top < 0 ? feetY : top), width };
}

// Takes its frames straight from the drawing code, with no sheet or manifest, and sets no side
// directions, turn or actions.
AvatarSet placeholder()
{
    AvatarSet set;
    set.id = "placeholder";
    for (auto anim : allAvatarAnims) {
        for (auto& frame : PlaceholderAvatar::frames(anim))
            set.anims[std::size_t(anim)].push_back(Texture::make(std::move(frame)));
        set.fpsByAnim[std::size_t(anim)] = defaultFps(anim);
    }
    set.cellSize = { PlaceholderAvatar::cellWidth, PlaceholderAvatar::cellHeight };
    set.feet = { PlaceholderAvatar::feetX, PlaceholderAvatar::feetY };
    auto body = measure(set.frames(AvatarAnim::idle).front()->image(), PlaceholderAvatar::feetY);
    set.bodyHeight = body.height;
    set.bodyWidth = body.width;
    return set;
}

}
