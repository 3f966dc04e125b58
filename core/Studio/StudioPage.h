#pragma once

#include <optional>
#include <string_view>

namespace dioravel {

// One file of the studio page, compiled into the program.
struct PageFile {
    std::string_view name;
    std::string_view contentType;
    std::string_view bytes;
};

namespace StudioPage {

// The file at a path below the page's address: "" is the page itself.
std::optional<PageFile> file(std::string_view path);

}

}
