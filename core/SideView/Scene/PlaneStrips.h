#pragma once

#include "core/SideView/ShownWindow.h"
#include "platform/stage/SpriteNode.h"

#include <memory>
#include <vector>

namespace dioravel {

// A large plane drawn as bands of rows in its place: each band small enough that the stage finds
// which of its pixels a move by whole pixels changes, so that a plane that drifts by a pixel is
// drawn again only where its edges moved rather than all over. A band of rows that are each of one
// colour looks the same wherever it stands along them, and stays where it is while it spans the
// shown window. The plane's sprite leaves the tree but stays the one that is moved, retextured and
// tinted; the bands show what it would. Wholly clear rows get no band.
class PlaneStrips {
public:
    // Nothing changes for a plane without a parent or a picture, or not drawn one texel per unit
    // upright from its bottom-left corner, or with children or an effect.
    explicit PlaneStrips(std::shared_ptr<SpriteNode> plane, ShownWindow window = {});

    // The bands take on the plane's place, picture and tint; call after changing any of them.
    void sync();

    const std::vector<std::shared_ptr<SpriteNode>>& bands() const { return m_bands; }

private:
    struct Band {
        // The first row from the top of the plane's picture.
        int top = 0;
        // Every row of one colour.
        bool plain = false;
    };
    void cut();

    std::shared_ptr<SpriteNode> m_plane;
    ShownWindow m_window;
    std::vector<std::shared_ptr<SpriteNode>> m_bands;
    std::vector<Band> m_cuts;
    Node* m_parent = nullptr;
    TexturePtr m_cutFrom;
};

}
