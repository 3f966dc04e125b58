/*
 * Edits desktop-picture entries by building a changed copy; nothing here reads or writes a store.
 * Both applyEverywhere() and removingOurs() go through mapDesktops(), which keeps every path and
 * lets a lambda swap an entry's choice. What counts as ours rests on isInside(), a comparison of
 * path text that does not touch the disk.
 */
#include "core/App/Sync/SpacesStore.h"

#include <algorithm>
#include <vector>

namespace dioravel::SpacesStore {

namespace fs = std::filesystem;

PictureEntries mapDesktops(const PictureEntries& entries, const Transform& transform)
{
    PictureEntries mapped;
    for (const auto& [path, entry] : entries)
        mapped.emplace(path, transform(path, entry));
    return mapped;
}

std::optional<PictureChoice> imageChoice(const PictureEntries& entries, const fs::path& file, std::string_view fillStyle)
{
    bool showsPictures = std::ranges::any_of(entries, [](const auto& item) { return item.second.choice.has_value(); });
    if (!showsPictures)
        return std::nullopt;
    return PictureChoice { file.string(), std::string(fillStyle) };
}

PictureEntries applyEverywhere(const PictureEntries& entries, const Choices& choices)
{
    // Taking the first choice below needs at least one.
    if (choices.empty())
        return entries;
    const PictureChoice& primary = choices.begin()->second;
    // With choices for "DP-1" and "HDMI-1", an entry with no display gets the one for "DP-1", an
    // entry for "HDMI-1" gets its own, and an entry for "eDP-1" stays as it was.
    return mapDesktops(entries, [&](const std::string&, const PictureEntry& entry) {
        PictureEntry changed = entry;
        if (entry.display.empty())
            changed.choice = primary;
        else if (auto own = choices.find(entry.display); own != choices.end())
            changed.choice = own->second;
        return changed;
    });
}

bool isInside(const fs::path& file, const fs::path& folder)
{
    // Folds "." and ".." first, so "/a/b/../c/x.png" does not pass as inside "/a/b". Symbolic
    // links are not followed.
    fs::path inner = file.lexically_normal();
    fs::path outer = folder.lexically_normal();
    if (!inner.is_absolute() || !outer.is_absolute())
        return false;
    std::vector<fs::path> outerParts(outer.begin(), outer.end());
    if (!outerParts.empty() && outerParts.back().empty())
        outerParts.pop_back(); // "/a/b/" ends in an empty part
    auto part = inner.begin();
    // Whole parts must match: "/a/bc/x.png" is not inside "/a/b", because "bc" differs from "b".
    for (const fs::path& wanted : outerParts) {
        if (part == inner.end() || *part != wanted)
            return false;
        ++part;
    }
    // Something must remain after the folder's parts, so the folder is not inside itself, with or
    // without a closing slash.
    return part != inner.end() && !part->empty();
}

bool isOurs(const std::optional<PictureChoice>& choice, const fs::path& folder)
{
    return choice && isInside(choice->file, folder);
}

bool holdsOurs(const PictureEntries& entries, const fs::path& folder)
{
    return std::ranges::any_of(entries, [&](const auto& item) { return isOurs(item.second.choice, folder); });
}

PictureEntries removingOurs(const PictureEntries& entries, const fs::path& folder,
    const std::map<std::string, fs::path>& originals, std::string_view fillStyle)
{
    // A vector, not a map, because the order of first meeting settles ties: A, B, B, A counts two
    // of each, and A wins.
    std::vector<std::pair<PictureChoice, int>> tally;
    for (const auto& item : entries) {
        const std::optional<PictureChoice>& choice = item.second.choice;
        if (!choice || isOurs(choice, folder))
            continue;
        auto found = std::ranges::find_if(tally, [&](const auto& counted) { return counted.first == *choice; });
        if (found != tally.end())
            ++found->second;
        else
            tally.emplace_back(*choice, 1);
    }
    // The originals are consulted only when no entry holds a picture of the user's. One that
    // itself lies in our folder is refused, since it would put a snapshot back in place of a
    // snapshot.
    std::optional<PictureChoice> replacement;
    // max_element keeps the first of equal counts.
    if (auto best = std::ranges::max_element(tally, {}, [](const auto& counted) { return counted.second; });
        best != tally.end())
        replacement = best->first;
    else if (!originals.empty() && !isInside(originals.begin()->second, folder))
        replacement = imageChoice(entries, originals.begin()->second, fillStyle);
    if (!replacement)
        return entries;
    return mapDesktops(entries, [&](const std::string&, const PictureEntry& entry) {
        PictureEntry changed = entry;
        if (isOurs(entry.choice, folder))
            changed.choice = replacement;
        return changed;
    });
}

}
