#pragma once

#include <string_view>

namespace dioravel {

// What an icon is drawn as when it has no picture of its own.
enum class IconKind {
    folder,
    document,
    image,
    audio,
    archive,
    other,
};

// By the name's extension, in any case; folders are told apart by the caller.
IconKind iconKindOf(std::string_view name, bool isFolder);

}
