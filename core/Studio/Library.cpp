/*
 * Keeps two lists of library items, worlds and avatars, in step with the folders on disk. A
 * refresh scans both folders on the worker pool and hands the result to publish(), which stores
 * what changed, renews the folder watches and then tells the observer. A watch that fires leads
 * through scheduleRefresh() to the next refresh, so the cycle keeps itself going after the
 * constructor's first scan. The worker's part uses a copy of the root path and static functions,
 * so it touches no member.
 */
#include "core/Studio/Library.h"

#include "platform/desktop/FolderWatch.h"
#include "platform/files/Files.h"
#include "platform/files/JsonText.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

namespace dioravel {

namespace fs = std::filesystem;

namespace {

constexpr const char* manifestName = "manifest.json";

std::vector<fs::path> itemFolders(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A separate error code, so an entry that cannot be examined is passed over without ending
        // the loop, which stops on `error`.
        std::error_code missing;
        if (fs::exists(it->path() / manifestName, missing))
            found.push_back(it->path());
    }
    std::ranges::stable_sort(found, {}, [](const fs::path& path) { return path.filename().string(); });
    return found;
}

// A manifest that is missing, too large, malformed or not an object gives an empty object, so
// scan() can look up members without further checks and still lists the folder.
nlohmann::json manifest(const fs::path& folder)
{
    auto text = Files::readWhole(folder / manifestName, Library::maxManifestBytes);
    if (!text)
        return nlohmann::json::object();
    auto parsed = JsonText::parse(*text);
    if (!parsed || !parsed->is_object())
        return nlohmann::json::object();
    return std::move(*parsed);
}

const char* listFolder(Library::List list) { return list == Library::List::worlds ? "worlds" : "avatars"; }

}

Library::Library(MainQueue& queue, WorkerPool& scans, fs::path root)
    : m_queue(queue)
    , m_scans(scans)
    , m_root(std::move(root))
    , m_self(std::make_shared<Library*>(this))
{
    // Errors are dropped here: a folder that could not be made is scanned as an empty list.
    std::error_code error;
    fs::create_directories(m_root / "worlds", error);
    fs::create_directories(m_root / "avatars", error);
    refresh();
}

Library::~Library() { m_pending.cancel(); }

std::vector<LibraryItem> Library::scan(const fs::path& root, List list)
{
    std::vector<LibraryItem> items;
    items.push_back({ list == List::worlds ? "placeholder-world" : "placeholder-avatar", "Placeholder", std::nullopt });
    for (const fs::path& folder : itemFolders(root / listFolder(list))) {
        nlohmann::json found = manifest(folder);
        if (list == List::worlds && found.contains("kind"))
            continue;
        // The path serves as both id and folder, so it is made absolute and normal: with working
        // directory /srv and root "data/../lib", world "a" becomes "/srv/lib/worlds/a".
        std::string path = fs::absolute(folder).lexically_normal().string();
        auto id = found.find("id");
        // An "id" string in the manifest is used as the display name; without one the folder's own
        // name stands in.
        std::string name = id != found.end() && id->is_string() ? id->get<std::string>() : folder.filename().string();
        items.push_back({ path, std::move(name), path });
    }
    return items;
}

std::string Library::nameOf(const std::vector<LibraryItem>& items, const std::optional<std::string>& folder)
{
    auto found = std::ranges::find(items, folder, &LibraryItem::folder);
    if (found != items.end())
        return found->name;
    return folder ? fs::path(*folder).filename().string() : "Placeholder";
}

void Library::refresh()
{
    m_scans.submit(
        [root = m_root] { return std::pair(scan(root, List::worlds), scan(root, List::avatars)); },
        [self = std::weak_ptr<Library*>(m_self)](std::pair<std::vector<LibraryItem>, std::vector<LibraryItem>> lists) {
            // The lock fails once the library is destroyed, and the late result is dropped.
            if (auto library = self.lock())
                (*library)->publish(std::move(lists.first), std::move(lists.second));
        });
}

void Library::publish(std::vector<LibraryItem> worlds, std::vector<LibraryItem> avatars)
{
    bool changed = false;
    if (worlds != m_worlds) {
        m_worlds = std::move(worlds);
        changed = true;
    }
    if (avatars != m_avatars) {
        m_avatars = std::move(avatars);
        changed = true;
    }
    // Runs even when both lists are unchanged: a new subfolder without a manifest alters no list,
    // yet must be watched so that a manifest written into it later is noticed.
    rewatch();
    if (changed && m_changed)
        m_changed();
}

void Library::rewatch()
{
    m_watches.clear();
    for (List list : { List::worlds, List::avatars }) {
        fs::path folder = m_root / listFolder(list);
        std::vector<fs::path> watched { folder };
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code notFolder;
            if (it->is_directory(notFolder))
                watched.push_back(it->path());
        }
        for (const fs::path& path : watched)
            m_watches.push_back(std::make_unique<FolderWatch>(m_queue, path, [this] { scheduleRefresh(); }));
    }
}

void Library::scheduleRefresh()
{
    // Each change restarts the delay: changes at 0, 0.3 and 0.6 seconds give one scan at 1.1.
    m_pending.cancel();
    m_pending = m_queue.after(refreshDelay, [this] { refresh(); });
}

}
