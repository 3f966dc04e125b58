/*
 * Finds a studio page file by its exact name in a table compiled into the program; an unlisted
 * name gives none, and the disk is never read.
 */
#include "core/Studio/StudioPage.h"

#include <algorithm>
#include <string_view>

namespace dioravel {

namespace {

constexpr PageFile pageFiles[] = {
#include <StudioPageFiles.inc>
};

constexpr std::string_view pageName = "studio.html";

}

std::optional<PageFile> StudioPage::file(std::string_view path)
{
    std::string_view name = path.empty() ? pageName : path;
    auto found = std::ranges::find(pageFiles, name, &PageFile::name);
    if (found == std::end(pageFiles))
        return std::nullopt;
    return *found;
}

}
