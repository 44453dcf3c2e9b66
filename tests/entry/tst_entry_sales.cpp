/*
 * Drives the sales entry dialog TForm_Sales with real key presses against a test database. It
 * covers the layout, tab order and defaults; the checks run when a time or member field is left;
 * the sums recomputed on leaving the cash field; the expense list the dialog opens; and what OK,
 * Enter, Escape, Cancel and the close box write. One dialog is made in initTestCase with the
 * staff01 login, and most tests reopen that same dialog before acting. Message boxes and modal
 * windows are answered from timers through modal::whenShown and modal::answerMessage, whose watch
 * must stay alive while the box can appear. The sales count taken before and after each action
 * shows whether a save happened.
 */
#include "SalesDialogs.h"
#include "app/Application.h"
#include "base/WholeNumber.h"
#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "signin/TForm_Login.h"
#include "store/Connection.h"
#include "store/Settings.h"
#include "support/CutProxy.h"
#include "support/Modal.h"
#include "support/TestDb.h"
#include "widgets/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

class TestEntrySales : public QObject
{
    Q_OBJECT

    TForm_Sales* dlg = nullptr;

    // Looks up a child of the dialog by object name. QLineEdit is the default type because most
    // fields are edits; a wrong name or a wrong type gives nullptr.
    template <typename T = QLineEdit> T* field(const char* name)
    {
        return dlg->findChild<T*>(QString::fromLatin1(name));
    }

    // Shows the dialog for a new record, active so that focus moves for real.
    bool openNew()
    {
        // salesdialogs::open hides the dialog and shows it again, so each call goes through the
        // showing of a new record. The result tells whether the dialog became the active window,
        // so the test can stop before typing into a window that gets no focus events.
        salesdialogs::open(dlg, QString());
        QApplication::setActiveWindow(dlg);
        return QApplication::activeWindow() == dlg;
    }

    // Types into a field and leaves it with Tab; returns the text of any box shown.
    QString typeAndLeave(QLineEdit* edit, const QString& text)
    {
        // A message box earlier may have left the dialog inactive, and an
        // inactive window sends no focus events.
        QApplication::setActiveWindow(dlg);
        // This text stands in for a message so that the caller's comparison fails with a readable
        // reason.
        if (QApplication::activeWindow() != dlg)
            return QStringLiteral("dialog not active");
        edit->setFocus(Qt::OtherFocusReason);
        edit->clear();
        QTest::keyClicks(edit, text);
        QString message;
        // The watch starts only after the typing, and it must be alive when Tab is pressed.
        // Leaving the field runs the dialog's check, which may open a box whose event loop blocks
        // keyClick until the watch's timer clicks OK. The watch ends on return, so the result is
        // empty when no box appeared.
        auto watch = modal::answerMessage(&message);
        QTest::keyClick(edit, Qt::Key_Tab);
        return message;
    }

    // Tests compare this count, read as text, before and after an action to prove that nothing or
    // exactly one record was written.
    QString salesCount() { return testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales")); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_entry_sales"), &error), qPrintable(error));
        // PC01 is the login's workplace. MU01 adds a second workplace to the list, which the
        // stored-record test uses.
        testdb::exec(QStringLiteral(
            "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', 'PC방 강남'), ('MU01', '멀티방');"
            "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('staff01', '김직원', "
            "'PC01', 5)"));
        // Makes the login form, the expense form and the sales dialog with staff01 of PC01 signed
        // in. cleanupTestCase deletes them again.
        dlg = salesdialogs::create();
    }

    void cleanupTestCase() { salesdialogs::destroy(); }

    // Rectangles are exact, in the parent's coordinates. The computed fields (daily sales,
    // history, expense total, closing) are disabled, and the time and amount edits are
    // right-aligned.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("rightAligned");

        QTest::newRow("workplace") << "RzComboBox_Work" << QRect(96, 29, 150, 21) << true << false;
        QTest::newRow("sale date")
            << "RzDateTimePicker_SaleDate" << QRect(344, 29, 150, 21) << true << false;
        QTest::newRow("ID") << "RzEdit_MemberID" << QRect(96, 60, 150, 21) << true << false;
        QTest::newRow("begin") << "RzMaskEdit_BeginTime" << QRect(344, 60, 59, 21) << true << true;
        QTest::newRow("end") << "RzMaskEdit_EndTime" << QRect(434, 60, 59, 21) << true << true;
        QTest::newRow("daily") << "RzMaskEdit_SalesDaily" << QRect(96, 93, 150, 21) << false
                               << true;
        QTest::newRow("card") << "RzMaskEdit_CardAmt" << QRect(96, 126, 150, 21) << true << true;
        QTest::newRow("cash") << "RzMaskEdit_CashAmt" << QRect(96, 157, 150, 21) << true << true;
        QTest::newRow("coupon") << "RzMaskEdit_EtcAmt" << QRect(96, 190, 150, 21) << true << true;
        QTest::newRow("history") << "RzEdit_SpendHist" << QRect(344, 94, 150, 21) << false << false;
        QTest::newRow("expense button")
            << "RzBitBtn_AddSpend" << QRect(500, 90, 29, 25) << true << false;
        QTest::newRow("expense total")
            << "RzMaskEdit_SpendAmt" << QRect(344, 126, 150, 21) << false << true;
        QTest::newRow("closing") << "RzMaskEdit_ClosingAmt" << QRect(344, 190, 150, 21) << false
                                 << true;
        QTest::newRow("OK") << "RzBitBtn1" << QRect(171, 230, 75, 25) << true << false;
        QTest::newRow("Cancel") << "RzBitBtn2" << QRect(297, 230, 75, 25) << true << false;
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, enabled);
        QFETCH(bool, rightAligned);
        auto* w = dlg->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), geometry);
        QCOMPARE(w->isEnabled(), enabled);
        // Only line edits have their alignment checked. For the combo box, the date edit and the
        // buttons, the rightAligned column is never read.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            QCOMPARE(bool(edit->alignment() & Qt::AlignRight), rightAligned);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("placed");

        QTest::newRow("workplace") << "RzLabel1"
                                   << "사업장" << QRect(40, 32, 36, 13);
        QTest::newRow("sale date") << "RzLabel2"
                                   << "매출일" << QRect(288, 32, 36, 13);
        QTest::newRow("ID") << "RzLabel3"
                            << "아이디" << QRect(40, 63, 36, 13);
        QTest::newRow("working hours") << "RzLabel11"
                                       << "업무시간" << QRect(276, 63, 48, 13);
        QTest::newRow("tilde") << "RzLabel12"
                               << "~" << QRect(416, 64, 8, 13);
        QTest::newRow("daily sales") << "RzLabel4"
                                     << "일일매출" << QRect(28, 96, 48, 13);
        QTest::newRow("card") << "RzLabel5"
                              << "카드" << QRect(52, 129, 24, 13);
        QTest::newRow("cash") << "RzLabel6"
                              << "현금" << QRect(52, 160, 24, 13);
        QTest::newRow("coupon") << "RzLabel7"
                                << "쿠폰" << QRect(52, 193, 24, 13);
        QTest::newRow("expense history") << "RzLabel8"
                                         << "지출내역" << QRect(276, 96, 48, 13);
        QTest::newRow("expense total") << "RzLabel9"
                                       << "지출합계" << QRect(276, 129, 48, 13);
        QTest::newRow("closing amount") << "RzLabel10"
                                        << "마감액" << QRect(288, 193, 36, 13);
    }

    // A caption keeps its right edge and its middle line; a font that needs
    // more room grows it leftwards and both ways in height.
    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, placed);
        auto* label = dlg->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        // The caption must sit on the panel RzPanel1, since its rectangle is compared in that
        // panel's coordinates.
        QCOMPARE(label->parentWidget(), dlg->findChild<QWidget*>(QStringLiteral("RzPanel1")));
        const QRect g = label->geometry();
        // Take the workplace caption placed at x 40, width 36, y 32, height 13. Its right edge 75
        // must stay 75, and its middle line (32 + 44) / 2 = 38 may move by at most one pixel.
        QCOMPARE(g.right(), placed.right());
        QVERIFY(g.width() >= placed.width() && g.height() >= placed.height());
        QVERIFY(qAbs(g.center().y() - placed.center().y()) <= 1);
    }

    void tabOrderFollowsTheFields()
    {
        QVERIFY(openNew());
        QStringList order;
        QWidget* w = field<QComboBox>("RzComboBox_Work");
        w->setFocus();
        // Eleven presses of Tab must visit eleven controls in turn, starting from the workplace.
        // The disabled computed fields never appear because a disabled widget cannot take the
        // focus.
        for (int i = 0; i < 11; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order,
                 (QStringList{"RzComboBox_Work", "RzDateTimePicker_SaleDate", "RzEdit_MemberID",
                              "RzMaskEdit_BeginTime", "RzMaskEdit_EndTime", "RzMaskEdit_CardAmt",
                              "RzMaskEdit_CashAmt", "RzMaskEdit_EtcAmt", "RzBitBtn_AddSpend",
                              "RzBitBtn1", "RzBitBtn2"}));
    }

    // A new record takes the login's workplace and ID and today's date. The shift times are
    // written without a leading zero: 0.375 becomes 900 and 0.75 becomes 1800. Every amount starts
    // at zero and the history is empty, with the focus in the card field for the first entry.
    void newRecordDefaults()
    {
        QVERIFY(openNew());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("매출관리"));
        auto* work = field<QComboBox>("RzComboBox_Work");
        QCOMPARE(work->currentText(), QStringLiteral("PC방 강남"));
        QCOMPARE(work->currentData().toString(), QStringLiteral("PC01"));
        QCOMPARE(work->count(), 3);
        QCOMPARE(field<QDateEdit>("RzDateTimePicker_SaleDate")->date(), QDate::currentDate());
        QCOMPARE(field("RzMaskEdit_BeginTime")->text(), QStringLiteral("900"));
        QCOMPARE(field("RzMaskEdit_EndTime")->text(), QStringLiteral("1800"));
        QCOMPARE(field("RzEdit_MemberID")->text(), QStringLiteral("staff01"));
        for (const char* name :
             {"RzMaskEdit_SalesDaily", "RzMaskEdit_CardAmt", "RzMaskEdit_CashAmt",
              "RzMaskEdit_EtcAmt", "RzMaskEdit_SpendAmt", "RzMaskEdit_ClosingAmt"})
            QCOMPARE(field(name)->text(), QStringLiteral("0"));
        QCOMPARE(field("RzEdit_SpendHist")->text(), QString());
        QCOMPARE(dlg->focusWidget(), field("RzMaskEdit_CardAmt"));
    }

    void storedRecordIsShownAsStored()
    {
        // SALE_AMT 1 and CLOSING_AMT 2 do not follow from the stored card, cash and coupon
        // amounts, so matching them proves the dialog shows stored totals as stored instead of
        // recomputing them.
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
            "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT) VALUES (500, "
            "'MU01', '2014-01-17', '09:30:00', '00:00:00', 'staff01', 1, 200000, 150000, 5000, "
            "'water/', 8000, 2)"));
        dlg->hide();
        // The dialog is hidden before the id changes, so show loads record 500 afresh.
        dlg->gIDNum = QStringLiteral("500");
        dlg->show();
        QCOMPARE(field<QComboBox>("RzComboBox_Work")->currentData().toString(),
                 QStringLiteral("MU01"));
        QCOMPARE(field<QDateEdit>("RzDateTimePicker_SaleDate")->date(), QDate(2014, 1, 17));
        // Stored times are shown as HHMM numbers without leading zeros: 09:30:00 becomes 930 and
        // 00:00:00 becomes 0.
        QCOMPARE(field("RzMaskEdit_BeginTime")->text(), QStringLiteral("930"));
        QCOMPARE(field("RzMaskEdit_EndTime")->text(), QStringLiteral("0"));
        QCOMPARE(field("RzMaskEdit_SalesDaily")->text(), QStringLiteral("1"));
        QCOMPARE(field("RzMaskEdit_ClosingAmt")->text(), QStringLiteral("2"));
        QCOMPARE(field("RzEdit_SpendHist")->text(), QStringLiteral("water/"));
        dlg->hide();
        // The table is emptied so later counts start from no stored record.
        testdb::exec(QStringLiteral("DELETE FROM sales"));
    }

    void timeCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");

        const QString wrong = QStringLiteral("잘못된 시간입니다. 다시입력해주세요");
        for (const char* name : {"RzMaskEdit_BeginTime", "RzMaskEdit_EndTime"}) {
            const auto row = [name](const char* what) -> QTestData& {
                // Each row runs for both time fields. name + 11 skips the 11 characters of
                // "RzMaskEdit_", so rows read like "BeginTime: 2500 is refused".
                return QTest::addRow("%s: %s", name + 11, what) << QString::fromLatin1(name);
            };
            // 2400 passes while 2430 and 2500 fail, so the hour may reach 24 only with zero
            // minutes. 0975 fails on its minutes alone.
            row("2500 is refused") << "2500" << wrong << "";
            row("2400 passes") << "2400"
                               << ""
                               << "2400";
            row("minutes above 59 are refused") << "0975" << wrong << "";
            row("past 24:00 is refused") << "2430" << wrong << "";
            // The field holds four characters, so typing 12345 leaves 1234, which is a valid time
            // and shows no message.
            row("at most four characters") << "12345"
                                           << ""
                                           << "1234";
            row("negative is refused") << "-930" << wrong << "";
            row("a sign is refused") << "+930" << wrong << "";
            // The dialog's own message, not the integer conversion's.
            row("text is refused") << "abc" << wrong << "";
            row("a colon is refused") << "9:30" << wrong << "";
            // Held in an emptied field, the user could reach nothing else.
            row("empty may be left") << ""
                                     << ""
                                     << "";
        }
    }

    void timeCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, left);
        QVERIFY(openNew());
        auto* time = dlg->findChild<QLineEdit*>(name);
        // A refused time is emptied, while a valid one keeps its text.
        QCOMPARE(time->maxLength(), 4);
        QCOMPARE(typeAndLeave(time, typed), message);
        QCOMPARE(time->text(), left);
        // A refused time takes the focus back; a failed conversion does not.
        QCOMPARE(dlg->focusWidget() == time, message.startsWith(u'잘'));
    }

    void memberCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");

        QTest::newRow("unknown ID") << "nobody"
                                    << "아이디가 잘못되었습니다. 다시입력해주세요"
                                    << "";
        // Quotes and OR '1'='1' in the typed ID are looked up as one literal ID, which is unknown,
        // rather than matching every member.
        QTest::newRow("quote in the ID") << "x' OR '1'='1"
                                         << "아이디가 잘못되었습니다. 다시입력해주세요"
                                         << "";
        QTest::newRow("known ID") << "staff01"
                                  << ""
                                  << "staff01";
        // An empty ID is not looked up, so leaving the field empty shows nothing and the user can
        // move on.
        QTest::newRow("empty ID is not looked up") << ""
                                                   << ""
                                                   << "";
    }

    void memberCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, left);
        QVERIFY(openNew());
        QLineEdit* id = field("RzEdit_MemberID");
        QCOMPARE(typeAndLeave(id, typed), message);
        QCOMPARE(id->text(), left);
        // The focus stays in the ID field exactly when a message was shown.
        QCOMPARE(dlg->focusWidget() == id, !message.isEmpty());
    }

    void sums_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("coupon");
        QTest::addColumn<QString>("spend");
        QTest::addColumn<QString>("daily");
        QTest::addColumn<QString>("closing");

        // Daily sales is card plus cash, without the coupon: 200000 + 150000 = 350000. Closing is
        // daily minus the expense total: 350000 − 12000 = 338000.
        QTest::newRow("example") << "200000"
                                 << "150000"
                                 << "5000"
                                 << "12000"
                                 << "350000"
                                 << "338000";
        // Shown as they are, the figures that OK refuses as too big.
        QTest::newRow("expense total beyond 32 bits") << "100"
                                                      << "0"
                                                      << "0"
                                                      << "4294967296"
                                                      << "100"
                                                      << "-4294967196";
        // 99999999999 + 1 = 100000000000 is shown without wrapping at 32 bits.
        QTest::newRow("card beyond 32 bits") << "99999999999"
                                             << "1"
                                             << "0"
                                             << "0"
                                             << "100000000000"
                                             << "100000000000";
        // An amount that does not convert, such as 12,000, counts as 0 in the sums instead of
        // stopping them, so daily sales is just the cash.
        QTest::newRow("card with a comma counts 0") << "12,000"
                                                    << "150000"
                                                    << "0"
                                                    << "0"
                                                    << "150000"
                                                    << "150000";
        // Negative amounts enter the sums as they are: −500 + 100 = −400, and −400 − 1000 = −1400.
        QTest::newRow("negative amounts") << "-500"
                                          << "100"
                                          << "0"
                                          << "1000"
                                          << "-400"
                                          << "-1400";
    }

    void sums()
    {
        QFETCH(QString, card);
        QFETCH(QString, cash);
        QFETCH(QString, coupon);
        QFETCH(QString, spend);
        QFETCH(QString, daily);
        QFETCH(QString, closing);
        QVERIFY(openNew());
        // The expense total, card and coupon are set directly, so no check runs on them. Only cash
        // is typed and left, because leaving it recomputes both sums; no box may appear.
        field("RzMaskEdit_SpendAmt")->setText(spend);
        field("RzMaskEdit_CardAmt")->setText(card);
        field("RzMaskEdit_EtcAmt")->setText(coupon);
        QCOMPARE(typeAndLeave(field("RzMaskEdit_CashAmt"), cash), QString());
        QCOMPARE(field("RzMaskEdit_SalesDaily")->text(), daily);
        QCOMPARE(field("RzMaskEdit_ClosingAmt")->text(), closing);
    }

    void expenseHandBack_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("closing");

        // Grid rows 1 and 3 get water 8000 and tissue 4000, and the empty row 2 adds nothing. The
        // history is each content followed by '/', the total is 12000, and closing is 350000 −
        // 12000 = 338000. Cancel hands back the same as OK. The close box hands back an empty
        // history and a total of 0.
        QTest::newRow("OK") << "RzBitBtn1"
                            << "water/tissue/"
                            << "12000"
                            << "338000";
        QTest::newRow("Cancel") << "RzBitBtn2"
                                << "water/tissue/"
                                << "12000"
                                << "338000";
        QTest::newRow("close box") << ""
                                   << ""
                                   << "0"
                                   << "350000";
    }

    void expenseHandBack()
    {
        QFETCH(QString, button);
        QFETCH(QString, history);
        QFETCH(QString, total);
        QFETCH(QString, closing);
        QVERIFY(openNew());
        field("RzMaskEdit_CardAmt")->setText(QStringLiteral("200000"));
        field("RzMaskEdit_CashAmt")->setText(QStringLiteral("150000"));
        // The stale history must be replaced rather than appended to in every case, the close box
        // included.
        field("RzEdit_SpendHist")->setText(QStringLiteral("stale/"));
        auto watch = modal::whenShown([&](QWidget* w) {
            auto* spend = qobject_cast<TForm_Spend*>(w);
            QVERIFY(spend);
            auto* grid = spend->findChild<StringGrid*>(QStringLiteral("SG_Spend"));
            // setCell takes the column first, then the row. Column 1 holds the content and column
            // 2 the amount, as in spendlines::edit.
            grid->setCell(1, 1, QStringLiteral("water"));
            grid->setCell(2, 1, QStringLiteral("8000"));
            grid->setCell(1, 3, QStringLiteral("tissue"));
            grid->setCell(2, 3, QStringLiteral("4000"));
            if (button.isEmpty())
                spend->close();
            else
                spend->findChild<QPushButton*>(button)->click();
        });
        // The click opens the expense list modally and returns only after the watch has closed it,
        // so the checks below see the dialog as the list left it.
        field<QPushButton>("RzBitBtn_AddSpend")->click();
        QCOMPARE(field("RzEdit_SpendHist")->text(), history);
        QCOMPARE(field("RzMaskEdit_SpendAmt")->text(), total);
        QCOMPARE(field("RzMaskEdit_SalesDaily")->text(), QStringLiteral("350000"));
        QCOMPARE(field("RzMaskEdit_ClosingAmt")->text(), closing);
    }

    void escape_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("closes");

        // Escape closes the dialog from every entry control but not while a button has the focus.
        // In every case nothing is saved.
        QTest::newRow("card field") << "RzMaskEdit_CardAmt" << true;
        QTest::newRow("workplace") << "RzComboBox_Work" << true;
        QTest::newRow("sale date") << "RzDateTimePicker_SaleDate" << true;
        QTest::newRow("begin time") << "RzMaskEdit_BeginTime" << true;
        QTest::newRow("end time") << "RzMaskEdit_EndTime" << true;
        QTest::newRow("ID") << "RzEdit_MemberID" << true;
        QTest::newRow("cash field") << "RzMaskEdit_CashAmt" << true;
        QTest::newRow("coupon field") << "RzMaskEdit_EtcAmt" << true;
        QTest::newRow("OK button") << "RzBitBtn1" << false;
        QTest::newRow("Cancel button") << "RzBitBtn2" << false;
        QTest::newRow("expense button") << "RzBitBtn_AddSpend" << false;
    }

    void escape()
    {
        QFETCH(QString, focus);
        QFETCH(bool, closes);
        const QString before = salesCount();
        dlg->hide();
        // The dialog is hidden and given an empty id first, so exec shows a new record.
        dlg->gIDNum.clear();
        bool openAfterEscape = true;
        QString focused;
        // The actions run inside exec's event loop once the dialog is up. When Escape left the
        // dialog open, close() ends exec so the test can go on.
        auto watch = modal::whenShown([&](QWidget*) {
            QApplication::setActiveWindow(dlg);
            auto* w = dlg->findChild<QWidget*>(focus);
            w->setFocus();
            focused =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(w, Qt::Key_Escape);
            openAfterEscape = dlg->isVisible();
            if (openAfterEscape)
                dlg->close();
        });
        // An Escape and the fallback close both end exec with 2.
        QCOMPARE(dlg->exec(), 2);
        QCOMPARE(focused, focus);
        QCOMPARE(openAfterEscape, !closes);
        QCOMPARE(salesCount(), before);
    }

    void cancelAndCloseBoxWriteNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }

    void cancelAndCloseBoxWriteNothing()
    {
        QFETCH(bool, closeBox);
        const QString before = salesCount();
        dlg->hide();
        dlg->gIDNum.clear();
        auto watch = modal::whenShown([&](QWidget*) {
            // A card amount is entered first so that a save, had one happened, would add a record.
            field("RzMaskEdit_CardAmt")->setText(QStringLiteral("1000"));
            if (closeBox)
                dlg->close();
            else
                field<QPushButton>("RzBitBtn2")->click();
        });
        QCOMPARE(dlg->exec(), 2);
        QCOMPARE(salesCount(), before);
    }

    void okRefusesIncompleteRecords_data()
    {
        QTest::addColumn<QString>("workplace");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        QTest::newRow("no workplace") << ""
                                      << "staff01"
                                      << "사업장을 선택해주세요"
                                      << "RzComboBox_Work";
        // Spaces alone count as no workplace, and a single space as no ID.
        QTest::newRow("blank workplace") << "  "
                                         << "staff01"
                                         << "사업장을 선택해주세요"
                                         << "RzComboBox_Work";
        QTest::newRow("no staff ID") << "PC방 강남"
                                     << " "
                                     << "아이디를 입력해주세요"
                                     << "RzEdit_MemberID";
        QTest::newRow("unknown staff ID") << "PC방 강남"
                                          << "ghost"
                                          << "아이디가 잘못되었습니다. 다시입력해주세요"
                                          << "RzEdit_MemberID";
    }

    void okRefusesIncompleteRecords()
    {
        QFETCH(QString, workplace);
        QFETCH(QString, member);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const QString before = salesCount();
        QVERIFY(openNew());
        auto* work = field<QComboBox>("RzComboBox_Work");
        // findText gives −1 for a text not in the list, such as '' or '  ', so no workplace is
        // selected.
        work->setCurrentIndex(work->findText(workplace));
        work->setEditText(workplace);
        field("RzEdit_MemberID")->setText(member);
        QString shown;
        {
            auto watch = modal::answerMessage(&shown);
            field<QPushButton>("RzBitBtn1")->click();
        }
        QCOMPARE(shown, message);
        QVERIFY(dlg->isVisible());
        // After a refusal the focus goes to the field at fault.
        QCOMPARE(dlg->focusWidget(), dlg->findChild<QWidget*>(focus));
        QCOMPARE(salesCount(), before);
    }

    void sumsBeyondTheAmountColumnsAreRefused_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("spend");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        const QString tooLarge = QStringLiteral("금액이 너무 큽니다. 다시입력해주세요");
        // These rows are read against int's range, whose maximum is 2147483647. A daily sum of
        // 2000000000 + 2000000000 = 4000000000 is above it. A closing amount of −2000000000 −
        // 2000000000 = −4000000000 is below it. Both send the focus to the card field. An expense
        // total of 18000000000 sends it to the expense button instead.
        QTest::newRow("daily sales above the range") << "2000000000"
                                                     << "2000000000"
                                                     << "0" << tooLarge << "RzMaskEdit_CardAmt";
        QTest::newRow("closing amount below the range")
            << "-2000000000"
            << "0"
            << "2000000000" << tooLarge << "RzMaskEdit_CardAmt";
        QTest::newRow("expense total above the range")
            << "0"
            << "0"
            << "18000000000" << tooLarge << "RzBitBtn_AddSpend";
        // 2147483000 + 647 = 2147483647, int's maximum, is still saved.
        QTest::newRow("largest sum that fits") << "2147483000"
                                               << "647"
                                               << "0"
                                               << ""
                                               << "";
    }

    void sumsBeyondTheAmountColumnsAreRefused()
    {
        QFETCH(QString, card);
        QFETCH(QString, cash);
        QFETCH(QString, spend);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const QString before = salesCount();
        QVERIFY(openNew());
        field("RzMaskEdit_SpendAmt")->setText(spend);
        field("RzMaskEdit_CardAmt")->setText(card);
        // Leaving cash recomputes both sums first, so OK sees the values the test reads back
        // later.
        QCOMPARE(typeAndLeave(field("RzMaskEdit_CashAmt"), cash), QString());
        QString shown;
        {
            auto watch = modal::answerMessage(&shown);
            field<QPushButton>("RzBitBtn1")->click();
        }
        QCOMPARE(shown, message);
        if (message.isEmpty()) {
            QCOMPARE(dlg->result(), 1);
            // On success, the stored card, daily and closing amounts equal the card as converted
            // and the two sums as shown.
            QCOMPARE(
                testdb::value(QStringLiteral("SELECT CONCAT_WS('|', CARD_AMT, SALE_AMT, "
                                             "CLOSING_AMT) FROM sales ORDER BY ID DESC LIMIT 1")),
                QStringList({QString::number(base::strToIntDef(card, 0)),
                             field("RzMaskEdit_SalesDaily")->text(),
                             field("RzMaskEdit_ClosingAmt")->text()})
                    .join(u'|'));
            return;
        }
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->focusWidget(), dlg->findChild<QWidget*>(focus));
        QCOMPARE(salesCount(), before);
    }

    void saleDateTakesATypedDate_data()
    {
        QTest::addColumn<int>("reachedBy"); // Tab from the workplace, Backtab from the ID
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("Tab, dashes") << int(Qt::Key_Tab) << "2014-01-17" << QDate(2014, 1, 17);
        QTest::newRow("Backtab, dashes")
            << int(Qt::Key_Backtab) << "2014-01-17" << QDate(2014, 1, 17);
        QTest::newRow("Backtab, digits only")
            << int(Qt::Key_Backtab) << "20131231" << QDate(2013, 12, 31);
        QTest::newRow("Tab, short month and day")
            << int(Qt::Key_Tab) << "2014/1/7" << QDate(2014, 1, 7);
        // Only the digits fill the date's sections; the letters typed between them change nothing.
        QTest::newRow("letters are no part of a date")
            << int(Qt::Key_Tab) << "2014x-01y-17" << QDate(2014, 1, 17);
    }

    void saleDateTakesATypedDate()
    {
        QFETCH(int, reachedBy);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QVERIFY(openNew());
        QWidget* from = reachedBy == Qt::Key_Tab ? field<QWidget>("RzComboBox_Work")
                                                 : field<QWidget>("RzEdit_MemberID");
        from->setFocus(Qt::MouseFocusReason);
        // The date field must take typing in the same way whether it is reached forwards or
        // backwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(reachedBy));
        auto* saleDate = field<QDateEdit>("RzDateTimePicker_SaleDate");
        QCOMPARE(QApplication::focusWidget(), saleDate);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // A separator in the day section stays there instead of moving on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
        QCOMPARE(QApplication::focusWidget(), saleDate);
        QCOMPARE(saleDate->date(), date);
        // Hiding leaves the typed date unsaved for the next test.
        dlg->hide();
    }

    void amountsNoColumnHoldsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        // Unlike the sums, which count such text as 0, OK refuses an amount field that does not
        // convert to an int. That covers an amount beyond 32 bits, 2147483648 (one past int's
        // maximum), a comma, a decimal point and letters.
        QTest::newRow("card beyond 32 bits") << "RzMaskEdit_CardAmt"
                                             << "99999999999";
        QTest::newRow("cash one past the range") << "RzMaskEdit_CashAmt"
                                                 << "2147483648";
        QTest::newRow("coupon one past the range") << "RzMaskEdit_EtcAmt"
                                                   << "2147483648";
        QTest::newRow("grouped digits") << "RzMaskEdit_CardAmt"
                                        << "12,000";
        QTest::newRow("decimal") << "RzMaskEdit_CashAmt"
                                 << "1.5";
        QTest::newRow("letters") << "RzMaskEdit_EtcAmt"
                                 << "7x";
    }

    void amountsNoColumnHoldsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        const QString before = salesCount();
        QVERIFY(openNew());
        // The temporary from toLatin1 lives through the call, and field copies the name into a
        // QString right away.
        QLineEdit* amount = field(name.toLatin1().constData());
        amount->setText(typed);
        QString shown;
        {
            auto watch = modal::answerMessage(&shown);
            // Enter from inside the field: it is never left before OK.
            amount->setFocus();
            QTest::keyClick(amount, Qt::Key_Return);
        }
        QCOMPARE(shown, QStringLiteral("잘못된 금액입니다. 다시입력해주세요"));
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->focusWidget(), amount);
        // The refused text stays as typed so the user can correct it.
        QCOMPARE(amount->text(), typed);
        QCOMPARE(salesCount(), before);
    }

    void enterSavesTheTotalsAsTheFieldsStand_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new record") << false;
        QTest::newRow("existing record") << true;
    }

    void enterSavesTheTotalsAsTheFieldsStand()
    {
        QFETCH(bool, existing);
        QString id;
        if (existing) {
            testdb::exec(QStringLiteral(
                "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, "
                "SALE_AMT, CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT) VALUES "
                "('PC01', 20141117, '09:00:00', '18:00:00', 'staff01', 150, 100, 50, 0, 'a/', 30, "
                "120)"));
            id = testdb::value(QStringLiteral("SELECT MAX(ID) FROM sales"));
            salesdialogs::open(dlg, id);
            QApplication::setActiveWindow(dlg);
        } else {
            QVERIFY(openNew());
        }
        QLineEdit* card = field("RzMaskEdit_CardAmt");
        card->setFocus();
        // selectAll makes the typed 900 replace the old amount instead of joining it.
        card->selectAll();
        QTest::keyClicks(card, QStringLiteral("900"));
        QTest::keyClick(card, Qt::Key_Return);
        QCOMPARE(dlg->result(), 1);
        const QString row = existing ? QStringLiteral("WHERE ID = %1").arg(id)
                                     : QStringLiteral("ORDER BY ID DESC LIMIT 1");
        // Return in the card field recomputes the sums before saving. For the stored record: daily
        // 900 + 50 = 950 and closing 950 − 30 = 920. For a new record with all else zero, both are
        // 900.
        QCOMPARE(testdb::value(QStringLiteral("SELECT CONCAT_WS('|', CARD_AMT, SALE_AMT, "
                                              "CLOSING_AMT) FROM sales ") +
                               row),
                 existing ? QStringLiteral("900|950|920") : QStringLiteral("900|900|900"));
    }

    void connectionDownSaysSoAndKeepsTheRecord()
    {
        const QString before = salesCount();
        testdb::ServerAway away;
        QVERIFY(openNew());
        // While `away` lives, the dialog's connection is not open after showing.
        QVERIFY(!dlg->UniConnection1.isConnected());
        // The workplace list of the earlier showing stays.
        QCOMPARE(field<QComboBox>("RzComboBox_Work")->currentData().toString(),
                 QStringLiteral("PC01"));
        QString shown;
        {
            auto watch = modal::answerMessage(&shown);
            // Leaving the field with an unknown ID shows no message here, and the ID stays as
            // typed until the save.
            QCOMPARE(typeAndLeave(field("RzEdit_MemberID"), QStringLiteral("ghost")), QString());
            // The save is never silently nothing: the server's message.
            QTest::keyClick(field("RzMaskEdit_CardAmt"), Qt::Key_Return);
        }
        // The message carries the server's own connect error text.
        QVERIFY2(shown.contains(QStringLiteral("Can't connect")), qPrintable(shown));
        QVERIFY(dlg->isVisible());
        QCOMPARE(field("RzEdit_MemberID")->text(), QStringLiteral("ghost"));
        dlg->hide();
        QCOMPARE(salesCount(), before);
    }

    // Shown while the server is away, the dialog has no workplaces to offer:
    // OK says that the server cannot be reached, not that a workplace is
    // missing. With the server back, OK fetches the list.
    void serverAwayAtShowingIsSaidOnOk()
    {
        CutProxy proxy(testdb::programPort());
        const store::Settings before = store::settings();
        const auto restore = qScopeGuard([&] { store::setSettings(before); });
        store::Settings relayed = before;
        relayed.port = proxy.port();
        relayed.tls = store::tls::Mode::Off;
        relayed.ca.clear();
        store::setSettings(relayed);
        // The refusing relay makes the workplace query of the fresh dialog fail while it is shown,
        // leaving its combo box empty.
        proxy.setRefusing(true);
        // A dialog of its own is used, since the shared one still holds the workplace list it
        // loaded earlier.
        TForm_Sales fresh(nullptr, salesdialogs::unsettledPath());
        auto* work = fresh.findChild<QComboBox*>(QStringLiteral("RzComboBox_Work"));
        fresh.show();
        QCOMPARE(work->count(), 0);
        QString shown;
        {
            auto watch = modal::answerMessage(&shown);
            fresh.RzBitBtn1Click();
        }
        QVERIFY2(shown.startsWith(QStringLiteral("데이터베이스 서버에 연결할 수 없습니다")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("\n(서버: ")), qPrintable(shown));
        QVERIFY(fresh.isVisible());
        proxy.setRefusing(false);
        {
            auto watch = modal::answerMessage(&shown);
            fresh.RzBitBtn1Click();
        }
        QCOMPARE(shown, QStringLiteral("사업장을 선택해주세요"));
        // Once the relay lets connections through, OK loads the list, and PC01 is found at an
        // index above 0.
        QVERIFY(work->findData(QStringLiteral("PC01")) > 0);
        fresh.hide();
    }

    void unreadableUnsettledSaveIsReported_data()
    {
        QTest::addColumn<bool>("whenShown"); // there when the dialog is shown, or only on OK
        QTest::newRow("when shown") << true;
        QTest::newRow("on OK") << false;
    }

    // The file that should hold a save of unknown outcome cannot be read: the
    // user is told, never left to believe that there was none; the dialog
    // and the saves after it go on.
    void unreadableUnsettledSaveIsReported()
    {
        QFETCH(bool, whenShown);
        const QString path = salesdialogs::unsettledPath();
        const QString aside = path + QStringLiteral(".unreadable");
        // The set-aside file is removed whatever the outcome, so the next row starts without it.
        const auto cleanUp = qScopeGuard([&] { QFile::remove(aside); });
        const auto putBadFile = [&] {
            QFile file(path);
            // The written text stops before its closing brace, so it cannot be parsed.
            return file.open(QIODevice::WriteOnly) && file.write("{\"format\": 1") > 0;
        };
        const QString before = salesCount();
        QString shown;
        if (whenShown) {
            QVERIFY(putBadFile());
            // The box comes up during the showing itself, so the watch is created before openNew.
            auto watch = modal::answerMessage(&shown);
            QVERIFY(openNew());
            // Reported, and the showing went on.
            QCOMPARE(field<QComboBox>("RzComboBox_Work")->currentData().toString(),
                     QStringLiteral("PC01"));
        } else {
            QVERIFY(openNew());
            // Put in place after the showing, the bad file is found only on Return, and the save
            // stops there with nothing written.
            QVERIFY(putBadFile());
            auto watch = modal::answerMessage(&shown);
            QTest::keyClick(field("RzMaskEdit_CardAmt"), Qt::Key_Return);
            QVERIFY(dlg->isVisible());
            QCOMPARE(salesCount(), before);
        }
        QVERIFY2(shown.contains(QStringLiteral("읽을 수 없습니다")), qPrintable(shown));
        QVERIFY2(shown.contains(aside), qPrintable(shown));
        // The unreadable file is moved to the path plus ".unreadable", and the message names that
        // new path.
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(aside));

        // Told once: the next OK saves.
        field("RzMaskEdit_CardAmt")->setText(QStringLiteral("123"));
        QTest::keyClick(field("RzMaskEdit_CardAmt"), Qt::Key_Return);
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(salesCount().toInt(), before.toInt() + 1);
    }

    void onlyCheckedTimesAreWritten_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::newRow("letters") << "abc";
        QTest::newRow("colon") << "9:30";
        QTest::newRow("empty") << "";
        // An empty time may be left while typing, yet OK refuses it, as it refuses 2401.
        QTest::newRow("beyond 2400") << "2401";
    }

    // Enter confirms without leaving the time field, so its check never ran:
    // OK says the dialog's own message and gives the field the focus.
    void onlyCheckedTimesAreWritten()
    {
        QFETCH(QString, begin);
        const QString before = salesCount();
        QVERIFY(openNew());
        QLineEdit* time = field("RzMaskEdit_BeginTime");
        time->setFocus();
        // setText does not leave the field, so the check that runs on leaving never sees this
        // text.
        time->setText(begin);
        QString shown;
        {
            auto watch = modal::answerMessage(&shown);
            QTest::keyClick(time, Qt::Key_Return);
        }
        QCOMPARE(shown, QStringLiteral("잘못된 시간입니다. 다시입력해주세요"));
        QCOMPARE(dlg->focusWidget(), time);
        QVERIFY(dlg->isVisible());
        QCOMPARE(salesCount(), before);
    }

    void enterInAnEntryControlConfirms_data()
    {
        QTest::addColumn<QString>("focus");
        // Return in any of these controls saves the new record with its defaults and closes the
        // dialog with result 1.
        QTest::newRow("workplace") << "RzComboBox_Work";
        QTest::newRow("sale date") << "RzDateTimePicker_SaleDate";
        QTest::newRow("ID") << "RzEdit_MemberID";
        QTest::newRow("end time") << "RzMaskEdit_EndTime";
        QTest::newRow("coupon") << "RzMaskEdit_EtcAmt";
    }

    void enterInAnEntryControlConfirms()
    {
        QFETCH(QString, focus);
        const QString before = salesCount();
        QVERIFY(openNew());
        auto* w = dlg->findChild<QWidget*>(focus);
        w->setFocus();
        QCOMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(salesCount().toInt(), before.toInt() + 1);
    }

    void enterConfirmsACompleteRecord()
    {
        const QString before = salesCount();
        QVERIFY(openNew());
        QTest::keyClicks(field("RzMaskEdit_CardAmt"), QStringLiteral("5"));
        QTest::keyClick(field("RzMaskEdit_CardAmt"), Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(salesCount().toInt(), before.toInt() + 1);
        // The workplace and ID are the login's defaults, and the card amount is the one typed.
        QCOMPARE(testdb::value(QStringLiteral("SELECT CONCAT_WS('|', WORK_ID, MEMBER_ID, CARD_AMT) "
                                              "FROM sales ORDER BY ID DESC LIMIT 1")),
                 QStringLiteral("PC01|staff01|5"));
    }
};

// main is written out so that the program's own Application is built from the arguments before the
// test object runs.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestEntrySales test;
    // Sets the source path that QTest uses to find test data, as QTEST_MAIN would.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry_sales.moc"
