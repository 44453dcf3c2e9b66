// Writing new workbooks: every file is read back with libfreexl and, where
// the file is small enough for it to be quick, with python3-xlrd as well.

#include "XlsTestSupport.h"

#include "xls/OutputFile.h"
#include "xls/Workbook.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xlstest;
using xls::Cell;
using xls::Sheet;

// Tests exporting sheets to .xls files. Each test builds sheets or a row source and calls
// xls::exportSheets or xls::exportList. It then reads the file back with libfreexl, xlrd or the
// library's own sheetNames, and compares cells, names or compound-file header fields. Other tests
// check the limits on rows, columns, text length and sheet names. They also check that refused or
// failed exports leave the folder and any existing target exactly as before. Cases the test
// process must not suffer itself, such as a kill by the file-size limit or dropping root's
// privileges, run in a forked child through inChild.
Q_DECLARE_METATYPE(std::vector<xls::Sheet>)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Reads the little-endian 32-bit value at offset, the byte order of compound-file header fields:
// bytes 01 02 00 00 give 0x00000201, that is 513. The caller must keep offset+3 inside the file.
std::uint32_t headerField(const QByteArray& file, int offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(file[offset + i]);
    return v;
}

struct ChildResult
{
    int status = 0; // as waitpid() gives it
    QString output;
};

// Runs `work` in a forked child: what it returns, or the message of what it
// throws, comes back as the output.
ChildResult inChild(const std::function<std::string()>& work)
{
    // channel[0] is the read end and channel[1] the write end; the parent keeps one and the child
    // the other.
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("pipe failed");
    const pid_t pid = ::fork();
    // In the child, work's string or its exception's message goes down the pipe. _exit then ends
    // the child with status 0 only if the whole string was written. It skips the atexit handlers
    // and static destructors of the copied test process.
    if (pid == 0) {
        ::close(channel[0]);
        std::string out;
        try {
            out = work();
        } catch (const std::exception& e) {
            out = e.what();
        }
        const ssize_t written = ::write(channel[1], out.data(), out.size());
        ::_exit(written == ssize_t(out.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent's write end was closed just before, otherwise read would never see end of file.
    QByteArray out;
    char chunk[4096];
    // Reads until end of file, which comes when the child's exit closes its write end. Reading
    // before waitpid keeps a child whose output exceeds the pipe's buffer from blocking forever.
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, n);
    ::close(channel[0]);
    ChildResult result;
    ::waitpid(pid, &result.status, 0);
    result.output = QString::fromUtf8(out);
    return result;
}

// The immutable flag that even root cannot write through; false where the
// filesystem or the privileges do not allow setting it.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    int flags = 0;
    // done is false when open or reading the flags fails; the setting ioctl is then skipped by the
    // short-circuit, although flags is still changed.
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

Sheet salesSheet(const std::string& name, int rows)
{
    // A sheet with no heading, holding salesRow(0) to salesRow(rows-1).
    Sheet sheet = makeSheet(name, {});
    for (int i = 0; i < rows; ++i)
        sheet.rows.push_back(salesRow(i));
    return sheet;
}

// A list whose rows are made when asked for, counting how often each one is.
// Row 0 is the heading.
class CountedRows : public xls::RowSource
{
public:
    // One read counter per row, so rowCount is the number given here, heading included.
    explicit CountedRows(std::size_t rows) : reads(rows, 0) {}
    std::size_t rowCount() const override { return reads.size(); }
    // Returns a reference to the member cells, so a row stays valid only until the next call.
    const std::vector<Cell>& row(std::size_t index) override
    {
        ++reads[index];
        if (index == 0)
            cells = {Cell(u"번호"), Cell(u"사업장"), Cell(u"비고")};
        else
            cells = rowOf(index);
        // Only the second and later reads of changedRow add a fourth cell. A writer that reads
        // each row once to measure and once to write therefore sees two different rows.
        if (index == changedRow && reads[index] > 1)
            cells.emplace_back(u"두 번째에만 있는 칸");
        return cells;
    }
    static std::vector<Cell> rowOf(std::size_t index)
    {
        // Index 4 gives 4.0, "부산 지점" (4 % 3 is 1) and "행 4".
        static const char16_t* const places[] = {u"서울 본사", u"부산 지점", u"대구 물류센터"};
        return {Cell(double(index)), Cell(places[index % 3]),
                Cell::fromUtf8("행 " + std::to_string(index))};
    }

    std::vector<int> reads;
    std::vector<Cell> cells;
    // size_t(-1) is the largest index, so by default no row ever changes.
    std::size_t changedRow = std::size_t(-1);
};

} // namespace

// The private slots are the test cases run by Qt Test; verifyBothReaders sits under plain private,
// so it is a helper and is not run on its own.
class WorkbookTest : public QObject
{
    Q_OBJECT

private:
    // Every sheet read back by both readers equals what was written.
    void verifyBothReaders(const QString& path, const std::vector<Sheet>& sheets,
                           bool withFreexl = true)
    {
        // freexl reads first, then xlrd; withFreexl false skips freexl. Each reader must report no
        // error, as many sheets as were written, the same names in order, and rows without a first
        // difference from expectedRows.
        for (const bool useXlrd : {false, true}) {
            if (!useXlrd && !withFreexl)
                continue;
            QList<ReadSheet> read;
            const QString error = useXlrd ? readWithXlrd(path, read) : readWithFreexl(path, read);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(read.size(), qsizetype(sheets.size()));
            for (std::size_t s = 0; s < sheets.size(); ++s) {
                QCOMPARE(read[qsizetype(s)].name, QString::fromStdString(sheets[s].name));
                const QString diff =
                    firstDifference(expectedRows(sheets[s]), read[qsizetype(s)].rows);
                QVERIFY2(diff.isEmpty(), qPrintable((useXlrd ? "xlrd: " : "freexl: ") + diff));
            }
        }
    }

private slots:
    // Each row is a list of sheets written to a new file, then checked by both readers and by
    // sheetNames.
    void newWorkbookReadsBack_data()
    {
        QTest::addColumn<std::vector<Sheet>>("sheets");
        QTest::newRow("text and numbers") << std::vector<Sheet>{
            makeSheet("매출", {{Cell(u"거래처"), Cell(u"금액")}, {Cell(u"본사"), Cell(125000.0)}})};
        // Empty rows, empty cells before a value, and a last row of two empty strings, which must
        // all keep their places.
        QTest::newRow("ragged rows, gaps and empty rows") << std::vector<Sheet>{
            makeSheet("Sheet1", {{},
                                 {Cell(), Cell(u"B2")},
                                 {Cell(1.0), Cell(), Cell(), Cell(u"D3")},
                                 {},
                                 {Cell(), Cell(), Cell(), Cell(), Cell(), Cell(5.0)},
                                 {Cell(u""), Cell(u"")}})};
        // Numbers just inside and just outside ±2^29, the smallest subnormal, 1e300, a third and
        // amounts with two decimals, which must all read back unchanged.
        QTest::newRow("amounts that need full precision") << std::vector<Sheet>{makeSheet(
            "금액", {{Cell(0.1), Cell(12.34), Cell(-0.5), Cell(1e300), Cell(5e-324)},
                     {Cell(536870911.0), Cell(536870912.0), Cell(-536870912.0), Cell(-536870913.0)},
                     {Cell(123456789.123), Cell(-98765.43), Cell(0.0), Cell(1.0 / 3.0)},
                     {Cell(5368709.12), Cell(-5368709.12), Cell(99999999999.0)}})};
        // The last cell holds a byte that is not valid UTF-8, passed through Cell::fromUtf8; the
        // export must still succeed and read back as expectedRows expects.
        QTest::newRow("latin-1 and mixed scripts") << std::vector<Sheet>{makeSheet(
            "Préférences", {{Cell(u"café"), Cell(u"ÿ"), Cell(u"日本語"), Cell(u"😀 emoji")},
                            {Cell::fromUtf8("bad \xff utf-8")}})};
        // The same text in several cells and sheets, and an empty third sheet.
        QTest::newRow("several sheets sharing strings") << std::vector<Sheet>{
            makeSheet("하나", {{Cell(u"같은 말"), Cell(u"같은 말")}}),
            makeSheet("둘", {{Cell(u"같은 말"), Cell(2.0)}}), makeSheet("empty", {})};
        // Two identical rows of kMaxColumns cells: odd columns hold their number, even ones "열"
        // and the last digit, so column 12 holds "열2".
        QTest::newRow("widest row") << [] {
            std::vector<Cell> row;
            for (int c = 0; c < int(xls::kMaxColumns); ++c)
                row.push_back(c % 2 ? Cell(double(c))
                                    : Cell(u"열" + std::u16string(1, u'0' + c % 10)));
            return std::vector<Sheet>{makeSheet("wide", {row, row})};
        }();
    }

    void newWorkbookReadsBack()
    {
        QFETCH(std::vector<Sheet>, sheets);
        QTemporaryDir dir;
        // A file name with Korean and a space checks that utf8 carries the path through.
        const QString path = dir.filePath(QStringLiteral("새 통합 문서.xls"));
        xls::exportSheets(utf8(path), sheets);
        verifyBothReaders(path, sheets);
        std::vector<std::string> names;
        for (const Sheet& s : sheets)
            names.push_back(s.name);
        // sheetNames must return the names in the order they were written.
        QCOMPARE(xls::sheetNames(utf8(path)), names);
    }

    // xlrd reports for each sheet whether it is selected and whether it is shown; only the first
    // of three sheets may be either.
    void onlyTheFirstSheetIsSelected()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xls"));
        xls::exportSheets(utf8(path), {makeSheet("a", {{Cell(1.0)}}), makeSheet("b", {{Cell(2.0)}}),
                                       makeSheet("c", {{Cell(3.0)}})});
        QList<ReadSheet> read;
        QList<bool> selected, shown;
        // selected and shown are filled with one flag per sheet, in sheet order.
        const QString error = readWithXlrd(path, read, &selected, &shown);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(selected, (QList<bool>{true, false, false}));
        QCOMPARE(shown, (QList<bool>{true, false, false}));
    }

    // NaN, infinity and minus infinity must each read back as the error cell that xlrd prints as
    // #ERROR 36, while the finite 1.0 stays a number.
    void nonFiniteNumbersBecomeNumErrors()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xls"));
        const double inf = std::numeric_limits<double>::infinity();
        xls::exportSheets(
            utf8(path), {makeSheet("a", {{Cell(std::nan("")), Cell(inf), Cell(-inf), Cell(1.0)}})});
        QList<ReadSheet> read;
        const QString error = readWithXlrd(path, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QVariant num = QStringLiteral("#ERROR 36"); // 0x24, #NUM!
        QCOMPARE(read[0].rows[0], (QList<QVariant>{num, num, num, 1.0}));
    }

    void headerOnlyListGoesToTheMiniStream()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("header.xls"));
        const std::vector<Sheet> sheets{makeSheet(
            "목록",
            {{Cell(u"번호"), Cell(u"사업장"), Cell(u"일자"), Cell(u"담당자"), Cell(u"금액")}})};
        xls::exportSheets(utf8(path), sheets);
        // In the compound-file header, offset 60 holds the first mini FAT sector, where 0xFFFFFFFE
        // marks an end of chain, that is none. Offset 64 holds the number of mini FAT sectors.
        const QByteArray file = fileBytes(path);
        // A mini allocation table exists only when a stream is in the mini stream.
        QVERIFY(headerField(file, 60) != 0xFFFFFFFEu);
        QVERIFY(headerField(file, 64) >= 1);
        verifyBothReaders(path, sheets);
    }

    void largeKoreanListNeedsDifat()
    {
        Sheet sheet;
        sheet.name = "매출 목록";
        sheet.rows.push_back({Cell(u"번호"), Cell(u"사업장"), Cell(u"일자"), Cell(u"시작"),
                              Cell(u"종료"), Cell(u"담당자"), Cell(u"매출"), Cell(u"할인"),
                              Cell(u"반품"), Cell(u"부가세"), Cell(u"경비"), Cell(u"합계"),
                              Cell(u"경비 내역")});
        // The heading plus salesRow(0) to salesRow(65532), 65,534 rows in all.
        for (int i = 0; sheet.rows.size() < 65534; ++i)
            sheet.rows.push_back(salesRow(i));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.xls"));
        xls::exportSheets(utf8(path), {sheet});

        // Offset 44 counts FAT sectors. The header itself lists at most 109 of them, so a count
        // above 109 needs DIFAT sectors, counted at offset 72 and starting at the sector named at
        // offset 68.
        const QByteArray file = fileBytes(path);
        QVERIFY2(headerField(file, 44) > 109,
                 qPrintable(QStringLiteral("%1 FAT sectors").arg(headerField(file, 44))));
        QVERIFY(headerField(file, 72) >= 1);
        QVERIFY(headerField(file, 68) != 0xFFFFFFFEu);

        QList<ReadSheet> read;
        const QString error = readWithFreexl(path, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].rows.size(), 65534);
        const QString diff = firstDifference(expectedRows(sheet), read[0].rows);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void fullSheetIsAcceptedAndOneRowMoreIsNot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.xls"));
        Sheet sheet;
        sheet.name = "full";
        // kMaxRows rows, all empty except the first and last, so the row count alone fills the
        // sheet.
        sheet.rows.resize(xls::kMaxRows);
        sheet.rows.back() = {Cell(u"마지막")};
        sheet.rows.front() = {Cell(u"처음")};
        xls::exportSheets(utf8(path), {sheet});
        QList<ReadSheet> read;
        QString error = readWithFreexl(path, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read[0].rows.size(), qsizetype(xls::kMaxRows));
        // The last cell must arrive in the last row, so empty rows keep their places.
        QCOMPARE(read[0].rows.back().value(0), QVariant(QStringLiteral("마지막")));

        // One row over kMaxRows must throw before any file is made under the new name.
        sheet.rows.emplace_back();
        QVERIFY_THROWS_EXCEPTION(xls::Error,
                                 xls::exportSheets(utf8(dir.filePath("over.xls")), {sheet}));
        QVERIFY(!QFile::exists(dir.filePath("over.xls")));
    }

    void longTextIsSplitAcrossContinueRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("32,767 Korean characters") << QString(32767, QChar(u'가'));
        QTest::newRow("32,767 ASCII characters") << QString(32767, QLatin1Char('x'));
        // A text that changes script partway, 9,000 ASCII letters then 23,767 Korean ones, 32,767
        // characters in all.
        QTest::newRow("Korean after an ASCII start")
            << QString(9000, QLatin1Char('a')) + QString(23767, QChar(u'한'));
        QTest::newRow("varied Korean") << [] {
            QString s;
            // Hangul syllables from U+AC00, stepping by 7 through the 11,172-syllable block: i = 2
            // gives U+AC0E.
            for (int i = 0; i < 32767; ++i)
                s.append(QChar(char16_t(0xAC00 + (i * 7) % 11172)));
            return s;
        }();
    }

    void longTextIsSplitAcrossContinueRecords()
    {
        QFETCH(QString, text);
        // The long text sits between two short cells. A second row holds its first 5,000 and last
        // 8,300 characters, so other texts come before and after the long one in the same file.
        const std::vector<Sheet> sheets{makeSheet(
            "long",
            {{Cell(u"앞"), Cell(text.toStdU16String()), Cell(u"뒤")},
             {Cell(text.left(5000).toStdU16String()), Cell(text.right(8300).toStdU16String())}})};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.xls"));
        xls::exportSheets(utf8(path), sheets);
        // libfreexl 1.0.6 reads past its buffer on UTF-16 strings continued
        // into a CONTINUE record (it does so on gnumeric's files as well), so
        // only xlrd checks these.
        verifyBothReaders(path, sheets, false);
    }

    void overlongTextIsCutTo32767Characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        // 40,000 characters keep the first 32,767. In the emoji row, 32,766 'a' are followed by
        // two surrogate pairs; the first pair would take units 32,767 and 32,768, so both emoji go
        // and 32,766 stay.
        QTest::newRow("Korean") << QString(40000, QChar(u'가')) << 32767;
        // A surrogate pair straddling the limit is dropped whole.
        QTest::newRow("emoji at the limit")
            << QString(32766, QLatin1Char('a')) + QStringLiteral("😀😀") << 32766;
    }

    void overlongTextIsCutTo32767Characters()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.xls"));
        xls::exportSheets(utf8(path), {makeSheet("cut", {{Cell(text.toStdU16String())}})});
        QList<ReadSheet> read;
        const QString error = readWithXlrd(path, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read[0].rows[0][0].toString(), text.left(kept));
    }

    void continuationSheetsRepeatTheTopRows()
    {
        Sheet list;
        list.name = "매출";
        // Two top rows, a title and a heading, then 140,000 data rows.
        list.rows.push_back({Cell(u"2024년 매출 목록")});
        list.rows.push_back({Cell(u"번호"), Cell(u"사업장"), Cell(u"금액")});
        const int dataRows = 140000;
        for (int i = 0; i < dataRows; ++i)
            list.rows.push_back({Cell(double(i)), Cell(i % 2 ? u"본사" : u"지점"), Cell(i * 10.5)});
        // A copy to compare against, since splitIntoSheets takes list by move.
        const Sheet original = list;

        // The two top rows are repeated on each continuation sheet. "매출2" is given as taken, so
        // the first part keeps 매출 and the continuations become 매출3 and 매출4.
        const std::vector<Sheet> parts = xls::splitIntoSheets(std::move(list), 2, {"매출2"});
        QCOMPARE(parts.size(), std::size_t(3));
        QCOMPARE(parts[0].name, std::string("매출"));
        QCOMPARE(parts[1].name, std::string("매출3"));
        QCOMPARE(parts[2].name, std::string("매출4"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("split.xls"));
        xls::exportSheets(utf8(path), parts);
        QList<ReadSheet> read;
        const QString error = readWithFreexl(path, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), 3);

        const auto expected = expectedRows(original);
        // seen counts the data rows of earlier sheets. After its two top rows, each sheet must
        // match the next slice of the original data.
        qsizetype seen = 0;
        for (const ReadSheet& sheet : read) {
            QVERIFY(sheet.rows.size() <= qsizetype(xls::kMaxRows));
            const QString top = firstDifference(expected.mid(0, 2), sheet.rows.mid(0, 2));
            QVERIFY2(top.isEmpty(), qPrintable(sheet.name + ": " + top));
            const QString diff =
                firstDifference(expected.mid(2 + seen, sheet.rows.size() - 2), sheet.rows.mid(2));
            QVERIFY2(diff.isEmpty(), qPrintable(sheet.name + ": " + diff));
            seen += sheet.rows.size() - 2;
        }
        // Every data row appears exactly once across the three sheets.
        QCOMPARE(seen, qsizetype(dataRows));
    }

    void listIsReadAsItIsWritten_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("names");
        // In a new workbook the list takes 목록 and continuation names. Added to a workbook, the
        // existing 목록 and 목록2 stay first and the list's parts take the next free names, 목록3 to
        // 목록5.
        QTest::newRow("new workbook") << false << QStringList{"목록", "목록2", "목록3"};
        QTest::newRow("added to a workbook")
            << true << QStringList{"목록", "목록2", "목록3", "목록4", "목록5"};
    }

    void listIsReadAsItIsWritten()
    {
        QFETCH(bool, existing);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xls"));
        if (existing)
            xls::exportSheets(utf8(path), {makeSheet("목록", {{Cell(u"기존")}}),
                                           makeSheet("목록2", {{Cell(2.0)}})});
        const std::size_t records = 140000;
        // The heading row plus 140,000 records; the 1 passed to exportList is the one heading row
        // repeated on each part.
        CountedRows list(records + 1);
        xls::exportList(utf8(path), "목록", list, 1);

        std::vector<std::string> written;
        for (const QString& name : names)
            written.push_back(utf8(name));
        QCOMPARE(xls::sheetNames(utf8(path)), written);
        // Measured, then written: every row twice, the heading on each part.
        const auto parts = qsizetype(records / (xls::kMaxRows - 1) + 1);
        QCOMPARE(list.reads.front(), int(2 * parts));
        QVERIFY(
            std::all_of(list.reads.begin() + 1, list.reads.end(), [](int n) { return n == 2; }));

        QList<ReadSheet> read;
        const QString error = readWithFreexl(path, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        std::size_t next = 1;
        // Only the last parts sheets belong to the list; any earlier ones are the workbook's
        // existing sheets.
        for (qsizetype s = read.size() - parts; s < read.size(); ++s) {
            Sheet expected = makeSheet("", {{Cell(u"번호"), Cell(u"사업장"), Cell(u"비고")}});
            // Rebuilds each part: the heading, then records in order until the sheet is full or
            // the records run out.
            while (expected.rows.size() < xls::kMaxRows && next <= records)
                expected.rows.push_back(CountedRows::rowOf(next++));
            const QString diff = firstDifference(expectedRows(expected), read[s].rows);
            QVERIFY2(diff.isEmpty(), qPrintable(read[s].name + ": " + diff));
        }
        // next ends one past the last record, so each record was found exactly once.
        QCOMPARE(next, records + 1);
    }

    void rowsThatChangeWhileWrittenAreRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xls"));
        CountedRows list(1000);
        // Row 500 differs on its second read. The export must fail with a message containing
        // "changed" and leave the folder empty.
        list.changedRow = 500;
        try {
            xls::exportList(utf8(path), "목록", list, 1);
            QFAIL("no error");
        } catch (const xls::Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("changed")), e.what());
        }
        QVERIFY(folderEntries(dir.path()).isEmpty());
    }

    void textsBeyondTheSharingBudgetAreWrittenPerCell()
    {
        // A text is shared by the cells that have it while the index of
        // texts seen has room: about 16 MiB of text, 256 of these. Later
        // texts are written for each cell, so memory stays bounded.
        const int unique = 300;
        // 32,000 copies of one letter and then the number, so text(27) is 32,000 'b' followed by
        // "27"; the number keeps all 300 texts distinct.
        auto text = [](int i) {
            return std::u16string(32000, char16_t(u'a' + i % 26)) +
                   QString::number(i).toStdU16String();
        };
        Sheet sheet = makeSheet("긴 글", {});
        // Two rounds, so each text is in two cells, 600 text cells in all.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < unique; ++i)
                sheet.rows.push_back({Cell(double(i)), Cell(text(i))});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.xls"));
        xls::exportSheets(utf8(path), {sheet});
        // freexl is left out, as for the long texts above.
        verifyBothReaders(path, {sheet}, false);
        const qint64 size = QFileInfo(path).size();
        // The file must exceed 340 times 32,000 bytes and stay under 600 times 32,000. Some texts
        // are therefore written again for their second cell, while others are shared.
        QVERIFY2(size > (unique + 40) * 32000, qPrintable(QString::number(size)));
        QVERIFY2(size < 2 * unique * 32000, qPrintable(QString::number(size)));
    }

    void sheetNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain") << "Sheet1" << true;
        QTest::newRow("Korean") << "매출 현황" << true;
        QTest::newRow("31 characters") << QString(31, QChar(u'가')) << true;
        QTest::newRow("32 characters") << QString(32, QLatin1Char('a')) << false;
        QTest::newRow("empty") << "" << false;
        // Each of these seven characters, placed between a and b, makes the name invalid.
        for (const char* c : {"[", "]", ":", "*", "?", "/", "\\"})
            QTest::newRow(qPrintable(QStringLiteral("contains %1").arg(c)))
                << QStringLiteral("a%1b").arg(c) << false;
        QTest::newRow("control character") << "a\tb" << false;
        QTest::newRow("leading apostrophe") << "'a" << false;
        QTest::newRow("trailing apostrophe") << "a'" << false;
        QTest::newRow("inner apostrophe") << "it's" << true;
        // The reserved name is refused in lower case as well.
        QTest::newRow("reserved History") << "history" << false;
        QTest::newRow("punctuation Excel allows") << "매출(2024) - #1 & 합계!" << true;
    }

    void sheetNameRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        // sheetNameError is empty for an allowed name and holds a message otherwise. exportSheets
        // must agree: it writes the allowed name and throws, creating nothing, for the others.
        QCOMPARE(xls::sheetNameError(utf8(name)).empty(), allowed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("n.xls"));
        if (allowed) {
            xls::exportSheets(utf8(path), {makeSheet(utf8(name), {{Cell(1.0)}})});
            QCOMPARE(xls::sheetNames(utf8(path)), std::vector<std::string>{utf8(name)});
        } else {
            QVERIFY_THROWS_EXCEPTION(xls::Error,
                                     xls::exportSheets(utf8(path), {makeSheet(utf8(name), {})}));
            QVERIFY(folderEntries(dir.path()).isEmpty());
        }
    }

    void uniqueSheetNames_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<std::vector<std::string>>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "매출" << std::vector<std::string>{"Sheet1"} << "매출";
        // A taken name gets the next free number. sheet1 clashes with SHEET1 and sheet2 with
        // Sheet2, so the result is sheet3 with the wanted spelling kept. 매출 and 매출2 being taken
        // gives 매출3.
        QTest::newRow("count up") << "Sheet1" << std::vector<std::string>{"Sheet1"} << "Sheet2";
        QTest::newRow("case-insensitive clash")
            << "sheet1" << std::vector<std::string>{"SHEET1", "Sheet2"} << "sheet3";
        QTest::newRow("no number yet")
            << "매출" << std::vector<std::string>{"매출", "매출2"} << "매출3";
        QTest::newRow("forbidden characters") << "a/b:c" << std::vector<std::string>{} << "a_b_c";
        QTest::newRow("apostrophes stripped")
            << "'quoted'" << std::vector<std::string>{} << "quoted";
        QTest::newRow("empty") << "" << std::vector<std::string>{} << "Sheet";
        // 40 characters are cut to 31, which is taken; for "2" to fit within 31, the base is cut
        // to 30.
        QTest::newRow("too long and taken")
            << QString(40, QChar(u'가'))
            << std::vector<std::string>{utf8(QString(31, QChar(u'가')))}
            << QString(30, QChar(u'가')) + "2";
        QTest::newRow("reserved") << "History" << std::vector<std::string>{} << "History2";
        // The case-insensitive clash covers Latin-1 letters: ÉTÉ clashes with été.
        QTest::newRow("Latin-1 case") << "ÉTÉ" << std::vector<std::string>{"été"} << "ÉTÉ2";
    }

    void uniqueSheetNames()
    {
        QFETCH(QString, wanted);
        QFETCH(std::vector<std::string>, taken);
        QFETCH(QString, expected);
        const std::string name = xls::uniqueSheetName(utf8(wanted), taken);
        QCOMPARE(QString::fromStdString(name), expected);
        // Every name produced must itself pass sheetNameError.
        QVERIFY(xls::sheetNameError(name).empty());
    }

    void invalidRequestsAreRefusedBeforeWriting_data()
    {
        QTest::addColumn<std::vector<Sheet>>("sheets");
        QTest::addColumn<QString>("message");
        // Each row pairs a request with a part of the message it must be refused with.
        QTest::newRow("no sheets") << std::vector<Sheet>{} << "no sheets";
        QTest::newRow("duplicate names ignoring case")
            << std::vector<Sheet>{makeSheet("Sheet1", {}), makeSheet("SHEET1", {})}
            << "already has";
        QTest::newRow("invalid name")
            << std::vector<Sheet>{makeSheet("a?b", {})} << "cannot be used";
        QTest::newRow("too many rows") << [] {
            Sheet s = makeSheet("rows", {});
            s.rows.resize(xls::kMaxRows + 1);
            return std::vector<Sheet>{s};
        }() << "65,536";
        QTest::newRow("too many columns") << [] {
            std::vector<Cell> row(xls::kMaxColumns + 1);
            row.back() = Cell(1.0);
            return std::vector<Sheet>{makeSheet("cols", {row})};
        }() << "256 columns";
    }

    void invalidRequestsAreRefusedBeforeWriting()
    {
        QFETCH(std::vector<Sheet>, sheets);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.xls"));
        try {
            xls::exportSheets(utf8(path), sheets);
            QFAIL("no error");
        } catch (const xls::Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
        // The folder must stay empty: a refused request creates no file at all, temporary ones
        // included.
        QVERIFY(folderEntries(dir.path()).isEmpty());
    }

    void failedWriteLeavesTargetUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.xls"));
        xls::exportSheets(utf8(path), {makeSheet("기존", {{Cell(u"원래 내용")}})});
        const QByteArray before = fileBytes(path);

        const Sheet big = salesSheet("큰 시트", 20000);

        // The process may not write files over 64 KiB: the export fails
        // halfway through writing, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ stays ignored for the rest of the run; only the file-size limit, kept in old, is
        // restored.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        QString message;
        try {
            xls::exportSheets(utf8(path), {big});
        } catch (const xls::Error& e) {
            message = QString::fromUtf8(e.what());
        }
        // A second export to a new name, so that both replacing a file and creating one meet the
        // limit.
        try {
            xls::exportSheets(utf8(dir.filePath("new.xls")), {big});
        } catch (const xls::Error&) {
            message += QStringLiteral(" / second failed too");
        }
        // The limit is restored before any check, so a failing check does not leave it in force
        // for later tests.
        setrlimit(RLIMIT_FSIZE, &old);

        // The first message must come from the replacing export, and the second export must have
        // thrown as well.
        QVERIFY2(message.endsWith(" / second failed too"), qPrintable(message));
        QVERIFY2(message.startsWith("Could not export"), qPrintable(message));
        QCOMPARE(fileBytes(path), before);
        // keep.xls is byte for byte as before, and nothing is left beside it.
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("keep.xls")});
    }

    void killedExportLeavesNoFile_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a workbook") << true;
    }

    void killedExportLeavesNoFile()
    {
        QFETCH(bool, replacing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xls"));
        if (replacing)
            xls::exportSheets(utf8(path), {makeSheet("기존", {{Cell(u"원래 내용")}})});
        const QByteArray before = fileBytes(path);
        const QStringList entries = folderEntries(dir.path());
        const Sheet big = salesSheet("목록", 20000);

        // The kernel kills the child half-way through writing: past 256 KiB
        // a process gets SIGXFSZ, which ends it without a chance to clean up.
        const ChildResult child = inChild([&] {
            // The child inherits the ignored SIGXFSZ from failedWriteLeavesTargetUntouched, so it
            // is reset to its default here. Core dumps are turned off, so the kill writes no core
            // file.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            rlimit size{};
            ::getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = 256 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &size);
            xls::exportSheets(utf8(path), {big});
            return std::string("finished");
        });
        // If the child was not killed, its output, "finished" or an error message, shows what
        // happened.
        QVERIFY2(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGXFSZ,
                 qPrintable(child.output));
        // The folder listing and the target must match their state before the kill: nothing
        // half-written stays under any name.
        QCOMPARE(folderEntries(dir.path()), entries);
        QCOMPARE(fileBytes(path), before);
    }

    void targetThatCannotBeWrittenIsRefused_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        // Each situation pairs with a part of the error message the child must report.
        QTest::newRow("read-only file of another user") << "other user"
                                                        << "Permission denied";
        QTest::newRow("immutable file") << "immutable"
                                        << "Operation not permitted";
        QTest::newRow("file with a second hard link") << "hard link"
                                                      << "hard links";
    }

    void targetThatCannotBeWrittenIsRefused()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Anyone may make files in the folder, as in a shared one.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        const QString path = dir.filePath(QStringLiteral("장부.xls"));
        const QString link = dir.filePath(QStringLiteral("장부 사본.xls"));
        xls::exportSheets(utf8(path), {makeSheet("기존", {{Cell(u"원래 내용")}})});
        const QByteArray before = fileBytes(path);
        if (situation == "other user") {
            // Only read permission is left, for owner, group and others.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        } else if (situation == "immutable") {
            // Setting the flag needs filesystem support and privileges, so the case is skipped
            // where it fails.
            if (!setImmutable(path, true))
                QSKIP("the immutable flag cannot be set here");
        } else {
            // A second name for the same file, which must also keep the old bytes.
            QVERIFY(::link(QFile::encodeName(path).constData(),
                           QFile::encodeName(link).constData()) == 0);
        }
        const QStringList entries = folderEntries(dir.path());

        // The export runs in a child so that dropping privileges leaves the test process
        // unchanged. The output is the export's error message, or "written" if nothing refused it.
        const ChildResult child = inChild([&] {
            // Root writes any file, so the export runs as nobody.
            if (situation == "other user" && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                return std::string("cannot drop root's privileges");
            xls::exportSheets(utf8(path), {makeSheet("추가", {{Cell(1.0)}})});
            return std::string("written");
        });
        // The flag is cleared before the checks, so a failing check still leaves a file the
        // temporary folder can remove.
        if (situation == "immutable")
            setImmutable(path, false);
        QVERIFY2(child.output.contains(message), qPrintable(child.output));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(folderEntries(dir.path()), entries);
        if (situation == "hard link")
            QCOMPARE(fileBytes(link), before);
    }

    void hiddenFileTakesTheTargetsPlaceOnlyWhenComplete()
    {
        // Where the filesystem has no unnamed files, the export is written
        // to a hidden file beside the target.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xls"));
        const std::filesystem::path target(path.toStdString());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // The old target gets mode 0640, which is checked later on the file that replaces it.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        {
            // While the output is open, the folder holds the target and one other entry, the file
            // being written.
            xls::detail::OutputFile out(target, false);
            out.write("new", 3);
            QCOMPARE(folderEntries(dir.path()).size(), 2);
        }
        // Destroyed without commit, the other entry is gone and the target still holds "old".
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("a.xls")});
        QCOMPARE(fileBytes(path), QByteArray("old"));
        {
            xls::detail::OutputFile out(target, false);
            out.write("new", 3);
            // commit puts the written bytes in the target's place under its name.
            out.commit();
        }
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("a.xls")});
        QCOMPARE(fileBytes(path), QByteArray("new"));
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The replacement keeps the old target's permission bits.
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
    }

    void staleHiddenFilesAreRemoved()
    {
        QTemporaryDir dir;
        // Makes a file whose modification time lies hoursOld hours in the past.
        auto make = [&](const char* name, int hoursOld) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half an export");
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * hoursOld),
                                  QFileDevice::FileModificationTime));
        };
        make(".매출.xls.0123456789abcdef.tmp", 2); // left by a killed export
        make(".list.xls.fedcba9876543210.tmp", 0); // an export still writing
        make("notes.0123456789abcdef.tmp", 2);     // not hidden: not ours
        make(".list.xls.0123456789ABCDEF.tmp", 2); // not how ours are named
        // An export into the folder runs the cleanup of leftover hidden files.
        xls::exportSheets(utf8(dir.filePath(QStringLiteral("new.xls"))), {makeSheet("a", {})});
        // Only the two-hour-old hidden file with lowercase hex is removed. The fresh one, the
        // unhidden one and the one with upper-case hex all stay.
        QStringList expected{QStringLiteral(".list.xls.0123456789ABCDEF.tmp"),
                             QStringLiteral(".list.xls.fedcba9876543210.tmp"),
                             QStringLiteral("new.xls"),
                             QStringLiteral("notes.0123456789abcdef.tmp")};
        QStringList entries = folderEntries(dir.path());
        entries.sort();
        QCOMPARE(entries, expected);
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // Two folder levels are missing. The export must throw rather than create them, leaving
        // dir empty.
        const QString path = dir.filePath(QStringLiteral("missing/folder/x.xls"));
        QVERIFY_THROWS_EXCEPTION(xls::Error, xls::exportSheets(utf8(path), {makeSheet("a", {})}));
        QVERIFY(folderEntries(dir.path()).isEmpty());
    }
};

// QTEST_MAIN supplies a main that runs every private slot, each _data slot feeding rows to its
// test. The moc include is needed because the QObject class is declared in this .cpp.
QTEST_MAIN(WorkbookTest)
#include "tst_workbook.moc"
