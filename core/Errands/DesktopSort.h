#pragma once

#include "core/Errands/ErrandLog.h"
#include "platform/desktop/DesktopHost.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// A loose Desktop file and the Desktop folder it belongs in.
struct SortJob {
    std::filesystem::path file;
    std::filesystem::path folder;

    friend bool operator==(const SortJob&, const SortJob&) = default;
};

// The auto-sort's rules and work: which loose files go into "Docs", "Images" and "Music", and the
// folders made for them. Main thread only.
class DesktopSort {
public:
    struct Rule {
        std::string_view folder;
        std::span<const std::string_view> extensions;
    };
    // The first rule whose extensions hold a file's extension (lower case) decides.
    static std::span<const Rule> rules();
    // The folder a file name belongs in by the rules; nothing for other names.
    static std::optional<std::string_view> folderFor(std::string_view fileName);

    // Files saved more recently than this are left for a later step.
    static constexpr std::chrono::seconds settleTime { 2 };

    // A folder made is placed on `host`, when given, near the icons of the files it will take.
    DesktopSort(std::filesystem::path desktop, ErrandLog log, DesktopHost* host = nullptr);

    const std::filesystem::path& desktop() const { return m_desktop; }

    // The number of loose files that have a rule, settled or not, whose folders exist or not; nothing
    // is made.
    static std::size_t looseFiles(const std::filesystem::path& desktop);
    // The loose files that have a rule and whose folder exists, ordered by name. A missing folder
    // is made, placed, and its files wait for the next call. Only plain files are loose: folders,
    // symbolic links, pipes and devices stay where they are, and so do hidden files, files
    // changed within settleTime of `now` (or in the future) and files without a rule.
    std::vector<SortJob> jobs(std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

    // The file's item among the icon frames: by its full name, else its name without extension.
    static std::optional<DesktopItem> item(const std::filesystem::path& file, std::span<const IconFrame> frames,
        const std::filesystem::path& desktop);
    // The centre of the item's icon as the host shows it now, else of the frame it was found with.
    static Point centre(const DesktopItem& item, const DesktopHost& host);

private:
    void place(const std::string& folder, std::span<const std::string> files);

    std::filesystem::path m_desktop;
    ErrandLog m_log;
    DesktopHost* m_host;
    // Folders whose making was announced this run.
    std::set<std::string> m_madeFolders;
};

}
