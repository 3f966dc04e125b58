/*
 * Finds a folder of sprite assets, turns its index or its category folders into one sorted table,
 * and cuts frames out of the assets' sheets on demand. The constructor settles the root and runs
 * load, after which the table is left alone, so pointers into it hold for as long as the library
 * lives. A request for pixels goes from sheet through cut to a canvas or a texture; sheets and
 * textures are cached under m_lock, which is free while a file is decoded. Entries that cannot be
 * used are left out, and the rest still load.
 */
#include "core/HalfWorld/Library/AssetLibrary.h"

#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/files/JsonFile.h"
#include "platform/process/ExecutablePath.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace dioravel {

namespace fs = std::filesystem;

namespace {

void say(std::string_view message)
{
    Log::line("AssetLibrary: " + std::string(message));
}

bool present(const fs::path& path)
{
    // The error code keeps exists from throwing: a path that cannot be examined counts as absent.
    std::error_code error;
    return fs::exists(path, error);
}

// The folder with its links resolved; none when it cannot be resolved.
std::optional<fs::path> resolved(const fs::path& path)
{
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and only tidies the rest, so a
    // path whose end is missing still gives a result.
    fs::path out = fs::weakly_canonical(path, error);
    return error ? std::nullopt : std::optional(out);
}

// Whether path, links resolved, lies inside a resolved root.
bool inside(const std::optional<fs::path>& base, const fs::path& path)
{
    std::optional<fs::path> target = resolved(path);
    if (!base || !target)
        return false;
    // Compares whole path components, not characters: a root /a/lib holds /a/lib/tree but not
    // /a/library. The root itself counts as inside.
    auto [end, _] = std::mismatch(base->begin(), base->end(), target->begin(), target->end());
    return end == base->end();
}

// Gives none for whatever reason the read fails, without a message, so callers simply pass over or
// fall back.
std::optional<nlohmann::json> readJson(const fs::path& path, std::size_t maxBytes)
{
    Result<nlohmann::json, JsonFile::Failure> parsed = JsonFile::read(path, maxBytes);
    if (!parsed)
        return std::nullopt;
    return std::move(parsed).value();
}

// Argument 0 of this process, from the kernel's copy of the command line.
std::string argumentZero()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string first;
    // The kernel separates the arguments with zero bytes, so reading stops after the first. Where
    // the file cannot be opened the string stays empty and startFolders goes without it.
    std::getline(in, first, '\0');
    return first;
}

// The folders locate climbs from, in order of preference. The same folder may appear twice, which
// costs a repeated look and changes nothing.
std::vector<fs::path> startFolders()
{
    std::vector<fs::path> starts;
    std::string zero = argumentZero();
    std::string own = ExecutablePath::own(zero);
    if (!own.empty())
        starts.emplace_back(fs::path(own).parent_path());
    std::error_code error;
    if (!zero.empty() && present(zero)) {
        // Links are resolved so that a program started through a symlink is searched for from the
        // folder of its real file.
        fs::path resolved = fs::weakly_canonical(fs::absolute(zero, error), error);
        if (!error)
            starts.push_back(resolved.parent_path());
    }
    fs::path current = fs::current_path(error);
    if (!error)
        starts.push_back(current);
    return starts;
}

bool holdsCategory(const fs::path& lib)
{
    return std::ranges::any_of(LibraryAsset::categories, [&](std::string_view c) { return present(lib / c); });
}

// Keyed by folder because two assets may share an id. The frame must be clamped already, so that
// requests past the end share the entry of the last frame.
std::string textureKey(const LibraryAsset& asset, std::int64_t frame)
{
    return asset.folder.string() + "#" + std::to_string(frame);
}

// std::clamp needs its bounds in order, so the asset must have at least one frame. With 4 frames,
// -3 gives 0 and 9 gives 3.
std::int64_t clampedFrame(const LibraryAsset& asset, std::int64_t frame)
{
    return std::clamp<std::int64_t>(frame, 0, asset.frames - 1);
}

// The part of the sheet inside frame f's rectangle; none when nothing is left of it.
std::optional<Image> cut(const Image& sheet, const LibraryAsset& asset, std::int64_t f)
{
    // A frame of zero width or height holds no pixels (a size such as [0.5, 16] reads as 0).
    if (asset.size.w <= 0 || asset.size.h <= 0)
        return std::nullopt;
    // Frames stand side by side in one row from the top left. At 16 wide, frame 2 starts at 32; a
    // sheet 40 wide leaves it columns 32 to 39, so the part is 8 wide, and frame 3 yields none.
    std::int64_t x0 = f * asset.size.w;
    std::int64_t x1 = std::min<std::int64_t>(x0 + asset.size.w, sheet.width);
    std::int64_t y1 = std::min<std::int64_t>(asset.size.h, sheet.height);
    if (x0 >= x1 || y1 <= 0)
        return std::nullopt;
    Image part = Image::blank(int(x1 - x0), int(y1));
    // Copied row by row, four values to a pixel, because a row of the sheet is usually longer than
    // a row of the part.
    for (int y = 0; y < part.height; ++y)
        std::copy_n(sheet.pixel(int(x0), y), std::size_t(part.width) * 4, part.pixel(0, y));
    return part;
}

// Guards the slot below; shared and replaceShared both take it before touching the slot.
std::mutex sharedLock;
std::shared_ptr<const AssetLibrary>& sharedSlot()
{
    static std::shared_ptr<const AssetLibrary> library;
    return library;
}

}

// A given root is taken as it stands, even if nothing is there; only a missing one starts the
// search.
AssetLibrary::AssetLibrary(std::optional<fs::path> root)
    : m_root(root ? std::move(root) : locate())
{
    load();
}

std::shared_ptr<const AssetLibrary> AssetLibrary::shared()
{
    // Held while the library is built, so callers that arrive during the first build wait and then
    // get the same one.
    std::lock_guard lock(sharedLock);
    std::shared_ptr<const AssetLibrary>& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<AssetLibrary>(std::nullopt);
    return slot;
}

void AssetLibrary::replaceShared(std::shared_ptr<const AssetLibrary> library)
{
    // Holders of the earlier library keep it alive through their own pointers. Passing null
    // empties the slot, and the next call to shared builds the located library again.
    std::lock_guard lock(sharedLock);
    sharedSlot() = std::move(library);
}

std::optional<fs::path> AssetLibrary::locate()
{
    // A configured folder only has to exist; it is not checked for an index or categories. One
    // that does not exist falls through to the search.
    if (const auto& named = RunConfig::current().library; named && !named->empty() && present(*named))
        return fs::path(*named);
    std::vector<fs::path> starts = startFolders();
    // The first pass tries every start for an index before the second accepts a bare category
    // folder, so an indexed library far up the tree wins over an unindexed one close by.
    for (int pass = 1; pass <= 2; ++pass) {
        for (const fs::path& start : starts) {
            fs::path dir = start.lexically_normal();
            for (;;) {
                fs::path lib = dir / "library";
                if (pass == 1 ? present(lib / "index.json") : holdsCategory(lib))
                    return lib;
                // The parent of the file system root is the root itself, and a single relative
                // name has an empty parent; either one ends the climb.
                fs::path parent = dir.parent_path().lexically_normal();
                if (parent == dir || parent.empty())
                    break;
                dir = parent;
            }
        }
    }
    return std::nullopt;
}

std::vector<LibraryAsset> AssetLibrary::scan(const fs::path& root)
{
    std::vector<LibraryAsset> found;
    for (std::string_view category : LibraryAsset::categories) {
        std::error_code error;
        fs::directory_iterator it(root / category, error);
        if (error)
            continue;
        std::vector<fs::path> names;
        // The cap is counted for each category on its own, and it counts every entry, loose files
        // included, before anything is sorted or read.
        for (; it != fs::directory_iterator() && names.size() < maxAssets; it.increment(error)) {
            if (error)
                break;
            names.push_back(it->path());
        }
        // Directory listings come in no set order. Sorting makes the result repeatable, which
        // matters because the first of several equal ids is the one asset finds.
        std::ranges::sort(names);
        const std::optional<fs::path> base = resolved(root);
        for (const fs::path& folder : names) {
            // A link in a category folder can point anywhere, so the resolved target is checked
            // before its manifest is opened.
            if (!inside(base, folder)) {
                say("refused " + folder.string() + ": it leads outside the library at " + root.string());
                continue;
            }
            std::optional<nlohmann::json> manifest = readJson(folder / "manifest.json", maxManifestBytes);
            // Loose files and folders without a usable manifest are passed over silently.
            if (!manifest || !manifest->is_object())
                continue;
            if (std::optional<LibraryAsset> asset = LibraryAsset::fromJson(*manifest, folder))
                found.push_back(std::move(*asset));
        }
    }
    return found;
}

// The result points into the given index, which must outlive it. An empty list is valid and
// differs from null, though load ends up with no assets either way.
const nlohmann::json* AssetLibrary::indexEntries(const nlohmann::json& index)
{
    auto onlyObjects = [](const nlohmann::json& list) {
        return list.is_array() && std::ranges::all_of(list, [](const nlohmann::json& e) { return e.is_object(); });
    };
    if (index.is_object()) {
        auto assets = index.find("assets");
        return assets != index.end() && onlyObjects(*assets) ? &*assets : nullptr;
    }
    return onlyObjects(index) ? &index : nullptr;
}

void AssetLibrary::load()
{
    m_all.clear();
    m_byID.clear();
    if (!m_root) {
        static std::atomic<bool> said = false;
        // exchange returns the earlier value, so the message appears once per process however many
        // libraries are made without a root.
        if (!said.exchange(true))
            say("no library/index.json found; the asset library is empty");
        return;
    }
    const fs::path& root = *m_root;
    fs::path indexPath = root / "index.json";
    std::optional<nlohmann::json> index;
    if (present(indexPath)) {
        Result<nlohmann::json, JsonFile::Failure> parsed = JsonFile::read(indexPath, maxIndexBytes);
        if (parsed)
            index = std::move(parsed).value();
        else
            say(parsed.error().message() + "; scanning the category folders instead");
    }
    // No index means that the file is absent or could not be read. One that parsed but has the
    // wrong shape takes the other branch, gets null entries and leaves the library empty.
    if (!index) {
        m_all = scan(root);
    } else {
        const nlohmann::json* entries = indexEntries(*index);
        const std::optional<fs::path> base = resolved(root);
        if (entries && entries->size() > maxAssets)
            say(indexPath.string() + " lists " + std::to_string(entries->size()) + " assets; only the first " + std::to_string(maxAssets) + " are read");
        for (std::size_t i = 0; entries && i < std::min(entries->size(), maxAssets); ++i) {
            const nlohmann::json& entry = (*entries)[i];
            auto path = entry.find("path");
            if (path == entry.end() || !path->is_string())
                continue;
            fs::path relative = path->get<std::string>();
            fs::path folder = root / relative;
            // Any ".." refuses the entry, even where the path would come back inside, as in
            // tree/../tree/oak. Absolute paths are refused too, because joining one to root drops
            // root altogether.
            bool climbs = std::ranges::any_of(relative, [](const fs::path& piece) { return piece == ".."; });
            // A folder that is not there holds nothing to read: only one that is can lead out.
            if (relative.is_absolute() || climbs || (present(folder) && !inside(base, folder))) {
                say("refused asset \"" + relative.string() + "\": its folder lies outside the library at " + root.string());
                continue;
            }
            std::optional<nlohmann::json> manifest;
            // An entry with a size is taken to carry the asset's whole description, which saves
            // opening a file per asset. Without one the folder's manifest is read, and if that
            // fails the entry itself is still tried.
            if (!entry.contains("size"))
                manifest = readJson(folder / "manifest.json", maxManifestBytes);
            const nlohmann::json& used = manifest && manifest->is_object() ? *manifest : entry;
            if (std::optional<LibraryAsset> asset = LibraryAsset::fromJson(used, folder))
                m_all.push_back(std::move(*asset));
        }
    }
    // Stable, so assets equal in category and id keep their index or scan order, on which the
    // choice below depends.
    std::ranges::stable_sort(m_all, [](const LibraryAsset& a, const LibraryAsset& b) {
        return std::tie(a.category, a.id) < std::tie(b.category, b.id);
    });
    // try_emplace keeps the first position of a repeated id, so the earliest in sorted order wins.
    // Positions hold because m_all does not change after this.
    for (std::size_t i = 0; i < m_all.size(); ++i)
        m_byID.try_emplace(m_all[i].id, i);
}

const LibraryAsset* AssetLibrary::asset(std::string_view id) const
{
    auto found = m_byID.find(id);
    return found == m_byID.end() ? nullptr : &m_all[found->second];
}

std::vector<const LibraryAsset*> AssetLibrary::assets(std::string_view category) const
{
    std::vector<const LibraryAsset*> out;
    for (const LibraryAsset& asset : m_all) {
        if (asset.category == category)
            out.push_back(&asset);
    }
    return out;
}

// Filters and scores in one walk. A shared biome gives 2 and a shared time 1; an asset marked
// "any" gets 0.5 and 0.25 instead, and one with neither is dropped. Each matching tag adds 3, so
// one tag outweighs what a full match of biome and time adds over "any".
std::vector<AssetLibrary::Scored> AssetLibrary::scored(const std::vector<std::string>& tags, const std::vector<std::string>& biomes,
    const std::vector<std::string>& time, std::optional<std::string_view> category, bool requireTag) const
{
    // Only the query is lower-cased; the asset's biomes, times and tags are compared as stored.
    auto lowered = [](const std::vector<std::string>& words, bool dropAny) {
        std::set<std::string, std::less<>> out;
        for (const std::string& w : words) {
            std::string l = Text::lowercased(w);
            if (!dropAny || l != "any")
                out.insert(std::move(l));
        }
        return out;
    };
    auto T = lowered(tags, false);
    // Without "any", a query for just that word leaves an empty set, which filters nothing and
    // gives no points. Among the tags "any" stays an ordinary word.
    auto B = lowered(biomes, true);
    auto M = lowered(time, true);
    auto shares = [](const std::vector<std::string>& list, const auto& set) {
        return std::ranges::any_of(list, [&](const std::string& w) { return set.contains(w); });
    };
    auto holds = [](const std::vector<std::string>& list, std::string_view word) { return std::ranges::find(list, word) != list.end(); };

    std::vector<Scored> out;
    for (const LibraryAsset& asset : m_all) {
        if (category && asset.category != *category)
            continue;
        double s = 0;
        if (!B.empty()) {
            if (shares(asset.biomes, B))
                s = 2;
            else if (holds(asset.biomes, "any"))
                s = 0.5;
            else
                continue;
        }
        if (!M.empty()) {
            if (shares(asset.time, M))
                s += 1;
            else if (holds(asset.time, "any"))
                s += 0.25;
            else
                continue;
        }
        // A set, so a tag the asset lists twice counts once.
        std::set<std::string_view> matched;
        for (const std::string& tag : asset.tags) {
            if (T.contains(tag))
                matched.insert(tag);
        }
        double n = double(matched.size());
        // A query word equal to the asset's id counts like one more tag, and it satisfies
        // requireTag by itself.
        if (T.contains(Text::lowercased(asset.id)))
            n += 1;
        else if (requireTag && !T.empty() && n == 0)
            continue;
        // A shared biome, a time of "any" and two tags give 2 + 0.25 + 6 = 8.25.
        out.push_back({ &asset, s + 3 * n });
    }
    std::ranges::stable_sort(out, [](const Scored& a, const Scored& b) {
        // Scores are sums of quarters, which a double holds exactly, so comparing them for
        // equality is reliable.
        if (a.score != b.score)
            return a.score > b.score;
        return a.asset->id < b.asset->id;
    });
    return out;
}

std::shared_ptr<const Image> AssetLibrary::sheet(const LibraryAsset& asset) const
{
    const std::string key = asset.folder.string();
    {
        // The lock covers the lookup only, so a slow decode holds nobody up. Two threads may
        // decode the same sheet at once; the later one takes the cache entry, and both pictures
        // stay usable.
        std::lock_guard lock(m_lock);
        if (auto found = m_sheets.find(key); found != m_sheets.end())
            return found->second;
    }
    fs::path file = asset.folder / "sheet.png";
    // load checked the folder, but sheet.png may itself be a link that leads elsewhere. A missing
    // file goes on to the read, which fails with its own message.
    if (m_root && present(file) && !inside(resolved(*m_root), file)) {
        say("refused the sheet of " + asset.id + ": " + file.string() + " leads outside the library");
        return nullptr;
    }
    Result<Image> decoded = ImageIO::read(file);
    if (!decoded) {
        say("no readable sheet.png for " + asset.id + " at " + asset.folder.string());
        return nullptr;
    }
    auto picture = std::make_shared<const Image>(std::move(decoded).value());
    std::lock_guard lock(m_lock);
    m_sheets[key] = picture;
    return picture;
}

// Cuts a new canvas at each call; only the sheet behind it is cached.
std::optional<Canvas> AssetLibrary::frameCanvas(const LibraryAsset& asset, std::int64_t frame) const
{
    std::shared_ptr<const Image> picture = sheet(asset);
    if (!picture)
        return std::nullopt;
    std::optional<Image> part = cut(*picture, asset, clampedFrame(asset, frame));
    if (!part)
        return std::nullopt;
    return Canvas::from(*part);
}

TexturePtr AssetLibrary::texture(const LibraryAsset& asset, std::int64_t frame) const
{
    const std::int64_t f = clampedFrame(asset, frame);
    const std::string key = textureKey(asset, f);
    {
        std::lock_guard lock(m_lock);
        if (auto found = m_textures.find(key); found != m_textures.end())
            return found->second;
    }
    // m_lock must be free here: sheet takes it too, and std::mutex cannot be locked twice by one
    // thread.
    std::shared_ptr<const Image> picture = sheet(asset);
    if (!picture)
        return nullptr;
    std::optional<Image> part = cut(*picture, asset, f);
    if (!part)
        return nullptr;
    TexturePtr made = Texture::make(std::move(*part), Filtering::nearest);
    std::lock_guard lock(m_lock);
    m_textures[key] = made;
    return made;
}

// The result can be shorter than asset.frames, so a position in it is not always the frame number.
std::vector<TexturePtr> AssetLibrary::frames(const LibraryAsset& asset) const
{
    std::vector<TexturePtr> out;
    for (std::int64_t f = 0; f < asset.frames; ++f) {
        if (TexturePtr t = texture(asset, f))
            out.push_back(std::move(t));
    }
    return out;
}

std::optional<PropArt> libraryPropArt(const LibraryAsset& asset, std::int64_t frame, const AssetLibrary& library)
{
    std::optional<Canvas> canvas = library.frameCanvas(asset, frame);
    if (!canvas)
        return std::nullopt;
    const double W = canvas->width();
    // Anchors far outside any picture are held where the integer conversion stays defined.
    auto foot = [](double v) { return int(std::clamp(std::floor(v), -1e6, 1e6)); };
    const bool grounded = (asset.layer == "ground" || asset.layer == "front") && asset.category != "sky" && asset.category != "effect" && asset.category != "water";
    // The shadow follows the picture's width down to fixed minimums: width 32 gives 5.76, 0, 13.44
    // and 5.12, while width 10 gives 2, 0, 5 and 2.5.
    PropArt::Shadow shadow = grounded ? PropArt::Shadow { std::max(0.18 * W, 2.0), 0, std::max(0.42 * W, 5.0), std::max(0.16 * W, 2.5) } : PropArt::Shadow { 0, 0, 0, 0 };
    PropArt art(std::make_shared<Canvas>(std::move(*canvas)), foot(asset.anchor.x), foot(asset.anchor.y), shadow,
        { double(asset.footprint.w * asset.scale * 16), double(asset.footprint.h * asset.scale * 16) });
    // A negative sway is passed on as it is; the prop store's withSway then picks one from the
    // prop's name.
    art.sway = asset.sway;
    art.natural = asset.category == "tree" || asset.category == "plant" || asset.category == "rock" || asset.category == "water";
    return art;
}

}
