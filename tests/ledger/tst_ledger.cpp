/*
 * Qt Test suite for the sales ledger, in two layers. First it compares the SQL text built by
 * makeSelQuery, makeDayQuery and makeDelQuery with fixed expected strings. Then it drives the
 * three sales list pages through the Ledger fixture against a live test database: it clicks,
 * types, pastes, drops and drags, and checks grid cells, the status text and row counts read back
 * from the database. initTestCase prepares the database once, and init empties and reseeds four
 * tables before every test. Each test builds its own Ledger, so pages, grids and the dialog stub
 * never carry over from one test to the next.
 */
#include "ledger/LedgerStatements.h"
#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "ledger/SalesPages.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "support/Modal.h"
#include "support/ModalAnswer.h"
#include "support/OpenSalesPages.h"
#include "support/TestDb.h"
#include "widgets/DateEdit.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

namespace {
// The thirteen selected columns, in order. Grid column n+1 shows the nth of them, because grid
// column 0 holds the tick box. So column 7 is SALE_AMT and column 13 is CLOSING_AMT.
const QString columns = QStringLiteral(
    "SELECT sales.ID, work.WORK_NAME, sales.SALE_DATE, sales.BEGIN_TIME, sales.END_TIME, "
    "member.NAME, sales.SALE_AMT, sales.CARD_AMT, sales.CASH_AMT, sales.ETC_AMT, "
    "sales.SPEND_HIST, sales.SPEND_AMT, sales.CLOSING_AMT");
// Every search but a name prefix without a date names sales as the first table.
const QString salesFirst =
    columns + QStringLiteral(" FROM sales STRAIGHT_JOIN member LEFT OUTER "
                             "JOIN work ON sales.WORK_ID = work.ID WHERE 1=1");
// A comma join, with no STRAIGHT_JOIN, so the server may pick which table to read first. It is
// expected for name-prefix searches that carry no effective date, including a date that gets
// dropped as too early.
const QString anyOrder = columns + QStringLiteral(" FROM member, sales LEFT OUTER JOIN work ON "
                                                  "sales.WORK_ID = work.ID WHERE 1=1");
} // namespace

// The pages as the main window builds and wires them, with the ledger's own
// handlers in place of the main window's named ones.
struct Ledger : OpenSalesPages
{
    // Raw pointers into the pages that OpenSalesPages holds, taken at construction. They stay
    // valid only as long as this fixture does.
    SalesListPage* total = pages->total;
    SalesListPage* pc = pages->pcRoom;
    SalesListPage* multi = pages->multiroom;
    SalesLedger& ledger = *pages->ledger;
    QAction& exportAction = *pages->exportAction;
    // Every id the stubbed sales dialog was opened with, in call order. An empty string means the
    // dialog was opened for a new record.
    QStringList dialogIds;
    // The value the stubbed dialog returns. Tests set it to 1 to act as a save, which makes the
    // ledger search again.
    int dialogResult = 2;

    // Replaces the real sales dialog with a stub that only records the id and returns
    // dialogResult. Then each page is wired to the ledger's handlers, so button clicks reach
    // SalesLedger just as they would in the main window.
    Ledger()
    {
        ledger.setSalesDialog([this](const QString& id) {
            dialogIds << id;
            return dialogResult;
        });
        for (SalesListPage* p : {total, pc, multi})
            pages->wire(p, pages->ledgerHandlers(p));
    }

    // Maps the data-table page names to pages. Any name other than "pc" or "multi", including
    // "total", gives the all-workplaces page.
    SalesListPage* page(const QString& name) const
    {
        return name == "pc" ? pc : name == "multi" ? multi : total;
    }

    // Reads one grid column from row 1 to the last row. Row 0 is skipped because in the grid's own
    // numbering row 0 is the title row. The last entry is the total row, whose id cell is empty,
    // so most expected lists end in "".
    static QStringList column(const SalesListPage* page, int col)
    {
        QStringList out;
        for (int row = 1; row < page->grid->rowCount(); ++row)
            out << page->grid->cell(col, row);
        return out;
    }
};

class TestLedger : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. If the test database cannot be prepared, setUp's error text is
    // reported and the whole suite stops.
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_ledger"), &error), qPrintable(error));
    }

    // Runs before every test and rebuilds the fixture data. spend goes first and work last, so
    // lines go before their sales and sales before their staff and workplaces. Record 3 has NULL
    // sale and cash amounts. Record 4 points at a workplace that does not exist, record 5 at a
    // staff member that does not exist, and record 6's staff name contains a backslash. Only
    // records 1 and 2 have spend lines.
    void init()
    {
        testdb::exec(QStringLiteral(
            "DELETE FROM spend; DELETE FROM sales; DELETE FROM member; DELETE FROM work;"
            "INSERT INTO work VALUES ('PC01', '강남 PC방'), ('PC02', '신촌 PC방'), ('MU01', '홍대 "
            "멀티방');"
            "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('kim', '김철수', 'PC01', 4),"
            " ('lee', '이영희', 'MU01', 4), ('bs', 'a\\\\b', 'PC02', 4);"
            // Ids given: a cluster would step them by its size.
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
            "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT) VALUES"
            " (1, 'PC01', '2014-01-17', '09:00:00', '18:00:00', 'kim', 350000, 200000, 150000, "
            "5000, 'water/', 8000, 342000),"
            " (2, 'MU01', '2014-01-17', '14:00:00', '23:00:00', 'lee', 100, 60, 40, 0, '', 0, 100),"
            " (3, 'PC02', '2014-01-18', '09:00:00', '18:00:00', 'kim', NULL, 10, NULL, 0, '', 0, "
            "10),"
            " (4, 'XX99', '2014-01-18', '09:00:00', '18:00:00', 'kim', 1, 1, 0, 0, '', 0, 1),"
            " (5, 'PC01', '2014-01-19', '09:00:00', '18:00:00', 'gone', 999, 999, 0, 0, '', 0, "
            "999),"
            " (6, 'PC02', '2014-01-19', '09:00:00', '18:00:00', 'bs', 7, 7, 0, 0, '', 0, 7);"
            "INSERT INTO spend (SALES_ID, SPEND_CONTENT, SPEND_AMT) VALUES (1, 'water', 8000), (2, "
            "'tea', 1);"));
    }

    // Each row gives the three raw search inputs and the exact statement expected. Every statement
    // carries the member join and ends with ORDER BY ID.
    void searchStatement_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statement");
        const QString join = QStringLiteral(" AND sales.MEMBER_ID = member.ID");
        // 18991230 is the date an emptied date field reports (see typedDateIsSearchedAsShown), and
        // it adds no date clause.
        QTest::newRow("no filter") << ""
                                   << "18991230"
                                   << "" << salesFirst + join + " ORDER BY ID;";
        QTest::newRow("all three")
            << "PC"
            << "20140117"
            << "김"
            << salesFirst + join +
                   " AND sales.WORK_ID like 'PC%' AND sales.SALE_DATE = '20140117' AND "
                   "member.NAME like '김%' ORDER BY ID;";
        QTest::newRow("date only")
            << ""
            << "20140117"
            << "" << salesFirst + join + " AND sales.SALE_DATE = '20140117' ORDER BY ID;";
        QTest::newRow("name only")
            << ""
            << ""
            << "김민" << anyOrder + join + " AND member.NAME like '김민%' ORDER BY ID;";
        QTest::newRow("name and date")
            << ""
            << "20140117"
            << "김민"
            << salesFirst + join +
                   " AND sales.SALE_DATE = '20140117' AND member.NAME like '김민%' ORDER BY ID;";
        // A date of 19991231 adds no clause, so this counts as a name search without a date and
        // takes the comma-join form. The single quote in the name is doubled: O'Neil becomes
        // O''Neil.
        QTest::newRow("quote, date before 2000")
            << "MU"
            << "19991231"
            << "O'Neil"
            << anyOrder + join +
                   " AND sales.WORK_ID like 'MU%' AND member.NAME like 'O''Neil%' ORDER BY ID;";
        // The date cut-off as the expected statements show it: 20000000 and anything below it add
        // no date clause, while 20000101 does.
        QTest::newRow("threshold itself") << ""
                                          << "20000000"
                                          << "" << salesFirst + join + " ORDER BY ID;";
        QTest::newRow("first day above")
            << ""
            << "20000101"
            << "" << salesFirst + join + " AND sales.SALE_DATE = '20000101' ORDER BY ID;";
        // A four-digit date also adds no date clause.
        QTest::newRow("prefix of threshold") << ""
                                             << "2000"
                                             << "" << salesFirst + join + " ORDER BY ID;";
        QTest::newRow("workplace only")
            << "PC"
            << ""
            << "" << salesFirst + join + " AND sales.WORK_ID like 'PC%' ORDER BY ID;";
        // The % and _ the user types reach LIKE unescaped, so they act as wildcards. Only the
        // trailing % is added by the builder.
        QTest::newRow("wildcards pass")
            << "P_"
            << ""
            << "%철"
            << anyOrder + join +
                   " AND sales.WORK_ID like 'P_%' AND member.NAME like '%철%' ORDER BY ID;";
        // A trailing backslash is doubled. Without that it would escape the added % or the closing
        // quote.
        QTest::newRow("trailing backslash doubled")
            << "PC\\"
            << ""
            << "a\\"
            << anyOrder + join +
                   " AND sales.WORK_ID like 'PC\\\\%' AND member.NAME like 'a\\\\%' ORDER BY ID;";
        // Blanks around the workplace text are not trimmed by the builder. Trimming, where it
        // happens, is up to the page (see "typed workplace id" below).
        QTest::newRow("blanks kept")
            << " PC "
            << ""
            << "" << salesFirst + join + " AND sales.WORK_ID like ' PC %' ORDER BY ID;";
    }

    // Pure string comparison: no database is involved.
    void searchStatement()
    {
        QFETCH(QString, work);
        QFETCH(QString, date);
        QFETCH(QString, name);
        QFETCH(QString, statement);
        QCOMPARE(ledger::makeSelQuery(work, date, name), statement);
    }

    // makeDayQuery lists one workplace's records on one day. It is checked for exact matching and
    // for quoting.
    void dayStatement_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("where");
        // Equality, not a pattern: "%" and "_" are plain characters here.
        QTest::newRow("an id") << "X_1%"
                               << "sales.WORK_ID = 'X_1%'";
        QTest::newRow("a quote") << "O'K"
                                 << "sales.WORK_ID = 'O''K'";
        // An empty workplace id selects records whose WORK_ID is NULL or empty, not every
        // workplace.
        QTest::newRow("no workplace") << ""
                                      << "(sales.WORK_ID IS NULL OR sales.WORK_ID = '')";
    }

    void dayStatement()
    {
        QFETCH(QString, work);
        QFETCH(QString, where);
        // The staff member is joined from the side: a record whose staff
        // member is gone still counts on its day.
        QCOMPARE(ledger::makeDayQuery(work, QStringLiteral("20261210")),
                 columns +
                     QStringLiteral(" FROM sales LEFT OUTER JOIN member ON sales.MEMBER_ID = "
                                    "member.ID LEFT OUTER JOIN work ON sales.WORK_ID = work.ID "
                                    "WHERE sales.SALE_DATE = '20261210' AND ") +
                     where + QStringLiteral(" ORDER BY ID;"));
    }

    // The id list is copied into the IN clause as given. The caller supplies the ", " separators,
    // as tickedIds produces them.
    void deleteStatement()
    {
        QCOMPARE(ledger::makeDelQuery(QStringLiteral("12, 15, 20")),
                 QStringLiteral("DELETE FROM sales WHERE ID in (12, 15, 20);"));
        QCOMPARE(ledger::makeDelQuery(QStringLiteral("7")),
                 QStringLiteral("DELETE FROM sales WHERE ID in (7);"));
    }

    // Searches the all-workplaces page with no filters and checks the listed records, captions,
    // formats, sums, tick boxes and column widths.
    void searchListsRecordsWithTotalRow()
    {
        Ledger l;
        l.total->searchButton->click();
        // Record 5's staff is gone: not listed. Record 4's workplace is gone: listed.
        QCOMPARE(Ledger::column(l.total, 1), (QStringList{"1", "2", "3", "4", "6", ""}));
        // Record 4's missing workplace leaves its name cell empty. The total row carries the total
        // caption in column 2.
        QCOMPARE(Ledger::column(l.total, 2),
                 (QStringList{"강남 PC방", "홍대 멀티방", "신촌 PC방", "", "신촌 PC방", "총"}));
        // Dates are shown as yyyy-MM-dd and times as hh:mm:ss, straight from the columns.
        QCOMPARE(l.total->grid->cell(3, 1), QStringLiteral("2014-01-17"));
        QCOMPARE(l.total->grid->cell(4, 1), QStringLiteral("09:00:00"));
        // The total row carries its label in the staff-name column, column 6.
        QCOMPARE(l.total->grid->cell(6, 6), QStringLiteral("매출합계"));
        // A null amount shows empty and counts 0.
        QCOMPARE(l.total->grid->cell(7, 3), QString());
        // Sale sum over records 1, 2, 3, 4 and 6: 350000 + 100 + 0 (NULL) + 1 + 7 = 350108. Record
        // 5's 999 is left out with its row.
        QCOMPARE(l.total->grid->cell(7, 6), QStringLiteral("350108"));
        // Card sum: 200000 + 60 + 10 + 1 + 7 = 200078.
        QCOMPARE(l.total->grid->cell(8, 6), QStringLiteral("200078"));
        // Cash sum: 150000 + 40 + 0 (NULL) + 0 + 0 = 150040.
        QCOMPARE(l.total->grid->cell(9, 6), QStringLiteral("150040"));
        // Closing sum: 342000 + 100 + 10 + 1 + 7 = 342118.
        QCOMPARE(l.total->grid->cell(13, 6), QStringLiteral("342118"));
        QVERIFY(l.exportAction.isEnabled());
        // Every row starts unticked, the empty-id total row included.
        for (int row = 0; row < l.total->grid->rowCount(); ++row) {
            bool checked = true;
            QVERIFY(l.total->grid->getCheckBoxState(0, row, &checked));
            QVERIFY(!checked);
        }
        // Columns are sized to their widest text plus 10, measured as the
        // rows came in exactly as a measure of the filled grid would.
        const QFontMetrics fm(l.total->grid->font());
        QVERIFY(l.total->grid->columnWidth(2) >=
                fm.horizontalAdvance(QStringLiteral("홍대 멀티방")) + 10);
        QList<int> widths;
        for (int col = 0; col < l.total->grid->colCount(); ++col)
            widths << l.total->grid->columnWidth(col);
        // Re-measuring the filled grid must give exactly the widths that were built up row by row
        // during the search.
        l.total->grid->autoSizeColumns(10);
        for (int col = 0; col < l.total->grid->colCount(); ++col)
            QCOMPARE(l.total->grid->columnWidth(col), widths[col]);
    }

    // Each amount fits its INT column; the sums of a list need not.
    void sumsGoBeyondTheAmountColumns()
    {
        // Three records, ids 101 to 103, from the seq_1_to_3 sequence. Each amount is at the INT
        // limit, so only the sums overflow 32 bits.
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, CARD_AMT, CASH_AMT, "
            "ETC_AMT, SPEND_AMT, CLOSING_AMT) SELECT 100 + seq, 'MU01', '2014-02-01', 'lee', "
            "2147483647, 2147483647, 2147483647, 2147483647, 2147483647, -2147483648 FROM "
            "seq_1_to_3"));
        Ledger l;
        l.total->saleDate->setDate(QDate(2014, 2, 1));
        l.total->searchButton->click();
        QCOMPARE(Ledger::column(l.total, 1), (QStringList{"101", "102", "103", ""}));
        // 3 × 2147483647 = 6442450941 and 3 × -2147483648 = -6442450944. Column 11 (SPEND_HIST) is
        // text and gets no sum.
        const QStringList sums{"6442450941", "6442450941", "6442450941", "6442450941",
                               "",           "6442450941", "-6442450944"};
        for (int col = 7; col <= 13; ++col)
            QCOMPARE(l.total->grid->cell(col, 4), sums[col - 7]);
    }

    // Each row fills the page's filters. The combo is filled only on the total page. Each row
    // gives the expected ids, the total-row caption and the sale sum.
    void filtersAndTotalCaption_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("saleSum");
        // The PC room page lists only PC workplaces: records 1, 3 and 6, with a sale sum of 350000
        // + 0 + 7 = 350007.
        QTest::newRow("pc page") << "pc"
                                 << "" << QDate() << "" << QStringList{"1", "3", "6"} << "PC방"
                                 << "350007";
        QTest::newRow("multiroom page") << "multi"
                                        << "" << QDate() << "" << QStringList{"2"} << "멀티방"
                                        << "100";
        QTest::newRow("type chosen")
            << "total"
            << "PC방" << QDate() << "" << QStringList{"1", "3", "6"} << "PC방"
            << "350007";
        // The typed blanks are dropped before the search, and the caption shows the trimmed id.
        // Records 3 and 6 give 0 + 7 = 7.
        QTest::newRow("typed workplace id")
            << "total"
            << " PC02 " << QDate() << "" << QStringList{"3", "6"} << "PC02"
            << "7";
        // Only 2014-01-18 matches: record 3 (NULL, counted 0) plus record 4 (1) gives 1.
        QTest::newRow("one date") << "total"
                                  << "" << QDate(2014, 1, 18) << "" << QStringList{"3", "4"} << "총"
                                  << "1";
        // The blanks around the staff name are dropped as well. The search finds lee's record 2.
        QTest::newRow("name prefix") << "total"
                                     << "" << QDate() << " 이 " << QStringList{"2"} << "총"
                                     << "100";
        // The one-character name "a\" is searched as a prefix and matches only record 6's staff.
        QTest::newRow("backslash in name") << "total"
                                           << "" << QDate() << "a\\" << QStringList{"6"} << "총"
                                           << "7";
        // With no record found, the single empty row is also the last row, so caption and sum read
        // empty.
        QTest::newRow("quote in name") << "total"
                                       << "" << QDate() << "O'Neil" << QStringList{} << ""
                                       << "";
        QTest::newRow("percent in name") << "total"
                                         << "" << QDate() << "%영" << QStringList{"2"} << "총"
                                         << "100";
        // _ matches any one character, so "_철" matches kim's name and records 1, 3 and 4: 350000 +
        // 0 + 1 = 350001.
        QTest::newRow("underscore in name")
            << "total"
            << "" << QDate() << "_철" << QStringList{"1", "3", "4"} << "총"
            << "350001";
        // A quote and a trailing backslash together must still give a valid statement. It simply
        // finds nothing.
        QTest::newRow("quote and backslash in workplace")
            << "total"
            << "P'C\\" << QDate() << "" << QStringList{} << ""
            << "";
        // A 100000-character name must still run as a search and return no rows.
        QTest::newRow("very long name")
            << "total"
            << "" << QDate() << QString(100000, u'김') << QStringList{} << ""
            << "";
    }

    // Runs one filtersAndTotalCaption row on its page and checks the ids, the caption and the sale
    // sum from the last grid row.
    void filtersAndTotalCaption()
    {
        QFETCH(QString, page);
        QFETCH(QString, combo);
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QFETCH(QStringList, ids);
        QFETCH(QString, caption);
        QFETCH(QString, saleSum);
        Ledger l;
        SalesListPage* p = l.page(page);
        // The other pages have fixed workplace combos (see tabOrder), so only the total page takes
        // typed combo text.
        if (page == "total")
            p->comboWork->setEditText(combo);
        if (date.isValid())
            p->saleDate->setDate(date);
        p->member->setText(name);
        p->searchButton->click();
        // The expected ids plus the total row's empty id.
        QCOMPARE(Ledger::column(p, 1), ids + QStringList{""});
        const int totalRow = p->grid->rowCount() - 1;
        QCOMPARE(p->grid->cell(2, totalRow), caption);
        QCOMPARE(p->grid->cell(7, totalRow), saleSum);
    }

    // A name prefix matches character by character: emoji and hanja beyond the
    // basic plane are told apart, Latin letters match in either case and with
    // or without accents.
    void namePrefixTellsCharactersApart_data()
    {
        // The extra records all fall on 2014-01-20 and all use workplace PC01.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("emoji") << "😍" << QStringList{"11"};
        QTest::newRow("neighbouring emoji") << "😀" << QStringList{"12"};
        QTest::newRow("emoji and Hangul") << "😍민" << QStringList{"11"};
        QTest::newRow("rare hanja") << "𠀀" << QStringList{"14"};
        QTest::newRow("neighbouring rare hanja") << "𠀁" << QStringList{"15"};
        QTest::newRow("common hanja") << "金" << QStringList{"16"};
        // Record 17 is 김민준. Records 1, 3 and 4 belong to kim (김철수). All start with 김.
        QTest::newRow("Hangul syllable") << "김" << QStringList{"1", "3", "4", "17"};
        QTest::newRow("Hangul syllables") << "김민" << QStringList{"17"};
        QTest::newRow("Hangul, other vowel") << "기" << QStringList{};
        // Record 22 matches because its staff id 'L1' finds member l1 (Kim Minjun), even though
        // the case differs.
        QTest::newRow("Latin, lower case") << "kim" << QStringList{"18", "19", "22"};
        QTest::newRow("Latin, upper case") << "KIM" << QStringList{"18", "19", "22"};
        // The blank counts: "kIM m" takes Kim Minjun but not KIMBERLY.
        QTest::newRow("Latin, mixed case") << "kIM m" << QStringList{"18", "22"};
        QTest::newRow("accent, upper case") << "JOSÉ" << QStringList{"20", "21"};
        QTest::newRow("accent left out") << "jose" << QStringList{"20", "21"};
    }

    // Adds the members and records for the name cases, searches the total page by prefix, and
    // checks the ids found.
    void namePrefixTellsCharactersApart()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, ids);
        testdb::exec(QStringLiteral(
            "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('e1', '😍민지', 'PC01', 4),"
            " ('e2', '😀철수', 'PC01', 4), ('e3', '🍕', 'PC01', 4), ('h1', '𠀀영희', 'PC01', 4),"
            " ('h2', '𠀁순자', 'PC01', 4), ('h3', '金수철', 'PC01', 4),"
            " ('k1', '김민준', 'PC01', 4), ('l1', 'Kim Minjun', 'PC01', 4),"
            " ('l2', 'KIMBERLY', 'PC01', 4), ('a1', 'José', 'PC01', 4), ('a2', 'Jose', 'PC01', 4);"
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT) VALUES"
            " (11, 'PC01', '2014-01-20', 'e1', 1), (12, 'PC01', '2014-01-20', 'e2', 1),"
            " (13, 'PC01', '2014-01-20', 'e3', 1), (14, 'PC01', '2014-01-20', 'h1', 1),"
            " (15, 'PC01', '2014-01-20', 'h2', 1), (16, 'PC01', '2014-01-20', 'h3', 1),"
            " (17, 'PC01', '2014-01-20', 'k1', 1), (18, 'PC01', '2014-01-20', 'l1', 1),"
            " (19, 'PC01', '2014-01-20', 'l2', 1), (20, 'PC01', '2014-01-20', 'a1', 1),"
            " (21, 'PC01', '2014-01-20', 'a2', 1),"
            // Staff and workplace IDs typed in another case still find theirs.
            " (22, 'pc01', '2014-01-20', 'L1', 1);"));
        Ledger l;
        l.total->member->setText(prefix);
        l.total->searchButton->click();
        QCOMPARE(Ledger::column(l.total, 1), ids + QStringList{""});
        // The workplace name only shows if 'pc01' found PC01. The grid row is one past the index
        // in column(), because column() starts at row 1.
        const int row = Ledger::column(l.total, 1).indexOf(QStringLiteral("22"));
        if (row >= 0)
            QCOMPARE(l.total->grid->cell(2, row + 1), QStringLiteral("강남 PC방"));
    }

    // A search on one page resets the other two to their single empty row.
    void searchOnOnePageEmptiesTheOthers()
    {
        Ledger l;
        l.total->searchButton->click();
        l.multi->searchButton->click();
        // Title row plus the empty row: two rows.
        QCOMPARE(l.total->grid->rowCount(), 2);
        QCOMPARE(l.total->grid->cell(1, 1), QString());
        QCOMPARE(l.pc->grid->rowCount(), 2);
        // Title row, record 2 and the total row.
        QCOMPARE(l.multi->grid->rowCount(), 3);
    }

    void noRecordsGiveOneEmptyRow_data()
    {
        QTest::addColumn<bool>("exportBefore");
        QTest::newRow("export disabled") << false;
        QTest::newRow("export enabled") << true;
    }

    // Searches for a name no one has. The grid must then show just the empty row, and the export
    // action must be left as it was found.
    void noRecordsGiveOneEmptyRow()
    {
        QFETCH(bool, exportBefore);
        Ledger l;
        // The export action's state is set first, so the test can show the empty search leaves it
        // unchanged either way.
        l.exportAction.setEnabled(exportBefore);
        l.total->member->setText(QStringLiteral("nobody"));
        l.total->searchButton->click();
        QCOMPARE(l.total->grid->rowCount(), 2);
        QCOMPARE(Ledger::column(l.total, 2), QStringList{""});
        bool checked = true;
        QVERIFY(l.total->grid->getCheckBoxState(0, 1, &checked));
        QVERIFY(!checked);
        QCOMPARE(l.exportAction.isEnabled(), exportBefore);
        // Nothing ticked that carries an id: nothing to delete.
        l.total->grid->setCheckBoxState(0, 1, true);
        l.total->deleteButton->click();
        QCOMPARE(l.status.text(), QStringLiteral("선택한 데이터가 없습니다."));
        // A double-click on the empty row opens the dialog for a new record.
        const QRect cell = l.total->grid->visualRect(l.total->grid->model()->index(0, 2));
        QTest::mouseDClick(l.total->grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(l.dialogIds, QStringList{QString()});
    }

    // Loses the server, then gets it back. It checks that the list, the delete and the status text
    // all behave while the server is gone and after it returns.
    void connectionDownKeepsTheRowsUntilTheServerAnswers()
    {
        Ledger l;
        l.total->searchButton->click();
        const QStringList before = Ledger::column(l.total, 1);
        // The test expects the connection to fail for as long as this object lives. reset() ends
        // that further down.
        auto away = std::make_unique<testdb::ServerAway>();
        // The settings are re-read and the connection closed, so the next search must open a new
        // connection.
        l.connection.configureFromSettings();
        l.connection.close();
        l.total->searchButton->click();
        QCOMPARE(l.status.text(), QStringLiteral("Error of DB Connection."));
        QCOMPARE(Ledger::column(l.total, 1), before);
        // Delete asks nothing, changes nothing and says why.
        l.status.clear();
        // Every row is ticked, so any prompt would have to come from the ticks rather than from
        // the connection state.
        l.total->grid->addCheckBoxToAllRows(0, true);
        {
            // If a question box came up it would be answered Cancel. shown() proves none appeared.
            ModalAnswer cancel(QMessageBox::Cancel);
            l.total->deleteButton->click();
            QVERIFY(!cancel.shown());
        }
        QCOMPARE(l.status.text(), QStringLiteral("Error of DB Connection."));
        // All six seeded records are still there.
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales")), QStringLiteral("6"));
        // The server back: the same page lists again, no restart needed.
        away.reset();
        l.connection.configureFromSettings();
        l.total->searchButton->click();
        QVERIFY(l.connection.isConnected());
        QCOMPARE(Ledger::column(l.total, 1), before);
    }

    // Ticks every row from the header, cancels once, then confirms. It checks which records and
    // spend lines are removed.
    void deleteTickedRecordsAndTheirLines()
    {
        Ledger l;
        l.pc->searchButton->click();
        // The header box ticks every row, the total row included.
        QHeaderView* header = l.pc->grid->horizontalHeader();
        // Clicks the middle of section 0 at y = 5, which lands on the header's tick box.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, 5));
        bool checked = false;
        QVERIFY(l.pc->grid->getCheckBoxState(0, l.pc->grid->rowCount() - 1, &checked) && checked);
        // Only rows with an id are listed, so the ticked total row adds nothing.
        QCOMPARE(SalesLedger::tickedIds(l.pc), QStringLiteral("1, 3, 6"));
        {
            // Checks the confirmation box's title, text and default button, and that Cancel
            // deletes nothing.
            ModalAnswer cancel(QMessageBox::Cancel);
            l.pc->deleteButton->click();
            QVERIFY(cancel.shown());
            QCOMPARE(cancel.title(), QStringLiteral("확인"));
            QCOMPARE(cancel.text(), QStringLiteral("선택한 데이터를 삭제 하시겠습니까?"));
            QCOMPARE(cancel.defaultButton(), QMessageBox::Ok);
        }
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales")), QStringLiteral("6"));
        // Cancel also keeps the ticks for a second try.
        QVERIFY(l.pc->grid->getCheckBoxState(0, 1, &checked) && checked);
        {
            ModalAnswer ok(QMessageBox::Ok);
            l.pc->deleteButton->click();
            QVERIFY(ok.shown());
        }
        // Records 1, 3 and 6 are gone; 2, 4 and 5 remain.
        QCOMPARE(testdb::value(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM sales")),
                 QStringLiteral("2,4,5"));
        // Record 1's spend line was removed with it. Record 2's line is kept.
        QCOMPARE(testdb::value(QStringLiteral("SELECT GROUP_CONCAT(SALES_ID) FROM spend")),
                 QStringLiteral("2"));
        // Searched again: what is left, unticked.
        QCOMPARE(Ledger::column(l.pc, 1), QStringList{""});
    }

    // Ends the page's connection while the delete question is on screen. The delete must still go
    // through afterwards.
    void deleteRunsAgainAfterALostConnection()
    {
        Ledger l;
        l.pc->searchButton->click();
        l.pc->grid->addCheckBoxToAllRows(0, true);
        // Asks the page's own connection for its server-side id, so the admin connection can end
        // that exact connection.
        l.query.setSql(QStringLiteral("SELECT CONNECTION_ID() AS id"));
        l.query.open();
        const QString lost = l.query.asString(QStringLiteral("id"));
        // The server ends the page's connection while the question is up,
        // after the delete has found it alive.
        bool ended = false;
        // Runs when the question box shows. On a separate connection it kills the page's
        // connection, then waits until the process list no longer shows it, then presses Ok.
        auto kill = modal::whenShown([&](QWidget* box) {
            store::Connection admin;
            admin.configureFromSettings();
            admin.execute(QStringLiteral("KILL CONNECTION %1").arg(lost));
            store::Query listed(&admin);
            listed.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                                         "WHERE ID = %1")
                              .arg(lost));
            // Polls for up to 30000 ms. ended stays false if the connection never vanishes, and
            // the test then fails.
            for (QDeadlineTimer bound(30000); !ended && !bound.hasExpired();) {
                listed.open();
                ended = listed.asInteger(QStringLiteral("n")) == 0;
            }
            // Ok is pressed only after the kill is confirmed, so the delete runs on a connection
            // that is already dead.
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        l.pc->deleteButton->click();
        // Guards against a wait that timed out, which would prove nothing.
        QVERIFY(ended);
        QCOMPARE(testdb::value(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM sales")),
                 QStringLiteral("2,4,5"));
        QCOMPARE(Ledger::column(l.pc, 1), QStringList{""});
    }

    // Columns reordered in the header must keep their data and titles, their tick state and their
    // totals, because cell() and headerData() use logical columns.
    void movedColumnsStayBoundToTheirData()
    {
        Ledger l;
        l.total->searchButton->click();
        QHeaderView* header = l.total->grid->horizontalHeader();
        // These moves change only the visual order. Logical column 1 is still the id.
        header->moveSection(1, 7);
        header->moveSection(2, 0);
        QCOMPARE(l.total->grid->cell(1, 1), QStringLiteral("1"));
        QCOMPARE(l.total->grid->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("No."));
        // Grid row 2 holds record 2.
        l.total->grid->setCheckBoxState(0, 2, true);
        QCOMPARE(SalesLedger::tickedIds(l.total), QStringLiteral("2"));
        l.total->searchButton->click();
        QCOMPARE(l.total->grid->cell(6, l.total->grid->rowCount() - 1), QStringLiteral("매출합계"));
    }

    // Checks a double-click on a row, on the header, on the total row and on Insert. Only a save
    // (result 1) triggers a new search.
    void openingRecordsSearchesAgainOnSave()
    {
        Ledger l;
        l.total->searchButton->click();
        StringGrid* grid = l.total->grid;
        // A double-click on a record row hands its id over; on the header it does nothing.
        const QRect cell = grid->visualRect(grid->model()->index(1, 3));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
        QCOMPARE(l.dialogIds, QStringList{"2"});
        // Saved (result 1): the list is searched again with the filters as they stand.
        testdb::exec(QStringLiteral("DELETE FROM sales WHERE ID = 3"));
        l.dialogResult = 1;
        // The total row has no id, so the dialog opens for a new record. Since the result is 1,
        // the list is searched again and record 3 is gone.
        l.ledger.openRecord(l.total, grid->rowCount() - 1);
        QCOMPARE(l.dialogIds.last(), QString());
        QCOMPARE(Ledger::column(l.total, 1), (QStringList{"1", "2", "4", "6", ""}));
        // Insert opens the dialog with an empty id as well. That makes three dialog calls in all.
        l.total->insertButton->click();
        QCOMPARE(l.dialogIds.size(), 3);
        QCOMPARE(l.dialogIds.last(), QString());
    }

    // Moves the workplace column before the id column and copies the first record. The copied
    // cells must follow the visual order.
    void copiesSelectedRowsInColumnOrder()
    {
        Ledger l;
        l.total->searchButton->click();
        StringGrid* grid = l.total->grid;
        // Visual order is now: tick box, workplace, id, date.
        grid->horizontalHeader()->moveSection(2, 1);
        grid->selectRow(0);
        QTest::keySequence(grid, QKeySequence::Copy);
        // One row copied as tab-separated cells. chopped(1) removes the line break at the end.
        const QStringList cells = QGuiApplication::clipboard()->text().chopped(1).split(u'\t');
        QCOMPARE(cells.mid(0, 4), (QStringList{"", "강남 PC방", "1", "2014-01-17"}));
    }

    // A section resized by the program leaves the others alone. A user drag scales every other
    // section by the same ratio.
    void draggingAColumnScalesTheOthers()
    {
        Ledger l;
        l.window.resize(900, 500);
        l.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.window));
        l.total->searchButton->click();
        QHeaderView* header = l.total->grid->horizontalHeader();
        // Widths are taken after the search, once columns have been sized to their content.
        const int before2 = header->sectionSize(2);
        const int before5 = header->sectionSize(5);
        // Set by the program: nothing else moves.
        header->resizeSection(2, before2 + 10);
        QCOMPARE(header->sectionSize(5), before5);
        header->resizeSection(2, before2);
        // Dragged by the user: twice as wide takes the others to twice their width.
        const int edge = header->sectionViewportPosition(2) + before2 - 1;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 10));
        // Moving by before2 roughly doubles section 2. For example 80 becomes about 160.
        QTest::mouseMove(header->viewport(), QPoint(edge + before2, 10));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + before2, 10));
        // Over 1.5 times the old width shows the drag took hold. On failure the actual width is
        // printed.
        QVERIFY2(header->sectionSize(2) > before2 * 3 / 2,
                 qPrintable(QString::number(header->sectionSize(2))));
        // Section 5 must grow by the same ratio, within 2 px for rounding. With before5 = 60 and
        // section 2 going from 80 to 160, it should be about 120.
        QVERIFY(qAbs(header->sectionSize(5) - before5 * header->sectionSize(2) / before2) <= 2);
    }

    // A tick set through the model, not through setCheckBoxState, must set and clear the grid's
    // row mark.
    void markFollowsTheBox()
    {
        Ledger l;
        l.total->searchButton->click();
        // Model row 1, column 0 is the tick box of grid row 2.
        const QModelIndex box = l.total->grid->model()->index(1, 0);
        l.total->grid->model()->setData(box, Qt::Checked, Qt::CheckStateRole);
        QVERIFY(l.total->grid->rowSelect(2));
        l.total->grid->model()->setData(box, Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(!l.total->grid->rowSelect(2));
    }

    // Each row gives the keys typed, the compact date the search should use, and the ids it should
    // find.
    void typedDateIsSearchedAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("digits only") << "20140118"
                                     << "20140118" << QStringList{"3", "4"};
        QTest::newRow("with dashes") << "2014-01-17"
                                     << "20140117" << QStringList{"1", "2"};
        QTest::newRow("short month and day") << "2014-1-19"
                                             << "20140119" << QStringList{"6"};
        QTest::newRow("slashes") << "2014/1/18"
                                 << "20140118" << QStringList{"3", "4"};
    }

    // Types a date, presses Return, and checks the compact form, the shown text and the records
    // found. Then it clears the field and checks that the date filter is gone.
    void typedDateIsSearchedAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, compact);
        QFETCH(QStringList, ids);
        Ledger l;
        l.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.window));
        l.total->saleDate->setFocus();
        QTest::keyClicks(l.total->saleDate, typed);
        QTest::keyClick(l.total->saleDate, Qt::Key_Return);
        // compactDate is the yyyyMMdd form handed to makeSelQuery.
        QCOMPARE(l.total->compactDate(), compact);
        // After Return the field shows the date in ISO form, whatever separators were typed. For
        // example 2014/1/18 becomes 2014-01-18.
        QCOMPARE(l.total->saleDate->text(), l.total->saleDate->date().toString(Qt::ISODate));
        QCOMPARE(Ledger::column(l.total, 1), ids + QStringList{""});
        // Emptied again, the field adds no date to the search.
        l.total->saleDate->setFocus();
        QTest::keyClick(l.total->saleDate, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(l.total->saleDate, Qt::Key_Delete);
        QTest::keyClick(l.total->saleDate, Qt::Key_Return);
        // The emptied field reports 18991230, which adds no date clause, so all five listed
        // records come back.
        QCOMPARE(l.total->compactDate(), QStringLiteral("18991230"));
        QCOMPARE(Ledger::column(l.total, 1), (QStringList{"1", "2", "3", "4", "6", ""}));
    }

    // Each row gives how the text arrives (keys, the line edit's paste, or a drop) and the text
    // itself, including a line break or a leading blank.
    void pastedOrDroppedDateIsSearched_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+V") << "keys"
                                << "2014-01-17";
        QTest::newRow("Ctrl+V, digits only") << "keys"
                                             << "20140117";
        QTest::newRow("menu, with its line break") << "menu"
                                                   << "2014/1/17\n";
        QTest::newRow("menu, digits only") << "menu"
                                           << "20140117";
        QTest::newRow("dropped") << "drop"
                                 << "2014-01-17";
        QTest::newRow("dropped, digits only") << "drop"
                                              << " 20140117";
    }

    // Whichever way the date text arrives, the field must show 2014-01-17 before searching, and
    // the search must then list records 1 and 2.
    void pastedOrDroppedDateIsSearched()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        Ledger l;
        l.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.window));
        DateEdit* date = l.total->saleDate;
        // The DateEdit's inner line edit receives the paste and drop events.
        auto* inner = date->findChild<QLineEdit*>();
        date->setFocus();
        if (how == u"drop") {
            QMimeData data;
            data.setText(text);
            const QPoint at = inner->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(inner, &enter);
            // The drag must be accepted on enter, or the drop that follows would not be delivered.
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(inner, &drop);
        } else {
            QGuiApplication::clipboard()->setText(text);
            if (how == u"keys")
                QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
            else
                inner->paste();
        }
        // The date is already normalised before the search, as soon as it is pasted or dropped.
        QCOMPARE(date->text(), QStringLiteral("2014-01-17"));
        l.total->searchButton->click();
        QCOMPARE(l.total->compactDate(), QStringLiteral("20140117"));
        QCOMPARE(date->text(), QStringLiteral("2014-01-17"));
        QCOMPARE(Ledger::column(l.total, 1), (QStringList{"1", "2", ""}));
    }

    // Each row gives the keys typed into the combo, the value the page reports, the ids found and
    // the total caption.
    void typedWorkplace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("caption");
        // Typing the start of an item completes it to the item itself.
        QTest::newRow("start of an item") << "PC"
                                          << "PC" << QStringList{"1", "3", "6"} << "PC방";
        // Other letter case: no item is named so, the text is used as typed.
        QTest::newRow("other letter case") << "pc"
                                           << "pc" << QStringList{"1", "3", "6"} << "pc";
        QTest::newRow("a workplace id") << "PC01"
                                        << "PC01" << QStringList{"1"} << "PC01";
        QTest::newRow("matches nothing") << "XY"
                                         << "XY" << QStringList{} << "";
    }

    // Types into the combo's line edit, checks workValue before Return, then checks the search
    // that Return starts.
    void typedWorkplace()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QStringList, ids);
        QFETCH(QString, caption);
        Ledger l;
        l.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.window));
        QLineEdit* edit = l.total->comboWork->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        // Checked before Return, while the completer may still have changed the text.
        QCOMPARE(l.total->workValue(), value);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(Ledger::column(l.total, 1), ids + QStringList{""});
        QCOMPARE(l.total->grid->cell(2, l.total->grid->rowCount() - 1), caption);
    }

    // The expected focus cycle, by object name, starting from its first entry. The PC room cycle
    // starts at the grid.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("all workplaces")
            << "total"
            << QStringList{"RzBitBtn_Search", "RzComboBox_Work", "RzEdit_Member", "RzBitBtn_Insert",
                           "RzBitBtn_Delete", "RzDTE_SaleDate",  "SG_Total_Sales"};
        // The fixed workplace combos are skipped.
        QTest::newRow("pc rooms") << "pc"
                                  << QStringList{"SG_PCroom_Sales",        "RzBitBtn_Search_PCroom",
                                                 "RzEdit_Member_PCroom",   "RzBitBtn_Insert_PCroom",
                                                 "RzBitBtn_Delete_PCroom", "RzDTE_SaleDate_PCroom"};
        QTest::newRow("multirooms")
            << "multi" << QStringList{"RzBitBtn_Search_Multiroom", "RzEdit_Member_Multiroom",
                                      "RzBitBtn_Insert_Multiroom", "RzBitBtn_Delete_Multiroom",
                                      "RzDTE_SaleDate_Multiroom",  "SG_Multiroom_Sales"};
    }

    // Focuses the first widget and presses Tab once per entry, recording which named control holds
    // focus each time.
    void tabOrder()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, order);
        Ledger l;
        SalesListPage* p = l.page(page);
        p->saleDate->setDate(QDate(2014, 1, 17));
        l.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.window));
        // The date is set first, so the date field holds a value while Tab passes through it.
        l.window.findChild<QWidget*>(order.first())->setFocus();
        QStringList seen;
        for (int i = 0; i < order.size(); ++i) {
            QWidget* w = QApplication::focusWidget();
            // Focus can sit in an inner child, such as a combo's or date edit's line edit. The
            // test climbs to the nearest ancestor named in the order.
            while (w && !order.contains(w->objectName()))
                w = w->parentWidget();
            seen << (w ? w->objectName() : QString());
            // Tab is sent to the widget that currently has focus, not to the named ancestor.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(seen, order);
    }

    // Each row gives a page, a control, a key and whether that key must be reported by one of the
    // page's key signals.
    void keysReachTheirControl_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("reported");
        QTest::newRow("enter in staff edit") << "total"
                                             << "RzEdit_Member" << int(Qt::Key_Return) << true;
        QTest::newRow("enter in combo") << "total"
                                        << "RzComboBox_Work" << int(Qt::Key_Return) << true;
        QTest::newRow("escape in date") << "total"
                                        << "RzDTE_SaleDate" << int(Qt::Key_Escape) << true;
        QTest::newRow("enter in date") << "total"
                                       << "RzDTE_SaleDate" << int(Qt::Key_Enter) << true;
        QTest::newRow("escape in pc staff edit")
            << "pc"
            << "RzEdit_Member_PCroom" << int(Qt::Key_Escape) << true;
        QTest::newRow("enter in multiroom staff edit")
            << "multi"
            << "RzEdit_Member_Multiroom" << int(Qt::Key_Return) << true;
        QTest::newRow("escape in pc date")
            << "pc"
            << "RzDTE_SaleDate_PCroom" << int(Qt::Key_Escape) << false;
        QTest::newRow("enter in multiroom date")
            << "multi"
            << "RzDTE_SaleDate_Multiroom" << int(Qt::Key_Return) << false;
        QTest::newRow("other key in staff edit") << "total"
                                                 << "RzEdit_Member" << int(Qt::Key_A) << false;
    }

    // Sends one key to a control's focus target and checks that exactly one signal, or none,
    // reports it.
    void keysReachTheirControl()
    {
        QFETCH(QString, page);
        QFETCH(QString, widget);
        QFETCH(int, key);
        QFETCH(bool, reported);
        Ledger l;
        SalesListPage* p = l.page(page);
        QSignalSpy workKey(p, &SalesListPage::workKeyDown);
        QSignalSpy dateKey(p, &SalesListPage::dateKeyDown);
        QSignalSpy memberKey(p, &SalesListPage::memberKeyDown);
        QWidget* w = l.window.findChild<QWidget*>(widget);
        QVERIFY(w);
        // A focus proxy, when set, is where the keys go.
        QWidget* target = w->focusProxy() ? w->focusProxy() : w;
        // A combo's keys are typed into its line edit.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            target = combo->lineEdit();
        QTest::keyClick(target, Qt::Key(key));
        // At most one report in total, across all three signals.
        QCOMPARE(workKey.size() + dateKey.size() + memberKey.size(), reported ? 1 : 0);
        if (reported) {
            // Each field reports on its own signal.
            QSignalSpy& keyDown = w == p->comboWork  ? workKey
                                  : w == p->saleDate ? dateKey
                                                     : memberKey;
            QCOMPARE(keyDown.size(), 1);
            QCOMPARE(keyDown.first().at(0).toInt(), key);
        }
    }
};

// Makes the application object, runs every private slot of TestLedger, and includes the moc output
// that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestLedger)
#include "tst_ledger.moc"
