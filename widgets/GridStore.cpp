/*
 * Stores grid cells as per-row records in 32 MiB arena blocks, plus per-row flags and a hash of
 * loose QString cells that take precedence over a record. fillRowUtf8 writes a record once through
 * rowSpace, and cell and forEachInColumn read it back through rowRecord and bulkCell. A row's hash
 * entries are looked up only when its LooseCells flag is set. reset, setRowCount and clearBody
 * keep the row vectors, flags and hash in step, and give freed heap memory back when much was
 * held.
 */
#include "widgets/GridStore.h"

#include "base/Utf8Text.h"

#include <algorithm>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The per-row vectors of a list that shrank to a fraction of what they hold
// give their memory back.
template <typename T> void resizeAndRelease(std::vector<T>& v, std::size_t size)
{
    // New rows get zero, meaning no flags and no record. Capacity is released once it exceeds four
    // times the size: 1,000,000 slots for 200,000 rows shrink, for 300,000 rows they do not.
    v.resize(size, T());
    if (v.capacity() / 4 > size)
        v.shrink_to_fit();
}

} // namespace

void GridStore::reset(int colCount, int rowCount)
{
    // Asked before the blocks are dropped, which would leave only the row vectors to judge by.
    const bool big = holdsMuch();
    m_cols = colCount;
    m_rows = 0;
    m_blocks.clear();
    m_lastBlockUsed = 0;
    // Emptied first so that setRowCount refills every row with a zero start and zero flags instead
    // of keeping old ones.
    m_rowStart.clear();
    m_flags.clear();
    m_loose.clear();
    setRowCount(rowCount);
    if (big)
        releaseMemory();
}

void GridStore::setRowCount(int rowCount)
{
    rowCount = std::max(rowCount, 0);
    if (rowCount < m_rows) {
        // A loose key holds the row above bit 16, so shrinking drops the set-aside cells of every
        // removed row; growing needs no such pass.
        for (auto it = m_loose.begin(); it != m_loose.end();) {
            if ((it.key() >> 16) >= rowCount)
                it = m_loose.erase(it);
            else
                ++it;
        }
    }
    resizeAndRelease(m_rowStart, std::size_t(rowCount));
    resizeAndRelease(m_flags, std::size_t(rowCount));
    m_rows = rowCount;
}

QByteArrayView GridStore::bulkCell(int col, int row) const
{
    // Expects a row in range; a row without a record reads as empty.
    const uint8_t f = m_flags[row];
    if (!(f & Filled))
        return {};
    const char* record = rowRecord(row);
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t textsAt = 0;
    // Column c's text runs from the end of column c-1 to its own end, and column 0 starts at 0.
    // The texts follow the table of ends. With two-byte ends both values come in one unaligned
    // copy.
    if (f & WideEnds) {
        uint16_t ends[2] = {0, 0};
        if (col > 0)
            std::memcpy(ends, record + 2 * (col - 1), sizeof ends);
        else
            std::memcpy(&ends[1], record, sizeof(uint16_t));
        begin = ends[0];
        end = ends[1];
        textsAt = 2 * std::size_t(m_cols);
    } else {
        const auto* ends = reinterpret_cast<const uint8_t*>(record);
        begin = col > 0 ? ends[col - 1] : 0;
        end = ends[col];
        textsAt = std::size_t(m_cols);
    }
    if (end <= begin)
        return {};
    return QByteArrayView(record + textsAt + begin, qsizetype(end - begin));
}

std::size_t GridStore::recordBytes(int row) const
{
    const char* record = rowRecord(row);
    // The last column's end is the total text length: three columns holding 5 text bytes make a
    // narrow record of 3 + 5 = 8 bytes.
    if (m_flags[row] & WideEnds) {
        uint16_t textBytes = 0;
        std::memcpy(&textBytes, record + 2 * (m_cols - 1), sizeof textBytes);
        return 2 * std::size_t(m_cols) + textBytes;
    }
    return std::size_t(m_cols) + uint8_t(record[m_cols - 1]);
}

const char* GridStore::rowRecord(int row) const
{
    const uint32_t start = m_rowStart[row];
    // The top bits pick the block and the low 25 bits the offset, so place (1 << 25) | 100 is byte
    // 100 of the second block.
    return m_blocks[start >> blockShift].get() + (start & (blockBytes - 1));
}

char* GridStore::rowSpace(std::size_t bytes, uint32_t* start)
{
    // A record never spans two blocks; the tail of a block too short for the next record stays
    // unused.
    if (m_blocks.empty() || m_lastBlockUsed + bytes > blockBytes) {
        if (m_blocks.size() == maxBlocks)
            return nullptr;
        // Left uninitialised; every byte of a record, ends and texts, is written before it is
        // read.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockBytes));
        m_lastBlockUsed = 0;
    }
    *start = uint32_t(((m_blocks.size() - 1) << blockShift) | m_lastBlockUsed);
    char* space = m_blocks.back().get() + m_lastBlockUsed;
    m_lastBlockUsed += bytes;
    return space;
}

QString GridStore::cell(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    // A loose cell wins over the record; the hash is searched only for rows flagged as having
    // some.
    if (m_flags[std::size_t(row)] & LooseCells) {
        auto it = m_loose.constFind(key(col, row));
        if (it != m_loose.constEnd())
            return *it;
    }
    return base::textFromUtf8(bulkCell(col, row));
}

void GridStore::setCell(int col, int row, const QString& text)
{
    // Writing past the last row grows the grid to reach it; a negative row or a column out of
    // range is ignored.
    if (col < 0 || col >= m_cols || row < 0)
        return;
    if (row >= m_rows)
        setRowCount(row + 1);
    m_loose.insert(key(col, row), text);
    m_flags[std::size_t(row)] |= LooseCells;
}

void GridStore::fillRowUtf8(int row, int firstCol, const char* const* values,
                            const std::size_t* lengths, int count)
{
    if (row < 0 || row >= m_rows || firstCol < 0 || firstCol > m_cols)
        return;
    // firstCol may equal the column count, which leaves nothing to write and only empties the row.
    count = std::min(count, m_cols - firstCol);
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += values[i] ? lengths[i] : 0;
    uint8_t& f = m_flags[std::size_t(row)];
    // All earlier content goes: every loose cell of the row, in every column, and its record
    // flags. A row whose values are all null or empty therefore ends up empty.
    if (f & LooseCells)
        for (int col = 0; col < m_cols; ++col)
            m_loose.remove(key(col, row));
    f &= uint8_t(~(Filled | WideEnds | LooseCells));
    if (total == 0)
        return;
    // Example: three columns, firstCol 1, values "ab" and "cde": the total is 5, so ends are one
    // byte each, 0, 2, 5, followed by "abcde", 8 bytes in all.
    const bool wide = total > 0xFF;
    const std::size_t endBytes = std::size_t(m_cols) * (wide ? 2 : 1);
    // Over 65,535 bytes no two-byte end can hold the offsets, so the row goes to loose cells
    // without asking for space.
    char* record = total > 0xFFFF ? nullptr : rowSpace(endBytes + total, &m_rowStart[row]);
    if (!record) {
        // Too long for a record, or no room left: keep this row's cells aside.
        for (int i = 0; i < count; ++i)
            setCell(firstCol + i, row,
                    values[i] ? base::textFromUtf8(QByteArrayView(values[i], qsizetype(lengths[i])))
                              : QString());
        return;
    }
    char* texts = record + endBytes;
    const auto setEnd = [&](int col, std::size_t end) {
        if (wide) {
            const auto e = uint16_t(end);
            std::memcpy(record + 2 * col, &e, sizeof e);
        } else {
            record[col] = char(uint8_t(end));
        }
    };
    // Columns before firstCol and after the last value get empty ranges by repeating the running
    // end.
    std::size_t end = 0;
    for (int col = 0; col < firstCol; ++col)
        setEnd(col, 0);
    for (int i = 0; i < count; ++i) {
        if (values[i] && lengths[i]) {
            std::memcpy(texts + end, values[i], lengths[i]);
            end += lengths[i];
        }
        setEnd(firstCol + i, end);
    }
    for (int col = firstCol + count; col < m_cols; ++col)
        setEnd(col, end);
    f |= uint8_t(Filled | (wide ? WideEnds : 0));
}

void GridStore::clearBody()
{
    if (m_rows == 0)
        return;
    const bool big = holdsMuch();
    // Keep the header row's record in a block of its own, drop the rest.
    const QByteArray header =
        (m_flags[0] & Filled) ? QByteArray(rowRecord(0), qsizetype(recordBytes(0))) : QByteArray();
    // The copy above must exist before this, since rowRecord(0) points into the blocks freed here.
    m_blocks.clear();
    m_lastBlockUsed = 0;
    // Written as the first record of a fresh block, so rowSpace always finds room for it.
    if (!header.isEmpty())
        std::memcpy(rowSpace(std::size_t(header.size()), &m_rowStart[0]), header.constData(),
                    std::size_t(header.size()));
    // Every body row loses its record, check box, mark and loose flag; the header row keeps its
    // flags.
    std::fill(m_flags.begin() + 1, m_flags.end(), 0);
    for (auto it = m_loose.begin(); it != m_loose.end();) {
        if ((it.key() >> 16) > 0)
            it = m_loose.erase(it);
        else
            ++it;
    }
    if (big)
        releaseMemory();
}

bool GridStore::holdsMuch() const
{
    // True for any arena block, or for row vectors with room for more than 65,536 rows.
    return !m_blocks.empty() || m_rowStart.capacity() > 65536;
}

void GridStore::releaseMemory()
{
#if defined(__GLIBC__)
    // The blocks are mapped on their own and went back when freed; what the
    // list's smaller pieces left free in the heap goes back too.
    malloc_trim(0);
#endif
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
    // Applied to every row, the header row included; the row's other flags are kept.
    const uint8_t set = uint8_t((present ? HasBox : 0) | (present && checked ? Checked : 0));
    for (auto& f : m_flags)
        f = uint8_t((f & ~(HasBox | Checked)) | set);
}
