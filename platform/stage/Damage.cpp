#include "platform/stage/Damage.h"

#include <algorithm>
#include <bit>

namespace dioravel {

namespace {

// Bit places count from 0 up, unsigned: dividing and taking the rest by the word's bits are shifts.
using Word = std::uint64_t;
constexpr unsigned wordBits = 64;

int wordsFor(int columns)
{
    return int((unsigned(columns) + wordBits - 1) / wordBits);
}

// Bits [from, to) of any row, to set one row after another.
struct BitSpan {
    unsigned first;
    unsigned last;
    Word head;
    Word tail;

    BitSpan(unsigned from, unsigned to)
        : first(from / wordBits)
        , last((to - 1) / wordBits)
        , head(~Word(0) << (from % wordBits))
        , tail(~Word(0) >> (wordBits - 1 - (to - 1) % wordBits))
    {
        if (first == last)
            head = tail = head & tail;
    }

    // ORed in word by word, with no call: most spans are a word or two.
    void setIn(Word* row) const
    {
        row[first] |= head;
        if (first == last)
            return;
        for (unsigned word = first + 1; word < last; ++word)
            row[word] |= ~Word(0);
        row[last] |= tail;
    }
};

// Bits [from, to) set in each row from `row` up to `end`, `words` apart.
[[gnu::noinline]] void setRows(unsigned from, unsigned to, Word* row, Word* end, std::size_t words)
{
    const BitSpan span(from, to);
    for (; row != end; row += words)
        span.setIn(row);
}

// The first set bit at or after `from` and before `end`; end when none is.
unsigned firstSet(const Word* bits, unsigned from, unsigned end)
{
    for (Word word = bits[from / wordBits] & (~Word(0) << (from % wordBits)); from < end;) {
        if (word != 0)
            return std::min(end, from / wordBits * wordBits + unsigned(std::countr_zero(word)));
        from = (from / wordBits + 1) * wordBits;
        if (from < end)
            word = bits[from / wordBits];
    }
    return end;
}

// The first clear bit of a row before `end`; end when none is.
unsigned firstClear(const Word* row, unsigned end)
{
    for (unsigned from = 0; from < end; from += wordBits) {
        if (Word word = ~row[from / wordBits]; word != 0)
            return std::min(end, from + unsigned(std::countr_zero(word)));
    }
    return end;
}

}

void Damage::reset(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_width && height == m_height) {
        // Only the tiles added to since the last reset are set.
        if (m_touchedLeft < m_touchedRight) {
            int first = int(unsigned(m_touchedLeft) / wordBits);
            int end = wordsFor(m_touchedRight);
            for (int row = touchedTop(), bottom = touchedBottom(); row < bottom; ++row)
                std::fill_n(&m_tiles[std::size_t(row) * std::size_t(m_words) + std::size_t(first)], end - first, 0);
        }
    } else {
        m_width = width;
        m_height = height;
        m_columns = (m_width + tileSide - 1) / tileSide;
        m_rows = (m_height + tileSide - 1) / tileSide;
        m_words = wordsFor(m_columns);
        m_tiles.assign(std::size_t(m_words) * std::size_t(m_rows), 0);
    }
    // One more than the rows: a box that ends with the last row marks it without a test.
    m_edges.assign(std::size_t(wordsFor(m_rows + 1)), 0);
    m_touchedLeft = m_columns;
    m_touchedRight = 0;
    m_boxed = false;
    m_boxes.clear();
}

void Damage::add(const PixelBox& box)
{
    const int left = std::max(box.left, 0);
    const int top = std::max(box.top, 0);
    const int right = std::min(box.right, m_width);
    const int bottom = std::min(box.bottom, m_height);
    if (left >= right || top >= bottom)
        return;
    m_boxed = false;
    const unsigned firstColumn = unsigned(left) / tileSide;
    const unsigned lastColumn = unsigned(right - 1) / tileSide;
    const unsigned firstRow = unsigned(top) / tileSide;
    const unsigned endRow = unsigned(bottom - 1) / tileSide + 1;
    m_edges[firstRow / wordBits] |= Word(1) << (firstRow % wordBits);
    m_edges[endRow / wordBits] |= Word(1) << (endRow % wordBits);
    const auto words = std::size_t(m_words);
    Word* const rows = &m_tiles[firstRow * words];
    Word* const end = rows + (endRow - firstRow) * words;
    if (const unsigned word = firstColumn / wordBits; word == lastColumn / wordBits) {
        // Most boxes lie within one word of each row: set here, with no call, nor the registers
        // one would keep.
        const Word bits = (~Word(0) << (firstColumn % wordBits)) & (~Word(0) >> (wordBits - 1 - lastColumn % wordBits));
        for (Word* row = rows + word; row < end; row += words)
            *row |= bits;
    } else {
        setRows(firstColumn, lastColumn + 1, rows, end, words);
    }
    m_touchedLeft = std::min(m_touchedLeft, int(firstColumn));
    m_touchedRight = std::max(m_touchedRight, int(lastColumn + 1));
}

bool Damage::joins(const PixelBox& a, const PixelBox& b) const
{
    auto inside = [&](const PixelBox& box) {
        return !box.isEmpty() && box.left >= 0 && box.top >= 0 && box.right <= m_width && box.bottom <= m_height;
    };
    if (!inside(a) || !inside(b))
        return false;
    // Along one axis, the tiles from..to - 1 meet: the same ones, or ones that overlap or touch.
    // Unsigned, inside the picture: a pixel's tile is a shift.
    auto tile = [](int pixel) { return unsigned(pixel) / tileSide; };
    auto same = [&](int aFrom, int aTo, int bFrom, int bTo) { return tile(aFrom) == tile(bFrom) && tile(aTo - 1) == tile(bTo - 1); };
    auto meet = [&](int aFrom, int aTo, int bFrom, int bTo) {
        return tile(aFrom) <= tile(bTo - 1) + 1 && tile(bFrom) <= tile(aTo - 1) + 1;
    };
    return (same(a.top, a.bottom, b.top, b.bottom) && meet(a.left, a.right, b.left, b.right))
        || (same(a.left, a.right, b.left, b.right) && meet(a.top, a.bottom, b.top, b.bottom));
}

int Damage::touchedTop() const
{
    for (std::size_t word = 0; word < m_edges.size(); ++word) {
        if (m_edges[word] != 0)
            return int(word * wordBits) + std::countr_zero(m_edges[word]);
    }
    return m_rows;
}

int Damage::touchedBottom() const
{
    for (std::size_t word = m_edges.size(); word-- > 0;) {
        if (m_edges[word] != 0)
            return int(word * wordBits + wordBits - 1) - std::countl_zero(m_edges[word]);
    }
    return 0;
}

bool Damage::coversAll() const
{
    if (isEmpty() || m_touchedLeft != 0 || m_touchedRight != m_columns || touchedTop() != 0 || touchedBottom() != m_rows)
        return false;
    for (int row = 0; row < m_rows; ++row) {
        if (firstClear(&m_tiles[std::size_t(row) * std::size_t(m_words)], unsigned(m_columns)) < unsigned(m_columns))
            return false;
    }
    return true;
}

void Damage::boxRuns(const std::vector<Word>& blocks, int words, int side, const PixelBox& range, const std::vector<Word>* edges)
{
    m_boxes.clear();
    m_rowBoxes.clear();
    // The box that a run starting at each column opened last; it grows only while its rows go on
    // unbroken with runs of the same width.
    m_openAt.assign(std::size_t(words) * wordBits, 0);
    const auto firstWord = std::size_t(unsigned(range.left) / wordBits);
    const auto endWord = std::size_t(wordsFor(range.right));
    const Word* above = nullptr;
    for (int row = range.top; row < range.bottom; ++row) {
        // The rows up to the next edge are as the one above: its boxes grow over all of them.
        if (const int edge = above && edges ? int(firstSet(edges->data(), unsigned(row), unsigned(range.bottom))) : row; edge > row) {
            for (std::uint32_t box : m_rowBoxes)
                m_boxes[box].bottom += (edge - row) * side;
            row = edge;
            if (row == range.bottom)
                break;
        }
        const Word* line = &blocks[std::size_t(row) * std::size_t(words)];
        // A row just like the one above, as most rows of a band of damage are, extends each box
        // that row's runs made or extended.
        if (above && std::equal(line + firstWord, line + endWord, above + firstWord)) {
            for (std::uint32_t box : m_rowBoxes)
                m_boxes[box].bottom += side;
            continue;
        }
        above = line;
        m_rowBoxes.clear();
        const int top = row * side;
        // Word by word: no bit outside the range is set, so a run ends within it.
        std::size_t at = firstWord;
        Word word = at < endWord ? line[at] : 0;
        while (true) {
            while (word == 0 && ++at < endWord)
                word = line[at];
            if (word == 0)
                break;
            const unsigned from = unsigned(std::countr_zero(word));
            const int column = int(unsigned(at) * wordBits + from);
            Word clear = ~word & (~Word(0) << from);
            while (clear == 0 && ++at < endWord)
                clear = ~line[at];
            // A run through the last word ends with it, at is endWord then.
            const unsigned stop = clear != 0 ? unsigned(std::countr_zero(clear)) : 0;
            const int end = int(unsigned(at) * wordBits + stop);
            word = clear != 0 ? line[at] & (~Word(0) << stop) : 0;
            const int right = end * side;
            std::uint32_t& open = m_openAt[std::size_t(column)];
            if (open != 0 && m_boxes[open - 1].bottom == top && m_boxes[open - 1].right == right) {
                m_boxes[open - 1].bottom = top + side;
            } else {
                m_boxes.push_back({ column * side, top, right, top + side });
                open = std::uint32_t(m_boxes.size());
            }
            m_rowBoxes.push_back(open - 1);
        }
    }
}

std::span<const PixelBox> Damage::boxes()
{
    if (m_boxed)
        return m_boxes;
    m_boxed = true;
    m_boxes.clear();
    if (isEmpty())
        return m_boxes;
    if (coversAll()) {
        m_boxes.push_back({ 0, 0, m_width, m_height });
        return m_boxes;
    }
    // Runs of changed tiles along each row of tiles; a run exactly under one of the row above
    // extends that box down. Most pictures change in few enough places for boxes of single tiles.
    boxRuns(m_tiles, m_words, tileSide, { m_touchedLeft, touchedTop(), m_touchedRight, touchedBottom() }, &m_edges);
    boxBlocks();
    // Every box starts inside the picture, in a tile or block it meets: only its far edges may
    // reach past it, with the last tiles.
    for (PixelBox& box : m_boxes) {
        box.right = std::min(box.right, m_width);
        box.bottom = std::min(box.bottom, m_height);
    }
    return m_boxes;
}

namespace {

// The even bits of a word, 0, 2, ... 62, packed into its low half.
Word evenBits(Word word)
{
    word &= 0x5555555555555555u;
    word = (word | (word >> 1)) & 0x3333333333333333u;
    word = (word | (word >> 2)) & 0x0F0F0F0F0F0F0F0Fu;
    word = (word | (word >> 4)) & 0x00FF00FF00FF00FFu;
    word = (word | (word >> 8)) & 0x0000FFFF0000FFFFu;
    return (word | (word >> 16)) & 0x00000000FFFFFFFFu;
}

// Blocks twice as wide and high, each set when any of its four is: a word at a time, two rows of
// the blocks ORed, then each pair of neighbouring bits.
void halve(const std::vector<Word>& blocks, int words, int rows, std::vector<Word>& halves, int halfWords)
{
    const int halfRows = (rows + 1) / 2;
    halves.assign(std::size_t(halfWords) * std::size_t(halfRows), 0);
    for (int row = 0; row < halfRows; ++row) {
        const Word* upper = &blocks[std::size_t(2 * row) * std::size_t(words)];
        const Word* lower = 2 * row + 1 < rows ? upper + words : nullptr;
        Word* half = &halves[std::size_t(row) * std::size_t(halfWords)];
        for (int word = 0; word < words; ++word) {
            Word both = upper[word] | (lower ? lower[word] : 0);
            half[word / 2] |= evenBits(both | (both >> 1)) << (word % 2 * wordBits / 2);
        }
    }
}

}

void Damage::boxBlocks()
{
    // Blocks twice as wide and high as the last ones, each changed when any of its four is,
    // until the boxes are few enough.
    if (m_boxes.size() <= maxBoxes)
        return;
    const std::vector<Word>* blocks = &m_tiles;
    int columns = m_columns;
    int rows = m_rows;
    int words = m_words;
    for (int side = 2 * tileSide; m_boxes.size() > maxBoxes; side *= 2) {
        columns = (columns + 1) / 2;
        int halfWords = wordsFor(columns);
        halve(*blocks, words, rows, m_halves, halfWords);
        m_blocks.swap(m_halves);
        blocks = &m_blocks;
        rows = (rows + 1) / 2;
        words = halfWords;
        boxRuns(m_blocks, words, side, { 0, 0, columns, rows }, nullptr);
    }
}

}
