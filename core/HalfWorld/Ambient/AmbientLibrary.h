#pragma once

#include "platform/stage/Texture.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// One hand-made sprite of the asset library as ambient life reads it: its tags (the id counts as
// one), the size of one frame and the anchor in its pixels from the frame's top-left corner, and
// how many of its pixels make one world pixel.
struct LibrarySprite {
    std::string id;
    std::string category;
    std::vector<std::string> tags;
    int width = 0;
    int height = 0;
    double anchorX = 0;
    double anchorY = 0;
    int scale = 1;
};

// What ambient life asks of the asset library: assets ranked by how many query tags they carry
// (ties by id), only those carrying one when requireTag; and the frames of one of them.
class AmbientLibrary {
public:
    virtual ~AmbientLibrary() = default;
    virtual std::vector<LibrarySprite> scored(const std::vector<std::string>& tags, std::optional<std::string_view> category,
        bool requireTag) const = 0;
    // Frames 0 up, nearest-filtered; frames that cannot be cut are left out.
    virtual std::vector<TexturePtr> frames(const LibrarySprite& sprite) const = 0;

    // The program's library.
    static const AmbientLibrary& shared();
};

}
