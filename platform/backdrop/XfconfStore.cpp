/*
 * Reads and writes per-workspace picture settings by running xfconf-query through StoreCommand.
 * read() lists the channel's properties and hands the listing to entries(), which keeps the
 * picture properties that place() can split and asks a callback for their values, so the parsing
 * itself does not depend on the program. write() goes the other way, one program run per property,
 * and stops at the first failure, leaving earlier changes in place.
 */
#include "platform/backdrop/XfconfStore.h"

#include "platform/backdrop/StoreCommand.h"

#include <charconv>

namespace dioravel {

namespace {

constexpr std::string_view imageLeaf = "last-image";
constexpr std::string_view styleLeaf = "image-style";

// True for digits alone that fit an unsigned: from_chars takes no sign or leading space, reports
// overflow as an error, and its end pointer exposes trailing text such as the "x" in "2x".
bool isNumber(std::string_view text)
{
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> query(std::initializer_list<std::string> rest)
{
    std::vector<std::string> arguments { "xfconf-query", "-c", std::string(XfconfStore::channel) };
    arguments.insert(arguments.end(), rest);
    return arguments;
}

// A value is printed with one line end after it, which is not part of it.
std::string withoutLineEnd(std::string text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}

// Screen and monitor are found from the front, workspace and leaf from the back.
// "/backdrop/screen0/monitorHDMI-1/workspace2/last-image" gives path
// "/backdrop/screen0/monitorHDMI-1/workspace2", display "HDMI-1", space "2" and leaf "last-image".
std::optional<XfconfStore::Place> XfconfStore::place(std::string_view property)
{
    constexpr std::string_view root = "/backdrop/screen";
    if (!property.starts_with(root))
        return std::nullopt;
    std::size_t leafStart = property.rfind('/');
    std::size_t workspace = property.rfind("/workspace", leafStart);
    std::size_t monitor = property.find("/monitor", root.size());
    // The monitor must come before the workspace, or the length of the display name below would
    // wrap around.
    if (workspace == std::string_view::npos || monitor == std::string_view::npos || monitor >= workspace)
        return std::nullopt;
    constexpr std::size_t monitorLength = std::string_view("/monitor").size();
    constexpr std::size_t workspaceLength = std::string_view("/workspace").size();
    std::string_view screen = property.substr(root.size(), monitor - root.size());
    std::string_view display = property.substr(monitor + monitorLength, workspace - monitor - monitorLength);
    std::string_view space = property.substr(workspace + workspaceLength, leafStart - workspace - workspaceLength);
    if (!isNumber(screen) || display.empty() || !isNumber(space))
        return std::nullopt;
    return Place { std::string(property.substr(0, leafStart)), std::string(display), std::string(space),
        std::string(property.substr(leafStart + 1)) };
}

Result<PictureEntries> XfconfStore::read()
{
    Result<std::string> listed = StoreCommand::output(query({ "-l" }));
    if (!listed)
        return listed.error();
    return entries(*listed, [](const std::string& property) { return StoreCommand::output(query({ "-p", property })); });
}

Result<PictureEntries> XfconfStore::entries(std::string_view listing, const ValueOf& valueOf)
{
    PictureEntries found;
    std::string_view rest = listing;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view property = rest.substr(0, end);
        // A last line without a line end is still taken; rest then becomes empty and ends the
        // loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::optional<Place> at = place(property);
        if (!at || (at->leaf != imageLeaf && at->leaf != styleLeaf))
            continue;
        Result<std::string> value = valueOf(std::string(property));
        if (!value)
            return value.error();
        // Both leaves of a workspace share one path, so whichever is listed first creates the
        // entry and the other completes it.
        PictureEntry& entry = found[at->path];
        entry.display = at->display;
        entry.space = at->space;
        if (!entry.choice)
            entry.choice = PictureChoice {};
        (at->leaf == imageLeaf ? entry.choice->file : entry.choice->style) = withoutLineEnd(std::move(*value));
    }
    // A workspace with a layout but no picture shows none.
    for (auto& [path, entry] : found) {
        if (entry.choice && entry.choice->file.empty())
            entry.choice.reset();
    }
    return found;
}

Result<void> XfconfStore::write(const PictureEntries& entries)
{
    for (const auto& [path, entry] : entries) {
        // An entry without a choice leaves the workspace's properties as they are.
        if (!entry.choice)
            continue;
        // -n with -t lets the property be created where it does not exist yet.
        Result<std::string> set = StoreCommand::output(
            query({ "-p", path + "/" + std::string(imageLeaf), "-n", "-t", "string", "-s", entry.choice->file }));
        if (!set)
            return set.error();
        const std::string style = path + "/" + std::string(styleLeaf);
        // No style is the desktop's own default: a style written earlier (our stretched one) must go,
        // or the user's picture comes back laid out as ours. Removing a missing property succeeds.
        if (entry.choice->style.empty())
            set = StoreCommand::output(query({ "-p", style, "-r" }));
        else if (isNumber(entry.choice->style))
            set = StoreCommand::output(query({ "-p", style, "-n", "-t", "int", "-s", entry.choice->style }));
        if (!set)
            return set.error();
    }
    return {};
}

}
