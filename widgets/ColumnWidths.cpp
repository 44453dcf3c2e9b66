/*
 * Seeds each column's width from its header text in the header font, and finds the widest
 * printable ASCII advance for measure's byte-length shortcut. measureRow passes the body cells to
 * measure, which calls textWidth only when a text could beat its column's widest so far. textWidth
 * decodes UTF-8 and keeps each basic-plane character's advance in m_advance after its first
 * lookup.
 */
#include "widgets/ColumnWidths.h"

#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <algorithm>

ColumnWidths::ColumnWidths(const StringGrid& grid)
    : m_body(grid.font()), m_advance(0x10000, -1), m_widest(std::size_t(grid.colCount()))
{
    // Characters of the widest kind take more bytes than ASCII does, so a text
    // whose bytes times the widest ASCII advance cannot beat the widest so far
    // cannot be wider.
    for (int c = 0x20; c < 0x7f; ++c)
        m_maxPerByte = std::max(m_maxPerByte, m_body.horizontalAdvance(QChar(c)));
    const QFontMetrics head(grid.horizontalHeader()->font());
    for (int col = 0; col < grid.colCount(); ++col)
        m_widest[std::size_t(col)] = head.horizontalAdvance(grid.cell(col, 0)) + textPadding;
}

void ColumnWidths::measureRow(int firstCol, const char* const* values, const std::size_t* lengths,
                              int count)
{
    // Cells past the last column are dropped: with 5 columns, firstCol 3 and count 4, only 2 are
    // measured.
    count = std::min(count, int(m_widest.size()) - firstCol);
    for (int i = 0; i < count; ++i)
        if (values[i])
            measure(firstCol + i, QByteArrayView(values[i], qsizetype(lengths[i])));
}

int ColumnWidths::textWidth(QByteArrayView utf8)
{
    int w = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        char32_t cp;
        if (*p < 0x80) {
            cp = *p++;
        } else if ((*p & 0xE0) == 0xC0 && end - p >= 2) {
            cp = char32_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if ((*p & 0xF0) == 0xE0 && end - p >= 3) {
            cp = char32_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            // Outside the basic plane (or broken): measure it directly.
            const int n = (*p & 0xF8) == 0xF0 ? 4 : 1;
            // A sequence cut short by the end of the text is measured with only the bytes that
            // remain.
            const int len = int(std::min<std::ptrdiff_t>(n, end - p));
            w += m_body.horizontalAdvance(QString::fromUtf8(reinterpret_cast<const char*>(p), len));
            p += len;
            continue;
        }
        // One-, two- and three-byte sequences decode to at most 0xFFFF, so the 0x10000-entry table
        // covers every one of them. Summing cached advances ignores kerning between characters.
        int16_t& a = m_advance[cp];
        if (a < 0)
            a = int16_t(m_body.horizontalAdvance(QChar(cp)));
        w += a;
    }
    return w;
}
