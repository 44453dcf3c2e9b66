#pragma once

#include "signin/RememberedLogin.h"
#include "signin/TLoginInfo.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace store {
class Connection;
class Query;
} // namespace store

// The sign-in dialog. After a successful sign-in it stays alive, hidden, as
// the holder of the signed-in user record. Modal result: 1 signed in, 2 cancelled.
class TForm_Login : public QDialog
{
    Q_OBJECT
public:
    // Asks whether to remember the sign-in, in a box owned by the dialog; true
    // for OK. Without one the dialog asks with its own message box.
    using SaveQuestion = bool (*)(QWidget* owner);

    explicit TForm_Login(QWidget* parent = nullptr,
                         signin::RememberedLogin remembered = signin::RememberedLogin(),
                         SaveQuestion saveQuestion = nullptr);
    ~TForm_Login() override;

    TLoginInfo rc_LoginInfo;

    // Present until a successful sign-in destroys them for good.
    std::unique_ptr<store::Connection> UniConnection1;
    std::unique_ptr<store::Query> UniQuery1;

    bool isValidationOK(const QString& id, const QString& password);
    bool isUserOK(const QString& id, const QString& password);
    bool isDatabaseTransactional();
    void FormClear(const QString& mode);
    void DB_Disconnection();
    void SaveFile();

    void FormShow();
    void RzBitBtn_OKClick();
    void RzBitBtn_CancelClick();
    void FormKeyDown(int key);
    void RzEdit_userKeyDown(int key);
    void RzEdit_passwordKeyDown(int key);
    void RzBitBtn_OKKeyDown(int key);
    void RzCheckBox_loginKeyDown(int key);
    void RzEdit_userChange();
    void RzEdit_passwordChange();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    static bool askToSave(QWidget* owner);
    void showFailure(const QString& text);

    signin::RememberedLogin m_remembered;
    SaveQuestion m_saveQuestion;

    QWidget* RzPanel1;
    QLabel* RzLabel1;
    QLabel* RzLabel2;
    QLineEdit* RzEdit_user;
    QLineEdit* RzEdit_password;
    QCheckBox* RzCheckBox_login;
    QPushButton* RzBitBtn_OK;
    QPushButton* RzBitBtn_Cancel;
    QStatusBar* RzStatusBar1;
    QLabel* RzStatusPane1;
};

extern TForm_Login* Form_Login;
