// Adding sheets to existing workbooks, ours and gnumeric's, and refusing
// files that cannot be extended safely.

#include "XlsTestSupport.h"

#include "xls/Biff.h"
#include "xls/Buffer.h"
#include "xls/CompoundFile.h"
#include "xls/OutputFile.h"
#include "xls/Workbook.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace xlstest;
using xls::Cell;
using xls::Sheet;
namespace d = xls::detail;
namespace biff = xls::detail::biff;

namespace {

// Copies the file bytes into the byte-vector form the xls detail API reads.
std::vector<std::uint8_t> toVector(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Rewrites the Workbook stream of the file at `path` through `edit`, keeping
// the container otherwise as it is.
void editWorkbookStream(const QString& path,
                        const std::function<void(std::vector<std::uint8_t>&)>& edit)
{
    // Joins the Workbook entry's pieces into one contiguous stream, so edit can insert, cut or
    // overwrite freely. The result is stored back as a single piece and the whole container is
    // written again. The file must hold a root-level Workbook entry, because the index from
    // findInRoot is used directly.
    const auto bytes = toVector(fileBytes(path));
    d::CompoundFile file = d::readCompoundFile(bytes);
    const std::size_t wb = file.findInRoot(u"Workbook");
    std::vector<std::uint8_t> stream;
    for (const auto& piece : file.entries[wb].pieces)
        stream.insert(stream.end(), piece.begin(), piece.end());
    edit(stream);
    file.entries[wb].pieces = {stream};
    d::OutputFile out{std::filesystem::path(path.toStdString())};
    d::writeCompoundFile(out, file.entries);
    out.commit();
}

// Same joining as editWorkbookStream, read-only; used to snapshot the stream before and after an
// append.
std::vector<std::uint8_t> workbookStream(const QString& path)
{
    const auto bytes = toVector(fileBytes(path));
    const d::CompoundFile file = d::readCompoundFile(bytes);
    std::vector<std::uint8_t> stream;
    for (const auto& piece : file.entries[file.findInRoot(u"Workbook")].pieces)
        stream.insert(stream.end(), piece.begin(), piece.end());
    return stream;
}

// Every stream but the workbook, by name.
QMap<QString, QByteArray> otherStreams(const QString& path)
{
    const auto bytes = toVector(fileBytes(path));
    const d::CompoundFile file = d::readCompoundFile(bytes);
    QMap<QString, QByteArray> out;
    for (const d::Entry& e : file.entries) {
        if (e.kind != d::EntryKind::Stream || e.name == u"Workbook")
            continue;
        QByteArray data;
        for (const auto& piece : e.pieces)
            data.append(reinterpret_cast<const char*>(piece.data()), qsizetype(piece.size()));
        out.insert(QString::fromStdU16String(e.name), data);
    }
    return out;
}

// Stops at the first EOF, the end of the globals, so only the globals' BOUNDSHEET records are
// seen, in sheet order. The first four bytes of each are the stream offset of that sheet's BOF.
std::vector<std::uint32_t> sheetPositions(const std::vector<std::uint8_t>& stream)
{
    std::vector<std::uint32_t> out;
    biff::RecordReader reader(stream);
    biff::Record r;
    while (reader.next(r) && r.type != biff::kEof)
        if (r.type == biff::kBoundSheet)
            out.push_back(d::Buffer::read32(r.data.data()));
    return out;
}

// Compares a sheet substream before and after an append: the same records
// with the same bytes, except INDEX positions, which move with the sheet, and
// the WINDOW2 selection flags.
QString substreamDifference(const std::vector<std::uint8_t>& before, std::uint32_t oldAt,
                            const std::vector<std::uint8_t>& after, std::uint32_t newAt)
{
    // Each reader starts at its sheet's BOF, so the sheet may sit at a different offset in each
    // stream.
    biff::RecordReader a(before, oldAt), b(after, newAt);
    biff::Record ra, rb;
    // The first record read is the sheet's BOF and raises depth to 1. A nested BOF/EOF pair, such
    // as an embedded chart, raises and lowers it. The loop ends at the EOF that brings depth back
    // to 0.
    int depth = 0;
    do {
        if (!a.next(ra) || !b.next(rb))
            return QStringLiteral("substream ends early");
        // A changed type or length fails at once, before any byte comparison.
        if (ra.type != rb.type || ra.data.size() != rb.data.size())
            return QStringLiteral("record %1 became %2").arg(ra.type, 0, 16).arg(rb.type, 0, 16);
        std::vector<std::uint8_t> x(ra.data.begin(), ra.data.end()),
            y(rb.data.begin(), rb.data.end());
        if (ra.type == biff::kIndex) {
            // From byte 12 on, every four-byte field is treated as a stream position. Each nonzero
            // one must move by the sheet's shift; e.g. old 5000 with the sheet moved from 4000 to
            // 9000 must read 10000. The old value is then copied into y so the byte comparison
            // below ignores it.
            for (std::size_t at = 12; at + 4 <= x.size(); at += 4) {
                const std::uint32_t old = d::Buffer::read32(&x[at]);
                if (old != 0 && d::Buffer::read32(&y[at]) != old - oldAt + newAt)
                    return QStringLiteral("INDEX position not moved with the sheet");
                d::Buffer::put32(&y[at], old);
            }
        }
        // Only the sheet's own WINDOW2 at depth 1 is masked, not one inside a nested substream.
        // Clearing those bits on both sides lets the selection change while every other flag must
        // match.
        if (ra.type == biff::kWindow2 && depth == 1) {
            x[1] &= ~0x06;
            y[1] &= ~0x06;
        }
        if (x != y)
            return QStringLiteral("record %1 at %2 changed").arg(ra.type, 0, 16).arg(ra.offset);
        // Depth is updated after the comparison, so the opening BOF is compared before it counts.
        if (ra.type == biff::kBof)
            ++depth;
        if (ra.type == biff::kEof)
            --depth;
    } while (depth > 0);
    return {};
}

// A workbook of ours with a document-properties stream of `size` bytes whose
// last sector is moved to the end of the file, as other writers lay files
// out. Returns the file's bytes and how many bytes of that sector are used.
QByteArray workbookEndingInAStream(const QString& path, std::size_t size, qsizetype& usedInLast)
{
    // The new stream is written by our own container writer first; the raw bytes are then patched
    // so its last sector sits at the end of the file.
    Sheet s = makeSheet("Sheet1", {{Cell(u"속성")}});
    xls::exportSheets(utf8(path), {s});
    const auto original = toVector(fileBytes(path));
    d::CompoundFile file = d::readCompoundFile(original);
    const std::vector<std::uint8_t> properties(size, 0xA5);
    d::Entry entry;
    entry.name = u"\x05DocumentSummaryInformation";
    entry.pieces.push_back(properties);
    // The new entry becomes a child of the root, entry 0, by its index in the entry list.
    file.entries[0].children.push_back(file.entries.size());
    file.entries.push_back(entry);
    {
        d::OutputFile out{std::filesystem::path(path.toStdString())};
        d::writeCompoundFile(out, file.entries);
        out.commit();
    }

    QByteArray bytes = fileBytes(path);
    auto at = [&](qsizetype offset) {
        return reinterpret_cast<std::uint8_t*>(bytes.data()) + offset;
    };
    // FAT sector numbers are listed in the header from offset 76, and each 512-byte FAT sector
    // holds 128 four-byte links. Sector n starts at file offset (n + 1) * 512 because the header
    // fills the first 512 bytes. E.g. sector 130 uses the FAT sector listed at offset 80, link 2.
    auto fatEntry = [&](std::uint32_t sector) {
        const std::uint32_t fatSector = d::Buffer::read32(at(76 + 4 * (sector / 128)));
        return (qsizetype(fatSector) + 1) * 512 + 4 * (sector % 128);
    };
    // The entry is the last in the directory's first sector.
    const qsizetype dirEntry = (qsizetype(d::Buffer::read32(at(48))) + 1) * 512 + 128 * 2;
    std::uint32_t previous = 0xFFFFFFFE;
    std::uint32_t last = d::Buffer::read32(at(dirEntry + 116));
    // Follows the chain to the sector marked end-of-chain, keeping the link before it so that link
    // can be redirected.
    while (d::Buffer::read32(at(fatEntry(last))) != 0xFFFFFFFE) {
        previous = last;
        last = d::Buffer::read32(at(fatEntry(last)));
    }
    // The file holds (size - 512) / 512 sectors, so the one appended next takes exactly that
    // index.
    const auto moved = std::uint32_t((bytes.size() - 512) / 512);
    bytes.append(bytes.mid((qsizetype(last) + 1) * 512, 512));
    // The previous link now points at the copy, the copy ends the chain, and the old last sector
    // is marked free, so the stream's content is unchanged.
    d::Buffer::put32(at(fatEntry(previous)), moved);
    d::Buffer::put32(at(fatEntry(moved)), 0xFFFFFFFE);
    d::Buffer::put32(at(fatEntry(last)), 0xFFFFFFFF);
    // E.g. size 5000 leaves 5000 % 512 = 392 bytes used in the last sector.
    usedInLast = qsizetype(size % 512);
    return bytes;
}

std::vector<Sheet> newSheets()
{
    // 301 rows. Every third row, starting at i = 0, gets its own name by shifting the Hangul
    // character by i; the others repeat one word. This mixes new and repeated shared strings.
    Sheet a = makeSheet("추가 목록", {{Cell(u"번호"), Cell(u"사업장"), Cell(u"금액")}});
    for (int i = 0; i < 300; ++i)
        a.rows.push_back({Cell(double(i)),
                          Cell(i % 3 ? u"본사" : u"새 지점 " + std::u16string(1, u'가' + i)),
                          Cell(i * 1000.25)});
    // "shared text" also appears in several source workbooks, and the empty middle cell checks
    // that a blank within a row reads back blank.
    Sheet b = makeSheet("Added", {{Cell(u"a"), Cell(u"이름"), Cell(u"shared text")},
                                  {Cell(u"x"), Cell(), Cell(42.0)}});
    return {a, b};
}

} // namespace

// Each test builds or damages a workbook in a temporary folder, appends sheets with
// xls::exportSheets, and checks the result with both external readers and at byte level.
class AppendTest : public QObject
{
    Q_OBJECT

private:
    // One folder for all tests except those that need a listing of their own; makeSource removes
    // its target first, so data rows do not see each other's files.
    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    void requireSsconvert()
    {
        if (ssconvertPath().isEmpty())
            QSKIP("ssconvert (gnumeric) is not installed");
    }

    // Makes the workbook a test row names, returning its path.
    QString makeSource(const QString& kind)
    {
        const QString target = path(kind + QStringLiteral(".xls"));
        QFile::remove(target);
        // 2001 rows plus a second sheet, so the workbook stream spans many sectors and has more
        // than one sheet substream.
        if (kind == QLatin1String("own")) {
            Sheet s = makeSheet("Sheet1", {{Cell(u"shared text"), Cell(u"기존")}});
            for (int i = 0; i < 2000; ++i)
                s.rows.push_back(salesRow(i));
            xls::exportSheets(utf8(target), {s, makeSheet("둘째", {{Cell(2.0)}})});
            return target;
        }
        // Kept tiny so the workbook stream is stored in the container's mini stream.
        if (kind == QLatin1String("own small")) {
            xls::exportSheets(utf8(target), {makeSheet("Sheet1", {{Cell(u"작은 파일")}})});
            return target;
        }
        // Every other kind needs gnumeric; each CSV added through csv() becomes one sheet named
        // after the file.
        requireSsconvert();
        QStringList csvs;
        auto csv = [&](const QString& name, const QList<QStringList>& rows) {
            const QString file = path(name + QStringLiteral(".csv"));
            writeCsv(file, rows);
            csvs << file;
        };
        if (kind == QLatin1String("gnumeric one sheet")) {
            csv(QStringLiteral("one"),
                {{"이름", "금액"}, {"홍길동", "1500"}, {"shared text", "2.5"}});
        } else if (kind == QLatin1String("gnumeric Korean sheet names")) {
            csv(QStringLiteral("매출"), {{"사업장", "금액"}, {"본사", "100"}});
            csv(QStringLiteral("경비 내역"), {{"내역", "금액"}, {"교통비", "12000"}});
            csv(QStringLiteral("Third"), {{"x"}});
        } else if (kind == QLatin1String("gnumeric long string table")) {
            QList<QStringList> rows;
            for (int i = 0; i < 3000; ++i)
                rows.append({QStringLiteral("고유 문자열 %1 입니다").arg(i),
                             QStringLiteral("text %1").arg(i), QString::number(i)});
            rows.append({QString(5000, QChar(u'긴'))});
            csv(QStringLiteral("strings"), rows);
            csv(QStringLiteral("second"), {{"a", "b"}});
        }
        // qFatal ends the whole test run, not just this row.
        if (!convertWithSsconvert(csvs, target))
            qFatal("ssconvert failed for %s", qPrintable(kind));
        return target;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void appendKeepsExistingSheets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("own workbook") << "own";
        QTest::newRow("own workbook in the mini stream") << "own small";
        QTest::newRow("gnumeric, one sheet") << "gnumeric one sheet";
        QTest::newRow("gnumeric, several Korean sheet names") << "gnumeric Korean sheet names";
        QTest::newRow("gnumeric, string table with CONTINUE records")
            << "gnumeric long string table";
    }

    void appendKeepsExistingSheets()
    {
        QFETCH(QString, kind);
        // Snapshots sheets from both readers, sheet names and every other stream before the
        // append, so each can be compared afterwards.
        const QString file = makeSource(kind);
        QList<ReadSheet> before, beforeXlrd;
        QString error = readWithFreexl(file, before);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = readWithXlrd(file, beforeXlrd);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto oldStream = workbookStream(file);
        const auto oldStreams = otherStreams(file);
        const std::vector<std::string> oldNames = xls::sheetNames(utf8(file));

        const std::vector<Sheet> added = newSheets();
        xls::exportSheets(utf8(file), added);

        std::vector<std::string> names = oldNames;
        for (const Sheet& s : added)
            names.push_back(s.name);
        QCOMPARE(xls::sheetNames(utf8(file)), names);
        QCOMPARE(otherStreams(file), oldStreams);
        // The append must leave no temporary file behind in the folder.
        QCOMPARE(folderEntries(dir_.path()).filter(QStringLiteral(".tmp")), QStringList());

        QList<bool> selected, shown;
        // selected and shown are only filled on the xlrd pass; freexl has no equivalent.
        for (const bool useXlrd : {false, true}) {
            QList<ReadSheet> after;
            error = useXlrd ? readWithXlrd(file, after, &selected, &shown)
                            : readWithFreexl(file, after);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const QList<ReadSheet>& old = useXlrd ? beforeXlrd : before;
            // Old sheets are compared with what the same reader saw before; added sheets are
            // compared with what was written.
            QCOMPARE(after.size(), old.size() + qsizetype(added.size()));
            for (qsizetype s = 0; s < old.size(); ++s) {
                const QString diff = firstDifference(old[s].rows, after[s].rows);
                QVERIFY2(diff.isEmpty(), qPrintable(old[s].name + ": " + diff));
            }
            for (std::size_t s = 0; s < added.size(); ++s) {
                const QString diff =
                    firstDifference(expectedRows(added[s]), after[old.size() + qsizetype(s)].rows);
                QVERIFY2(diff.isEmpty(), qPrintable((useXlrd ? "xlrd: " : "freexl: ") + diff));
            }
        }
        // After the append exactly the first sheet is selected and shown.
        QList<bool> firstOnly(selected.size(), false);
        firstOnly[0] = true;
        QCOMPARE(selected, firstOnly);
        QCOMPARE(shown, firstOnly);

        const auto newStream = workbookStream(file);
        const auto oldAt = sheetPositions(oldStream);
        const auto newAt = sheetPositions(newStream);
        // Old sheets must keep their bytes apart from moved positions and selection; the new
        // offsets come from the rewritten BOUNDSHEET records.
        for (std::size_t s = 0; s < oldAt.size(); ++s) {
            const QString diff = substreamDifference(oldStream, oldAt[s], newStream, newAt[s]);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(s) + diff));
        }
    }

    void shownSheetIsAVisibleOne_data()
    {
        QTest::addColumn<QList<int>>("hidden"); // sheet: 1 hidden, 2 very hidden
        QTest::addColumn<int>("shown");
        QTest::newRow("first sheet hidden") << QList<int>{1, 0} << 1;
        QTest::newRow("first sheet very hidden") << QList<int>{2, 0} << 1;
        QTest::newRow("every existing sheet hidden") << QList<int>{1, 1} << 2;
    }

    void shownSheetIsAVisibleOne()
    {
        QFETCH(QList<int>, hidden);
        QFETCH(int, shown);
        const QString file = makeSource(QStringLiteral("own"));
        // In each BOUNDSHEET the four header bytes and the four-byte position come first, so
        // offset + 8 is the visibility byte; hidden gives one value per existing sheet.
        editWorkbookStream(file, [&](std::vector<std::uint8_t>& s) {
            biff::RecordReader reader(s);
            biff::Record r;
            int sheet = 0;
            while (reader.next(r) && r.type != biff::kEof)
                if (r.type == biff::kBoundSheet)
                    s[r.offset + 4 + 4] = std::uint8_t(hidden[sheet++]);
        });
        xls::exportSheets(utf8(file), newSheets());

        QList<ReadSheet> read;
        QList<bool> selected, active;
        const QString error = readWithXlrd(file, read, &selected, &active);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QList<bool> only(read.size(), false);
        // The expected sheet is the first visible one; when both old sheets are hidden it is index
        // 2, the first added sheet.
        only[shown] = true;
        QCOMPARE(selected, only);
        QCOMPARE(active, only);
        const auto stream = workbookStream(file);
        biff::RecordReader reader(stream);
        biff::Record r;
        // Stops at the first WINDOW1; bytes 10 and 11 of its data hold the active tab index.
        while (reader.next(r) && r.type != biff::kWindow1) {
        }
        QCOMPARE(int(d::Buffer::read16(r.data.data() + 10)), shown); // active tab
    }

    void appendingTwiceKeepsEverything()
    {
        // The second append reads a file our own writer has already extended.
        const QString file = makeSource(QStringLiteral("own small"));
        const std::vector<Sheet> first{makeSheet("두번째", {{Cell(u"둘"), Cell(2.0)}})};
        const std::vector<Sheet> second{makeSheet("세번째", {{Cell(u"셋"), Cell(u"둘")}})};
        xls::exportSheets(utf8(file), first);
        xls::exportSheets(utf8(file), second);
        QList<ReadSheet> read;
        const QString error = readWithXlrd(file, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[0].rows, (QList<QList<QVariant>>{{QStringLiteral("작은 파일")}}));
        QVERIFY(firstDifference(expectedRows(first[0]), read[1].rows).isEmpty());
        QVERIFY(firstDifference(expectedRows(second[0]), read[2].rows).isEmpty());
    }

    void workbookStreamNamedBookIsExtended()
    {
        // Excel 5.0/95's stream name, holding an Excel 97-2003 workbook.
        const QString file = makeSource(QStringLiteral("own small"));
        {
            // Only the directory name changes; the stream's content stays a BIFF8 workbook.
            const auto bytes = toVector(fileBytes(file));
            d::CompoundFile container = d::readCompoundFile(bytes);
            container.entries[container.findInRoot(u"Workbook")].name = u"Book";
            d::OutputFile out{std::filesystem::path(file.toStdString())};
            d::writeCompoundFile(out, container.entries);
            out.commit();
        }
        const std::vector<Sheet> added = newSheets();
        xls::exportSheets(utf8(file), added);
        QList<ReadSheet> read;
        const QString error = readWithXlrd(file, read);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[0].rows, (QList<QList<QVariant>>{{QStringLiteral("작은 파일")}}));
        // added[1] is "Added", third in the book after the one old sheet.
        QVERIFY(firstDifference(expectedRows(added[1]), read[2].rows).isEmpty());
    }

    void nameClashWithAnExistingSheetIsRefused()
    {
        const QString file = makeSource(QStringLiteral("own small"));
        const QByteArray before = fileBytes(file);
        try {
            // "SHEET1" differs from the existing "Sheet1" only in case and must be refused, with
            // the file left byte for byte as it was.
            xls::exportSheets(utf8(file), {makeSheet("SHEET1", {{Cell(1.0)}})});
            QFAIL("no error");
        } catch (const xls::Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("already has a sheet named"), e.what());
        }
        QCOMPARE(fileBytes(file), before);
        // uniqueSheetName picks the next free name, "Sheet2", and an append under that name
        // succeeds.
        const std::string free = xls::uniqueSheetName("Sheet1", xls::sheetNames(utf8(file)));
        QCOMPARE(free, std::string("Sheet2"));
        xls::exportSheets(utf8(file), {makeSheet(free, {{Cell(1.0)}})});
    }

    void unusableFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain text") << "text"
                                    << "not an Excel 97-2003 workbook";
        QTest::newRow("empty file") << "empty"
                                    << "not an Excel 97-2003 workbook";
        QTest::newRow("Excel 5.0/95 Book stream") << "biff5"
                                                  << "Excel 5.0/95";
        QTest::newRow("encrypted") << "filepass"
                                   << "password";
        QTest::newRow("cut in half") << "truncated"
                                     << "damaged";
        QTest::newRow("allocation chain loops") << "fat loop"
                                                << "loops";
        QTest::newRow("directory tree loops") << "directory loop"
                                              << "loops";
        QTest::newRow("sheet position past the end") << "sheet position"
                                                     << "sheet is missing";
        QTest::newRow("string table announces too many strings") << "sst count"
                                                                 << "shared string";
        QTest::newRow("globals never end") << "no eof"
                                           << "damaged";
        QTest::newRow("compound file without a workbook") << "no workbook"
                                                          << "not an Excel 97-2003";
    }

    void unusableFilesAreRefusedUntouched()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        // A folder per row, so the listing checked at the end holds only this row's files.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("대상.xls"));
        auto own = [&](int rows) {
            Sheet s = makeSheet("Sheet1", {});
            for (int i = 0; i < rows; ++i)
                s.rows.push_back(salesRow(i));
            xls::exportSheets(utf8(file), {s});
        };
        if (damage == "text") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("번호,금액\n1,2\n");
        } else if (damage == "empty") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (damage == "biff5") {
            // Gnumeric's BIFF7 exporter writes the older format the row's message names.
            requireSsconvert();
            const QString csv = folder.filePath(QStringLiteral("a.csv"));
            writeCsv(csv, {{"a", "1"}});
            QVERIFY(
                convertWithSsconvert({csv}, file, QStringLiteral("Gnumeric_Excel:excel_biff7")));
            QFile::remove(csv);
        } else if (damage == "filepass") {
            own(10);
            editWorkbookStream(file, [](std::vector<std::uint8_t>& s) {
                // RC4 encryption header right after the globals' BOF.
                const std::uint8_t filePass[] = {0x2F, 0x00, 0x06, 0x00, 0x01,
                                                 0x00, 0x01, 0x00, 0x01, 0x00};
                // The inserted record sits right after the globals' BOF, where a reader meets it
                // before anything else.
                s.insert(s.begin() + 20, std::begin(filePass), std::end(filePass));
            });
        } else if (damage == "truncated") {
            // 3000 rows make the file large enough that halving it cuts into its streams.
            own(3000);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        } else if (damage == "fat loop" || damage == "directory loop") {
            own(3000);
            QByteArray bytes = fileBytes(file);
            auto field = [&](qsizetype at) {
                return d::Buffer::read32(reinterpret_cast<const std::uint8_t*>(bytes.constData()) +
                                         at);
            };
            auto set = [&](qsizetype at, std::uint32_t v) {
                d::Buffer::put32(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, v);
            };
            if (damage == "fat loop") {
                // The workbook stream starts at sector 0: make its chain point back there.
                const qsizetype fat = (qsizetype(field(76)) + 1) * 512;
                set(fat + 4 * 5, 0);
            } else {
                // Entry 1 starts 128 bytes into the first directory sector; offset 68 of an entry
                // is its left sibling.
                const qsizetype dir = (qsizetype(field(48)) + 1) * 512;
                set(dir + 128 + 68, 1); // the workbook entry is its own left sibling
            }
            // The damaged bytes are written directly, without going through the container writer.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (damage == "sheet position") {
            own(10);
            editWorkbookStream(file, [](std::vector<std::uint8_t>& s) {
                biff::RecordReader reader(s);
                biff::Record r;
                while (reader.next(r))
                    if (r.type == biff::kBoundSheet)
                        d::Buffer::put32(s.data() + r.offset + 4, 0x00FFFFFF);
            });
        } else if (damage == "sst count") {
            own(10);
            editWorkbookStream(file, [](std::vector<std::uint8_t>& s) {
                biff::RecordReader reader(s);
                biff::Record r;
                while (reader.next(r))
                    if (r.type == biff::kSst)
                        d::Buffer::put32(s.data() + r.offset + 8, 1000000);
            });
        } else if (damage == "no eof") {
            own(10);
            editWorkbookStream(file, [](std::vector<std::uint8_t>& s) {
                // Cut the stream just before the globals' EOF record.
                biff::RecordReader reader(s);
                biff::Record r;
                while (reader.next(r) && r.type != biff::kEof) {
                }
                // Dropping the EOF and everything after it leaves a globals substream with no end.
                s.resize(r.offset);
            });
        } else if (damage == "no workbook") {
            own(10);
            // An empty edit rewrites the file through our own container writer first.
            editWorkbookStream(file, [](std::vector<std::uint8_t>&) {});
            QByteArray bytes = fileBytes(file);
            const QByteArray name = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
            // Both names are eight UTF-16LE characters, so the directory keeps its size and only
            // the Workbook stream is gone.
            bytes.replace(name, QByteArray("D\0o\0c\0u\0m\0e\0n\0t\0", 16));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // The file and the folder listing are snapshotted so the refusal can be shown to change
        // neither.
        const QByteArray before = fileBytes(file);
        const QStringList entries = folderEntries(folder.path());

        // Both reading names and appending must refuse, each with the row's message.
        for (const bool names : {false, true}) {
            try {
                if (names)
                    xls::sheetNames(utf8(file));
                else
                    xls::exportSheets(utf8(file), newSheets());
                QFAIL("no error");
            } catch (const xls::Error& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
            }
        }
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(folderEntries(folder.path()), entries);
    }

    void fileEndingInsideAStream_data()
    {
        QTest::addColumn<qsizetype>("missing"); // bytes of the stream cut off
        QTest::newRow("last sector stored without padding") << qsizetype(0);
        QTest::newRow("cut inside the last sector") << qsizetype(150);
    }

    void fileEndingInsideAStream()
    {
        // How many bytes of the stream's data are cut off beyond its padding.
        QFETCH(qsizetype, missing);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("속성.xls"));
        qsizetype used = 0;
        // 5000 bytes is above the container's mini-stream cutoff, so the stream takes full
        // sectors, and used comes back as 392.
        QByteArray bytes = workbookEndingInAStream(file, 5000, used);
        // Chops 512 - 392 + missing = 120 + missing bytes. With missing 0 the file ends exactly at
        // the stream's last byte; with 150 it also loses 150 bytes of stream data.
        bytes.chop(512 - used + missing);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        try {
            xls::exportSheets(utf8(file), newSheets());
            // Only the unpadded file may be accepted, and the properties stream must survive it
            // byte for byte.
            QVERIFY2(missing == 0, "a file cut short was accepted");
            QCOMPARE(otherStreams(file).value(QStringLiteral("\x05DocumentSummaryInformation")),
                     QByteArray(5000, char(0xA5)));
        } catch (const xls::Error& e) {
            // Only a file that lost data may be refused, with "damaged" in the message and the
            // file unchanged.
            QVERIFY2(missing > 0, e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("damaged")), e.what());
            QCOMPARE(fileBytes(file), bytes);
        }
    }

    void fuzzedInputsAreHandled_data()
    {
        QTest::addColumn<QString>("input");
        // XLS_TEST_DIR comes from the build; each file in the folder becomes one data row named
        // after the file.
        const QDir inputs(QStringLiteral(XLS_TEST_DIR "/fuzz-samples"));
        // Inputs the fuzz target produced from the seed files in fuzz/corpus:
        // mutated workbooks, some still acceptable and some damaged.
        for (const QString& f : inputs.entryList(QDir::Files))
            QTest::newRow(qPrintable(f)) << inputs.filePath(f);
    }

    void fuzzedInputsAreHandled()
    {
        QFETCH(QString, input);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("input.xls"));
        // Works on a copy so the sample itself is never changed.
        QVERIFY(QFile::copy(input, file));
        const QByteArray before = fileBytes(file);
        QList<ReadSheet> read;
        // Records whether xlrd accepts the input, so the check after an append applies only to
        // inputs xlrd could read.
        const bool xlrdReadsInput = readWithXlrd(file, read).isEmpty();
        std::vector<std::string> names;
        try {
            // A refusal from either call passes only if the file and the folder are exactly as
            // before.
            names = xls::sheetNames(utf8(file));
            xls::exportSheets(utf8(file), newSheets());
        } catch (const xls::Error&) {
            QCOMPARE(fileBytes(file), before);
            QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("input.xls")});
            return;
        }
        // Accepted: the sheets were added, and a workbook xlrd could read
        // before is one it can still read.
        for (const Sheet& s : newSheets())
            names.push_back(s.name);
        // An accepted input must end with the old names followed by the added ones.
        QCOMPARE(xls::sheetNames(utf8(file)), names);
        if (xlrdReadsInput) {
            const QString error = readWithXlrd(file, read);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }
};

// QTEST_MAIN supplies main(); the .moc include supplies the Q_OBJECT code for this class.
QTEST_MAIN(AppendTest)
#include "tst_append.moc"
