#pragma once

#include "platform/display/MenuItem.h"
#include "platform/stage/Damage.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class LabelNode;
class Scene;
class SpriteNode;

// A popup menu drawn as pixel art: a bevelled panel with one row an item, a check mark for the
// checked ones, an arrow for submenus, the pointed-at row lit. Art pixels are `zoom` device
// pixels wide; boxes are device pixels from the menu's top-left corner.
class MenuScene {
public:
    // Titles longer than this many characters end in an ellipsis.
    static constexpr std::size_t maxTitleCharacters = 40;

    MenuScene(std::vector<MenuItem> items, int zoom);
    ~MenuScene();
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;

    const std::vector<MenuItem>& items() const { return m_items; }
    const std::shared_ptr<Scene>& scene() const { return m_scene; }
    int zoom() const { return m_zoom; }
    int pixelWidth() const;
    int pixelHeight() const;

    // The item whose row holds the device pixel, separators included; none outside every row.
    std::optional<std::size_t> itemAt(int x, int y) const;
    PixelBox itemBox(std::size_t index) const;

    // Lights the row of a choosable item, or none; whether that changed what is lit.
    bool highlight(std::optional<std::size_t> index);
    std::optional<std::size_t> highlighted() const { return m_highlighted; }

private:
    struct Row {
        // Art pixels from the panel's top.
        int top = 0;
        int height = 0;
        std::shared_ptr<SpriteNode> light;
        std::shared_ptr<LabelNode> label;
        std::shared_ptr<SpriteNode> mark;
    };
    void paintRow(std::size_t index, bool lit);

    std::vector<MenuItem> m_items;
    int m_zoom;
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<Scene> m_scene;
    std::vector<Row> m_rows;
    std::optional<std::size_t> m_highlighted;
};

}
