/*
 * Keeps the studio's two remembered folders in a small JSON object. A text that does not parse, is
 * no object or holds a non-string member makes load() return nothing, while an absent member or a
 * folder that is gone leaves just that member empty.
 */
#include "core/App/Settings/StudioSelection.h"

#include "core/App/Settings/AppPaths.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/JsonText.h"

#include <nlohmann/json.hpp>

namespace dioravel::StudioSelection {

namespace fs = std::filesystem;

fs::path file() { return AppPaths::dataFolder() / "selection.json"; }

std::optional<SavedSelection> load(const fs::path& path)
{
    auto text = Files::readWhole(path, maxFileBytes);
    if (!text)
        return std::nullopt;
    auto parsed = JsonText::parse(*text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    SavedSelection selection;
    // Pairs a member's name with the field it fills, so both go through the same checks.
    for (auto [name, member] : { std::pair { "world", &selection.world }, std::pair { "avatar", &selection.avatar } }) {
        auto found = parsed->find(name);
        if (found == parsed->end())
            continue;
        if (!found->is_string())
            return std::nullopt;
        // With an error code, a folder that cannot be checked counts as absent instead of
        // throwing.
        std::error_code error;
        std::string folder = found->get<std::string>();
        if (fs::exists(folder, error))
            *member = std::move(folder);
    }
    return selection;
}

void save(const fs::path& path, const SavedSelection& selection)
{
    // Starts as an object so that an empty selection is written as "{}", which load() accepts, and
    // not as "null".
    nlohmann::json object = nlohmann::json::object();
    if (selection.avatar)
        object["avatar"] = *selection.avatar;
    if (selection.world)
        object["world"] = *selection.world;
    if (auto written = Files::writeAtomically(path, object.dump(2) + "\n"); !written)
        Log::line("Could not save the Studio selection: " + written.error().message);
}

}
