/*
 * Checks the SQL text that the entry namespace builds for a day's sales record and its expense
 * lines by comparing whole statements with expected strings. statements covers the single
 * builders: how text is quoted, how times, amounts and dates become numbers, and which date lands
 * in which column. spendSync covers spendSyncSql, which takes the lines shown when entry began and
 * the confirmed ones and returns an ordered list of statements. The suite runs under
 * QTEST_APPLESS_MAIN, with no application object.
 */
#include "SpendLine.h"
#include "entry/SalesStatements.h"

#include <QtTest>

using entry::SalesValues;

namespace {

// One day's closing used throughout: PC01, 17 January 2014, 0900 to 1800,
// staff01, card 200000, cash 150000, coupon 5000, water 8000 and tissue 4000.
SalesValues example()
{
    // The amounts agree with one another: card plus cash make the sale amount, the two lines make
    // 12000, and sale minus spend gives the closing amount.
    SalesValues v;
    v.workId = QStringLiteral("PC01");
    v.saleDate = QDate(2014, 1, 17);
    v.beginTime = QStringLiteral("0900");
    v.endTime = QStringLiteral("1800");
    v.memberId = QStringLiteral("staff01");
    v.saleAmt = QStringLiteral("350000");
    v.cardAmt = QStringLiteral("200000");
    v.cashAmt = QStringLiteral("150000");
    v.etcAmt = QStringLiteral("5000");
    v.spendHist = QStringLiteral("water/tissue/");
    v.spendAmt = QStringLiteral("12000");
    v.closingAmt = QStringLiteral("338000");
    return v;
}

// A ten-entry array with each given record at its index and default records everywhere else.
TSpendRecordArray lines(const QList<QPair<int, TSpendRecord>>& at)
{
    TSpendRecordArray list(10);
    for (const auto& [index, record] : at)
        list[index] = record;
    return list;
}

} // namespace

class TestEntryStatements : public QObject
{
    Q_OBJECT

private slots:
    void statements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");

        const QDate jan17(2014, 1, 17);
        const QDate jan18(2014, 1, 18);
        const SalesValues v = example();

        // Dates become unquoted yyyyMMdd numbers, a four-digit time gains seconds, for example
        // "0900" giving 090000, amounts stay unquoted, text is single-quoted, and REG_DATE comes
        // from the second argument.
        QTest::newRow("insert of the example")
            << entry::salesInsertSql(v, jan17)
            << "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
               "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE) VALUES "
               "('PC01', 20140117, 090000, 180000, 'staff01', 350000, 200000, 150000, 5000, "
               "'water/tissue/', 12000, 338000, 20140117);";
        // The second date fills upd_date, and the id goes into the WHERE clause.
        QTest::newRow("update of the example")
            << entry::salesUpdateSql(v, 42, jan18)
            << "UPDATE sales SET work_id = 'PC01', sale_date = 20140117, begin_time = 090000, "
               "end_time = 180000, member_id = 'staff01', sale_amt = 350000, card_amt = 200000, "
               "cash_amt = 150000, etc_amt = 5000, spend_hist = 'water/tissue/', spend_amt = "
               "12000, closing_amt = 338000, upd_date = 20140118 WHERE id = 42;";
        QTest::newRow("first expense line of the example")
            << entry::spendInsertSql(43, jan17, line(0, QStringLiteral("water"), 8000),
                                     QStringLiteral("staff01"), jan17)
            << "INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, "
               "REG_MEMBER_ID, REG_DATE) VALUES (43, 20140117, 'water', 8000, '', 'staff01', "
               "20140117);";
        QTest::newRow("second expense line of the example")
            << entry::spendInsertSql(43, jan17, line(0, QStringLiteral("tissue"), 4000),
                                     QStringLiteral("staff01"), jan17)
            << "INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, "
               "REG_MEMBER_ID, REG_DATE) VALUES (43, 20140117, 'tissue', 4000, '', 'staff01', "
               "20140117);";

        // Quotes are doubled, an empty time gives 00 and "930" gives 93000, amounts that are not
        // plain numbers or are empty give 0, negatives pass through, and Korean text is kept as it
        // is.
        SalesValues odd = v;
        odd.workId = QStringLiteral("PC'01");
        odd.memberId = QStringLiteral("O'Neil");
        odd.spendHist = QStringLiteral("물 '생수'/휴지/");
        odd.beginTime.clear();
        odd.endTime = QStringLiteral("930");
        odd.cardAmt = QStringLiteral("12,000");
        odd.cashAmt = QStringLiteral("abc");
        odd.etcAmt.clear();
        odd.saleAmt = QStringLiteral("-150");
        odd.closingAmt = QStringLiteral("-12150");
        QTest::newRow("quotes, Korean, commas, empty times, negatives")
            << entry::salesInsertSql(odd, jan17)
            << "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
               "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE) VALUES "
               "('PC''01', 20140117, 00, 93000, 'O''Neil', -150, 0, 0, 0, '물 ''생수''/휴지/', "
               "12000, -12150, 20140117);";
        QTest::newRow("update with a backslash and a trailing quote")
            << entry::salesUpdateSql(
                   [&] {
                       SalesValues b = v;
                       // Only the quote is doubled; backslashes go through unchanged.
                       b.spendHist = QStringLiteral("C:\\temp\\'");
                       return b;
                   }(),
                   7, jan18)
            << "UPDATE sales SET work_id = 'PC01', sale_date = 20140117, begin_time = 090000, "
               "end_time = 180000, member_id = 'staff01', sale_amt = 350000, card_amt = 200000, "
               "cash_amt = 150000, etc_amt = 5000, spend_hist = 'C:\\temp\\''', spend_amt = "
               "12000, closing_amt = 338000, upd_date = 20140118 WHERE id = 7;";
        // Blanks around the content are kept, and the spend date and the registration date are
        // separate arguments.
        QTest::newRow("line with blanks, quotes, Korean remark and a negative amount")
            << entry::spendInsertSql(
                   5, jan17,
                   line(0, QStringLiteral(" Kim's lunch "), -3000, QStringLiteral("환불")),
                   QStringLiteral("김'철수"), jan18)
            << "INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, "
               "REG_MEMBER_ID, REG_DATE) VALUES (5, 20140117, ' Kim''s lunch ', -3000, '환불', "
               "'김''철수', 20140118);";
        // Doubling every quote keeps the typed text inside one string literal.
        QTest::newRow("member check quotes the typed ID")
            << entry::memberCheckSql(QStringLiteral("x' OR '1'='1"))
            << "SELECT ID FROM member WHERE ID = 'x'' OR ''1''=''1'";
        // The line's own id and the sales id are both required in WHERE, and no member or
        // registration date is written.
        QTest::newRow("changed stored line")
            << entry::spendUpdateSql(43, jan18,
                                     line(9, QStringLiteral("물"), 500, QStringLiteral("a'b")))
            << "UPDATE spend SET SPEND_DATE = 20140118, SPEND_CONTENT = '물', SPEND_AMT = 500, "
               "SPEND_ETC = 'a''b' WHERE ID = 9 AND SALES_ID = 43;";
    }

    void statements()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(statement, expected);
    }

    void spendSync_data()
    {
        QTest::addColumn<TSpendRecordArray>("shown");
        QTest::addColumn<TSpendRecordArray>("confirmed");
        QTest::addColumn<QStringList>("expected");

        // Inserts take the registration date from the last argument; updates and inserts share the
        // spend date.
        const auto ins = [](const QString& content, int amount) {
            return entry::spendInsertSql(42, QDate(2014, 1, 17), line(0, content, amount),
                                         QStringLiteral("staff01"), QDate(2014, 1, 18));
        };
        const auto upd = [](int id, const QString& content, int amount) {
            return entry::spendUpdateSql(42, QDate(2014, 1, 17), line(id, content, amount));
        };
        const auto del = [](int id) { return entry::spendDeleteSql(42, id); };

        const TSpendRecordArray stored = lines({{1, line(11, QStringLiteral("water"), 8000)},
                                                {2, line(12, QStringLiteral("tissue"), 4000)},
                                                {3, line(13, QStringLiteral("soap"), 2000)}});

        // Every shown line that is still there is updated, even when unchanged.
        QTest::newRow("unchanged lines are written back as they are")
            << stored << stored
            << QStringList{upd(11, QStringLiteral("water"), 8000),
                           upd(12, QStringLiteral("tissue"), 4000),
                           upd(13, QStringLiteral("soap"), 2000)};
        QTest::newRow("changed, emptied and added lines")
            << stored
            << lines({{1, line(11, QStringLiteral("water"), 9000)},
                      {3, line(13, QStringLiteral("soap"), 2000)},
                      {5, line(0, QStringLiteral("cup"), 700)}})
            << QStringList{upd(11, QStringLiteral("water"), 9000),
                           upd(13, QStringLiteral("soap"), 2000), ins(QStringLiteral("cup"), 700),
                           del(12)};
        QTest::newRow("an emptied grid deletes every shown line")
            << stored << lines({}) << QStringList{del(11), del(12), del(13)};
        QTest::newRow("a record without stored lines only inserts")
            << lines({})
            << lines({{1, line(0, QStringLiteral("a"), 1)},
                      {2, line(0, QStringLiteral("   "), 5)},
                      {3, line(0, QStringLiteral("b"), -2)}})
            << QStringList{ins(QStringLiteral("a"), 1), ins(QStringLiteral("b"), -2)};
        QTest::newRow("an id that was not shown is never updated")
            << lines({}) << lines({{1, line(99, QStringLiteral("x"), 1)}})
            << QStringList{ins(QStringLiteral("x"), 1)};
        QTest::newRow("a stored line of blanks was not shown and stays")
            << lines({{1, line(21, QStringLiteral("  "), 0)}}) << lines({}) << QStringList{};
    }

    void spendSync()
    {
        QFETCH(TSpendRecordArray, shown);
        QFETCH(TSpendRecordArray, confirmed);
        QFETCH(QStringList, expected);
        QCOMPARE(entry::spendSyncSql(42, QDate(2014, 1, 17), shown, confirmed,
                                     QStringLiteral("staff01"), QDate(2014, 1, 18)),
                 expected);
    }
};

QTEST_APPLESS_MAIN(TestEntryStatements)
#include "tst_entry_statements.moc"
