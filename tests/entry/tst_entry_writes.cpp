/*
 * Tests that the sales entry dialog writes a record and its expense lines to the test database
 * exactly as they were entered and edited. Each test seeds rows with testdb, opens the one shared
 * dialog with an id, or with an empty id for a new record, and edits fields and the expense list
 * through spendlines::edit. It then presses OK with RzBitBtn1Click and reads the stored rows back
 * with SQL. init empties both tables before every test, while the workplaces, the member and the
 * refusing triggers from initTestCase stay for the whole run.
 */
#include "SalesDialogs.h"
#include "SpendListDriver.h"
#include "base/Utf8Text.h"
#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "signin/TForm_Login.h"
#include "store/Failure.h"
#include "support/Modal.h"
#include "support/TestDb.h"
#include "widgets/StringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

namespace {

using spendlines::Rows;

// ISO form matches how the server returns REG_DATE and upd_date as text, for example "2014-01-17".
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The lines of a sales record as "content:amount" in id order.
QString storedLines(const QString& salesId)
{
    // GROUP_CONCAT over no rows gives NULL, so IFNULL turns a record without lines into "". Two
    // lines water 8000 and tissue 4000 come back as "water:8000,tissue:4000".
    return testdb::value(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CONCAT(SPEND_CONTENT, ':', "
                                        "SPEND_AMT) ORDER BY ID SEPARATOR ','), '') FROM spend "
                                        "WHERE SALES_ID = %1")
                             .arg(salesId));
}

// A stored text exactly as the server holds it: the client's own output
// escapes backslashes.
QString storedText(const QString& sql)
{
    // The query passed in must select HEX(...). Hex digits are ASCII, so toLatin1 loses nothing,
    // and the raw bytes are then decoded as UTF-8.
    const QByteArray bytes = QByteArray::fromHex(testdb::value(sql).toLatin1());
    return base::textFromUtf8(bytes);
}

} // namespace

class TestEntryWrites : public QObject
{
    Q_OBJECT

    TForm_Sales* dlg = nullptr;

    // An empty id opens the dialog for a new record.
    void open(const QString& id) { salesdialogs::open(dlg, id); }

    // The close values used below are 1, 2 (the Cancel row of the data) and 0 (the close box
    // rows).
    void editLines(const Rows& rows, int close = 1) { spendlines::edit(dlg, rows, close); }

    // Inserts a record with `count` lines named line1.. and returns its id.
    QString storedRecord(int count)
    {
        // Fixed amounts, history 'old/' and REG_DATE 20140117 let tests see which columns a save
        // rewrites. BEGIN_TIME 09:30:00 is shown by the dialog as "930".
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
            "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE) VALUES "
            "('PC01', 20140117, '09:30:00', '18:00:00', 'staff01', 999, 200000, 150000, 5000, "
            "'old/', 12000, 1, 20140117)"));
        // MAX(ID) is taken as the id just inserted, which holds only while no other client inserts
        // at the same moment.
        const QString id = testdb::value(QStringLiteral("SELECT MAX(ID) FROM sales"));
        // Line n gets content "line<n>" and amount n, so three lines store as
        // "line1:1,line2:2,line3:3". A count of 0 inserts no line.
        for (int n = 1; n <= count; ++n)
            testdb::exec(QStringLiteral("INSERT INTO spend (SALES_ID, SPEND_CONTENT, SPEND_AMT, "
                                        "SPEND_ETC, REG_MEMBER_ID) VALUES (%1, 'line%2', %2, '', "
                                        "'boss')")
                             .arg(id)
                             .arg(n));
        return id;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The error text from setUp is shown if the database cannot be prepared.
        QVERIFY2(testdb::setUp(QStringLiteral("t_entry_writes"), &error), qPrintable(error));
        // staff01 works 09:00 to 18:00, which a new record takes as its begin and end times. Both
        // triggers refuse any spend row whose content is 'boom', with SQLSTATE 45000 and the text
        // 'refused line' that refusedLineWritesNothing expects.
        testdb::exec(QStringLiteral(
            "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', 'PC방 강남'), ('MU01', '멀티방');"
            "INSERT INTO member (ID, NAME, WORK_ID, WORK_BEGIN, WORK_END, LEVEL_ID) VALUES "
            "('staff01', '김직원', 'PC01', '1899-12-30 09:00:00', '1899-12-30 18:00:00', 5);"
            "\nDELIMITER //\n"
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON spend FOR EACH ROW BEGIN "
            "IF NEW.SPEND_CONTENT = 'boom' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
            "'refused line'; END IF; END//\n"
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON spend FOR EACH ROW BEGIN "
            "IF NEW.SPEND_CONTENT = 'boom' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
            "'refused line'; END IF; END//\n"
            "DELIMITER ;"));
        // One dialog serves every test, so each test reopens it rather than relying on a fresh
        // state.
        dlg = salesdialogs::create();
    }

    // Workplaces, member and triggers are kept; only records and lines are cleared.
    void init() { testdb::exec(QStringLiteral("DELETE FROM spend; DELETE FROM sales;")); }

    void cleanupTestCase() { salesdialogs::destroy(); }

    void newRecordWritesItsLinesInOrderUnderItsOwnId()
    {
        // Another client's newer row must not capture the lines.
        storedRecord(0);
        open(QString());
        dlg->RzMaskEdit_CardAmt->setText(QStringLiteral("200000"));
        dlg->RzMaskEdit_CashAmt->setText(QStringLiteral("150000"));
        dlg->RzMaskEdit_EtcAmt->setText(QStringLiteral("5000"));
        // Grid row 2 is left empty, so the stored lines must come out as water then tissue with no
        // gap. "Kim's" checks that a quote survives.
        editLines({{1, {"water", "8000", ""}}, {3, {"tissue", "4000", "Kim's"}}});
        dlg->RzBitBtn1Click();
        QCOMPARE(dlg->result(), 1);

        // The history joins each line's content followed by '/'.
        const QString id = testdb::value(
            QStringLiteral("SELECT ID FROM sales WHERE SPEND_HIST = 'water/tissue/'"));
        // SALE_AMT 350000 is card 200000 plus cash 150000, without the 5000 coupon. SPEND_AMT
        // 12000 is 8000 plus 4000, and CLOSING_AMT 338000 is 350000 minus 12000. upd_date stays
        // NULL, shown here as '-'.
        QCOMPARE(
            testdb::value(
                QStringLiteral(
                    "SELECT CONCAT_WS('|', WORK_ID, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
                    "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_AMT, CLOSING_AMT, REG_DATE, "
                    "IFNULL(upd_date, '-')) FROM sales WHERE ID = %1")
                    .arg(id)),
            QStringLiteral("PC01|09:00:00|18:00:00|staff01|350000|200000|150000|5000|12000|"
                           "338000|%1|-")
                .arg(today()));
        QCOMPARE(storedLines(id), QStringLiteral("water:8000,tissue:4000"));
        QCOMPARE(testdb::value(QStringLiteral("SELECT SPEND_ETC FROM spend WHERE "
                                              "SPEND_CONTENT = 'tissue'")),
                 QStringLiteral("Kim's"));
        // Two lines in all shows the record seeded first got none of them.
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM spend")), QStringLiteral("2"));
    }

    void updateKeepsRegistrationDate()
    {
        const QString id = storedRecord(0);
        open(id);
        QCOMPARE(dlg->RzMaskEdit_BeginTime->text(), QStringLiteral("930"));
        dlg->RzMaskEdit_CashAmt->setText(QStringLiteral("160000"));
        dlg->RzBitBtn1Click();
        QCOMPARE(dlg->result(), 1);
        // Saving an existing record keeps BEGIN_TIME and REG_DATE as loaded and sets upd_date to
        // today.
        QCOMPARE(testdb::value(QStringLiteral("SELECT CONCAT_WS('|', BEGIN_TIME, CASH_AMT, "
                                              "REG_DATE, upd_date) FROM sales WHERE ID = %1")
                                   .arg(id)),
                 QStringLiteral("09:30:00|160000|2014-01-17|%1").arg(today()));
    }

    void recordGoneSinceLoadingIsNotReportedAsSaved_data()
    {
        QTest::addColumn<bool>("editLinesFirst");
        // The record is deleted after loading either with only amounts changed, or after the
        // expense list was also edited.
        QTest::newRow("amounts changed") << false;
        QTest::newRow("expense lines changed") << true;
    }

    void recordGoneSinceLoadingIsNotReportedAsSaved()
    {
        QFETCH(bool, editLinesFirst);
        const QString id = storedRecord(2);
        open(id);
        dlg->RzMaskEdit_CashAmt->setText(QStringLiteral("160000"));
        if (editLinesFirst)
            editLines({{3, {"new", "5", ""}}});
        // The record vanishes behind the open dialog, as if another client had deleted it.
        testdb::exec(QStringLiteral("DELETE FROM sales WHERE ID = %1").arg(id));
        QString shown;
        {
            // The watcher answers the message box and captures its text; it is released at the end
            // of this block.
            auto watch = modal::answerMessage(&shown);
            dlg->RzBitBtn1Click();
        }
        QCOMPARE(shown, QStringLiteral("매출 자료를 찾을 수 없습니다"));
        // The dialog stays shown instead of closing as saved, and both tables are expected empty
        // afterwards.
        QVERIFY(dlg->isVisible());
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales")), QStringLiteral("0"));
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM spend")), QStringLiteral("0"));
    }

    void textIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // Rows cover quotes, backslashes, non-ASCII text, LIKE wildcards and a leading byte order
        // mark.
        QTest::newRow("quotes") << "Kim's 'lunch'";
        QTest::newRow("trailing backslash") << "C:\\temp\\";
        QTest::newRow("backslash before a quote") << "a\\'b";
        QTest::newRow("Korean") << "생수 두 병";
        QTest::newRow("percent and underscore") << "10%_off";
        QTest::newRow("byte order mark first") << QStringLiteral("\uFEFF생수");
    }

    // Workplace typed as text, expense content and remark of a new record, and
    // of an existing one.
    void textIsStoredAsTyped()
    {
        QFETCH(QString, text);
        // Each text is written once into a new record and once into an existing record with one
        // line.
        for (const bool isNew : {true, false}) {
            const QString id = isNew ? QString() : storedRecord(1);
            open(id);
            // Index -1 clears the list choice, so the typed text itself becomes WORK_ID.
            dlg->RzComboBox_Work->setCurrentIndex(-1);
            dlg->RzComboBox_Work->setEditText(text);
            // The same text goes into both the content and the remark of grid row 1, replacing
            // line1 of an existing record.
            editLines({{1, {text, "1", text}}});
            dlg->RzBitBtn1Click();
            QCOMPARE(dlg->result(), 1);
            const QString written =
                isNew ? testdb::value(QStringLiteral("SELECT MAX(ID) FROM sales")) : id;
            QCOMPARE(
                storedText(
                    QStringLiteral("SELECT HEX(WORK_ID) FROM sales WHERE ID = %1").arg(written)),
                text);
            QCOMPARE(
                storedText(
                    QStringLiteral("SELECT HEX(SPEND_HIST) FROM sales WHERE ID = %1").arg(written)),
                text + u'/');
            QCOMPARE(storedText(QStringLiteral("SELECT HEX(CONCAT(SPEND_CONTENT, '|', SPEND_ETC)) "
                                               "FROM spend WHERE SALES_ID = %1")
                                    .arg(written)),
                     text + u'|' + text);
            // Read back and saved again unchanged: still the same text. (A
            // workplace that is no item of the list is typed again.)
            open(written);
            dlg->RzComboBox_Work->setEditText(text);
            // An empty edit opens the expense list and confirms it unchanged, so the loaded lines
            // are written again.
            editLines({});
            dlg->RzBitBtn1Click();
            QCOMPARE(dlg->result(), 1);
            QCOMPARE(storedText(QStringLiteral("SELECT HEX(CONCAT(SPEND_CONTENT, '|', SPEND_ETC)) "
                                               "FROM spend WHERE SALES_ID = %1")
                                    .arg(written)),
                     text + u'|' + text);
        }
    }

    void storedLinesAreHandedOverAndBack()
    {
        // Eleven lines are stored, but only nine grid rows are handed over.
        const QString id = storedRecord(11);
        open(id);
        TSpendRecordArray handedOver;
        QString salesId;
        // The callback runs when the expense form is shown. It copies what the dialog handed over,
        // blanks content and amount of grid row 2, and confirms.
        auto watch = modal::whenShown([&](QWidget*) {
            handedOver = Form_Spend->aSpendRecord;
            salesId = Form_Spend->gSalesIDNum;
            Form_Spend->SG_Spend->setCell(1, 2, QString());
            Form_Spend->SG_Spend->setCell(2, 2, QString());
            Form_Spend->RzBitBtn1Click();
        });
        dlg->RzBitBtn_AddSpendClick();
        QCOMPARE(salesId, id);
        // Slot 0 is an empty placeholder with id 0, and slots 1 to 9 hold the first nine stored
        // lines.
        QCOMPARE(handedOver.size(), 10);
        QCOMPARE(handedOver[0].sSpendCont, QString());
        QCOMPARE(handedOver[0].sSpendID, 0);
        // Ids need not be consecutive (a cluster steps them by its size).
        const QStringList ids =
            testdb::value(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM spend WHERE "
                                         "SALES_ID = %1")
                              .arg(id))
                .split(u',');
        // Each handed-over id is compared with the stored ids in ascending order.
        for (int n = 1; n <= 9; ++n) {
            QCOMPARE(handedOver[n].sSpendID, ids.value(n - 1).toInt());
            QCOMPARE(handedOver[n].sSpendCont, QStringLiteral("line%1").arg(n));
            QCOMPARE(handedOver[n].sSpendAmt, n);
        }
        const TSpendRecordArray& back = Form_Spend->lSpendRecord;
        QCOMPARE(back.size(), 10);
        QCOMPARE(back[0].sSpendCont, QString());
        QCOMPARE(back[2].sSpendCont, QString());
        // Slot 3 keeps line3's stored id after row 2 was blanked.
        QCOMPARE(back[3].sSpendID, ids.value(2).toInt());
        QCOMPARE(dlg->RzEdit_SpendHist->text(),
                 QStringLiteral("line1/line3/line4/line5/line6/line7/line8/line9/"));
        QCOMPARE(dlg->RzMaskEdit_SpendAmt->text(), QStringLiteral("43"));

        // A new record hands over no id and no lines, whatever was open before.
        open(QString());
        auto again = modal::whenShown([&](QWidget*) {
            handedOver = Form_Spend->aSpendRecord;
            salesId = Form_Spend->gSalesIDNum;
            // Closed without OK, so only what was handed over matters.
            Form_Spend->close();
        });
        dlg->RzBitBtn_AddSpendClick();
        QCOMPARE(salesId, QString());
        QCOMPARE(handedOver.size(), 10);
        for (const TSpendRecord& r : handedOver)
            QCOMPARE(r.sSpendCont, QString());
    }

    void existingLinesFollowTheExpenseList_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<Rows>("edits");
        QTest::addColumn<int>("close");
        QTest::addColumn<QString>("expected");

        // Each row gives the stored line count, edits by grid row, the close value and the
        // expected lines. In this first row, row 1 gets amount 9000, row 2 is emptied so line2
        // goes, and row 5 adds a new line.
        QTest::newRow("changed, emptied and added lines")
            << 3 << Rows{{1, {"line1", "9000", ""}}, {2, {"", "", ""}}, {5, {"컵", "700", ""}}} << 1
            << "line1:9000,line3:3,컵:700";
        QTest::newRow("Cancel confirms as well")
            << 3 << Rows{{3, {"", "", ""}}} << 2 << "line1:1,line2:2";
        QTest::newRow("emptied grid removes the shown lines")
            << 2 << Rows{{1, {"", "", ""}}, {2, {"", "", ""}}} << 1 << "";
        // Emptying row 9 removes line9, while line10 and line11, never shown in the grid, stay.
        QTest::newRow("lines beyond nine stay") << 11 << Rows{{9, {"", "", ""}}} << 1
                                                << "line1:1,line2:2,line3:3,line4:4,line5:5,"
                                                   "line6:6,line7:7,line8:8,line10:10,line11:11";
        // The close box empties the history and the total: the shown lines go
        // with them, so that the summary and the lines agree.
        QTest::newRow("close box removes the shown lines")
            << 3 << Rows{{1, {"x", "1", ""}}} << 0 << "";
        QTest::newRow("close box leaves lines beyond nine")
            << 11 << Rows{} << 0 << "line10:10,line11:11";
        // A close value of -1 skips the expense list entirely.
        QTest::newRow("expense list not opened") << 2 << Rows{} << -1 << "line1:1,line2:2";
    }

    void existingLinesFollowTheExpenseList()
    {
        QFETCH(int, stored);
        QFETCH(Rows, edits);
        QFETCH(int, close);
        QFETCH(QString, expected);

        const QString id = storedRecord(stored);
        // A second record with two lines must keep them, so only the opened record's lines change.
        const QString otherId = storedRecord(2);
        open(id);
        if (close >= 0)
            editLines(edits, close);
        dlg->RzBitBtn1Click();
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(storedLines(id), expected);
        QCOMPARE(storedLines(otherId), QStringLiteral("line1:1,line2:2"));
        // The stored history must equal the summary the dialog shows.
        QCOMPARE(
            testdb::value(QStringLiteral("SELECT SPEND_HIST FROM sales WHERE ID = %1").arg(id)),
            dlg->RzEdit_SpendHist->text());
    }

    void refusedLineWritesNothing_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new record") << true;
        QTest::newRow("existing record") << false;
    }

    void refusedLineWritesNothing()
    {
        QFETCH(bool, isNew);
        const QString id = isNew ? QString() : storedRecord(2);
        const QString before = testdb::value(
            QStringLiteral("SELECT CONCAT(COUNT(*), '/', IFNULL(SUM(CASH_AMT), 0)) FROM sales"));
        open(id);
        dlg->RzMaskEdit_CashAmt->setText(QStringLiteral("777"));
        // The refused line sits between two accepted ones, so it fails after row 1 was already
        // sent.
        editLines({{1, {"first", "1", ""}}, {2, {"boom", "2", ""}}, {3, {"third", "3", ""}}});
        // The trigger's refusal comes out of RzBitBtn1Click as a store::Failure; if nothing is
        // thrown, the test fails.
        try {
            dlg->RzBitBtn1Click();
            QFAIL("the refused line was not reported");
        } catch (const store::Failure& f) {
            QCOMPARE(f.text(), QStringLiteral("refused line"));
        }
        QVERIFY(dlg->isVisible());
        // The dialog keeps its id, empty for a new record, so the retry below writes the same
        // record rather than another.
        QCOMPARE(dlg->gIDNum, id);
        // Count and cash sum unchanged show the record write was undone with the lines.
        QCOMPARE(testdb::value(QStringLiteral(
                     "SELECT CONCAT(COUNT(*), '/', IFNULL(SUM(CASH_AMT), 0)) FROM sales")),
                 before);
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM spend")),
                 isNew ? QStringLiteral("0") : QStringLiteral("2"));

        // Once the line is mended, a second OK writes the record once. Every
        // showing of the expense list starts from the stored lines.
        editLines({{1, {"first", "1", ""}}, {2, {"second", "2", ""}}, {3, {"third", "3", ""}}});
        dlg->RzBitBtn1Click();
        QCOMPARE(dlg->result(), 1);
        // Exactly one record with cash 777 shows the failed attempt left no copy behind.
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales WHERE CASH_AMT = 777")),
                 QStringLiteral("1"));
        const QString written =
            testdb::value(QStringLiteral("SELECT ID FROM sales WHERE CASH_AMT = 777"));
        QCOMPARE(storedLines(written), QStringLiteral("first:1,second:2,third:3"));
        // Three lines in all: for an existing record, the two seeded lines were replaced through
        // grid rows 1 and 2.
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM spend")), QStringLiteral("3"));
    }

    void concurrentClientsKeepTheirOwnLines()
    {
        // The procedure plays another client. Each of its records gets one line named
        // "other-<id>", taken from LAST_INSERT_ID on its own connection.
        testdb::exec(QStringLiteral(
            "DROP PROCEDURE IF EXISTS other_client;"
            "\nDELIMITER //\n"
            "CREATE PROCEDURE other_client(n INT) BEGIN DECLARE i INT DEFAULT 0; "
            "WHILE i < n DO "
            "INSERT INTO sales (WORK_ID, MEMBER_ID, SPEND_HIST, SPEND_AMT) VALUES ('MU01', "
            "'other', 'x/', 1); "
            "INSERT INTO spend (SALES_ID, SPEND_CONTENT, SPEND_AMT) VALUES (LAST_INSERT_ID(), "
            "CONCAT('other-', LAST_INSERT_ID()), 1); "
            "SET i = i + 1; END WHILE; END//\n"
            "DELIMITER ;"));
        const int others = 5000;
        QProcess other;
        // The command-line client runs in a separate process against the same server and database,
        // so its inserts interleave with the dialog's saves.
        other.start(QStringLiteral("mariadb"),
                    {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"),
                     QStringLiteral("-h127.0.0.1"), QStringLiteral("-P%1").arg(testdb::port()),
                     QStringLiteral("-uroot"), QStringLiteral("-p") + testdb::rootPassword,
                     testdb::databaseName(), QStringLiteral("-e"),
                     QStringLiteral("CALL other_client(%1)").arg(others)});
        QVERIFY(other.waitForStarted());

        const int mine = 25;
        for (int k = 1; k <= mine; ++k) {
            open(QString());
            const QString name = QStringLiteral("mine-%1").arg(k);
            // Record k gets lines "mine-k" and "mine-kb", so its history is "mine-k/mine-kb/".
            editLines({{1, {name, QString::number(k), ""}}, {2, {name + "b", "1", ""}}});
            dlg->RzBitBtn1Click();
            QCOMPARE(dlg->result(), 1);
        }
        if (other.state() != QProcess::NotRunning)
            QVERIFY(other.waitForFinished(600000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);

        // SUBSTRING_INDEX up to the first 'b' maps both "mine-3" and "mine-3b" to "mine-3". Each
        // line must therefore sit under the record whose history is "mine-3/mine-3b/", giving 2 ×
        // 25 = 50.
        QCOMPARE(testdb::value(QStringLiteral(
                     "SELECT COUNT(*) FROM spend s JOIN sales r ON r.ID = s.SALES_ID WHERE "
                     "r.MEMBER_ID = 'staff01' AND r.SPEND_HIST = CONCAT(SUBSTRING_INDEX("
                     "s.SPEND_CONTENT, 'b', 1), '/', SUBSTRING_INDEX(s.SPEND_CONTENT, 'b', 1), "
                     "'b/')")),
                 QString::number(2 * mine));
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM spend WHERE SPEND_CONTENT "
                                              "LIKE 'mine-%'")),
                 QString::number(2 * mine));
        // All 5000 of the other client's lines must still point at the record whose id their
        // content names.
        QCOMPARE(
            testdb::value(QStringLiteral(
                "SELECT COUNT(*) FROM spend WHERE SPEND_CONTENT = CONCAT('other-', SALES_ID)")),
            QString::number(others));
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestEntryWrites)
#include "tst_entry_writes.moc"
