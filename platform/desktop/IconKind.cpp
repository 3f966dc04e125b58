/*
 * Sorts a name into an icon kind by looking its lower-cased last extension up in a fixed table;
 * folders are answered before the name is looked at.
 */
#include "platform/desktop/IconKind.h"

#include <algorithm>
#include <array>
#include <string>

namespace dioravel {

namespace {

struct KindRow {
    IconKind kind;
    // A row with fewer than 16 extensions leaves the other places empty, and these match nothing,
    // as iconKindOf() turns away a name that ends in a dot.
    std::array<std::string_view, 16> extensions;
};

constexpr std::array<KindRow, 4> rows { {
    { IconKind::document, { "txt", "md", "csv", "pdf", "doc", "docx", "rtf", "pages", "xlsx", "numbers", "key", "pptx", "odt", "ods", "odp", "html" } },
    { IconKind::image, { "png", "jpg", "jpeg", "gif", "heic", "webp", "tiff", "tif", "bmp", "svg" } },
    { IconKind::audio, { "wav", "m4a", "mp3", "aiff", "aif", "flac", "ogg", "opus" } },
    { IconKind::archive, { "zip", "tar", "gz", "tgz", "bz2", "xz", "7z", "rar", "zst", "deb" } },
} };

}

IconKind iconKindOf(std::string_view name, bool isFolder)
{
    if (isFolder)
        return IconKind::folder;
    std::size_t dot = name.rfind('.');
    // "README", ".profile" and "notes." stop here; "a.tar.gz" goes on with "gz".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return IconKind::other;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    for (const KindRow& row : rows) {
        if (std::find(row.extensions.begin(), row.extensions.end(), extension) != row.extensions.end())
            return row.kind;
    }
    return IconKind::other;
}

}
