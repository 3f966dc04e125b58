/*
 * Keeps the icon places in a map that mirrors a JSON object of name to [x, y]. The constructor and
 * reload fill the map through read, which accepts a file whole or not at all; set, replaceAll and
 * remove change the map first and then save all of it. Loading and storing share one coordinate
 * range, so places that were saved pass the check when read again.
 */
#include "platform/desktop/DesktopPositions.h"

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/UserFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace dioravel {

namespace {

// Whole points this far from the origin and no farther: beyond any screen, within an int.
constexpr double maxCoordinate = 1 << 24;

// Checks the range before rounding, so 12.5 gives 13 and -12.5 gives -13, while anything beyond
// 16777216 either way is refused rather than clamped.
std::optional<double> coordinate(const nlohmann::json& value)
{
    if (!value.is_number())
        return std::nullopt;
    double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > maxCoordinate)
        return std::nullopt;
    return std::round(number);
}

// Why the text is not a positions file; nothing when it is one.
std::optional<std::string> parse(const std::string& text, std::map<std::string, Point>& positions)
{
    // The false turns exceptions off: bad text comes back as a discarded value, tested next.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded())
        return "it is not JSON";
    if (!json.is_object())
        return "it is not a JSON object";
    for (const auto& [name, value] : json.items()) {
        if (!value.is_array() || value.size() != 2)
            return "the position of \"" + name + "\" is not a pair of numbers";
        auto x = coordinate(value[0]);
        auto y = coordinate(value[1]);
        if (!x || !y)
            return "the position of \"" + name + "\" is not a pair of numbers within range";
        // Entries before a bad one are already in the map when parse fails, so the caller must
        // drop the map then, as read does.
        positions[name] = { *x, *y };
    }
    return std::nullopt;
}

void moveAside(const std::filesystem::path& file, const std::string& reason, std::string_view kept)
{
    if (Result<std::filesystem::path> aside = Files::moveAside(file)) {
        Log::topic("desktop", file.string() + " does not read (" + reason + "); moved it to " + aside->string() + " and " + std::string(kept));
        return;
    }
    Log::topic("desktop", file.string() + " does not read (" + reason + ") and could not be moved aside; it is left alone");
}

}

std::filesystem::path DesktopPositions::defaultFile()
{
    return UserFolders::data() / "desktop-positions.json";
}

DesktopPositions::DesktopPositions(std::filesystem::path file)
    : m_file(std::move(file))
{
    if (auto positions = read("started with no positions"))
        m_positions = std::move(*positions);
}

bool DesktopPositions::reload()
{
    auto positions = read("kept the places it gave before");
    // Equal places count as no change, so reading back what this object wrote itself returns
    // false.
    if (!positions || *positions == m_positions)
        return false;
    m_positions = std::move(*positions);
    return true;
}

std::optional<std::map<std::string, Point>> DesktopPositions::read(std::string_view kept) const
{
    std::error_code error;
    if (!std::filesystem::exists(m_file, error))
        return std::nullopt;
    // A file that cannot be read stays where it is; only one whose text was read and found wrong
    // is moved aside.
    auto text = Files::readWhole(m_file, maxFileBytes);
    if (!text) {
        Log::topic("desktop", "cannot read " + m_file.string() + ": " + text.error().message);
        return std::nullopt;
    }
    std::map<std::string, Point> positions;
    if (auto wrong = parse(*text, positions)) {
        moveAside(m_file, *wrong, kept);
        return std::nullopt;
    }
    return positions;
}

std::optional<Point> DesktopPositions::position(const std::string& name) const
{
    auto found = m_positions.find(name);
    if (found == m_positions.end())
        return std::nullopt;
    return found->second;
}

bool DesktopPositions::set(const std::string& name, Point centre)
{
    return set(std::map<std::string, Point> { { name, centre } });
}

bool DesktopPositions::set(const std::map<std::string, Point>& centres)
{
    // All centres are checked before the first is stored, so one that is not finite leaves the map
    // and the file untouched.
    for (const auto& [name, centre] : centres) {
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
            return false;
    }
    for (const auto& [name, centre] : centres) {
        // Clamps to the range that coordinate accepts: parse refuses the whole file for a single
        // place outside it.
        m_positions[name] = { std::clamp(std::round(centre.x), -maxCoordinate, maxCoordinate),
            std::clamp(std::round(centre.y), -maxCoordinate, maxCoordinate) };
    }
    return save();
}

bool DesktopPositions::replaceAll(const std::map<std::string, Point>& centres)
{
    // Unlike set, a failure here brings the old places back, so the map is not left with places
    // that were not written.
    std::map<std::string, Point> before = std::move(m_positions);
    m_positions.clear();
    if (set(centres))
        return true;
    m_positions = std::move(before);
    return false;
}

bool DesktopPositions::remove(const std::string& name)
{
    // A name without a place is already as asked: true, with no write.
    if (m_positions.erase(name) == 0)
        return true;
    return save();
}

bool DesktopPositions::save() const
{
    // Starts as an object because a default json value is null: with no places the file must hold
    // {}, or parse would refuse it.
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [name, point] : m_positions)
        json[name] = { std::llround(point.x), std::llround(point.y) };
    // Names that are not UTF-8 are written as they are rather than refused.
    std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (auto written = Files::writeAtomically(m_file, text); !written) {
        Log::topic("desktop", "cannot write " + m_file.string() + ": " + written.error().message);
        return false;
    }
    return true;
}

}
