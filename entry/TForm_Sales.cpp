#include "entry/TForm_Sales.h"

#include "base/DateTime.h"
#include "base/WholeNumber.h"
#include "entry/Message.h"
#include "entry/SalesStatements.h"
#include "entry/SpendLines.h"
#include "entry/TForm_Spend.h"
#include "signin/TForm_Login.h"
#include "store/Busy.h"
#include "store/Failure.h"
#include "store/ServerMessage.h"
#include "store/ServerWait.h"
#include "widgets/DatePicker.h"
#include "widgets/Placement.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

TForm_Sales* Form_Sales = nullptr;

namespace {

const QString zero = QStringLiteral("0");

QLineEdit* makeEdit(QWidget* parent, const char* name, int left, int top, int width, int height,
                    bool rightAligned)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, height);
    if (rightAligned)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QString timeText(double dateTime)
{
    return QString::number(base::timeOfDayAsHhmm(dateTime));
}

QDate dateOf(double dateTime)
{
    return base::dayZero.addDays(qint64(std::floor(dateTime)));
}

// Read in 64 bits: an expense total or a typed amount beyond the INT columns
// must show as the figure OK refuses, not as a wrapped or dropped one.
qint64 amountOf(const QLineEdit* field)
{
    return base::parseInt64(field->text()).value_or(0);
}

// The sums are kept in 64 bits; one that the 32-bit amount columns cannot hold
// would otherwise be written as 0.
bool beyondAmountRange(const QLineEdit* field)
{
    const auto value = base::parseInt64(field->text());
    return value &&
           (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max());
}

// An amount the user typed: empty counts 0; anything else must be a whole
// number that the INT column holds, or it would be written as 0.
bool amountIsValid(const QLineEdit* field)
{
    return field->text().isEmpty() || base::parseInt(field->text()).has_value();
}

// A shift time is a clock time HHMM, 0000 to 2400 with minutes below 60,
// given as up to four digits (a stored 09:30 shows as 930).
bool isClockTime(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 4)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    const int value = base::parseInt(digits).value_or(-1);
    return value >= 0 && value <= 2400 && value % 100 < 60;
}

} // namespace

TForm_Sales::TForm_Sales(QWidget* parent, const QString& unsettledPath)
    : ResultDialog(parent), m_writer(&UniConnection1, unsettledPath)
{
    setObjectName(QStringLiteral("Form_Sales"));
    setWindowTitle(QStringLiteral("매출관리"));
    resize(549, 289);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RzPanel1);
    QWidget* p = RzPanel1;

    RzLabel1 = makeLabel(p, "RzLabel1", QStringLiteral("사업장"), 40, 32, 36, 13);
    RzComboBox_Work = new QComboBox(p);
    RzComboBox_Work->setObjectName(QStringLiteral("RzComboBox_Work"));
    RzComboBox_Work->setGeometry(96, 29, 150, 21);
    RzComboBox_Work->setEditable(true);
    RzComboBox_Work->setInsertPolicy(QComboBox::NoInsert);

    RzLabel2 = makeLabel(p, "RzLabel2", QStringLiteral("매출일"), 288, 32, 36, 13);
    RzDateTimePicker_SaleDate = new DatePicker(p);
    RzDateTimePicker_SaleDate->setObjectName(QStringLiteral("RzDateTimePicker_SaleDate"));
    RzDateTimePicker_SaleDate->setGeometry(344, 29, 150, 21);

    RzLabel3 = makeLabel(p, "RzLabel3", QStringLiteral("아이디"), 40, 63, 36, 13);
    RzEdit_MemberID = makeEdit(p, "RzEdit_MemberID", 96, 60, 150, 21, false);
    RzLabel11 = makeLabel(p, "RzLabel11", QStringLiteral("업무시간"), 276, 63, 48, 13);
    RzMaskEdit_BeginTime = makeEdit(p, "RzMaskEdit_BeginTime", 344, 60, 59, 21, true);
    RzMaskEdit_BeginTime->setMaxLength(4);
    RzLabel12 = makeLabel(p, "RzLabel12", QStringLiteral("~"), 416, 64, 8, 13);
    RzLabel12->setAlignment(Qt::AlignCenter);
    RzMaskEdit_EndTime = makeEdit(p, "RzMaskEdit_EndTime", 434, 60, 59, 21, true);
    RzMaskEdit_EndTime->setMaxLength(4);

    RzLabel4 = makeLabel(p, "RzLabel4", QStringLiteral("일일매출"), 28, 96, 48, 13);
    RzMaskEdit_SalesDaily = makeEdit(p, "RzMaskEdit_SalesDaily", 96, 93, 150, 21, true);
    RzMaskEdit_SalesDaily->setEnabled(false);
    RzLabel5 = makeLabel(p, "RzLabel5", QStringLiteral("카드"), 52, 129, 24, 13);
    RzMaskEdit_CardAmt = makeEdit(p, "RzMaskEdit_CardAmt", 96, 126, 150, 21, true);
    RzLabel6 = makeLabel(p, "RzLabel6", QStringLiteral("현금"), 52, 160, 24, 13);
    RzMaskEdit_CashAmt = makeEdit(p, "RzMaskEdit_CashAmt", 96, 157, 150, 21, true);
    RzLabel7 = makeLabel(p, "RzLabel7", QStringLiteral("쿠폰"), 52, 193, 24, 13);
    RzMaskEdit_EtcAmt = makeEdit(p, "RzMaskEdit_EtcAmt", 96, 190, 150, 21, true);

    RzLabel8 = makeLabel(p, "RzLabel8", QStringLiteral("지출내역"), 276, 96, 48, 13);
    RzEdit_SpendHist = makeEdit(p, "RzEdit_SpendHist", 344, 94, 150, 21, false);
    RzEdit_SpendHist->setEnabled(false);
    RzBitBtn_AddSpend = new QPushButton(p);
    RzBitBtn_AddSpend->setObjectName(QStringLiteral("RzBitBtn_AddSpend"));
    RzBitBtn_AddSpend->setGeometry(500, 90, 29, 25);
    RzBitBtn_AddSpend->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    RzBitBtn_AddSpend->setAccessibleName(QStringLiteral("지출내역"));
    RzLabel9 = makeLabel(p, "RzLabel9", QStringLiteral("지출합계"), 276, 129, 48, 13);
    RzMaskEdit_SpendAmt = makeEdit(p, "RzMaskEdit_SpendAmt", 344, 126, 150, 21, true);
    RzMaskEdit_SpendAmt->setEnabled(false);
    RzLabel10 = makeLabel(p, "RzLabel10", QStringLiteral("마감액"), 288, 193, 36, 13);
    RzMaskEdit_ClosingAmt = makeEdit(p, "RzMaskEdit_ClosingAmt", 344, 190, 150, 21, true);
    RzMaskEdit_ClosingAmt->setEnabled(false);

    RzBitBtn1 = new QPushButton(QStringLiteral("확인"), p);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setGeometry(171, 230, 75, 25);
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("취소"), p);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setGeometry(297, 230, 75, 25);

    const QList<QWidget*> tabOrder{RzComboBox_Work,
                                   RzDateTimePicker_SaleDate,
                                   RzEdit_MemberID,
                                   RzMaskEdit_BeginTime,
                                   RzMaskEdit_EndTime,
                                   RzMaskEdit_SalesDaily,
                                   RzMaskEdit_CardAmt,
                                   RzMaskEdit_CashAmt,
                                   RzMaskEdit_EtcAmt,
                                   RzEdit_SpendHist,
                                   RzBitBtn_AddSpend,
                                   RzMaskEdit_SpendAmt,
                                   RzMaskEdit_ClosingAmt,
                                   RzBitBtn1,
                                   RzBitBtn2};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Escape cancels from every entry control; the field checks run when a
    // field is left.
    for (QWidget* w :
         {static_cast<QWidget*>(RzComboBox_Work),
          static_cast<QWidget*>(RzComboBox_Work->lineEdit()),
          static_cast<QWidget*>(RzDateTimePicker_SaleDate), static_cast<QWidget*>(RzEdit_MemberID),
          static_cast<QWidget*>(RzMaskEdit_BeginTime), static_cast<QWidget*>(RzMaskEdit_EndTime),
          static_cast<QWidget*>(RzMaskEdit_SalesDaily), static_cast<QWidget*>(RzMaskEdit_CardAmt),
          static_cast<QWidget*>(RzMaskEdit_CashAmt), static_cast<QWidget*>(RzMaskEdit_EtcAmt),
          static_cast<QWidget*>(RzEdit_SpendHist), static_cast<QWidget*>(RzMaskEdit_SpendAmt),
          static_cast<QWidget*>(RzMaskEdit_ClosingAmt)})
        w->installEventFilter(this);

    connect(RzBitBtn_AddSpend, &QPushButton::clicked, this, &TForm_Sales::RzBitBtn_AddSpendClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TForm_Sales::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TForm_Sales::RzBitBtn2Click);
}

void TForm_Sales::showEvent(QShowEvent* event)
{
    ResultDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm_Sales::FormShow()
{
    // The reset moves the focus between fields the user never left: no field
    // check may run for that.
    gShowing = true;
    const auto showingDone = qScopeGuard([this] { gShowing = false; });
    // One piece of work: a server that does not answer gets one connect
    // attempt per host, however many places ask for the connection.
    store::BusyScope busy(m_writer.unsettled() ? QStringLiteral("지난번 저장을 확인하는 중")
                                               : QStringLiteral("불러오는 중"));
    initComponents();
    DB_Connection();
    settleLastSave();
    SetComboBox_Work();
    if (!gIDNum.trimmed().isEmpty()) {
        m_recordId = base::strToInt(gIDNum.trimmed());
        RzComboBox_Work->setFocus();
        UniQuery1.close();
        UniQuery1.setSql(entry::salesLoadSql(m_recordId));
        UniQuery1.open();
        if (UniQuery1.recordCount() > 0) {
            selectWork(UniQuery1.asString(QStringLiteral("work_id")));
            RzDateTimePicker_SaleDate->setDate(
                dateOf(UniQuery1.asDateTime(QStringLiteral("sale_date"))));
            RzMaskEdit_BeginTime->setText(
                timeText(UniQuery1.asDateTime(QStringLiteral("begin_time"))));
            RzMaskEdit_EndTime->setText(timeText(UniQuery1.asDateTime(QStringLiteral("end_time"))));
            RzEdit_MemberID->setText(UniQuery1.asString(QStringLiteral("member_id")));
            RzMaskEdit_SalesDaily->setText(UniQuery1.asString(QStringLiteral("sale_amt")));
            RzMaskEdit_CardAmt->setText(UniQuery1.asString(QStringLiteral("card_amt")));
            RzMaskEdit_CashAmt->setText(UniQuery1.asString(QStringLiteral("cash_amt")));
            RzMaskEdit_EtcAmt->setText(UniQuery1.asString(QStringLiteral("etc_amt")));
            RzEdit_SpendHist->setText(UniQuery1.asString(QStringLiteral("spend_hist")));
            RzMaskEdit_SpendAmt->setText(UniQuery1.asString(QStringLiteral("spend_amt")));
            RzMaskEdit_ClosingAmt->setText(UniQuery1.asString(QStringLiteral("closing_amt")));
        }
        return;
    }
    const TLoginInfo user = Form_Login ? Form_Login->rc_LoginInfo : TLoginInfo();
    selectWork(user.sLogin_Work);
    RzMaskEdit_BeginTime->setText(timeText(user.sLogin_WorkBegin));
    RzMaskEdit_EndTime->setText(timeText(user.sLogin_WorkEnd));
    RzEdit_MemberID->setText(user.sLogin_ID);
    RzMaskEdit_CardAmt->setFocus();
}

void TForm_Sales::initComponents()
{
    UniConnection1.close();
    UniConnection1.setUserName(QString());
    UniConnection1.setPassword(QString());
    UniConnection1.setDatabase(QString());
    UniQuery1.close();
    UniQuery1.setSql(QString());
    m_writer.newShowing();
    m_recordId = 0;

    RzComboBox_Work->setCurrentIndex(-1);
    RzComboBox_Work->setEditText(QString());
    RzDateTimePicker_SaleDate->setDate(QDate::currentDate());
    RzMaskEdit_BeginTime->clear();
    RzMaskEdit_EndTime->clear();
    RzEdit_MemberID->clear();
    RzMaskEdit_SalesDaily->setText(zero);
    RzMaskEdit_CardAmt->setText(zero);
    RzMaskEdit_CashAmt->setText(zero);
    RzMaskEdit_EtcAmt->setText(zero);
    RzEdit_SpendHist->clear();
    RzMaskEdit_SpendAmt->setText(zero);
    RzMaskEdit_ClosingAmt->setText(zero);

    lShownSpend = emptySpendLines();
    lConfirmedSpend = emptySpendLines();
    gSpendConfirmed = false;
    gSpendShown = false;
}

void TForm_Sales::DB_Connection()
{
    UniConnection1.openFromSettings();
}

void TForm_Sales::settleLastSave()
{
    if (!m_writer.unsettled())
        return;
    if (!UniConnection1.checkConnected()) {
        entry::showMessage(this, QStringLiteral("지난번 저장이 서버에 들어갔는지 아직 확인하지 "
                                                "못했습니다.\n서버에 연결되면 다음 저장 때 "
                                                "먼저 확인합니다.\n%1")
                                     .arg(store::unreachableMessage(UniConnection1.lastError())));
        return;
    }
    // The showing goes on whatever the check met: the save stays kept for
    // the next check, or an unreadable file has been moved aside.
    try {
        m_writer.settlePending();
    } catch (const store::Failure& failure) {
        if (failure.code() == store::wait::cancelledCode)
            throw;
        entry::showMessage(this, QStringLiteral("지난번 저장이 서버에 들어갔는지 확인하지 "
                                                "못했습니다. 다음 저장 때 다시 확인합니다.\n%1")
                                     .arg(failure.text()));
        return;
    } catch (const base::Failure& failure) {
        entry::showMessage(this, failure.text());
        return;
    }
    tellSettlement();
}

void TForm_Sales::tellSettlement()
{
    using Settlement = entry::SalesRecordWriter::Settlement;
    switch (m_writer.settlement()) {
    case Settlement::None:
        return;
    case Settlement::Found:
        entry::showMessage(this, QStringLiteral("지난번 저장은 서버에 들어가 있습니다."));
        return;
    case Settlement::WrittenAgain:
        entry::showMessage(this, QStringLiteral("지난번 저장은 서버에 없어 다시 저장했습니다."));
        return;
    case Settlement::Replaced:
        entry::showMessage(this, QStringLiteral("지난번 저장은 서버에 없어 지금 입력한 내용으로 "
                                                "저장했습니다."));
        return;
    case Settlement::Gone:
        entry::showMessage(this, QStringLiteral("지난번 저장의 매출 자료가 그 사이 지워져 다시 "
                                                "저장하지 않았습니다."));
        return;
    }
}

void TForm_Sales::SetComboBox_Work()
{
    if (!UniConnection1.checkConnected())
        return;
    UniQuery1.close();
    UniQuery1.setSql(entry::workListSql());
    UniQuery1.open();
    if (UniQuery1.recordCount() < 1)
        return;
    RzComboBox_Work->clear();
    RzComboBox_Work->addItem(QString(), QString());
    for (; !UniQuery1.eof(); UniQuery1.next())
        RzComboBox_Work->addItem(UniQuery1.asString(QStringLiteral("work_name")),
                                 UniQuery1.asString(QStringLiteral("id")));
    RzComboBox_Work->setCurrentIndex(-1);
    RzComboBox_Work->setEditText(QString());
}

void TForm_Sales::selectWork(const QString& id)
{
    const int index = RzComboBox_Work->findData(id);
    RzComboBox_Work->setCurrentIndex(index);
    if (index < 0)
        RzComboBox_Work->setEditText(QString());
}

QString TForm_Sales::workId() const
{
    const QString shown = RzComboBox_Work->currentText();
    const int current = RzComboBox_Work->currentIndex();
    if (current >= 0 && RzComboBox_Work->itemText(current) == shown)
        return RzComboBox_Work->itemData(current).toString();
    const int match = RzComboBox_Work->findText(shown, Qt::MatchExactly);
    return match >= 0 ? RzComboBox_Work->itemData(match).toString() : shown;
}

bool TForm_Sales::isMember()
{
    return checkMember() == MemberCheck::Accepted;
}

TForm_Sales::MemberCheck TForm_Sales::checkMember()
{
    if (!UniConnection1.checkConnected())
        return MemberCheck::Unreachable;
    UniQuery1.close();
    UniQuery1.setSql(entry::memberCheckSql(RzEdit_MemberID->text()));
    UniQuery1.open();
    if (UniQuery1.recordCount() > 0)
        return MemberCheck::Accepted;
    entry::showMessage(this, QStringLiteral("아이디가 잘못되었습니다. 다시입력해주세요"));
    RzEdit_MemberID->clear();
    RzEdit_MemberID->setFocus();
    return MemberCheck::Refused;
}

void TForm_Sales::RzEdit_MemberIDExit()
{
    if (!RzEdit_MemberID->text().isEmpty())
        isMember();
}

bool TForm_Sales::checkTime(QLineEdit* field)
{
    // Whatever is no clock time, letters and an empty field included, gets
    // the dialog's own message and keeps the focus: the server would store
    // "-100" as -01:00:00 or refuse "0975" in English.
    if (isClockTime(field->text()))
        return true;
    entry::showMessage(this, QStringLiteral("잘못된 시간입니다. 다시입력해주세요"));
    field->clear();
    field->setFocus();
    return false;
}

void TForm_Sales::RzMaskEdit_BeginTimeExit()
{
    leaveTime(RzMaskEdit_BeginTime);
}

void TForm_Sales::RzMaskEdit_EndTimeExit()
{
    leaveTime(RzMaskEdit_EndTime);
}

void TForm_Sales::leaveTime(QLineEdit* field)
{
    // An emptied field may be left (OK refuses it): held there, the user
    // could reach no other control, Cancel included.
    if (!field->text().trimmed().isEmpty())
        checkTime(field);
}

void TForm_Sales::RzMaskEdit_CardAmtExit()
{
    SumAmt();
}

void TForm_Sales::RzMaskEdit_CashAmtExit()
{
    SumAmt();
}

void TForm_Sales::SumAmt()
{
    const qint64 daily = amountOf(RzMaskEdit_CardAmt) + amountOf(RzMaskEdit_CashAmt);
    RzMaskEdit_SalesDaily->setText(QString::number(daily));
    RzMaskEdit_ClosingAmt->setText(QString::number(daily - amountOf(RzMaskEdit_SpendAmt)));
}

void TForm_Sales::RzBitBtn_AddSpendClick()
{
    Form_Spend->gSalesIDNum = gIDNum;
    Form_Spend->aSpendRecord =
        m_recordId != 0 ? entry::loadSpendLines(UniQuery1, m_recordId) : emptySpendLines();
    Form_Spend->exec();

    lShownSpend = Form_Spend->aSpendRecord;
    lConfirmedSpend = Form_Spend->lSpendRecord;
    gSpendConfirmed = Form_Spend->gConfirmed;
    gSpendShown = true;
    QString history;
    qint64 total = 0;
    for (int n = 1; n <= spendLineCount && n < lConfirmedSpend.size(); ++n) {
        const TSpendRecord& line = lConfirmedSpend[n];
        if (!entry::lineCounts(line))
            continue;
        history += line.sSpendCont + QStringLiteral("/");
        total += line.sSpendAmt;
    }
    RzEdit_SpendHist->setText(history);
    RzMaskEdit_SpendAmt->setText(QString::number(total));
    SumAmt();
}

bool TForm_Sales::ValidationCheck()
{
    // A record without a workplace or a known staff member would be saved but
    // never listed.
    if (workId().trimmed().isEmpty()) {
        // Shown while the server was away, the list of workplaces is empty:
        // what is missing is the server, not the user's choice.
        if (RzComboBox_Work->count() <= 1) {
            if (!UniConnection1.checkConnected()) {
                entry::showMessage(this, store::unreachableMessage(UniConnection1.lastError()));
                return false;
            }
            SetComboBox_Work();
        }
        entry::showMessage(this, QStringLiteral("사업장을 선택해주세요"));
        RzComboBox_Work->setFocus();
        return false;
    }
    if (RzEdit_MemberID->text().trimmed().isEmpty()) {
        entry::showMessage(this, QStringLiteral("아이디를 입력해주세요"));
        RzEdit_MemberID->setFocus();
        return false;
    }
    // Without a server the staff check is skipped: the save itself then says
    // that the server cannot be reached. One question only: a connection
    // that went between two would stop OK without a word.
    if (checkMember() == MemberCheck::Refused)
        return false;
    // Enter runs OK without leaving the field, so the time checks run here too:
    // only a checked time goes into a statement.
    if (!checkTime(RzMaskEdit_BeginTime) || !checkTime(RzMaskEdit_EndTime))
        return false;
    for (QLineEdit* amount : {RzMaskEdit_CardAmt, RzMaskEdit_CashAmt, RzMaskEdit_EtcAmt}) {
        if (amountIsValid(amount))
            continue;
        entry::showMessage(this, QStringLiteral("잘못된 금액입니다. 다시입력해주세요"));
        amount->setFocus();
        return false;
    }
    // The sums follow the amounts as they stand now, also when Enter confirmed
    // from inside an amount field that was never left.
    SumAmt();
    for (QLineEdit* sum : {RzMaskEdit_SalesDaily, RzMaskEdit_SpendAmt, RzMaskEdit_ClosingAmt}) {
        if (!beyondAmountRange(sum))
            continue;
        entry::showMessage(this, QStringLiteral("금액이 너무 큽니다. 다시입력해주세요"));
        if (sum == RzMaskEdit_SpendAmt)
            RzBitBtn_AddSpend->setFocus();
        else
            RzMaskEdit_CardAmt->setFocus();
        return false;
    }
    return true;
}

void TForm_Sales::RzBitBtn1Click()
{
    store::BusyScope busy(QStringLiteral("저장 중"));
    // OK never ends in silence: a server lost at any step of it, the staff
    // check included, is said in Korean; the record stays in the dialog.
    try {
        if (!ValidationCheck())
            return;
        if (ExecQuery())
            done(1);
    } catch (const store::Failure& failure) {
        if (!failure.connectionLost())
            throw;
        throw entry::SalesRecordWriter::unreachable(failure.text());
    }
}

void TForm_Sales::RzBitBtn2Click()
{
    done(2);
}

void TForm_Sales::RzComboBox_WorkKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        done(2);
}

bool TForm_Sales::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        RzComboBox_WorkKeyDown(Qt::Key_Escape);
        return true;
    }
    if (event->type() == QEvent::FocusOut && isVisible() && !gShowing) {
        // Only a move to another control leaves a field; a message box or a
        // popup taking the focus for a while does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason)
            return false;
        if (watched == RzEdit_MemberID)
            RzEdit_MemberIDExit();
        else if (watched == RzMaskEdit_BeginTime)
            RzMaskEdit_BeginTimeExit();
        else if (watched == RzMaskEdit_EndTime)
            RzMaskEdit_EndTimeExit();
        else if (watched == RzMaskEdit_CardAmt)
            RzMaskEdit_CardAmtExit();
        else if (watched == RzMaskEdit_CashAmt)
            RzMaskEdit_CashAmtExit();
    }
    return ResultDialog::eventFilter(watched, event);
}

entry::SalesValues TForm_Sales::values() const
{
    entry::SalesValues v;
    v.workId = workId();
    v.saleDate = RzDateTimePicker_SaleDate->date();
    v.beginTime = RzMaskEdit_BeginTime->text();
    v.endTime = RzMaskEdit_EndTime->text();
    v.memberId = RzEdit_MemberID->text();
    v.saleAmt = RzMaskEdit_SalesDaily->text();
    v.cardAmt = RzMaskEdit_CardAmt->text();
    v.cashAmt = RzMaskEdit_CashAmt->text();
    v.etcAmt = RzMaskEdit_EtcAmt->text();
    v.spendHist = RzEdit_SpendHist->text();
    v.spendAmt = RzMaskEdit_SpendAmt->text();
    v.closingAmt = RzMaskEdit_ClosingAmt->text();
    return v;
}

entry::SalesWrite TForm_Sales::currentWrite() const
{
    entry::SalesWrite w;
    w.salesId = m_recordId;
    w.values = values();
    w.today = QDate::currentDate();
    w.shown = lShownSpend;
    // The close box empties the history and the total: the lines it showed
    // go too, so that the record's summary and its lines agree.
    w.confirmed = gSpendConfirmed ? lConfirmedSpend : emptySpendLines();
    w.syncLines = m_recordId != 0 && gSpendShown;
    return w;
}

bool TForm_Sales::ExecQuery()
{
    // A save that cannot reach the server raises its message: the record
    // stays in the dialog for another OK. What became of an earlier save
    // that this one settled first is told either way.
    entry::SalesRecordWriter::Outcome outcome;
    try {
        outcome = m_writer.write(currentWrite());
    } catch (...) {
        tellSettlement();
        throw;
    }
    tellSettlement();
    switch (outcome) {
    case entry::SalesRecordWriter::Outcome::Saved:
        return true;
    case entry::SalesRecordWriter::Outcome::Missing:
        entry::showMessage(this, QStringLiteral("매출 자료를 찾을 수 없습니다"));
        return false;
    }
    return false;
}

QString TForm_Sales::makeInsQuery()
{
    return entry::salesInsertSql(values(), QDate::currentDate());
}

QString TForm_Sales::makeUpdQuery(int vp_nID)
{
    return entry::salesUpdateSql(values(), vp_nID, QDate::currentDate());
}
