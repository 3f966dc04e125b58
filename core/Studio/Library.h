#pragma once

#include "platform/runloop/SourceHandle.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

class FolderWatch;
class MainQueue;
class WorkerPool;

// One side-view world or avatar of the library: its folder's absolute path (the id), and its
// display name. The placeholders have no folder.
struct LibraryItem {
    std::string id;
    std::string name;
    std::optional<std::string> folder;

    friend bool operator==(const LibraryItem& a, const LibraryItem& b) { return a.id == b.id && a.name == b.name; }
};

// The side-view worlds under "<root>/worlds" and the avatars under "<root>/avatars": every
// subfolder holding "manifest.json", the placeholder first, sorted by folder name (code points).
// Scans run on the given serial queue; the lists are published on the main queue, and only when
// they changed. Each list folder and its subfolders are watched; a burst of changes gives one
// scan half a second after the last.
class Library {
public:
    static constexpr double refreshDelay = 0.5;
    // A manifest larger than this reads as empty.
    static constexpr std::size_t maxManifestBytes = 64u << 10;

    // Makes the two folders when missing and starts the first scan. `queue` and `scans` must
    // outlive the library.
    Library(MainQueue& queue, WorkerPool& scans, std::filesystem::path root);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::vector<LibraryItem>& worlds() const { return m_worlds; }
    const std::vector<LibraryItem>& avatars() const { return m_avatars; }
    const std::filesystem::path& root() const { return m_root; }
    void onChange(std::function<void()> observer) { m_changed = std::move(observer); }

    void refresh();

    // One list as a scan finds it; a world manifest with a "kind" member keeps its folder out.
    enum class List { worlds,
        avatars };
    static std::vector<LibraryItem> scan(const std::filesystem::path& root, List list);
    // The display name of a folder in a list: the first item with that folder (the placeholder
    // for none); else "Placeholder" for none, or the folder's last component.
    static std::string nameOf(const std::vector<LibraryItem>& items, const std::optional<std::string>& folder);

private:
    void publish(std::vector<LibraryItem> worlds, std::vector<LibraryItem> avatars);
    void rewatch();
    void scheduleRefresh();

    MainQueue& m_queue;
    WorkerPool& m_scans;
    std::filesystem::path m_root;
    std::vector<LibraryItem> m_worlds;
    std::vector<LibraryItem> m_avatars;
    std::function<void()> m_changed;
    std::vector<std::unique_ptr<FolderWatch>> m_watches;
    SourceHandle m_pending;
    // Scan results find no library once it is gone.
    std::shared_ptr<Library*> m_self;
};

}
