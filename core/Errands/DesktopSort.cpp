/*
 * Decides which Desktop files belong in which folder, and makes those folders. The extension table
 * gives a folder name, sortedInto() narrows that to plain files, and jobs() turns the settled ones
 * into moves for the caller to run. A folder that is missing is made in one call to jobs() and its
 * files are offered by a later one. The remaining functions tie files to the icons the Desktop
 * shows, so that a new folder can be placed near its files.
 */
#include "core/Errands/DesktopSort.h"

#include "platform/desktop/DesktopFolder.h"
#include "platform/desktop/MoveTemporaries.h"

#include <algorithm>
#include <system_error>

namespace dioravel {

namespace {

constexpr std::array<std::string_view, 12> docs { "txt", "md", "csv", "pdf", "doc", "docx", "rtf", "pages", "xlsx",
    "numbers", "key", "pptx" };
constexpr std::array<std::string_view, 7> images { "png", "jpg", "jpeg", "gif", "heic", "webp", "tiff" };
constexpr std::array<std::string_view, 6> music { "wav", "m4a", "mp3", "aiff", "aif", "flac" };
const std::array<DesktopSort::Rule, 3> table { {
    { "Docs", docs },
    { "Images", images },
    { "Music", music },
} };

std::string lowerCase(std::string text)
{
    // Just ASCII letters change, whatever the locale; the cast to unsigned char keeps bytes above
    // 127 from being negative.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

Point centreOf(const Rect& frame)
{
    return { frame.midX(), frame.midY() };
}

}

std::span<const DesktopSort::Rule> DesktopSort::rules()
{
    return table;
}

std::optional<std::string_view> DesktopSort::folderFor(std::string_view fileName)
{
    std::string extension = std::filesystem::path(fileName).extension().string();
    // The extension includes its dot, so a size below 2 means none or a lone dot. A name such as
    // ".txt" has no extension either, since its leading dot starts the name.
    if (extension.size() < 2)
        return std::nullopt;
    // The last extension counts: "notes.txt.PDF" gives "pdf" and goes to Docs.
    extension = lowerCase(extension.substr(1));
    for (const Rule& rule : table) {
        if (std::find(rule.extensions.begin(), rule.extensions.end(), extension) != rule.extensions.end())
            return rule.folder;
    }
    return std::nullopt;
}

DesktopSort::DesktopSort(std::filesystem::path desktop, ErrandLog log, DesktopHost* host)
    : m_desktop(std::move(desktop))
    , m_log(std::move(log))
    , m_host(host)
{
    for (const Rule& rule : table)
        MoveTemporaries::removeStale(m_desktop / rule.folder);
}

namespace {

// The folder a Desktop entry is sorted into: only plain files with a rule have one.
std::optional<std::string_view> sortedInto(const std::filesystem::path& desktop, const DesktopEntry& entry)
{
    auto folderName = DesktopSort::folderFor(entry.name);
    if (!folderName || entry.isFolder)
        return std::nullopt;
    std::error_code error;
    // symlink_status() does not follow links, so a link to a document is not sorted. A status that
    // fails is not a regular file either.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(desktop / entry.name, error)))
        return std::nullopt;
    return folderName;
}

}

std::size_t DesktopSort::looseFiles(const std::filesystem::path& desktop)
{
    auto entries = DesktopFolder(desktop).list();
    if (!entries)
        return 0;
    return std::size_t(std::count_if(entries->begin(), entries->end(),
        [&](const DesktopEntry& entry) { return sortedInto(desktop, entry).has_value(); }));
}

std::vector<SortJob> DesktopSort::jobs(std::filesystem::file_time_type now)
{
    auto entries = DesktopFolder(m_desktop).list();
    if (!entries)
        return {};
    // Folders made during this call; their files get no job until a later call.
    std::set<std::string> madeNow;
    // Each folder's loose files, settled or not: a folder made now goes near them.
    std::map<std::string, std::vector<std::string>> looseByFolder;
    std::vector<SortJob> found;
    for (const DesktopEntry& entry : *entries) {
        auto folderName = sortedInto(m_desktop, entry);
        if (!folderName)
            continue;
        std::error_code error;
        std::string name(*folderName);
        looseByFolder[name].push_back(entry.name);
        // A file changed within settleTime waits, as it may still be being written. An entry with
        // no modification time counts as settled.
        if (entry.modified && *entry.modified > now - settleTime)
            continue;
        if (madeNow.contains(name))
            continue;
        std::filesystem::path folder = m_desktop / name;
        // Links are not followed here, so even a dangling link counts as existing and no folder is
        // made over it.
        if (std::filesystem::exists(std::filesystem::symlink_status(folder, error))) {
            // A plain file under the folder's name blocks its files, silently.
            if (DesktopFolder::isFolder(folder))
                found.push_back({ m_desktop / entry.name, folder });
            continue;
        }
        // create_directory() returns false without an error when a directory is already there, for
        // instance one made since the check above.
        if (!std::filesystem::create_directory(folder, error) || error) {
            m_log("sort: couldn't make " + name + " on the Desktop: " + (error ? error.message() : "it exists"));
            continue;
        }
        madeNow.insert(name);
        // A folder that is removed and made again is logged the first time only, for the life of
        // this object.
        if (m_madeFolders.insert(name).second)
            m_log("sort: made " + name + " on the Desktop");
    }
    // Done after the loop, when the lists also hold files that come later in the listing.
    for (const std::string& name : madeNow)
        place(name, looseByFolder[name]);
    // Byte order, so capitals come first: "Z.txt" before "a.txt".
    std::sort(found.begin(), found.end(),
        [](const SortJob& a, const SortJob& b) { return a.file.filename().string() < b.file.filename().string(); });
    return found;
}

void DesktopSort::place(const std::string& folder, std::span<const std::string> files)
{
    if (!m_host)
        return;
    std::vector<IconFrame> frames = m_host->iconFrames();
    // The folder goes to the mean of the icon centres: (100, 200) and (300, 400) give (200, 300).
    Point sum;
    int shown = 0;
    for (const std::string& file : files) {
        if (auto icon = item(m_desktop / file, frames, m_desktop)) {
            sum = sum + centreOf(icon->frame);
            ++shown;
        }
    }
    // Files the Desktop doesn't show yet leave the folder wherever the Desktop lists it.
    if (shown == 0)
        return;
    if (auto failure = m_host->placeNear(folder, { sum.x / shown, sum.y / shown }))
        m_log("sort: couldn't place " + folder + " near its files: " + *failure);
}

std::optional<DesktopItem> DesktopSort::item(const std::filesystem::path& file, std::span<const IconFrame> frames,
    const std::filesystem::path& desktop)
{
    std::string name = file.filename().string();
    // With two icons of one name, the later one is the one on top.
    auto find = [&](const std::string& key) {
        // Searching from the back finds the last match first.
        return std::find_if(frames.rbegin(), frames.rend(), [&](const IconFrame& icon) { return icon.name == key; });
    };
    auto found = find(name);
    // The full name has precedence; the stem then matches an icon shown without its extension.
    if (found == frames.rend())
        found = find(file.stem().string());
    if (found == frames.rend())
        return std::nullopt;
    return DesktopItem { found->name, found->frame, desktop / name };
}

Point DesktopSort::centre(const DesktopItem& item, const DesktopHost& host)
{
    // Frames are fetched anew because the icon may have moved since the item was made; if it is no
    // longer listed, the stored frame serves.
    std::vector<IconFrame> frames = host.iconFrames();
    if (auto fresh = DesktopSort::item(item.url, frames, host.folder()))
        return centreOf(fresh->frame);
    return centreOf(item.frame);
}

}
