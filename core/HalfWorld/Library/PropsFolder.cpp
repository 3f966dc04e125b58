/*
 * Stores finished props as files sharing one stem and reads them back. Saving and loading both
 * derive the stem through file(), so a key finds what it wrote. Loading tries the library creature
 * first and falls back to the picture with its measures, which count only as a pair. Saving writes
 * the measures last, so their presence marks a complete picture. A file that does not read is
 * moved aside, so the next load does not stumble over it again.
 */
#include "core/HalfWorld/Library/PropsFolder.h"

#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/LibraryCustoms.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/JsonFile.h"
#include "platform/image/Image.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace dioravel {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t maxMeasuresBytes = 4096;
constexpr std::size_t maxCreatureBytes = 1024;
constexpr std::size_t maxPictureBytes = std::size_t(4) << 20;
constexpr int maxPictureSide = 2048;

fs::path withExtension(const fs::path& stem, const char* extension)
{
    fs::path path = stem;
    path += extension;
    return path;
}

// With the error code overload, a path that cannot be examined counts as no file instead of
// throwing.
bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void setAside(const fs::path& path, const std::string& fault)
{
    if (Result<fs::path> aside = Files::moveAside(path))
        Log::topic("props folder", path.string() + " does not read (" + fault + "); moved it to " + aside->string());
    else
        Log::topic("props folder", path.string() + " does not read (" + fault + ") and could not be moved aside");
}

// Size is tested before the pixel is read, so a canvas without pixels is never sampled. A 1 x 1
// picture with a visible pixel is not blank.
bool isBlank(const Canvas& canvas)
{
    if (canvas.width() > 1 || canvas.height() > 1)
        return false;
    return canvas.width() <= 0 || canvas.height() <= 0 || canvas.get(0, 0).a == 0;
}

// std::from_chars accepts a minus but no plus, so one leading plus is dropped first. The whole
// text must be used up: "+2" gives 2, while "2x", an empty text and a number too big for 64 bits
// give nothing.
std::optional<std::int64_t> decimal(std::string_view text)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Nothing comes back for an absent file, a malformed one or an asset the library does not hold;
// loadDisk() then tries the picture. Only a file that fails to read or parse is moved aside.
std::optional<PropArt> creature(const fs::path& path)
{
    if (!isFile(path))
        return std::nullopt;
    Result<std::string> text = Files::readWhole(path, maxCreatureBytes);
    if (!text) {
        setAside(path, text.error().message);
        return std::nullopt;
    }
    // The pieces are views into text, which must outlive them. Runs of spaces count as one
    // separator, but a line break does not separate: it stays in its piece and makes the number
    // fail.
    std::vector<std::string_view> pieces;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::size_t space = rest.find(' ');
        std::string_view piece = rest.substr(0, space);
        if (!piece.empty())
            pieces.push_back(piece);
        rest = space == std::string_view::npos ? std::string_view {} : rest.substr(space + 1);
    }
    std::optional<std::int64_t> divide = pieces.size() == 2 ? decimal(pieces[1]) : std::nullopt;
    if (!divide) {
        setAside(path, "not an asset id and a whole number");
        return std::nullopt;
    }
    // An asset the library lacks today may come back with it: the file stays.
    std::shared_ptr<const AssetLibrary> library = AssetLibrary::shared();
    const LibraryAsset* asset = library->asset(pieces[0]);
    if (!asset)
        return std::nullopt;
    std::optional<PropArt> art = LibraryCustoms::art(*asset, *divide);
    if (art)
        art->isCustom = true;
    return art;
}

// These defaults match the fallbacks measures() uses for names absent from the file.
struct Measures {
    int footX = 0;
    int footY = 0;
    PropArt::Shadow shadow { 0, 0, 6, 2 };
    PropArt::Blocker blocker { 0, 0 };
    double sway = -1;
    bool interim = false;
};

Result<Measures> measures(const fs::path& path)
{
    Result<nlohmann::json, JsonFile::Failure> parsed = JsonFile::readObject(path, maxMeasuresBytes);
    if (!parsed)
        return Error { parsed.error().reason };
    // One value that is not a number rejects the whole file, even under an unknown name. The
    // lookups below can therefore read any value they find as a double.
    for (const auto& [name, value] : parsed->items()) {
        if (!value.is_number())
            return Error { "\"" + name + "\" is not a number" };
    }
    auto number = [&](const char* name, double fallback) {
        auto found = parsed->find(name);
        return found == parsed->end() ? fallback : found->get<double>();
    };
    Measures result;
    for (auto [name, foot] : { std::pair { "footX", &result.footX }, std::pair { "footY", &result.footY } }) {
        // Fractions are cut toward zero, so 12.9 becomes 12. The range is checked before the cast
        // because converting a double that does not fit an int is undefined; the negated test also
        // refuses NaN.
        double value = std::trunc(number(name, 0));
        if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
            return Error { std::string("\"") + name + "\" is out of range" };
        *foot = int(value);
    }
    result.shadow = { number("sdx", 0), number("sdy", 0), number("srx", 6), number("sry", 2) };
    result.blocker = { number("bw", 0), number("bh", 0) };
    result.sway = number("sway", -1);
    result.interim = number("interim", 0) != 0;
    return result;
}

std::optional<Canvas> picture(const fs::path& path)
{
    Result<std::string> bytes = Files::readWhole(path, maxPictureBytes);
    // A failed read is carried over as a failed image, so reading, decoding and size faults all
    // end in the one branch that moves the file aside.
    Result<Image> image = bytes ? ImageIO::decode({ reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() }) : Result<Image>(bytes.error());
    // A side of exactly 2048 still passes.
    if (image && (image->width > maxPictureSide || image->height > maxPictureSide))
        image = Error { "larger than " + std::to_string(maxPictureSide) + " pixels a side" };
    if (!image) {
        setAside(path, image.error().message);
        return std::nullopt;
    }
    return Canvas::from(*image);
}

}

fs::path CustomPropStore::propsFolder()
{
    return WorldLibrary::folder() / "props";
}

fs::path CustomPropStore::file(const fs::path& folder, std::string_view key)
{
    // Works byte by byte, so a letter of two UTF-8 bytes becomes two underscores. Separators and
    // dots are replaced too, so a key cannot add folder levels.
    std::string stem(key);
    for (char& c : stem) {
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!kept)
            c = '_';
    }
    return folder / stem;
}

void CustomPropStore::saveDisk(const fs::path& folder, const PropArt& art, std::string_view key, bool interim)
{
    if (isBlank(*art.canvas))
        return;
    // Encoding comes before any file is touched, so a failure here leaves the earlier save whole.
    Result<std::vector<std::uint8_t>> png = ImageIO::encodePng(art.canvas->image());
    if (!png)
        return;
    fs::path stem = file(folder, key);
    std::error_code error;
    fs::create_directories(folder, error);

    fs::remove(withExtension(stem, ".json"), error);
    fs::path creatureFile = withExtension(stem, ".lib");
    // loadDisk() prefers the creature file, so one left from earlier art would hide the new
    // picture; art without a library source therefore removes it.
    if (art.anim && art.anim->source)
        (void)Files::writeAtomically(creatureFile, art.anim->source->id + " " + std::to_string(art.anim->source->divide));
    else
        fs::remove(creatureFile, error);
    // Without a new picture no measures are written, and loadDisk() then ignores whatever picture
    // remains.
    if (!Files::writeAtomically(withExtension(stem, ".png"), { reinterpret_cast<const char*>(png->data()), png->size() }))
        return;

    // The names must stay those measures() looks up; a renamed one would silently read as its
    // fallback.
    nlohmann::json measures {
        { "footX", art.footX },
        { "footY", art.footY },
        { "sdx", art.shadow.dx },
        { "sdy", art.shadow.dy },
        { "srx", art.shadow.rx },
        { "sry", art.shadow.ry },
        { "bw", art.blocker.w },
        { "bh", art.blocker.h },
        { "sway", art.sway },
    };
    // Written as 1, not true, because measures() refuses values that are not numbers. When absent
    // it reads as 0, a finished drawing.
    if (interim)
        measures["interim"] = 1;
    (void)Files::writeAtomically(withExtension(stem, ".json"), measures.dump());
}

std::optional<CustomPropStore::DiskArt> CustomPropStore::loadDisk(const fs::path& folder, std::string_view key)
{
    fs::path stem = file(folder, key);
    if (std::optional<PropArt> art = creature(withExtension(stem, ".lib")))
        return DiskArt { std::move(*art), false };

    fs::path measuresFile = withExtension(stem, ".json");
    fs::path pictureFile = withExtension(stem, ".png");
    // Half a pair is no fault, since an interrupted save can leave a picture alone; nothing is
    // moved aside.
    if (!isFile(measuresFile) || !isFile(pictureFile))
        return std::nullopt;
    // Faulty measures end the load before the picture is decoded, and the picture file stays where
    // it is.
    Result<Measures> read = measures(measuresFile);
    if (!read) {
        setAside(measuresFile, read.error().message);
        return std::nullopt;
    }
    std::optional<Canvas> canvas = picture(pictureFile);
    if (!canvas)
        return std::nullopt;
    PropArt art(std::make_shared<Canvas>(std::move(*canvas)), read->footX, read->footY, read->shadow, read->blocker);
    art.sway = read->sway;
    return DiskArt { std::move(art), read->interim };
}

}
