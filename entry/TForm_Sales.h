#pragma once

#include "entry/SalesRecordWriter.h"
#include "entry/SalesValues.h"
#include "entry/TSpendRecord.h"
#include "store/Connection.h"
#include "store/Query.h"

#include "widgets/ResultDialog.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The sales entry dialog: adds one daily sales record or changes an existing
// one. The caller sets gIDNum (empty for a new record) and runs it modally;
// modal result 1 means the record was written, 2 that nothing was.
class TForm_Sales : public ResultDialog
{
    Q_OBJECT
public:
    // `unsettledPath`: where a save whose outcome is not known yet is kept
    // until it is settled (entry::UnsettledSaveFile).
    explicit TForm_Sales(QWidget* parent = nullptr,
                         const QString& unsettledPath = entry::UnsettledSaveFile::defaultPath());

    // Id of the sales row being edited, as decimal text; empty for a new record.
    QString gIDNum;

    store::Connection UniConnection1;
    store::Query UniQuery1{&UniConnection1};

    // The write behind OK, on this dialog's connection.
    entry::SalesRecordWriter& recordWriter() { return m_writer; }

    QWidget* RzPanel1;
    QLabel* RzLabel1;
    QComboBox* RzComboBox_Work;
    QLabel* RzLabel2;
    QDateEdit* RzDateTimePicker_SaleDate;
    QLabel* RzLabel3;
    QLineEdit* RzEdit_MemberID;
    QLabel* RzLabel11;
    QLineEdit* RzMaskEdit_BeginTime;
    QLabel* RzLabel12;
    QLineEdit* RzMaskEdit_EndTime;
    QLabel* RzLabel4;
    QLineEdit* RzMaskEdit_SalesDaily;
    QLabel* RzLabel5;
    QLineEdit* RzMaskEdit_CardAmt;
    QLabel* RzLabel6;
    QLineEdit* RzMaskEdit_CashAmt;
    QLabel* RzLabel7;
    QLineEdit* RzMaskEdit_EtcAmt;
    QLabel* RzLabel8;
    QLineEdit* RzEdit_SpendHist;
    QPushButton* RzBitBtn_AddSpend;
    QLabel* RzLabel9;
    QLineEdit* RzMaskEdit_SpendAmt;
    QLabel* RzLabel10;
    QLineEdit* RzMaskEdit_ClosingAmt;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;

    void FormShow();
    void initComponents();
    void SetComboBox_Work();
    void DB_Connection();
    bool isMember();
    void RzEdit_MemberIDExit();
    void RzMaskEdit_BeginTimeExit();
    void RzMaskEdit_EndTimeExit();
    void RzMaskEdit_CardAmtExit();
    void RzMaskEdit_CashAmtExit();
    void SumAmt();
    void RzBitBtn_AddSpendClick();
    bool ValidationCheck();
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzComboBox_WorkKeyDown(int key);

    bool ExecQuery();
    QString makeInsQuery();
    QString makeUpdQuery(int vp_nID);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class MemberCheck
    {
        Accepted,
        Refused,     // reported, the field emptied
        Unreachable, // the server could not be asked
    };
    MemberCheck checkMember();
    // A save left unsettled by an earlier showing or run is settled when the
    // dialog is shown, before the record is loaded; the user is told.
    void settleLastSave();
    void tellSettlement();

    // The workplace id paired with the name shown; a typed text that matches
    // no name stands for itself.
    QString workId() const;
    entry::SalesValues values() const;
    entry::SalesWrite currentWrite() const;
    void selectWork(const QString& id);
    bool checkTime(QLineEdit* field);
    void leaveTime(QLineEdit* field);

    entry::SalesRecordWriter m_writer;
    // gIDNum read once per showing; 0 for a new record.
    int m_recordId = 0;

    // The expense lines of the last showing of the expense list during this
    // showing: the stored lines it displayed, the lines it handed back, and
    // whether a button confirmed them (the close box does not), and whether the
    // list was shown at all.
    TSpendRecordArray lShownSpend;
    TSpendRecordArray lConfirmedSpend;
    bool gSpendConfirmed = false;
    bool gSpendShown = false;
    bool gShowing = false;
};

extern TForm_Sales* Form_Sales;
