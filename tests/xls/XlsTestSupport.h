/*
 * Test helpers that read a written workbook back with two independent readers, libfreexl
 * in-process and python3-xlrd through a script, and turn each sheet into rows of QVariant. Each
 * cell becomes an empty QVariant, a double or a QString. expectedValue and expectedRows build the
 * same form from xls::Cell values, so firstDifference can compare either reader's result with what
 * was written, or with what was read before. The rest builds inputs: sheets from cells, CSV files
 * turned into reference workbooks by gnumeric's ssconvert, and generated sales rows.
 */
#pragma once

// Reading written workbooks back with readers that share no code with ours.

#include "xls/Workbook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <freexl.h>

namespace xlstest {

// Moves the rows into the sheet, so the caller's vector is left moved-from.
inline xls::Sheet makeSheet(const std::string& name, std::vector<std::vector<xls::Cell>> rows)
{
    xls::Sheet s;
    s.name = name;
    s.rows = std::move(rows);
    return s;
}

// Every file of a folder, hidden ones included: temporary files must not stay.
inline QStringList folderEntries(const QString& dir)
{
    // Returns names only, not paths; NoDotAndDotDot keeps "." and ".." out, so an empty folder
    // gives an empty list.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// One sheet as a reader saw it: an empty QVariant for an empty cell, a double
// for a number, a QString for text.
struct ReadSheet
{
    QString name;
    QList<QList<QVariant>> rows;
};

// Reads every sheet with libfreexl. Returns an error text, empty on success.
inline QString readWithFreexl(const QString& path, QList<ReadSheet>& out)
{
    out.clear();
    const void* handle = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // freexl_open fills the handle, which must be released with freexl_close on every return path,
    // the failed open included.
    int rc = freexl_open(file.constData(), &handle);
    if (rc != FREEXL_OK) {
        freexl_close(handle);
        return QStringLiteral("freexl_open failed with %1").arg(rc);
    }
    unsigned int count = 0;
    // The return code is not checked; count stays 0 on failure, so no sheets are read and an empty
    // result passes as success.
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    // The sheet index is an unsigned short because the freexl sheet functions take one.
    for (unsigned short s = 0; s < count; ++s) {
        ReadSheet sheet;
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        sheet.name = QString::fromUtf8(name);
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The dimensions cover the whole used range, so every row gets the same number of columns
        // and short rows come back padded with empty cells; firstDifference treats those as
        // missing cells.
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r) {
            QList<QVariant> row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                rc = freexl_get_cell_value(handle, r, c, &value);
                if (rc != FREEXL_OK) {
                    freexl_close(handle);
                    // Any failing cell aborts the whole read after the handle is closed, so out
                    // may already hold earlier sheets.
                    return QStringLiteral("freexl_get_cell_value(%1, %2) failed with %3")
                        .arg(r)
                        .arg(c)
                        .arg(rc);
                }
                switch (value.type) {
                case FREEXL_CELL_INT:
                    // Integers are stored as double so they compare equal to the doubles
                    // expectedValue produces for Number cells; e.g. an integer cell 42 and
                    // Cell(42.0) both end up as double 42.
                    row.append(double(value.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    row.append(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                // Inline text and shared-string text look the same to the caller, so a test does
                // not depend on how the writer stored a string.
                case FREEXL_CELL_SST_TEXT:
                    row.append(QString::fromUtf8(value.value.text_value));
                    break;
                case FREEXL_CELL_NULL:
                    row.append(QVariant());
                    break;
                default:
                    // Any other cell type is kept as marker text naming the freexl type number, so
                    // it appears as a mismatch instead of being dropped.
                    row.append(QStringLiteral("<type %1>").arg(value.type));
                }
            }
            sheet.rows.append(row);
        }
        out.append(sheet);
    }
    freexl_close(handle);
    return {};
}

// Maps one written cell to what a reader should report. An empty text cell is expected to read as
// a blank cell, not as an empty string. Longer text is expected cut to the first
// xls::kMaxTextLength UTF-16 code units.
inline QVariant expectedValue(const xls::Cell& cell)
{
    switch (cell.type()) {
    case xls::Cell::Type::Number:
        return cell.number();
    case xls::Cell::Type::Text:
        if (cell.text().empty())
            return {};
        return QString::fromStdU16String(cell.text()).left(int(xls::kMaxTextLength));
    case xls::Cell::Type::Empty:
        break;
    }
    return {};
}

// Keeps the written row and column layout; trailing blanks a reader adds are fine, because
// firstDifference treats missing cells as empty.
inline QList<QList<QVariant>> expectedRows(const xls::Sheet& sheet)
{
    QList<QList<QVariant>> rows;
    rows.reserve(qsizetype(sheet.rows.size()));
    for (const auto& cells : sheet.rows) {
        QList<QVariant> row;
        for (const xls::Cell& cell : cells)
            row.append(expectedValue(cell));
        rows.append(row);
    }
    return rows;
}

// Formats one cell for a failure message; an invalid QVariant prints as "(empty)".
inline QString describe(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("(empty)");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    const QString text = v.toString();
    // Text is quoted and cut to 40 characters plus "...", followed by its full length, so a
    // truncated long string still shows how long it was.
    return QLatin1Char('"') + (text.size() > 40 ? text.left(40) + QStringLiteral("...") : text) +
           QStringLiteral("\" (%1 chars)").arg(text.size());
}

// The first cell where the two differ, or an empty string. Missing cells and
// empty cells are the same thing.
inline QString firstDifference(const QList<QList<QVariant>>& expected,
                               const QList<QList<QVariant>>& actual)
{
    // Walks the larger of the two shapes; a row or cell present on one side only is compared
    // against an empty value.
    const qsizetype rows = std::max(expected.size(), actual.size());
    for (qsizetype r = 0; r < rows; ++r) {
        const QList<QVariant> none;
        const auto& e = r < expected.size() ? expected[r] : none;
        const auto& a = r < actual.size() ? actual[r] : none;
        const qsizetype columns = std::max(e.size(), a.size());
        for (qsizetype c = 0; c < columns; ++c) {
            const QVariant ev = c < e.size() ? e[c] : QVariant();
            const QVariant av = c < a.size() ? a[c] : QVariant();
            // Requires equal type ids as well as equality, so the double 2.0 and the text "2"
            // count as different even where QVariant could convert one into the other.
            const bool same =
                (!ev.isValid() && !av.isValid()) ||
                (ev.isValid() && av.isValid() && ev.typeId() == av.typeId() && ev == av);
            // Row and column are 0-based, and the scan runs row by row, so the first mismatch
            // reported is the topmost, then leftmost one.
            if (!same)
                return QStringLiteral("row %1 column %2: expected %3, read %4")
                    .arg(r)
                    .arg(c)
                    .arg(describe(ev), describe(av));
        }
    }
    return {};
}

inline QString pythonPath()
{
    // xlrd is a Debian package, so use Debian's interpreter.
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    // Falls back to any python3 on PATH; if there is none the result is empty, and the start in
    // readWithXlrd fails.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Reads with python3-xlrd. Returns an error text, empty on success.
inline QString readWithXlrd(const QString& path, QList<ReadSheet>& out,
                            QList<bool>* selected = nullptr, QList<bool>* shown = nullptr)
{
    QProcess python;
    // XLS_TEST_DIR comes from the build; the script takes the workbook path and prints the book as
    // JSON on standard output.
    python.start(pythonPath(), {QStringLiteral(XLS_TEST_DIR "/xlrd_dump.py"), path});
    // Times out after two minutes; a failed start, a timeout or a nonzero exit all give an error
    // text carrying the script's stderr.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return QStringLiteral("xlrd failed: ") + QString::fromUtf8(python.readAllStandardError());
    // Output that is not a JSON object parses to an empty object, so no sheets are appended and no
    // error text is returned.
    const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    out.clear();
    for (const QJsonValue& s : book[QStringLiteral("sheets")].toArray()) {
        const QJsonObject sheet = s.toObject();
        ReadSheet read;
        read.name = sheet[QStringLiteral("name")].toString();
        // One flag per sheet is appended and the lists are never cleared, so callers pass empty
        // lists to get one entry per sheet.
        if (selected)
            selected->append(sheet[QStringLiteral("selected")].toBool());
        if (shown)
            shown->append(sheet[QStringLiteral("shown")].toBool());
        for (const QJsonValue& r : sheet[QStringLiteral("rows")].toArray()) {
            QList<QVariant> row;
            for (const QJsonValue& c : r.toArray()) {
                const QJsonObject cell = c.toObject();
                // A JSON null is a blank cell. An object with "n" is a number and one with "t" is
                // text. One with "e" becomes "#ERROR" text with the error code, so it cannot match
                // an expected number.
                if (c.isNull())
                    row.append(QVariant());
                else if (cell.contains(QStringLiteral("n")))
                    row.append(cell[QStringLiteral("n")].toDouble());
                else if (cell.contains(QStringLiteral("t")))
                    row.append(cell[QStringLiteral("t")].toString());
                else if (cell.contains(QStringLiteral("e")))
                    row.append(QStringLiteral("#ERROR %1").arg(cell[QStringLiteral("e")].toInt()));
                else
                    row.append(QStringLiteral("<unknown>"));
            }
            read.rows.append(row);
        }
        out.append(read);
    }
    return {};
}

// An unreadable file gives an empty array, the same as an empty file.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline std::string utf8(const QString& s)
{
    // QString::toStdString converts to UTF-8, which the xls API takes for paths and names.
    return s.toStdString();
}

inline QString ssconvertPath()
{
    // Empty when gnumeric is not installed; requireSsconvert in the tests skips on that.
    return QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
}

// Makes a workbook with gnumeric from CSV files, one sheet per file, named
// after the file. `type` is ssconvert's exporter (BIFF8 by default).
inline bool convertWithSsconvert(const QStringList& csvFiles, const QString& target,
                                 const QString& type = QStringLiteral("Gnumeric_Excel:excel_biff8"))
{
    // Several CSV files are merged into one workbook with --merge-to, one sheet each. A single
    // file is converted as input then output. csvFiles must not be empty, because front() is used.
    QStringList args{QStringLiteral("--export-type=") + type};
    if (csvFiles.size() > 1)
        args << QStringLiteral("--merge-to=") + target << csvFiles;
    else
        args << csvFiles.front() << target;
    QProcess p;
    p.start(ssconvertPath(), args);
    // Success needs a finish within five minutes, exit code 0, and the target file present.
    return p.waitForFinished(300000) && p.exitCode() == 0 && QFile::exists(target);
}

inline bool writeCsv(const QString& path, const QList<QStringList>& rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QStringList& row : rows) {
        QStringList quoted;
        // Every field is quoted and inner quotes doubled, e.g. a"b is written as "a""b", so commas
        // and quotes inside cells survive; lines are UTF-8 with \n endings.
        for (QString cell : row) {
            cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            quoted << QLatin1Char('"') + cell + QLatin1Char('"');
        }
        f.write((quoted.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    }
    return true;
}

} // namespace xlstest

namespace xlstest {

// A sales-list row as the ledger exports it: number, workplace, date, start
// and end time, staff member, six amounts and an expense note.
inline std::vector<xls::Cell> salesRow(int i)
{
    // The three tables are cycled by i % 5, i % 7 and i % 5. The last note is empty, so every
    // fifth row ends in an empty text cell.
    static const char16_t* const places[] = {u"서울 본사", u"부산 지점", u"대구 물류센터",
                                             u"인천 공항점", u"광주 영업소"};
    static const char16_t* const staff[] = {u"김민준", u"이서연", u"박지호", u"최유나",
                                            u"정하늘", u"강도윤", u"조수아"};
    static const char16_t* const notes[] = {u"교통비 및 주차비", u"거래처 접대 식대",
                                            u"사무용품 구입", u"출장 숙박비 (2박)", u""};
    std::vector<xls::Cell> row;
    row.reserve(13);
    // Thirteen cells per row. For i = 13 the trace is: number 14, places[3], date "2024-2-14",
    // start "9:30", end "18:00", staff[6] and first amount 163000. The date and both times are
    // text cells, not numbers.
    row.emplace_back(double(i + 1));
    row.emplace_back(places[i % 5]);
    const std::string date =
        "2024-" + std::to_string(1 + i % 12 / 1) + "-" + std::to_string(1 + i % 28);
    row.push_back(xls::Cell::fromUtf8(date));
    row.push_back(xls::Cell::fromUtf8(std::to_string(8 + i % 3) + ":" + (i % 2 ? "30" : "00")));
    row.push_back(xls::Cell::fromUtf8(std::to_string(17 + i % 4) + ":00"));
    row.emplace_back(staff[i % 7]);
    row.emplace_back(double(150000 + (i % 97) * 1000));
    // The amounts mix fractions, negatives and large values, so both readers are checked on
    // non-integer doubles, including 0.1 steps that are not exact in binary.
    row.emplace_back(double(i % 13) * 1250.5);
    row.emplace_back(-double(i % 7) * 333.33);
    row.emplace_back(double(i) * 0.1);
    row.emplace_back(double(i % 101) * 12345.678);
    row.emplace_back(double(1000000 + i));
    row.emplace_back(notes[i % 5]);
    return row;
}

} // namespace xlstest
