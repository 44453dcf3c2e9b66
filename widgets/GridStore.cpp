#include "widgets/GridStore.h"

#include "base/Utf8Text.h"

#include <algorithm>
#include <cstring>

void GridStore::reset(int colCount, int rowCount)
{
    m_cols = colCount;
    m_rows = 0;
    m_blocks.clear();
    m_lastBlockUsed = 0;
    m_rowStart.clear();
    m_cellEnd.clear();
    m_flags.clear();
    m_loose.clear();
    setRowCount(rowCount);
}

void GridStore::setRowCount(int rowCount)
{
    rowCount = std::max(rowCount, 0);
    if (rowCount < m_rows) {
        for (auto it = m_loose.begin(); it != m_loose.end();) {
            if ((it.key() >> 16) >= rowCount)
                it = m_loose.erase(it);
            else
                ++it;
        }
    }
    m_rowStart.resize(rowCount, 0);
    m_cellEnd.resize(std::size_t(rowCount) * m_cols, 0);
    m_flags.resize(rowCount, 0);
    m_rows = rowCount;
}

QByteArrayView GridStore::bulkCell(int col, int row) const
{
    const std::size_t base = std::size_t(row) * m_cols;
    const uint16_t end = m_cellEnd[base + col];
    const uint16_t begin = col == 0 ? 0 : m_cellEnd[base + col - 1];
    if (end <= begin)
        return {};
    return QByteArrayView(rowTexts(row) + begin, end - begin);
}

const char* GridStore::rowTexts(int row) const
{
    const uint64_t start = m_rowStart[row];
    return m_blocks[start >> blockShift].get() + (start & (blockBytes - 1));
}

char* GridStore::rowSpace(std::size_t bytes, uint64_t* start)
{
    if (m_blocks.empty() || m_lastBlockUsed + bytes > blockBytes) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockBytes));
        m_lastBlockUsed = 0;
    }
    *start = (uint64_t(m_blocks.size() - 1) << blockShift) | m_lastBlockUsed;
    char* space = m_blocks.back().get() + m_lastBlockUsed;
    m_lastBlockUsed += bytes;
    return space;
}

QString GridStore::cell(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    if (!m_loose.isEmpty()) {
        auto it = m_loose.constFind(key(col, row));
        if (it != m_loose.constEnd())
            return *it;
    }
    return base::textFromUtf8(bulkCell(col, row));
}

void GridStore::setCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= m_cols || row < 0)
        return;
    if (row >= m_rows)
        setRowCount(row + 1);
    m_loose.insert(key(col, row), text);
}

void GridStore::fillRowUtf8(int row, int firstCol, const char* const* values,
                            const std::size_t* lengths, int count)
{
    if (row < 0 || row >= m_rows || firstCol < 0 || firstCol > m_cols)
        return;
    count = std::min(count, m_cols - firstCol);
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += values[i] ? lengths[i] : 0;
    if (total > 0xFFFF) {
        // Too long for the compact form: keep this row's cells aside.
        for (int i = 0; i < count; ++i)
            setCell(firstCol + i, row,
                    values[i] ? base::textFromUtf8(QByteArrayView(values[i], qsizetype(lengths[i])))
                              : QString());
        return;
    }
    char* space = total > 0 ? rowSpace(total, &m_rowStart[row]) : nullptr;
    const std::size_t base = std::size_t(row) * m_cols;
    uint16_t end = 0;
    for (int col = 0; col < firstCol; ++col)
        m_cellEnd[base + col] = 0;
    for (int i = 0; i < count; ++i) {
        if (values[i] && lengths[i]) {
            std::memcpy(space + end, values[i], lengths[i]);
            end = uint16_t(end + lengths[i]);
        }
        m_cellEnd[base + firstCol + i] = end;
    }
    for (int col = firstCol + count; col < m_cols; ++col)
        m_cellEnd[base + col] = end;
    if (!m_loose.isEmpty())
        for (int col = 0; col < m_cols; ++col)
            m_loose.remove(key(col, row));
}

void GridStore::clearBody()
{
    if (m_rows == 0)
        return;
    // Keep the header row's texts in a block of their own, drop the rest.
    const std::size_t headerBytes = m_cols > 0 ? m_cellEnd[m_cols - 1] : 0;
    const QByteArray header(headerBytes > 0 ? rowTexts(0) : nullptr, qsizetype(headerBytes));
    m_blocks.clear();
    m_lastBlockUsed = 0;
    if (headerBytes > 0)
        std::memcpy(rowSpace(headerBytes, &m_rowStart[0]), header.constData(), headerBytes);
    std::fill(m_rowStart.begin() + 1, m_rowStart.end(), 0);
    std::fill(m_cellEnd.begin() + m_cols, m_cellEnd.end(), 0);
    std::fill(m_flags.begin() + 1, m_flags.end(), 0);
    for (auto it = m_loose.begin(); it != m_loose.end();) {
        if ((it.key() >> 16) > 0)
            it = m_loose.erase(it);
        else
            ++it;
    }
}

void GridStore::setFlag(int row, Flag f, bool on)
{
    if (row < 0 || row >= m_rows)
        return;
    if (on)
        m_flags[row] |= f;
    else
        m_flags[row] &= uint8_t(~f);
}

void GridStore::setCheckBox(int row, bool present, bool checked)
{
    setFlag(row, HasBox, present);
    setFlag(row, Checked, present && checked);
}

void GridStore::setAllCheckBoxes(bool present, bool checked)
{
    const uint8_t set = uint8_t((present ? HasBox : 0) | (present && checked ? Checked : 0));
    for (auto& f : m_flags)
        f = uint8_t((f & ~(HasBox | Checked)) | set);
}
