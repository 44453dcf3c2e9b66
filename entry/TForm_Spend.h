#pragma once

#include "entry/TSpendRecord.h"

#include "widgets/ResultDialog.h"

class QPushButton;
class StringGrid;

// The expense list dialog: up to nine expense lines of one sales record.
// Modal result 1 for OK, 2 for Cancel and the close box. The caller sets
// gSalesIDNum and aSpendRecord before the run and reads lSpendRecord after it.
class TForm_Spend : public ResultDialog
{
    Q_OBJECT
public:
    explicit TForm_Spend(QWidget* parent = nullptr);

    QWidget* RzPanel1;
    StringGrid* SG_Spend;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;

    TSpendRecord rc_SpendRecord;
    TSpendRecordArray lSpendRecord;
    TSpendRecordArray aSpendRecord;
    QString gSalesIDNum;
    // Whether a button confirmed the grid during the current showing; the
    // close box leaves it false.
    bool gConfirmed = false;

    void FormShow();
    void initComponents();
    bool SetSpendRecord();
    void RzBitBtn1Click();
    void RzBitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm_Spend* Form_Spend;
