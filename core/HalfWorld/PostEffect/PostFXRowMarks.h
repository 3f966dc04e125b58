#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dioravel::PostFX {

// Marked columns of each row of a picture, one bit a column; clearing costs only the rows that
// hold marks.
class RowMarks {
public:
    // Sized for columns x rows, nothing marked.
    void reset(int columns, int rows)
    {
        m_columns = std::max(0, columns);
        m_rows = std::max(0, rows);
        m_words = (m_columns + 63) / 64;
        m_bits.assign(std::size_t(m_words) * std::size_t(m_rows), 0);
        m_marked.assign(std::size_t(m_rows), 0);
    }

    void clear()
    {
        for (int row = 0; row < m_rows; ++row) {
            if (m_marked[std::size_t(row)]) {
                std::fill_n(words(row), m_words, 0);
                m_marked[std::size_t(row)] = 0;
            }
        }
    }

    // Marks columns [low, high) of a row, clipped to the picture.
    void mark(int row, int low, int high)
    {
        low = std::max(low, 0);
        high = std::min(high, m_columns);
        if (row < 0 || row >= m_rows || low >= high)
            return;
        m_marked[std::size_t(row)] = 1;
        std::uint64_t* bits = words(row);
        int first = low >> 6, last = (high - 1) >> 6;
        std::uint64_t lowMask = ~std::uint64_t(0) << (low & 63);
        std::uint64_t highMask = ~std::uint64_t(0) >> (63 - ((high - 1) & 63));
        if (first == last) {
            bits[first] |= lowMask & highMask;
            return;
        }
        bits[first] |= lowMask;
        for (int word = first + 1; word < last; ++word)
            bits[word] = ~std::uint64_t(0);
        bits[last] |= highMask;
    }

    // Marks in a row the columns marked in that row of other, which has as many columns.
    void add(int row, const RowMarks& other)
    {
        if (!other.any(row))
            return;
        m_marked[std::size_t(row)] = 1;
        std::uint64_t* bits = words(row);
        const std::uint64_t* more = other.words(row);
        for (int word = 0; word < m_words; ++word)
            bits[word] |= more[word];
    }

    void markAll()
    {
        for (int row = 0; row < m_rows; ++row)
            mark(row, 0, m_columns);
    }

    bool any(int row) const { return m_marked[std::size_t(row)] != 0; }

    // The share of the blocks of 64 columns of a row that hold a mark.
    double blockShare() const
    {
        std::size_t marked = 0;
        for (int row = 0; row < m_rows; ++row)
            if (any(row))
                marked += std::size_t(std::count_if(words(row), words(row) + m_words, [](std::uint64_t word) { return word != 0; }));
        return m_bits.empty() ? 0 : double(marked) / double(m_bits.size());
    }

    // Calls f(low, high) for each run of marked columns in a row, in order; runs fewer than `gap`
    // columns apart are taken as one. With `within`, only the columns marked in both.
    template<class F>
    void forEachRun(int row, int gap, F f, const RowMarks* within = nullptr) const
    {
        if (!any(row) || (within && !within->any(row)))
            return;
        const std::uint64_t* bits = words(row);
        const std::uint64_t* other = within ? within->words(row) : nullptr;
        runs([&](int word) { return other ? bits[word] & other[word] : bits[word]; }, gap, f);
    }

    // The same over the columns marked in any of rows [first, end).
    template<class F>
    void forEachRunOf(int first, int end, int gap, F f) const
    {
        first = std::max(first, 0);
        end = std::min(end, m_rows);
        bool marked = false;
        for (int row = first; row < end; ++row)
            marked = marked || any(row);
        if (!marked)
            return;
        runs(
            [&](int word) {
                std::uint64_t bits = 0;
                for (int row = first; row < end; ++row)
                    bits |= words(row)[word];
                return bits;
            },
            gap, f);
    }

private:
    std::uint64_t* words(int row) { return m_bits.data() + std::size_t(row) * std::size_t(m_words); }
    const std::uint64_t* words(int row) const { return m_bits.data() + std::size_t(row) * std::size_t(m_words); }

    template<class Word, class F>
    void runs(Word word, int gap, F f) const
    {
        // The first column from `from` on that is marked (or, with `clear`, not marked);
        // m_columns when there is none. Bits past the last column are never marked.
        auto next = [&](int from, bool clear) {
            int at = from >> 6;
            if (at >= m_words)
                return m_columns;
            const std::uint64_t flip = clear ? ~std::uint64_t(0) : 0;
            std::uint64_t found = (word(at) ^ flip) & (~std::uint64_t(0) << (from & 63));
            while (found == 0) {
                if (++at >= m_words)
                    return m_columns;
                found = word(at) ^ flip;
            }
            return std::min(m_columns, at * 64 + std::countr_zero(found));
        };
        int low = next(0, false);
        while (low < m_columns) {
            int high = next(low, true);
            int after = next(high, false);
            while (after < m_columns && after - high < gap) {
                high = next(after, true);
                after = next(high, false);
            }
            f(low, high);
            low = after;
        }
    }

    int m_columns = 0;
    int m_rows = 0;
    int m_words = 0;
    std::vector<std::uint64_t> m_bits;
    std::vector<unsigned char> m_marked;
};

}
