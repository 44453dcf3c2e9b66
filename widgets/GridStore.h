#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// The cells of a string grid, kept compact so that a list of a million rows
// stays small: a filled row is one record in an arena, the end offsets of its
// cells (one byte each while the row's texts fit in 255 bytes, else two) and
// then its texts side by side as UTF-8. Outside the arena a row costs its
// record's place and a byte of flags. Row 0 is the header row. Cells written
// one by one after a row was filled are kept aside as QString.
//
// The arena is a list of blocks that never move: a growing list is never
// copied to a larger place (copying a hundred megabytes held the window still
// for a tenth of a second, and needed the memory twice meanwhile).
class GridStore
{
public:
    void reset(int colCount, int rowCount);
    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    // Adds empty rows at the end, or drops rows from the end.
    void setRowCount(int rowCount);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // Fills columns firstCol.. of a row from raw UTF-8 values (nullptr = empty)
    // without any per-cell object. Meant for rows that are still empty.
    void fillRowUtf8(int row, int firstCol, const char* const* values, const std::size_t* lengths,
                     int count);

    // Empties every row below the header and keeps the row count.
    void clearBody();

    // Gives what lists freed in the allocator's heap back to the system.
    static void releaseMemory();

    // Check boxes live in one column of the grid.
    void setCheckColumn(int col) { m_checkCol = col; }
    int checkColumn() const { return m_checkCol; }
    bool hasCheckBox(int row) const { return flag(row, HasBox); }
    bool isChecked(int row) const { return flag(row, Checked); }
    void setCheckBox(int row, bool present, bool checked);
    void setAllCheckBoxes(bool present, bool checked);
    bool isMarked(int row) const { return flag(row, Marked); }
    void setMarked(int row, bool marked) { setFlag(row, Marked, marked); }

    // Calls f(utf8) for every cell text of a column, the header row included.
    template <typename F> void forEachInColumn(int col, F&& f) const;
    // Calls f(col, utf8) for every cell written one by one (setCell, or a row
    // too long for the compact form).
    template <typename F> void forEachLooseCell(F&& f) const;

private:
    enum Flag : uint8_t
    {
        HasBox = 1,
        Checked = 2,
        Marked = 4,
        Filled = 8,     // the row has a record in the arena
        WideEnds = 16,  // its cell ends take two bytes each
        LooseCells = 32 // some of its cells are kept aside
    };
    bool flag(int row, Flag f) const { return row >= 0 && row < m_rows && (m_flags[row] & f); }
    void setFlag(int row, Flag f, bool on);
    static qint64 key(int col, int row) { return (qint64(row) << 16) | col; }
    QByteArrayView bulkCell(int col, int row) const;
    // Where the record of a filled row lies, and its length.
    const char* rowRecord(int row) const;
    std::size_t recordBytes(int row) const;
    // Room for a row's record inside one block; its place goes to *start.
    // Null once the arena has all the blocks a place can name.
    char* rowSpace(std::size_t bytes, uint32_t* start);
    // Whether emptying would free enough to be worth giving back.
    bool holdsMuch() const;

    // A block holds the longest record (0xFFFF bytes of texts and their
    // ends) many times over, and is large enough for the allocator to map it
    // on its own: its pages take memory only once written, and go back to the
    // system as soon as the list is emptied.
    static constexpr int blockShift = 25;
    static constexpr std::size_t blockBytes = std::size_t(1) << blockShift;
    // A row's place takes 32 bits: 4 GiB of records, some 30 million rows;
    // the rows beyond are kept aside.
    static constexpr std::size_t maxBlocks = std::size_t(1) << (32 - blockShift);

    int m_cols = 0;
    int m_rows = 0;
    int m_checkCol = -1;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_lastBlockUsed = 0;
    std::vector<uint32_t> m_rowStart; // per row: block << blockShift | offset of its record
    std::vector<uint8_t> m_flags;     // per row
    QHash<qint64, QString> m_loose;   // cells written one by one
};

template <typename F> void GridStore::forEachInColumn(int col, F&& f) const
{
    for (int row = 0; row < m_rows; ++row) {
        if (m_flags[std::size_t(row)] & LooseCells) {
            auto it = m_loose.constFind(key(col, row));
            if (it != m_loose.constEnd()) {
                const QByteArray utf8 = it->toUtf8();
                f(QByteArrayView(utf8));
                continue;
            }
        }
        f(bulkCell(col, row));
    }
}

template <typename F> void GridStore::forEachLooseCell(F&& f) const
{
    for (auto it = m_loose.constBegin(); it != m_loose.constEnd(); ++it) {
        const QByteArray utf8 = it->toUtf8();
        f(int(it.key() & 0xFFFF), QByteArrayView(utf8));
    }
}
