#pragma once

#include "platform/backdrop/DesktopPictureStore.h"
#include "platform/backdrop/RootPicture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dioravel {

// The desktop-picture stores as the wallpaper sync changes them: before the first change each
// store's pictures are backed up in the snapshot folder and each monitor's own picture is
// remembered in "originals.json"; snapshots are shown on their monitor's entries at every write
// and spread over every workspace by the workspace sync; at exit the user's pictures go back.
// Blocks while the stores' programs run: the sync calls it on one background thread, and on the
// main thread once that is idle.
class DesktopPictureKeeper {
public:
    using Stores = std::vector<std::unique_ptr<DesktopPictureStore>>;
    static constexpr double spacesSyncInterval = 60.0;
    static constexpr int restoreAttempts = 2;

    // `folder` is the snapshot folder; nothing is read or changed before start(). `root`, the
    // X root window's picture, may be null.
    DesktopPictureKeeper(std::filesystem::path folder, Stores stores, std::unique_ptr<RootPicture> root = nullptr);

    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path originalsFile() const { return m_folder / "originals.json"; }
    std::filesystem::path backupFile(const DesktopPictureStore& store) const;

    // Makes the folder, loads the remembered pictures and backs up every store that reads.
    void start();
    // The snapshot of the monitor `display` (its key, its output name) was written to `file`:
    // remembers the monitor's own picture when it shows one, then shows the file.
    void show(const std::string& key, const std::string& output, const std::filesystem::path& file);
    // A monitor known by `formerKey` in an earlier version is now known by `key`: its remembered
    // picture moves over, unless one is remembered under the new key already.
    void adoptKey(const std::string& formerKey, const std::string& key);
    // One screen's snapshot and where its top-left pixel lies on the root window.
    struct Piece {
        std::shared_ptr<const Image> image;
        int x = 0;
        int y = 0;
    };
    // Shows the snapshots of all screens on the root window, over black.
    void showOnRoot(const std::vector<Piece>& pieces);

    // Re-reads every store and spreads the latest snapshots over it: forced, or at a new
    // workspace, or when spacesSyncInterval has passed since the last sync at `now`.
    void syncSpaces(bool force, double now);
    // Puts the user's pictures back into every store that still shows ours. Only after start():
    // a run without the sync leaves the stores alone.
    void restore();

    const std::map<std::string, std::filesystem::path>& originals() const { return m_originals; }

private:
    struct Kept {
        std::unique_ptr<DesktopPictureStore> store;
        // The entries as last read or written; absent while the store does not read.
        std::optional<PictureEntries> entries;
    };

    void loadSavedOriginals();
    void saveOriginals();
    void backUpIfNeeded(Kept& kept);
    void rememberOriginal(const std::string& key, const std::string& output);
    void showLatest(Kept& kept);
    bool restoreStore(Kept& kept);
    std::optional<PictureEntries> loadBackup(const DesktopPictureStore& store);
    std::map<std::string, PictureChoice> choicesFor(const Kept& kept) const;
    std::optional<PictureChoice> rememberedChoice(const std::string& output, std::string_view style) const;

    std::filesystem::path m_folder;
    std::vector<Kept> m_stores;
    std::unique_ptr<RootPicture> m_root;
    bool m_started = false;
    std::map<std::string, std::filesystem::path> m_originals;
    // The newest snapshot of each monitor, by output name.
    std::map<std::string, std::filesystem::path> m_latest;
    std::map<std::string, std::string> m_keyOfOutput;
    std::optional<double> m_lastSpacesSync;
    std::set<std::string> m_knownSpaces;
};

}
