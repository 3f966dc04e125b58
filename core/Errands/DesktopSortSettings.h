#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

namespace dioravel {

class Defaults;

// The two errand switches, kept in the user defaults (true when never set): "auto sort" and
// "manual errands". --no-sort turns auto sort off for one run, until the switch is written.
class DesktopSortSettings {
public:
    static constexpr std::string_view autoSortKey = "havrelle.autoSort";
    static constexpr std::string_view manualErrandsKey = "havrelle.manualErrands";

    // The one settings object, on the program's defaults, made on first use.
    static DesktopSortSettings& shared();

    explicit DesktopSortSettings(Defaults& defaults);

    bool autoSort() const;
    // Ends the run-only switch, then writes the key.
    void setAutoSort(bool on);
    bool manualErrands() const;
    void setManualErrands(bool on);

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
