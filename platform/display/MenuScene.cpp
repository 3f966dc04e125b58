/*
 * Lays out a popup menu and builds its scene once, in the constructor; afterwards only the colours
 * and visibility of rows change. Items are first measured into m_rows, which runs parallel to
 * m_items, and the panel and row sprites are then placed from those rows. Layout is in art pixels
 * counted from the top, while sprites want y up, so each placement subtracts from m_height. The
 * pointer's path is itemAt to find a row, then highlight, which repaints the old and new rows
 * through paintRow.
 */
#include "platform/display/MenuScene.h"

#include "platform/stage/Font.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"
#include "platform/stage/Texture.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dioravel {

namespace {

// Art pixels.
constexpr int fontSize = 9;
constexpr int rowHeight = 13;
constexpr int separatorHeight = 5;
// The outline and the bevel inside it.
constexpr int frame = 2;
constexpr int padding = 2;
constexpr int markColumn = 11;
constexpr int arrowColumn = 11;
constexpr int minimumWidth = 80;
// From a row's bottom to the text's baseline.
constexpr int baseline = 3;

constexpr Color rgb(int r, int g, int b) { return { r / 255.0, g / 255.0, b / 255.0, 1 }; }

constexpr Color outline = rgb(20, 18, 30);
constexpr Color bevelLight = rgb(88, 80, 120);
constexpr Color bevelDark = rgb(24, 22, 36);
constexpr Color fill = rgb(46, 42, 68);
constexpr Color ink = rgb(240, 232, 212);
constexpr Color dimInk = rgb(118, 112, 140);
constexpr Color litFill = rgb(236, 170, 76);
constexpr Color litInk = rgb(34, 24, 18);
constexpr Color checkInk = rgb(132, 204, 96);

constexpr std::array<std::string_view, 6> checkShape { "......#", ".....##", "#...##.", "##.##..", ".###...",
    "..#...." };
constexpr std::array<std::string_view, 7> arrowShape { "#...", "##..", "###.", "####", "###.", "##..", "#..." };

// A white shape, tinted by its sprite.
template<std::size_t rows>
TexturePtr shape(const std::array<std::string_view, rows>& pattern)
{
    // The first row sets the width, so the rows of a pattern must all be equally long.
    int width = int(pattern[0].size());
    Image image = Image::blank(width, int(rows));
    for (int y = 0; y < int(rows); ++y) {
        for (int x = 0; x < width; ++x) {
            if (pattern[std::size_t(y)][std::size_t(x)] == '#')
                std::fill_n(image.pixel(x, y), 4, std::uint8_t(255));
        }
    }
    return Texture::make(std::move(image));
}

const TexturePtr& checkTexture()
{
    static const TexturePtr texture = shape(checkShape);
    return texture;
}

const TexturePtr& arrowTexture()
{
    static const TexturePtr texture = shape(arrowShape);
    return texture;
}

std::string fittedTitle(const std::string& title)
{
    // One character beyond the limit is enough to tell a title of exactly 40, which is kept whole,
    // from a longer one.
    std::vector<std::string_view> characters = Text::graphemes(title, MenuScene::maxTitleCharacters + 1);
    if (characters.size() <= MenuScene::maxTitleCharacters)
        return title;
    std::string cut;
    // Keeps 39 characters, so that the ellipsis makes 40.
    for (std::size_t i = 0; i + 1 < MenuScene::maxTitleCharacters; ++i)
        cut += characters[i];
    return cut + "\u2026";
}

int textWidth(const std::string& text)
{
    auto raster = Font::draw(text, fontSize);
    return raster ? raster->width : 0;
}

}

MenuScene::MenuScene(std::vector<MenuItem> items, int zoom)
    : m_items(std::move(items))
    , m_zoom(std::max(1, zoom))
{
    // Titles are cut before anything is measured, so the panel's width and the labels use the same
    // text.
    for (MenuItem& item : m_items)
        item.title = fittedTitle(item.title);
    int widest = 0;
    // m_height serves as the running top of the next row. An item, a separator and an item get
    // tops 4, 17 and 22 and end at 35; the lower padding and frame make the panel 39 high.
    m_height = frame + padding;
    for (const MenuItem& item : m_items) {
        if (!item.separator)
            widest = std::max(widest, textWidth(item.title));
        int height = item.separator ? separatorHeight : rowHeight;
        m_rows.push_back({ m_height, height, nullptr, nullptr, nullptr });
        m_height += height;
    }
    m_height += padding + frame;
    // A widest title of 50 gives 2 + 11 + 50 + 11 + 2 = 76, raised to 80; one of 60 gives 86.
    m_width = std::max(minimumWidth, frame + markColumn + widest + arrowColumn + frame);

    m_scene = std::make_shared<Scene>(Size { double(m_width), double(m_height) });
    m_scene->backgroundColor = outline;
    // Rectangles in art pixels from the top-left, as the sprites' bottom-left corners need them.
    auto box = [&](Color color, int x, int y, int width, int height) {
        auto sprite = std::make_shared<SpriteNode>(color, Size { double(width), double(height) });
        sprite->setAnchorPoint({ 0, 0 });
        // Flips y: in a panel 39 high, a box 13 high at top 4 has its lower edge at 39 - 4 - 13 =
        // 22.
        sprite->setPosition({ double(x), double(m_height - y - height) });
        m_scene->addChild(sprite);
        return sprite;
    };
    // The order matters, as each box covers most of the one before. What stays visible is the
    // background as a one-pixel outline, the light colour along the left and top, and the dark one
    // along the right and bottom.
    box(bevelLight, 1, 1, m_width - 2, m_height - 2);
    box(bevelDark, 2, 2, m_width - 3, m_height - 3);
    box(fill, 2, 2, m_width - 4, m_height - 4);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const MenuItem& item = m_items[i];
        Row& row = m_rows[i];
        // A separator's row keeps null sprites, so paintRow must not be called for it.
        if (item.separator) {
            int middle = row.top + separatorHeight / 2;
            box(bevelDark, frame + 3, middle, m_width - 2 * frame - 6, 1);
            box(bevelLight, frame + 3, middle + 1, m_width - 2 * frame - 6, 1);
            continue;
        }
        // Added before the label and the mark, so that the lit bar lies behind them.
        row.light = box(litFill, frame, row.top, m_width - 2 * frame, rowHeight);
        row.label = std::make_shared<LabelNode>(item.title);
        row.label->setFontSize(fontSize);
        row.label->setHorizontalAlignmentMode(LabelNode::HorizontalAlignment::left);
        row.label->setPosition({ double(frame + markColumn), double(m_height - row.top - rowHeight + baseline) });
        m_scene->addChild(row.label);
        // The arrow wins over the check: an item with a submenu shows no check mark even when
        // checked.
        const TexturePtr* mark = item.submenu ? &arrowTexture() : item.checked ? &checkTexture()
                                                                               : nullptr;
        if (mark) {
            row.mark = std::make_shared<SpriteNode>(*mark);
            row.mark->setAnchorPoint({ 0, 0 });
            row.mark->setColorBlendFactor(1);
            // The check, 7 wide, spans 4 to 11, clear of the text at 13. The arrow, 4 wide, starts
            // 9 from the right edge.
            int left = item.submenu ? m_width - frame - arrowColumn + 4 : frame + 2;
            int top = row.top + (rowHeight - (*mark)->height()) / 2;
            row.mark->setPosition({ double(left), double(m_height - top - (*mark)->height()) });
            m_scene->addChild(row.mark);
        }
        paintRow(i, false);
    }
}

MenuScene::~MenuScene() = default;

int MenuScene::pixelWidth() const { return m_width * m_zoom; }
int MenuScene::pixelHeight() const { return m_height * m_zoom; }

std::optional<std::size_t> MenuScene::itemAt(int x, int y) const
{
    if (x < 0 || x >= pixelWidth())
        return std::nullopt;
    // At zoom 2, y 33 is art row 16, the last of a first item's row (4 to 16), and y 34 is already
    // in the next.
    int artY = y < 0 ? -1 : y / m_zoom;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (artY >= m_rows[i].top && artY < m_rows[i].top + m_rows[i].height)
            return i;
    }
    return std::nullopt;
}

PixelBox MenuScene::itemBox(std::size_t index) const
{
    // Throws std::out_of_range for an index past the last row.
    const Row& row = m_rows.at(index);
    return { 0, row.top * m_zoom, pixelWidth(), (row.top + row.height) * m_zoom };
}

bool MenuScene::highlight(std::optional<std::size_t> index)
{
    // An index that cannot be chosen counts as none, so pointing at a separator or a disabled item
    // puts out the lit row. This also keeps separators away from paintRow.
    if (index && (*index >= m_items.size() || !m_items[*index].choosable()))
        index.reset();
    if (index == m_highlighted)
        return false;
    if (m_highlighted)
        paintRow(*m_highlighted, false);
    m_highlighted = index;
    if (m_highlighted)
        paintRow(*m_highlighted, true);
    return true;
}

void MenuScene::paintRow(std::size_t index, bool lit)
{
    const MenuItem& item = m_items[index];
    Row& row = m_rows[index];
    row.light->setHidden(!lit);
    // A disabled item's text and arrow are dimmed, but its check mark keeps its colour.
    row.label->setFontColor(lit ? litInk : item.enabled ? ink
                                                        : dimInk);
    if (row.mark)
        row.mark->setColor(lit ? litInk : item.submenu ? (item.enabled ? ink : dimInk)
                                                       : checkInk);
}

}
