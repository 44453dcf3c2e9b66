/*
 * A modal grid of expense lines, four columns (id, contents, amount, remark) by nine lines under a
 * header row. Each non-spontaneous show clears the grid, resets lSpendRecord and gConfirmed, and
 * fills the rows from aSpendRecord when gSalesIDNum is not blank. Both buttons run SetSpendRecord
 * and close the dialog, with 1 or 2, only when it accepts every row. Closing by the close box
 * skips SetSpendRecord, so the caller then finds gConfirmed false and lSpendRecord all empty
 * lines.
 */
#include "entry/TForm_Spend.h"

#include "base/WholeNumber.h"
#include "entry/Message.h"
#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TForm_Spend* Form_Spend = nullptr;

namespace {

constexpr int rowHeight = 24;

} // namespace

TForm_Spend::TForm_Spend(QWidget* parent) : ResultDialog(parent)
{
    setObjectName(QStringLiteral("Form_Spend"));
    setWindowTitle(QStringLiteral("지출내역"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(408, 286);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RzPanel1);

    // Cells are addressed as (column, row); grid row 0 carries the captions, so expense line n
    // sits on grid row n and on model row n - 1.
    SG_Spend = new StringGrid(4, spendLineCount + 1, RzPanel1);
    SG_Spend->setObjectName(QStringLiteral("SG_Spend"));
    SG_Spend->setGeometry(0, 0, 408, 286);
    SG_Spend->setFixedFirstColumn(true);
    SG_Spend->setCellsEditable(true);
    SG_Spend->setBoldCurrentCell(true);
    SG_Spend->setSelectionBehavior(QAbstractItemView::SelectItems);
    SG_Spend->setSelectionMode(QAbstractItemView::ContiguousSelection);
    SG_Spend->setTabKeyNavigation(true);
    SG_Spend->setShowGrid(true);
    SG_Spend->horizontalHeader()->setSectionsMovable(false);
    SG_Spend->horizontalHeader()->setFixedHeight(rowHeight);
    QFont headerFont = SG_Spend->horizontalHeader()->font();
    headerFont.setBold(true);
    SG_Spend->horizontalHeader()->setFont(headerFont);
    SG_Spend->verticalHeader()->setMinimumSectionSize(rowHeight);
    SG_Spend->verticalHeader()->setDefaultSectionSize(rowHeight);
    SG_Spend->setCell(1, 0, QStringLiteral("내용"));
    SG_Spend->setCell(2, 0, QStringLiteral("금액"));
    SG_Spend->setCell(3, 0, QStringLiteral("비고"));
    const int widths[] = {40, 120, 120, 120};
    for (int col = 0; col < 4; ++col)
        SG_Spend->setColumnWidth(col, widths[col]);

    RzBitBtn1 = new QPushButton(QStringLiteral("확인"), RzPanel1);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setGeometry(107, 251, 75, 25);
    RzBitBtn2 = new QPushButton(QStringLiteral("취소"), RzPanel1);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setGeometry(233, 251, 75, 25);
    // Enter belongs to the grid's editing; it must not press a button.
    for (QPushButton* button : {RzBitBtn1, RzBitBtn2}) {
        button->setAutoDefault(false);
        // The grid covers the whole panel, buttons included, so they are raised above it to stay
        // visible and clickable.
        button->raise();
    }
    setTabOrder(SG_Spend, RzBitBtn1);
    setTabOrder(RzBitBtn1, RzBitBtn2);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TForm_Spend::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TForm_Spend::RzBitBtn2Click);

    lSpendRecord = emptySpendLines();
    aSpendRecord = emptySpendLines();
}

void TForm_Spend::showEvent(QShowEvent* event)
{
    ResultDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimized window, must not reload the grid and throw
    // away what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TForm_Spend::FormShow()
{
    initComponents();
    // Reset here so that a close-box result hands back empty lines rather than those of an earlier
    // showing.
    lSpendRecord = emptySpendLines();
    gConfirmed = false;
    if (!gSalesIDNum.trimmed().isEmpty()) {
        // Index 0 is skipped, and the size check guards an aSpendRecord shorter than ten entries;
        // stored lines with blank contents are left off the grid.
        for (int n = 1; n <= spendLineCount && n < aSpendRecord.size(); ++n) {
            const TSpendRecord& line = aSpendRecord[n];
            if (line.sSpendCont.trimmed().isEmpty())
                continue;
            SG_Spend->setCell(0, n, QString::number(line.sSpendID));
            SG_Spend->setCell(1, n, line.sSpendCont);
            SG_Spend->setCell(2, n, QString::number(line.sSpendAmt));
            SG_Spend->setCell(3, n, line.sSpendEtc);
        }
    }
    SG_Spend->setCurrentIndex(SG_Spend->model()->index(0, 1));
    SG_Spend->setFocus();
}

void TForm_Spend::initComponents()
{
    SG_Spend->clearNormalCells(spendLineCount + 1);
    // Each showing starts with the contents column whole, wherever the last
    // one left the grid scrolled.
    SG_Spend->horizontalScrollBar()->setValue(0);
}

bool TForm_Spend::SetSpendRecord()
{
    // Filled aside and taken over only when every row passes, so that a
    // refused confirmation leaves the lines of this showing as they were.
    TSpendRecordArray lines = emptySpendLines();
    for (int row = 1; row <= spendLineCount; ++row) {
        const QString content = SG_Spend->cell(1, row);
        const QString amount = SG_Spend->cell(2, row);
        const QString remark = SG_Spend->cell(3, row);
        // A row blank in all three text columns is skipped and stays an empty line; one with an
        // amount or remark but no contents is refused, naming the row, e.g. row 3 puts the cursor
        // on model row 2, column 1.
        if (content.trimmed().isEmpty()) {
            if (amount.trimmed().isEmpty() && remark.trimmed().isEmpty())
                continue;
            entry::showMessage(this, QString::number(row) +
                                         QStringLiteral("번째 줄의 내용을 입력하셔야합니다."));
            SG_Spend->setCurrentIndex(SG_Spend->model()->index(row - 1, 1));
            SG_Spend->setFocus();
            return false;
        }
        const QString id = SG_Spend->cell(0, row).trimmed();
        // Reset per row so nothing of the previous line carries over; after the loop the member
        // holds the last line taken.
        rc_SpendRecord = TSpendRecord();
        // An empty id column marks a line not stored yet and becomes 0.
        rc_SpendRecord.sSpendID = id.isEmpty() ? 0 : base::strToInt(id);
        rc_SpendRecord.sSpendCont = content;
        try {
            rc_SpendRecord.sSpendAmt = base::strToInt(amount);
        } catch (...) {
            SG_Spend->setCurrentIndex(SG_Spend->model()->index(row - 1, 2));
            SG_Spend->setFocus();
            throw;
        }
        rc_SpendRecord.sSpendEtc = remark;
        lines[row] = rc_SpendRecord;
    }
    lSpendRecord = lines;
    gConfirmed = true;
    return true;
}

void TForm_Spend::RzBitBtn1Click()
{
    if (SetSpendRecord())
        done(1);
}

void TForm_Spend::RzBitBtn2Click()
{
    // Cancel also takes the grid's lines over and sets gConfirmed; only its modal result, 2,
    // differs from OK's.
    if (SetSpendRecord())
        done(2);
}
