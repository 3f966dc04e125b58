#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

namespace dioravel {

class Defaults;

// The errand switches, kept in the user defaults. "Allowed" is the user's consent to errands on the
// Desktop at all: off until given in the studio or with --ask-accessibility. "Auto sort" and
// "manual errands" (true when never set) choose which errands run once allowed. --no-sort turns
// auto sort off for one run, until the switch is written.
class DesktopSortSettings {
public:
    static constexpr std::string_view allowedKey = "havrelle.errandsAllowed";
    static constexpr std::string_view autoSortKey = "havrelle.autoSort";
    static constexpr std::string_view manualErrandsKey = "havrelle.manualErrands";

    // The one settings object, on the program's defaults, made on first use.
    static DesktopSortSettings& shared();

    explicit DesktopSortSettings(Defaults& defaults);

    // Read anew each time: --ask-accessibility in another process may have given it.
    bool errandsAllowed() const;
    void setErrandsAllowed(bool on);

    bool autoSort() const;
    // Ends the run-only switch, then writes the key.
    void setAutoSort(bool on);
    bool manualErrands() const;
    void setManualErrands(bool on);

    // The file the switches are kept in.
    const std::filesystem::path& file() const;

    bool autoSortOffThisRun() const { return m_autoSortOffThisRun; }
    void turnAutoSortOffThisRun() { m_autoSortOffThisRun = true; }

    // Observers hear of a change before it is written.
    using Observer = std::function<void()>;
    std::uint64_t observe(Observer observer);
    void stopObserving(std::uint64_t id);

private:
    void willChange();

    Defaults& m_defaults;
    bool m_autoSortOffThisRun = false;
    std::uint64_t m_nextObserver = 1;
    std::map<std::uint64_t, Observer> m_observers;
};

}
