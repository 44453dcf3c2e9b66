#pragma once

#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "signin/TForm_Login.h"

#include <QTemporaryDir>

// The windows the sales entry dialog works with, as after staff01 of
// workplace PC01 (shift 09:00 to 18:00) signed in.
namespace salesdialogs {

// Where the test program's dialogs keep a save of unknown outcome: never
// the user's own data folder.
inline QString unsettledPath()
{
    static const QTemporaryDir folder;
    return folder.filePath(QStringLiteral("unsettled-save.json"));
}

inline TForm_Sales* create(const QString& unsettled = unsettledPath())
{
    Form_Login = new TForm_Login;
    Form_Login->rc_LoginInfo.sLogin_ID = QStringLiteral("staff01");
    Form_Login->rc_LoginInfo.sLogin_Work = QStringLiteral("PC01");
    Form_Login->rc_LoginInfo.sLogin_WorkBegin = 0.375; // 09:00
    Form_Login->rc_LoginInfo.sLogin_WorkEnd = 0.75;    // 18:00
    Form_Spend = new TForm_Spend;
    return Form_Sales = new TForm_Sales(nullptr, unsettled);
}

inline void destroy()
{
    delete Form_Sales;
    delete Form_Spend;
    delete Form_Login;
    Form_Sales = nullptr;
    Form_Spend = nullptr;
    Form_Login = nullptr;
}

// Shows the dialog afresh for a record id (empty: a new record).
inline void open(TForm_Sales* dialog, const QString& id)
{
    dialog->hide();
    dialog->gIDNum = id;
    dialog->show();
}

} // namespace salesdialogs
