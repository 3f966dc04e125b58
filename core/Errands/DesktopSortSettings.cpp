#include "core/Errands/DesktopSortSettings.h"

#include "platform/files/Defaults.h"

#include <nlohmann/json.hpp>

namespace dioravel {

DesktopSortSettings& DesktopSortSettings::shared()
{
    static DesktopSortSettings settings(Defaults::shared());
    return settings;
}

DesktopSortSettings::DesktopSortSettings(Defaults& defaults)
    : m_defaults(defaults)
{
    // Settings from before the consent existed: whoever had switched auto sort on keeps errands.
    // Decided once, when no settings object has written the consent yet, so nothing is
    // registered for auto sort and only a stored value counts.
    if (!m_defaults.value(allowedKey))
        m_defaults.setBoolean(allowedKey, m_defaults.value(autoSortKey) == nlohmann::json(true));
    m_defaults.registerDefaults({ { std::string(autoSortKey), true }, { std::string(manualErrandsKey), true } });
}

const std::filesystem::path& DesktopSortSettings::file() const { return m_defaults.file(); }

bool DesktopSortSettings::errandsAllowed() const
{
    return m_defaults.boolean(allowedKey);
}

void DesktopSortSettings::setErrandsAllowed(bool on)
{
    willChange();
    m_defaults.setBoolean(allowedKey, on);
}

bool DesktopSortSettings::autoSort() const
{
    return !m_autoSortOffThisRun && m_defaults.boolean(autoSortKey);
}

void DesktopSortSettings::setAutoSort(bool on)
{
    willChange();
    m_autoSortOffThisRun = false;
    m_defaults.setBoolean(autoSortKey, on);
}

bool DesktopSortSettings::manualErrands() const
{
    return m_defaults.boolean(manualErrandsKey);
}

void DesktopSortSettings::setManualErrands(bool on)
{
    willChange();
    m_defaults.setBoolean(manualErrandsKey, on);
}

std::uint64_t DesktopSortSettings::observe(Observer observer)
{
    m_observers.emplace(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void DesktopSortSettings::stopObserving(std::uint64_t id)
{
    m_observers.erase(id);
}

void DesktopSortSettings::willChange()
{
    auto observers = m_observers;
    for (auto& [id, observer] : observers)
        observer();
}

}
