#pragma once

#include "entry/TSpendRecord.h"

#include <QDialog>

class QPushButton;
class StringGrid;

// The expense list dialog: up to nine expense lines of one sales record.
// Modal result 1 for OK, 2 for Cancel and the close box. The caller sets
// gSalesIDNum and aSpendRecord before the run and reads lSpendRecord after it.
class TForm_Spend : public QDialog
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
    void FormKeyDown(int key);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TForm_Spend* Form_Spend;
