#pragma once

#include <QByteArrayView>
#include <QFontMetrics>
#include <cstddef>
#include <cstdint>
#include <vector>

class StringGrid;

// The width each column of a grid needs for its widest text, measured text
// by text: a long list is measured while its rows are written, instead of in
// a pass of its own afterwards that would hold up the window. The advance of
// each character is looked up once, so a million rows are measured without
// shaping every text, and a text too short in bytes to beat the widest of its
// column so far is not measured at all.
class ColumnWidths
{
public:
    // Begins with the header texts of `grid`, in the header's font.
    explicit ColumnWidths(const StringGrid& grid);

    // A text of a body row, as UTF-8, in the grid's font.
    void measure(int col, QByteArrayView utf8)
    {
        int& widest = m_widest[std::size_t(col)];
        if (utf8.isEmpty() || qsizetype(m_maxPerByte) * utf8.size() <= widest)
            return;
        widest = std::max(widest, textWidth(utf8) + textPadding);
    }
    // Columns firstCol.. of one body row (nullptr: empty), as
    // GridStore::fillRowUtf8 takes them.
    void measureRow(int firstCol, const char* const* values, const std::size_t* lengths, int count);

    // The width a column needs for its widest text.
    int widest(int col) const { return m_widest[std::size_t(col)]; }

private:
    // Space around a text inside its cell.
    static constexpr int textPadding = 8;

    int textWidth(QByteArrayView utf8);

    QFontMetrics m_body;
    std::vector<int16_t> m_advance; // per character of the basic plane; -1: not looked up
    int m_maxPerByte = 0;           // the widest advance of a printable ASCII character
    std::vector<int> m_widest;
};
