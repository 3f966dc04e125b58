/*
 * Puts the wallpaper's snapshots into the desktop's picture stores and later gives the user's own
 * pictures back. Without start(), the calls show, showOnRoot, syncSpaces and restore return at
 * once. show() notes the newest snapshot of an output and syncSpaces() reads the stores afresh;
 * both end in showLatest, which writes only the differences. Restoring draws on two kinds of
 * record in the snapshot folder, a backup for each store and the remembered originals, which
 * start() and show() fill ahead of their own writes.
 */
#include "core/App/Sync/DesktopPictureKeeper.h"

#include "core/App/Settings/AppLog.h"
#include "core/App/Sync/SpacesStore.h"
#include "platform/files/Files.h"
#include "platform/files/JsonFile.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

namespace dioravel {

namespace fs = std::filesystem;

namespace {

// 4 shifted left by 20 bits is 4,194,304 bytes, the limit passed for the originals and the backups
// alike.
constexpr std::size_t maxRecordBytes = 4u << 20;

void say(const std::string& message)
{
    AppLog::debug("wallpaper sync: " + message);
}

nlohmann::json entriesJson(const PictureEntries& entries)
{
    // "file" and "style" are written together or not at all, and entriesFrom counts on that: an
    // entry without "file" reads back as a place with no picture, while "file" without "style" is
    // an error.
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [path, entry] : entries) {
        nlohmann::json one = { { "display", entry.display }, { "space", entry.space } };
        if (entry.choice) {
            one["file"] = entry.choice->file;
            one["style"] = entry.choice->style;
        }
        json[path] = std::move(one);
    }
    return nlohmann::json { { "entries", std::move(json) } };
}

std::optional<std::string> textAt(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

Result<PictureEntries> entriesFrom(const nlohmann::json& json)
{
    auto list = json.is_object() ? json.find("entries") : json.end();
    if (!json.is_object() || list == json.end() || !list->is_object())
        return Error { "no \"entries\" object" };
    PictureEntries entries;
    for (const auto& [path, one] : list->items()) {
        std::optional<std::string> display = one.is_object() ? textAt(one, "display") : std::nullopt;
        std::optional<std::string> space = one.is_object() ? textAt(one, "space") : std::nullopt;
        // One bad entry rejects the whole record, so a restore does not work from a backup that
        // was only partly understood.
        if (!display || !space)
            return Error { "entry \"" + path + "\" has no display or space" };
        PictureEntry entry { *display, *space, std::nullopt };
        if (one.contains("file")) {
            std::optional<std::string> file = textAt(one, "file");
            std::optional<std::string> style = textAt(one, "style");
            if (!file || !style)
                return Error { "entry \"" + path + "\" has a picture that is not text" };
            entry.choice = PictureChoice { *file, *style };
        }
        entries.emplace(path, std::move(entry));
    }
    return entries;
}

// The file parsed, or absent when there is none; a file that does not read is moved aside so
// that nothing written later replaces what it held.
std::optional<nlohmann::json> readRecord(const fs::path& file)
{
    std::error_code error;
    if (!fs::exists(file, error))
        return std::nullopt;
    Result<nlohmann::json, JsonFile::Failure> parsed = JsonFile::read(file, maxRecordBytes);
    if (parsed)
        return std::move(*parsed);
    Result<fs::path> aside = Files::moveAside(file);
    say(file.string() + " does not read (" + parsed.error().reason + "); "
        + (aside ? "moved to " + aside->string() : aside.error().message));
    return std::nullopt;
}

void writeRecord(const fs::path& file, const nlohmann::json& json)
{
    if (auto written = Files::writeAtomically(file, json.dump(2) + "\n"); !written)
        say("could not write " + file.string() + ": " + written.error().message);
}

// Only the entries whose choice changed, so that a store's other settings are never written.
PictureEntries changed(const PictureEntries& from, const PictureEntries& to)
{
    PictureEntries changes;
    for (const auto& [path, entry] : to) {
        // A place that `from` does not know counts as changed. A place without a choice in `to` is
        // left out even when `from` had one, so the result can set a picture but cannot clear one.
        auto before = from.find(path);
        if (entry.choice && (before == from.end() || before->second.choice != entry.choice))
            changes.emplace(path, entry);
    }
    return changes;
}

}

DesktopPictureKeeper::DesktopPictureKeeper(fs::path folder, Stores stores, std::unique_ptr<RootPicture> root)
    : m_folder(std::move(folder))
    , m_root(std::move(root))
{
    // Each store starts without entries, and rememberOriginal and showLatest pass over it until a
    // read fills them.
    for (auto& store : stores)
        m_stores.push_back(Kept { std::move(store), std::nullopt });
}

fs::path DesktopPictureKeeper::backupFile(const DesktopPictureStore& store) const
{
    return m_folder / (std::string(store.name()) + ".backup.json");
}

void DesktopPictureKeeper::start()
{
    if (m_started)
        return;
    m_started = true;
    std::error_code ignored;
    fs::create_directories(m_folder, ignored);
    // The originals have to be loaded before the backups are made, because backUpIfNeeded hands
    // them to removingOurs. The folder comes before both, since the records are written into it.
    loadSavedOriginals();
    for (Kept& kept : m_stores)
        backUpIfNeeded(kept);
}

void DesktopPictureKeeper::loadSavedOriginals()
{
    std::optional<nlohmann::json> json = readRecord(originalsFile());
    if (!json)
        return;
    // readRecord only promises valid JSON. An array or a bare text is moved aside here, because
    // the next saveOriginals would otherwise overwrite it.
    if (!json->is_object()) {
        Result<fs::path> aside = Files::moveAside(originalsFile());
        say(originalsFile().string() + " is not an object; " + (aside ? "moved to " + aside->string() : aside.error().message));
        return;
    }
    m_originals.clear();
    for (const auto& [key, path] : json->items()) {
        // Values that are not text or not absolute paths are skipped. They also vanish from the
        // file at the next saveOriginals, which writes the whole map anew.
        if (path.is_string() && fs::path(path.get<std::string>()).is_absolute())
            m_originals[key] = path.get<std::string>();
    }
}

void DesktopPictureKeeper::saveOriginals()
{
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, path] : m_originals)
        json[key] = path.string();
    writeRecord(originalsFile(), json);
}

std::optional<PictureEntries> DesktopPictureKeeper::loadBackup(const DesktopPictureStore& store)
{
    fs::path file = backupFile(store);
    std::optional<nlohmann::json> json = readRecord(file);
    if (!json)
        return std::nullopt;
    // Valid JSON of the wrong shape is moved aside like a file that does not parse, and the caller
    // then goes on as if there were no backup.
    Result<PictureEntries> entries = entriesFrom(*json);
    if (entries)
        return std::move(*entries);
    Result<fs::path> aside = Files::moveAside(file);
    say(file.string() + ": " + entries.error().message + "; "
        + (aside ? "moved to " + aside->string() : aside.error().message));
    return std::nullopt;
}

// A backup left by a run that ended without putting the pictures back is kept while the store
// still shows our snapshots: it holds the pictures from before that run. Once the store shows
// none of ours the user chose since, and the backup is stale.
void DesktopPictureKeeper::backUpIfNeeded(Kept& kept)
{
    DesktopPictureStore& store = *kept.store;
    Result<PictureEntries> current = store.read();
    if (!current) {
        say("could not read the " + std::string(store.name()) + " store: " + current.error().message);
        return;
    }
    // Kept even when the backup below is left alone, since the first show() looks for the
    // monitor's own picture in these entries.
    kept.entries = *current;
    bool ours = SpacesStore::holdsOurs(*current, m_folder);
    // loadBackup is called whatever `ours` says, so a damaged backup is moved aside before
    // writeRecord below uses the same file name.
    if (loadBackup(store) && ours)
        return;
    PictureEntries cleaned = SpacesStore::removingOurs(*current, m_folder, m_originals, store.fillStyle());
    writeRecord(backupFile(store), entriesJson(cleaned));
    say("saved the " + std::string(store.name()) + " store");
}

void DesktopPictureKeeper::rememberOriginal(const std::string& key, const std::string& output)
{
    for (const Kept& kept : m_stores) {
        if (!kept.entries)
            continue;
        // Entries that name this output are tried first, then those with an empty display. For
        // "DP-1", an entry of "DP-1" wins over one that names no monitor, within the same store.
        for (const std::string& wanted : { output, std::string() }) {
            for (const auto& [path, entry] : *kept.entries) {
                if (entry.display != wanted || !entry.choice || !fs::path(entry.choice->file).is_absolute())
                    continue;
                if (SpacesStore::isOurs(entry.choice, m_folder))
                    return; // the monitor shows one of our snapshots: its own picture is known, or lost to an older run
                // For a new key the lookup creates an empty path, which differs from any absolute
                // file, so the first picture found is saved. Finding the same picture again writes
                // nothing.
                if (m_originals[key] != entry.choice->file) {
                    m_originals[key] = entry.choice->file;
                    saveOriginals();
                }
                return;
            }
        }
    }
}

std::map<std::string, PictureChoice> DesktopPictureKeeper::choicesFor(const Kept& kept) const
{
    // Needs kept.entries to be set, which showLatest checks first. An output for which imageChoice
    // gives nothing is left out.
    std::map<std::string, PictureChoice> choices;
    for (const auto& [output, file] : m_latest) {
        if (auto choice = SpacesStore::imageChoice(*kept.entries, file, kept.store->fillStyle()))
            choices.emplace(output, *choice);
    }
    return choices;
}

void DesktopPictureKeeper::showLatest(Kept& kept)
{
    if (!kept.entries)
        return;
    PictureEntries wanted = SpacesStore::applyEverywhere(*kept.entries, choicesFor(kept));
    PictureEntries changes = changed(*kept.entries, wanted);
    if (changes.empty())
        return;
    // After a failed write the old entries stay, so the next call finds the same differences and
    // tries again. After a successful one the new entries are kept, and showing the same file
    // again ends at the empty check above.
    if (auto written = kept.store->write(changes); !written) {
        say("could not write the " + std::string(kept.store->name()) + " store: " + written.error().message);
        return;
    }
    kept.entries = std::move(wanted);
}

std::optional<PictureChoice> DesktopPictureKeeper::rememberedChoice(const std::string& output, std::string_view style) const
{
    // Goes from output to key to picture. The first step is filled by show(), so an output not
    // shown in this run yields nothing, even if its picture is in the originals file.
    auto key = m_keyOfOutput.find(output);
    auto original = key == m_keyOfOutput.end() ? m_originals.end() : m_originals.find(key->second);
    if (original == m_originals.end() || SpacesStore::isInside(original->second, m_folder))
        return std::nullopt;
    // The originals hold only a path, so the style has to come from the caller.
    return PictureChoice { original->second.string(), std::string(style) };
}

void DesktopPictureKeeper::adoptKey(const std::string& formerKey, const std::string& key)
{
    auto former = m_originals.find(formerKey);
    if (formerKey == key || former == m_originals.end() || m_originals.contains(key))
        return;
    // Inserting into a std::map leaves its iterators valid, so `former` can still be read and
    // erased after the new key is added.
    m_originals[key] = former->second;
    m_originals.erase(former);
    saveOriginals();
}

void DesktopPictureKeeper::show(const std::string& key, const std::string& output, const fs::path& file)
{
    if (!m_started)
        return;
    m_keyOfOutput[output] = key;
    // This has to come before showLatest, which replaces the kept entries with our snapshots; the
    // user's picture could no longer be found in them afterwards.
    rememberOriginal(key, output);
    m_latest[output] = file;
    for (Kept& kept : m_stores)
        showLatest(kept);
}

void DesktopPictureKeeper::showOnRoot(const std::vector<Piece>& pieces)
{
    if (!m_started || !m_root)
        return;
    Image whole = Image::blank(m_root->width(), m_root->height());
    // Sets the fourth byte of each four-byte pixel to opaque: in an image of two pixels these are
    // bytes 3 and 7.
    for (std::size_t at = 3; at < whole.pixels.size(); at += 4)
        whole.pixels[at] = 255;
    for (const Piece& piece : pieces) {
        const Image& image = *piece.image;
        // Cuts the piece to the root window. A piece 1920 wide at x = -100 on a root 1920 wide
        // gets left = 0 and right = 1820, so each row copies 1820 pixels starting at the piece's
        // column 100.
        int left = std::max(piece.x, 0);
        int right = std::min(piece.x + image.width, whole.width);
        // The test left < right keeps out a piece that lies wholly to one side. At x = 2000 on a
        // root 1920 wide the difference would be -80, which turns into a huge size once converted
        // for memcpy.
        for (int y = std::max(piece.y, 0); y < std::min(piece.y + image.height, whole.height) && left < right; ++y)
            std::memcpy(whole.pixel(left, y), image.pixel(left - piece.x, y - piece.y), std::size_t(right - left) * 4);
    }
    if (auto shown = m_root->show(whole); !shown)
        say("could not set the root window's picture: " + shown.error().message);
}

void DesktopPictureKeeper::syncSpaces(bool force, double now)
{
    if (!m_started || m_latest.empty())
        return;
    std::set<std::string> spaces;
    std::vector<PictureEntries> read(m_stores.size());
    for (std::size_t index = 0; index < m_stores.size(); ++index) {
        Result<PictureEntries> current = m_stores[index].store->read();
        if (!current)
            continue;
        // The store's name goes in front so that workspaces with the same id in two stores count
        // as two.
        for (const auto& [path, entry] : *current)
            spaces.insert(std::string(m_stores[index].store->name()) + ":" + entry.space);
        read[index] = std::move(*current);
    }
    // True only when a workspace appears that was not known. With "a:1" and "a:2" known, finding
    // just "a:1" is nothing new, but "a:1" and "a:3" is. Both sets are sorted, as
    // std::ranges::includes requires.
    bool newSpace = !std::ranges::includes(m_knownSpaces, spaces);
    // Due on the first call, and again once the full interval has passed: after a sync at 100, a
    // call at 159 is too early and one at 160 is due.
    bool due = !m_lastSpacesSync || now - *m_lastSpacesSync >= spacesSyncInterval;
    if (!force && !newSpace && !due)
        return;
    for (std::size_t index = 0; index < m_stores.size(); ++index) {
        m_stores[index].entries = std::move(read[index]);
        showLatest(m_stores[index]);
    }
    say(std::string("every workspace (") + (force ? "forced" : newSpace ? "new workspace"
                                                                        : "timer")
        + "), "
        + std::to_string(spaces.size()) + " workspaces");
    // Replaced rather than added to, so a workspace that was gone at one sync counts as new when
    // it comes back.
    m_knownSpaces = std::move(spaces);
    m_lastSpacesSync = now;
}

void DesktopPictureKeeper::restore()
{
    if (!m_started)
        return;
    // The result is not used here: a store that could not be restored does not keep the others, or
    // the root window, from their turn.
    for (Kept& kept : m_stores)
        restoreStore(kept);
    if (!m_root)
        return;
    if (auto restored = m_root->restore(); !restored)
        say("could not put the root window's picture back: " + restored.error().message);
}

// The entries that still show ours get the backup's picture for the same place, else their
// monitor's remembered picture, else the picture most other entries show. Entries the user changed since are
// left as they are, and a store that shows none of ours is not written at all.
bool DesktopPictureKeeper::restoreStore(Kept& kept)
{
    DesktopPictureStore& store = *kept.store;
    std::string name(store.name());
    // Read once ahead of the loop, so every attempt works from the same pictures.
    std::optional<PictureEntries> backup = loadBackup(store);
    // The backup's choice for the place, else for another workspace of the same monitor.
    auto savedChoice = [&](const std::string& path, const PictureEntry& entry) -> std::optional<PictureChoice> {
        if (!backup)
            return std::nullopt;
        // A saved entry that itself points at one of our snapshots is no use for restoring, so the
        // search goes on past it.
        auto usable = [&](const PictureEntry& saved) { return saved.choice && !SpacesStore::isOurs(saved.choice, m_folder); };
        if (auto saved = backup->find(path); saved != backup->end() && usable(saved->second))
            return saved->second.choice;
        for (const auto& [savedPath, saved] : *backup) {
            if (saved.display == entry.display && usable(saved))
                return saved.choice;
        }
        return std::nullopt;
    };
    // Success is declared only by a fresh read that shows none of ours, not by the write itself.
    // With restoreAttempts at 2, passes 0 and 1 may write and pass 2 only reads, so the last write
    // is checked too.
    for (int attempt = 0;; ++attempt) {
        Result<PictureEntries> current = store.read();
        if (!current) {
            say("could not read the " + name + " store to restore it: " + current.error().message);
            return false;
        }
        if (!SpacesStore::holdsOurs(*current, m_folder)) {
            std::error_code ignored;
            // The backup is deleted only at this point. The other ways out leave it in place, and
            // the next start() keeps it as long as the store still shows our snapshots.
            fs::remove(backupFile(store), ignored);
            say(attempt > 0 ? "restored every workspace of the " + name + " store"
                            : "the " + name + " store shows none of our snapshots");
            return true;
        }
        if (attempt > 0)
            say("store changed after restore, attempt " + std::to_string(attempt));
        if (attempt == restoreAttempts)
            return false;
        PictureEntries wanted = SpacesStore::mapDesktops(*current, [&](const std::string& path, const PictureEntry& entry) {
            PictureEntry restored = entry;
            // Tried in order of closeness: the backup first, then the monitor's remembered
            // picture. An entry with neither still holds our snapshot when it reaches removingOurs
            // below.
            if (SpacesStore::isOurs(entry.choice, m_folder)) {
                if (std::optional<PictureChoice> saved = savedChoice(path, entry))
                    restored.choice = saved;
                else if (std::optional<PictureChoice> own = rememberedChoice(entry.display, store.fillStyle()))
                    restored.choice = own;
            }
            return restored;
        });
        // Places the backup does not know, such as workspaces made during the run, take the
        // picture most places show.
        wanted = SpacesStore::removingOurs(wanted, m_folder, m_originals, store.fillStyle());
        PictureEntries changes = changed(*current, wanted);
        // Our snapshots still show, yet no replacement was found for them. Another pass would
        // start from the same records, so the loop ends here.
        if (changes.empty()) {
            say("no picture of the user's to put back into the " + name + " store");
            return false;
        }
        if (auto written = store.write(changes); !written) {
            say("could not restore the " + name + " store: " + written.error().message);
            return false;
        }
        kept.entries = std::move(wanted);
    }
}

}
