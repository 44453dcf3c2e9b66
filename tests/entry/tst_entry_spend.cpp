/*
 * Drives the expense-entry dialog TForm_Spend through Qt Test. init builds a fresh dialog for each
 * test and also points the global Form_Spend at it, and cleanup deletes it, so nothing carries
 * over from one test to the next. Data goes in either through the public fields gSalesIDNum and
 * aSpendRecord before showing, or straight into grid cells through fill. The tests then press OK
 * or Cancel and read the outcome from lSpendRecord. gridRows and listRows flatten rows 1 to 9 into
 * strings so a whole screen or list compares in one QCOMPARE, and modal::answerMessage and
 * modal::whenShown step in while a message box or exec() loop is running.
 */
#include "SpendLine.h"
#include "base/Failure.h"
#include "entry/TForm_Spend.h"
#include "support/Composing.h"
#include "support/Modal.h"
#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace {

using Rows = QMap<int, QStringList>; // grid row -> content, amount, remark

// The grid's rows 1 to 9 as "id|content|amount|remark", empty rows as "|||".
QStringList gridRows(const StringGrid* grid)
{
    // Row 0 holds the column titles (gridLayout reads them there), so only rows 1 to 9 are
    // collected, each starting with the id in column 0.
    QStringList rows;
    for (int row = 1; row <= 9; ++row)
        rows << QStringList{grid->cell(0, row), grid->cell(1, row), grid->cell(2, row),
                            grid->cell(3, row)}
                    .join(u'|');
    return rows;
}

// Renders entries 1 to 9 as content|amount|remark, or "-" when content and remark are empty and
// the amount is 0, so an array of default records equals noLines(); entry 0 is left out. For
// example, water with 8000 and no remark gives "water|8000|".
QStringList listRows(const TSpendRecordArray& list)
{
    QStringList rows;
    for (int n = 1; n <= 9; ++n) {
        const TSpendRecord& r = list.value(n);
        rows << (r.sSpendCont.isEmpty() && r.sSpendEtc.isEmpty() && r.sSpendAmt == 0
                     ? QStringLiteral("-")
                     : QStringList{r.sSpendCont, QString::number(r.sSpendAmt), r.sSpendEtc}.join(
                           u'|'));
    }
    return rows;
}

// The gridRows form of a grid with nothing in it: nine rows whose four cells are all empty.
QStringList emptyGrid()
{
    return QStringList(9, QStringLiteral("|||"));
}

// The listRows form of an array that carries no lines.
QStringList noLines()
{
    return QStringList(9, QStringLiteral("-"));
}

} // namespace

class TestEntrySpend : public QObject
{
    Q_OBJECT

    TForm_Spend* dlg = nullptr;

    // Writes each entry's three strings into columns 1 to 3 of the grid row named by its key,
    // leaving the id column 0 alone; a shorter list leaves the rest empty, since
    // QStringList::value gives an empty string past the end.
    void fill(const Rows& rows)
    {
        for (auto it = rows.begin(); it != rows.end(); ++it)
            for (int col = 0; col < 3; ++col)
                dlg->SG_Spend->setCell(col + 1, it.key(), it.value().value(col));
    }

private slots:
    void init()
    {
        // Form_Spend is set to this same instance so code that reaches the dialog through that
        // global finds it; cleanup resets it to null once the dialog is deleted.
        dlg = new TForm_Spend;
        Form_Spend = dlg;
    }

    void cleanup()
    {
        delete dlg;
        Form_Spend = nullptr;
    }

    void gridLayout()
    {
        dlg->show();
        StringGrid* grid = dlg->findChild<StringGrid*>(QStringLiteral("SG_Spend"));
        QVERIFY(grid);
        // The grid fills the whole dialog, and its four column widths add up to 400.
        QCOMPARE(dlg->size(), QSize(408, 286));
        QCOMPARE(grid->geometry(), QRect(0, 0, 408, 286));
        QCOMPARE(grid->colCount(), 4);
        QCOMPARE(grid->rowCount(), 10);
        const QList<int> widths{grid->columnWidth(0), grid->columnWidth(1), grid->columnWidth(2),
                                grid->columnWidth(3)};
        QCOMPARE(widths, (QList<int>{40, 120, 120, 120}));
        QCOMPARE(grid->rowHeight(0), 24);
        QCOMPARE(grid->rowHeight(8), 24);
        QCOMPARE(grid->horizontalHeader()->height(), 24);
        QCOMPARE((QStringList{grid->cell(1, 0), grid->cell(2, 0), grid->cell(3, 0)}),
                 (QStringList{"내용", "금액", "비고"}));
        // Model column 0 carries the ids and refuses editing, while the content column accepts it.
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
        // The buttons are found by object name: RzBitBtn1 is the OK button, RzBitBtn2 the Cancel
        // button.
        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"));
        auto* cancel = dlg->findChild<QPushButton*>(QStringLiteral("RzBitBtn2"));
        QCOMPARE(ok->text(), QStringLiteral("확인"));
        QCOMPARE(ok->geometry(), QRect(107, 251, 75, 25));
        QCOMPARE(cancel->text(), QStringLiteral("취소"));
        QCOMPARE(cancel->geometry(), QRect(233, 251, 75, 25));
    }

    // The remark column lies partly beyond the grid's right edge: reaching it
    // scrolls the grid sideways, but not the ids, in this showing or the next.
    void idColumnStaysInPlace()
    {
        TSpendRecordArray lines(10);
        lines[1] = line(457, QStringLiteral("water"), 8000, QStringLiteral("편의점"));
        dlg->gSalesIDNum = QStringLiteral("42");
        dlg->aSpendRecord = lines;
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        StringGrid* grid = dlg->SG_Spend;
        // The id column's area in viewport coordinates; both images are converted to one pixel
        // format so QImage equality compares pixels only.
        const QRect ids(grid->viewport()->x(), grid->viewport()->y(), grid->columnWidth(0),
                        grid->viewport()->height());
        const auto picture = [&] {
            return grid->grab(ids).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage shown = picture();
        // Making the remark cell of the first line current forces a horizontal scroll; QTRY_VERIFY
        // waits, because the scroll may land only after events are processed.
        grid->setCurrentIndex(grid->model()->index(0, 3));
        QTRY_VERIFY(grid->horizontalScrollBar()->value() > 0);
        QCOMPARE(picture(), shown);
        dlg->hide();
        // A new showing must start scrolled back to the left edge, with the ids drawn just as
        // before.
        dlg->show();
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        QCOMPARE(picture(), shown);
    }

    void showing_data()
    {
        QTest::addColumn<QString>("salesId");
        QTest::addColumn<TSpendRecordArray>("handedOver");
        QTest::addColumn<QStringList>("expected");

        // Lines sit at array indexes 1 to 3 and appear in grid rows 1 to 3 with their ids in
        // column 0; a line without a remark shows an empty last cell.
        TSpendRecordArray three(10);
        three[1] = line(31, QStringLiteral("water"), 8000);
        three[2] = line(32, QStringLiteral("휴지"), 4000, QStringLiteral("편의점"));
        three[3] = line(33, QStringLiteral("soap"), -500);
        QStringList shown = emptyGrid();
        shown[0] = QStringLiteral("31|water|8000|");
        shown[1] = QStringLiteral("32|휴지|4000|편의점");
        shown[2] = QStringLiteral("33|soap|-500|");

        QTest::newRow("existing record with three lines") << "42" << three << shown;
        QTest::newRow("existing record without lines")
            << "42" << TSpendRecordArray(10) << emptyGrid();
        // A sales id of a single blank marks a new record, and the lines handed over are then not
        // shown.
        QTest::newRow("new record ignores lines handed over before") << " " << three << emptyGrid();
    }

    void showing()
    {
        QFETCH(QString, salesId);
        QFETCH(TSpendRecordArray, handedOver);
        QFETCH(QStringList, expected);

        // Whatever an earlier showing left in the grid must be gone.
        dlg->show();
        // Row 5 is dirtied, id included, so the next showing has to clear it.
        fill({{5, {"left", "1", "over"}}});
        dlg->SG_Spend->setCell(0, 5, QStringLiteral("77"));
        dlg->hide();

        dlg->gSalesIDNum = salesId;
        dlg->aSpendRecord = handedOver;
        dlg->show();
        QCOMPARE(gridRows(dlg->SG_Spend), expected);
        // Whatever was handed over, showing leaves lSpendRecord at ten entries and with no lines.
        QCOMPARE(listRows(dlg->lSpendRecord), noLines());
        QCOMPARE(dlg->lSpendRecord.size(), 10);
    }

    void confirming_data()
    {
        // button 1 presses OK and 2 presses Cancel; message is the message-box text expected,
        // empty when none; result 0 means the dialog stays open.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("lines");

        QStringList oneAndThree = noLines();
        // listRows starts at entry 1, so grid rows 1 and 3 appear at positions 0 and 2.
        oneAndThree[0] = QStringLiteral("water|8000|");
        oneAndThree[2] = QStringLiteral("tissue|4000|box");
        const Rows filled{{1, {"water", "8000", ""}}, {3, {"tissue", "4000", "box"}}};

        QTest::newRow("OK with rows 1 and 3") << filled << 1 << "" << 1 << oneAndThree;
        QTest::newRow("Cancel takes the lines as OK does") << filled << 2 << "" << 2 << oneAndThree;
        QTest::newRow("empty grid") << Rows{} << 1 << "" << 1 << noLines();
        QStringList blanks = noLines();
        blanks[1] = QStringLiteral(" cup |700| note ");
        // Content of blanks only counts as empty, so row 1 is skipped, while " cup " and " note "
        // keep their blanks.
        QTest::newRow("blank-only content is skipped, other blanks are kept")
            << Rows{{1, {"   ", "", ""}}, {2, {" cup ", "700", " note "}}} << 1 << "" << 1
            << blanks;
        QTest::newRow("amount without content")
            << Rows{{1, {"water", "8000", ""}}, {4, {"", "500", ""}}} << 1
            << "4번째 줄의 내용을 입력하셔야합니다." << 0 << noLines();
        // Row 2 holds only a blank and a remark, and row 3 an amount alone; the message names row
        // 2, the first row at fault, and no lines are taken.
        QTest::newRow("remark without content, Cancel")
            << Rows{{2, {" ", "", "memo"}}, {3, {"", "1", ""}}} << 2
            << "2번째 줄의 내용을 입력하셔야합니다." << 0 << noLines();
    }

    void confirming()
    {
        QFETCH(Rows, rows);
        QFETCH(int, button);
        QFETCH(QString, message);
        QFETCH(int, result);
        QFETCH(QStringList, lines);

        dlg->show();
        fill(rows);
        QString shownMessage;
        {
            // The watch lives only around the click, so it catches the text of a box raised by OK
            // or Cancel and answers it.
            auto watch = modal::answerMessage(&shownMessage);
            if (button == 1)
                dlg->RzBitBtn1Click();
            else
                dlg->RzBitBtn2Click();
        }
        QCOMPARE(shownMessage, message);
        // The dialog stays visible exactly when a message refused the lines, and only a closed
        // dialog has a result code to check.
        QCOMPARE(dlg->isVisible(), result == 0);
        if (result != 0)
            QCOMPARE(dlg->result(), result);
        QCOMPARE(listRows(dlg->lSpendRecord), lines);
        QCOMPARE(dlg->lSpendRecord.size(), 10);
        // Entry 0 is never filled; lines start at index 1.
        QCOMPARE(dlg->lSpendRecord[0].sSpendCont, QString());
    }

    void amountThatIsNoNumberKeepsTheDialogOpen()
    {
        dlg->show();
        // "4,000" is not a plain integer, so confirming throws base::Failure instead of closing.
        fill({{1, {"water", "8000", ""}}, {2, {"tissue", "4,000", ""}}});
        QVERIFY_THROWS_EXCEPTION(base::Failure, dlg->RzBitBtn1Click());
        try {
            // SetSpendRecord is called directly to read the failure's text.
            dlg->SetSpendRecord();
        } catch (const base::Failure& f) {
            QCOMPARE(f.text(), QStringLiteral("'4,000' is not a valid integer value"));
        }
        QVERIFY(dlg->isVisible());
        QCOMPARE(listRows(dlg->lSpendRecord), noLines());
        // Model row r shows grid row r+1, so the current cell is back on the row with the bad
        // amount.
        QCOMPARE(dlg->SG_Spend->currentIndex().row() + 1, 2);
    }

    void closeBoxGivesCancelWithoutLines()
    {
        int result = -1;
        // The callback runs once the modal exec() has shown the dialog, and everything in it
        // happens inside that loop.
        auto watch = modal::whenShown([this](QWidget* w) {
            QCOMPARE(w, dlg);
            fill({{1, {"water", "8000", ""}}, {2, {"", "9", ""}}});
            // A refused confirmation first: its row 1 must not leak out.
            QString message;
            {
                auto box = modal::answerMessage(&message);
                // Row 2 has an amount without content, so this OK is refused with a message after
                // row 1 has already been read.
                dlg->RzBitBtn1Click();
            }
            QVERIFY(!message.isEmpty());
            dlg->close();
        });
        // Closing through the close box must end exec() with 2, leave gConfirmed false and keep no
        // lines from the refused attempt.
        result = dlg->exec();
        QCOMPARE(result, 2);
        QVERIFY(!dlg->gConfirmed);
        QCOMPARE(listRows(dlg->lSpendRecord), noLines());
    }

    void escapeOnAControlKeepsTheDialogOpen_data()
    {
        // focus is the object name of the widget to hold focus; editing opens an editor on the
        // first content cell before Escape.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("editing");
        QTest::newRow("grid") << "SG_Spend" << false;
        QTest::newRow("cell being edited") << "SG_Spend" << true;
        QTest::newRow("OK button") << "RzBitBtn1" << false;
        QTest::newRow("Cancel button") << "RzBitBtn2" << false;
    }

    void escapeOnAControlKeepsTheDialogOpen()
    {
        QFETCH(QString, focus);
        QFETCH(bool, editing);
        bool openAfterEscape = false;
        auto watch = modal::whenShown([&](QWidget*) {
            QApplication::setActiveWindow(dlg);
            auto* w = dlg->findChild<QWidget*>(focus);
            w->setFocus();
            if (editing)
                dlg->SG_Spend->edit(dlg->SG_Spend->model()->index(0, 1));
            // Without a focus widget the key would reach the window itself.
            QWidget* target = QApplication::focusWidget();
            // With no focus widget the key is not sent at all, openAfterEscape stays false, and
            // the test fails.
            if (target)
                QTest::keyClick(target, Qt::Key_Escape);
            openAfterEscape = target && dlg->isVisible();
            // Closing ends exec(), which returns 2 as after Cancel.
            dlg->close();
        });
        QCOMPARE(dlg->exec(), 2);
        QVERIFY(openAfterEscape);
    }

    void tabLeavesTheGridAtItsEnds_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("cell selected") << false;
        QTest::newRow("cell being edited") << true;
    }

    void tabLeavesTheGridAtItsEnds()
    {
        QFETCH(bool, editing);
        dlg->show();
        QApplication::setActiveWindow(dlg);
        QAbstractItemModel* model = dlg->SG_Spend->model();
        // Sets focus and the current cell, opens an editor when editing, then sends the key to
        // whichever widget holds focus, which is the editor when one is open.
        const auto press = [&](const QModelIndex& at, Qt::Key key) {
            dlg->SG_Spend->setFocus();
            dlg->SG_Spend->setCurrentIndex(at);
            if (editing)
                dlg->SG_Spend->edit(at);
            QTest::keyClick(QApplication::focusWidget(), key);
        };
        // Tab walks the cells, and from the last one goes on to OK.
        press(model->index(0, 1), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus == dlg->SG_Spend || dlg->SG_Spend->isAncestorOf(focus));
        QCOMPARE(dlg->SG_Spend->currentIndex(), model->index(0, 2));
        // From the end of a row to the next row's content, past the numbers.
        press(model->index(0, 3), Qt::Key_Tab);
        // Tab from a remark goes to the next row's content, skipping the id column.
        QCOMPARE(dlg->SG_Spend->currentIndex(), model->index(1, 1));
        press(model->index(1, 1), Qt::Key_Backtab);
        QCOMPARE(dlg->SG_Spend->currentIndex(), model->index(0, 3));
        // Tab from the last row's remark leaves the grid for OK, and Shift+Tab from the first
        // content cell leaves it for Cancel.
        press(model->index(model->rowCount() - 1, 3), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dlg->RzBitBtn1);
        // Shift+Tab from the first content cell leaves backwards.
        press(model->index(0, 1), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), dlg->RzBitBtn2);
    }

    void typedLinesReachTheList_data()
    {
        QTest::addColumn<bool>("stored");       // the record has the line 라면|500|old
        // A click step "<click:2,1>" names grid row 2 and column 1, and "<ime:word>" composes a
        // word listed in syllables.
        QTest::addColumn<QStringList>("steps"); // text, <Tab>, <click:row,col>, <ime:word>
        QTest::addColumn<QStringList>("lines");
        QStringList water = noLines();
        water[0] = QStringLiteral("water|8000|box");
        QTest::newRow("typed as the list opens")
            << false << QStringList{"water", "<Tab>", "8000", "<Tab>", "box"} << water;
        QStringList korean = noLines();
        korean[0] = QStringLiteral("생수|3000|두병");
        QTest::newRow("composed as the list opens and after Tab")
            << false << QStringList{"<ime:생수>", "<Tab>", "3000", "<Tab>", "<ime:두병>"} << korean;
        QStringList second = noLines();
        second[1] = QStringLiteral("생수|1500|");
        QTest::newRow("composed after a click")
            << false << QStringList{"<click:2,1>", "<ime:생수>", "<click:2,2>", "1500"} << second;
        QStringList replaced = noLines();
        replaced[0] = QStringLiteral("라면|500|두병");
        QTest::newRow("a stored remark replaced")
            << true << QStringList{"<click:1,3>", "<ime:두병>"} << replaced;
    }

    void typedLinesReachTheList()
    {
        QFETCH(bool, stored);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, lines);
        // For each syllable of a word, the successive strings composing::compose hands on, ending
        // with the finished syllable.
        static const QMap<QString, QList<QStringList>> syllables{
            {"생수", {{"ㅅ", "새", "생"}, {"ㅅ", "수"}}},
            {"두병", {{"ㄷ", "두"}, {"ㅂ", "벼", "병"}}}};
        if (stored) {
            dlg->gSalesIDNum = QStringLiteral("42");
            dlg->aSpendRecord = TSpendRecordArray(10);
            // Puts a stored line at index 1 under sales id 42, so grid row 1 starts filled and the
            // last case can replace its remark.
            dlg->aSpendRecord[1] = line(31, QStringLiteral("라면"), 500, QStringLiteral("old"));
        }
        StringGrid* grid = dlg->SG_Spend;
        dlg->show();
        QApplication::setActiveWindow(dlg);
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        for (const QString& step : steps) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (step == QStringLiteral("<Tab>")) {
                QTest::keyClick(focus, Qt::Key_Tab);
            } else if (step.startsWith(QStringLiteral("<ime:"))) {
                // The input method finds an editor, not the grid.
                QVERIFY(qobject_cast<QLineEdit*>(QGuiApplication::focusObject()));
                // mid(5) and chopped(1) strip "<ime:" and ">", leaving the word looked up in
                // syllables.
                composing::compose(syllables.value(step.mid(5).chopped(1)));
            } else if (step.startsWith(QStringLiteral("<click:"))) {
                // For example "<click:2,1>" gives "2" and "1": model row 1, column 1, clicked at
                // the centre of that cell.
                const QStringList at = step.mid(7).chopped(1).split(u',');
                const QModelIndex cell = grid->model()->index(at[0].toInt() - 1, at[1].toInt());
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(cell).center());
            } else {
                QTest::keyClicks(focus, step);
            }
        }
        // Clicking OK must close with result 1, and text still in an open editor, such as the last
        // remark typed, has to reach lSpendRecord.
        QTest::mouseClick(dlg->RzBitBtn1, Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(listRows(dlg->lSpendRecord), lines);
    }

    void escapeClosesOnlyFromTheWindowItself()
    {
        bool openAfterGridEscape = false;
        auto watch = modal::whenShown([&](QWidget*) {
            // Escape on the grid leaves the dialog open, while Escape sent to the dialog once
            // nothing in it has focus closes it with 2.
            QTest::keyClick(dlg->SG_Spend, Qt::Key_Escape);
            openAfterGridEscape = dlg->isVisible();
            dlg->SG_Spend->clearFocus();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QCOMPARE(dlg->exec(), 2);
        QVERIFY(openAfterGridEscape);
    }
};

QTEST_MAIN(TestEntrySpend)
#include "tst_entry_spend.moc"
