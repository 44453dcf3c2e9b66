#include "signin/TForm_Login.h"

#include "base/Caption.h"
#include "base/Failure.h"
#include "signin/LoginStatements.h"
#include "signin/RememberedLogin.h"
#include "store/Busy.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/ServerWait.h"
#include "store/TableEngines.h"
#include "widgets/Placement.h"
#include "widgets/TabChain.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

TForm_Login* Form_Login = nullptr;

namespace {

constexpr int vkReturn = 13;
constexpr int vkEscape = 27;

// The key code the handlers work with; modifiers play no part.
int keyCode(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vkReturn;
    case Qt::Key_Escape:
        return vkEscape;
    default:
        return 0;
    }
}

// Blanks and control characters at either end do not count as input.
bool isBlank(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

} // namespace

TForm_Login::TForm_Login(QWidget* parent, signin::RememberedLogin remembered,
                         SaveQuestion saveQuestion)
    : QDialog(parent), UniConnection1(std::make_unique<store::Connection>()),
      UniQuery1(std::make_unique<store::Query>(UniConnection1.get())),
      m_remembered(std::move(remembered)),
      m_saveQuestion(saveQuestion ? saveQuestion : &TForm_Login::askToSave)
{
    setObjectName(QStringLiteral("Form_Login"));
    setWindowTitle(QStringLiteral("Login"));
    resize(330, 179);
    // The password shows each character as a bullet (U+2022), which every
    // Korean font has.
    setStyleSheet(
        QStringLiteral("QLineEdit:focus { background-color: yellow; }"
                       "QLineEdit#RzEdit_password { lineedit-password-character: 8226; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setMinimumSize(330, 160);
    layout->addWidget(RzPanel1, 1);

    RzLabel1 = makeLabel(RzPanel1, "RzLabel1", QStringLiteral("아이디"), 52, 24, 36, 13);
    RzLabel2 = makeLabel(RzPanel1, "RzLabel2", QStringLiteral("비밀번호"), 40, 56, 48, 13);

    RzEdit_user = new QLineEdit(RzPanel1);
    RzEdit_user->setObjectName(QStringLiteral("RzEdit_user"));
    RzEdit_user->setGeometry(112, 21, 153, 21);
    RzEdit_user->setMaxLength(32767);

    RzEdit_password = new QLineEdit(RzPanel1);
    RzEdit_password->setObjectName(QStringLiteral("RzEdit_password"));
    RzEdit_password->setGeometry(112, 53, 153, 21);
    RzEdit_password->setEchoMode(QLineEdit::Password);
    RzEdit_password->setMaxLength(32767);

    RzCheckBox_login = new QCheckBox(QStringLiteral("로그인 상태 유지"), RzPanel1);
    RzCheckBox_login->setObjectName(QStringLiteral("RzCheckBox_login"));
    placeGrown(RzCheckBox_login, 92, 88, 109, 15, false);

    RzBitBtn_OK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                  QStringLiteral("OK"), RzPanel1);
    RzBitBtn_OK->setObjectName(QStringLiteral("RzBitBtn_OK"));
    RzBitBtn_OK->setGeometry(64, 120, 75, 25);

    RzBitBtn_Cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                      QStringLiteral("Cancel"), RzPanel1);
    RzBitBtn_Cancel->setObjectName(QStringLiteral("RzBitBtn_Cancel"));
    RzBitBtn_Cancel->setGeometry(176, 120, 75, 25);

    // Enter and Escape are the key handlers' business, not a default button's.
    for (QPushButton* button : {RzBitBtn_OK, RzBitBtn_Cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setFixedHeight(19);
    RzStatusBar1->setSizeGripEnabled(false);
    RzStatusBar1->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    // Kept out of QStatusBar's own layout, which insets its panes: the pane
    // fills the whole bar, following it when the dialog is resized.
    RzStatusPane1 = new QLabel(RzStatusBar1);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusBar1->installEventFilter(this);
    layout->addWidget(RzStatusBar1);

    setTabOrder(RzEdit_user, RzEdit_password);
    setTabOrder(RzEdit_password, RzBitBtn_OK);
    setTabOrder(RzBitBtn_OK, RzBitBtn_Cancel);
    setTabOrder(RzBitBtn_Cancel, RzCheckBox_login);

    for (QWidget* w : {static_cast<QWidget*>(RzEdit_user), static_cast<QWidget*>(RzEdit_password),
                       static_cast<QWidget*>(RzBitBtn_OK), static_cast<QWidget*>(RzBitBtn_Cancel),
                       static_cast<QWidget*>(RzCheckBox_login)})
        w->installEventFilter(this);

    connect(RzBitBtn_OK, &QPushButton::clicked, this, &TForm_Login::RzBitBtn_OKClick);
    connect(RzBitBtn_Cancel, &QPushButton::clicked, this, &TForm_Login::RzBitBtn_CancelClick);
    connect(RzEdit_user, &QLineEdit::textChanged, this, &TForm_Login::RzEdit_userChange);
    connect(RzEdit_password, &QLineEdit::textChanged, this, &TForm_Login::RzEdit_passwordChange);
}

TForm_Login::~TForm_Login()
{
    // Other windows reach the signed-in user through the global reference.
    if (Form_Login == this)
        Form_Login = nullptr;
}

// The dialog owns its message boxes. While the main window waits hidden for the
// sign-in, a box without an owner counts as the program's last window, and
// closing it would end the program (Qt quits on the last window closed).
bool TForm_Login::askToSave(QWidget* owner)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("저장"),
                    QStringLiteral("아이디와 패스워드를 저장 하시겠습니까?"),
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

void TForm_Login::showFailure(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, base::boxCaption(), text, QMessageBox::Ok, this);
    box.exec();
}

void TForm_Login::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm_Login::FormShow()
{
    DB_Disconnection();
    FormClear(QStringLiteral("all"));
    if (const auto remembered = m_remembered.load()) {
        RzEdit_user->setText(remembered->id);
        RzEdit_password->setText(remembered->password);
        RzCheckBox_login->setChecked(true);
    }
    RzEdit_user->setFocus();
}

void TForm_Login::FormClear(const QString& mode)
{
    if (mode == QLatin1String("all")) {
        RzEdit_user->clear();
        RzEdit_password->clear();
        RzStatusPane1->clear();
    } else if (mode == QLatin1String("statusbar")) {
        RzStatusPane1->clear();
    }
}

void TForm_Login::DB_Disconnection()
{
    if (!UniConnection1)
        return;
    UniConnection1->close();
    UniConnection1->setUserName(QString());
    UniConnection1->setPassword(QString());
}

bool TForm_Login::isValidationOK(const QString& id, const QString& password)
{
    if (isBlank(id)) {
        RzStatusPane1->setText(QStringLiteral("아이디를 입력하세요"));
        RzEdit_user->setFocus();
        return false;
    }
    if (isBlank(password)) {
        RzStatusPane1->setText(QStringLiteral("패스워드를 입력하세요"));
        RzEdit_password->setFocus();
        return false;
    }
    return true;
}

bool TForm_Login::isUserOK(const QString& id, const QString& password)
{
    if (!UniConnection1 || !UniQuery1)
        return false;
    // Every other failure here reads to the user as a wrong ID or password:
    // the sign-in tells nobody which part was wrong.
    bool result = false;
    store::BusyScope busy(QStringLiteral("로그인 확인 중"));
    try {
        UniConnection1->configureFromSettings();
        UniConnection1->open();
        UniQuery1->setConnection(UniConnection1.get());
        UniQuery1->close();
        UniQuery1->setSql(signin::signInStatement(id, password));
        try {
            UniQuery1->open();
        } catch (const store::Failure& failure) {
            // A database set up before the comparison had a function of its
            // own: 1305 (no such function), 1370 (execute denied, which the
            // server says first when the function is missing).
            if (failure.code() != 1305 && failure.code() != 1370)
                throw;
            UniQuery1->setSql(signin::signInStatementWithoutFunction(id, password));
            UniQuery1->open();
        }
        if (UniQuery1->recordCount() != 0) {
            // Filled apart and taken whole, so a failing column leaves no half record.
            TLoginInfo info;
            info.sLogin_ID = UniQuery1->asString(QStringLiteral("ID"));
            info.sLogin_Name = UniQuery1->asString(QStringLiteral("NAME"));
            info.sLogin_Work = UniQuery1->asString(QStringLiteral("WORK_ID"));
            info.sLogin_WorkGb = UniQuery1->asString(QStringLiteral("WORK_GB"));
            info.sLogin_WorkBegin = UniQuery1->asDateTime(QStringLiteral("WORK_BEGIN"));
            info.sLogin_WorkEnd = UniQuery1->asDateTime(QStringLiteral("WORK_END"));
            info.sLogin_Level = UniQuery1->asInteger(QStringLiteral("LEVEL_ID"));
            rc_LoginInfo = info;
            result = true;
        }
        UniQuery1->close();
    } catch (const store::Failure& failure) {
        // A cancelled wait is the user's own doing, not a wrong password;
        // a database of the settings that the server lacks (1049) or keeps
        // from the program's account (1044) is the settings' fault, which no
        // ID or password can mend.
        if (failure.code() == store::wait::cancelledCode || failure.code() == 1044 ||
            failure.code() == 1049)
            throw;
    } catch (const base::Failure&) {
        // A stored value that the conversions refuse is no account to sign
        // in with; anything else reaches the error handler.
    }
    return result;
}

// Checked once per sign-in, on the connection that signed in: the program's
// saves are all or nothing only where the tables keep transactions.
bool TForm_Login::isDatabaseTransactional()
{
    QStringList tables;
    {
        store::BusyScope busy(QStringLiteral("데이터베이스 확인 중"));
        tables = store::nonTransactionalTables(*UniConnection1);
    }
    if (tables.isEmpty())
        return true;
    showFailure(store::nonTransactionalMessage(tables));
    return false;
}

void TForm_Login::RzBitBtn_OKClick()
{
    const QString id = RzEdit_user->text();
    const QString password = RzEdit_password->text();
    if (!isValidationOK(id, password))
        return;

    if (!isUserOK(id, password)) {
        FormClear(QStringLiteral("all"));
        RzStatusPane1->setText(QStringLiteral("입력하신 아이디와 패스워드가 잘못되었습니다."));
        RzEdit_user->setFocus();
        return;
    }
    if (!isDatabaseTransactional())
        return;

    if (RzCheckBox_login->isChecked()) {
        // Shown here rather than left to the program's error handler, which
        // gives its box the active window as owner: just after the save
        // question closes there is none.
        try {
            SaveFile();
        } catch (const base::Failure& failure) {
            showFailure(failure.text());
            return;
        }
    } else if (m_remembered.exists()) {
        m_remembered.remove();
    }
    done(1);
    UniQuery1.reset();
    UniConnection1.reset();
}

void TForm_Login::RzBitBtn_CancelClick()
{
    reject();
}

void TForm_Login::reject()
{
    done(2);
}

void TForm_Login::SaveFile()
{
    // A file already there is not deleted first: the save replaces it whole,
    // so that a save that fails leaves it as it was. Only the first save asks.
    if (!m_remembered.exists() && !m_saveQuestion(this))
        return;
    m_remembered.save(RzEdit_user->text(), RzEdit_password->text());
}

void TForm_Login::RzEdit_userChange()
{
    FormClear(QStringLiteral("statusbar"));
}

void TForm_Login::RzEdit_passwordChange()
{
    FormClear(QStringLiteral("statusbar"));
}

void TForm_Login::FormKeyDown(int key)
{
    if (key == vkEscape)
        reject();
}

void TForm_Login::RzEdit_userKeyDown(int key)
{
    if (key == vkReturn)
        RzBitBtn_OKClick();
    else if (key == vkEscape)
        reject();
}

void TForm_Login::RzEdit_passwordKeyDown(int key)
{
    RzEdit_userKeyDown(key);
}

void TForm_Login::RzBitBtn_OKKeyDown(int key)
{
    RzEdit_userKeyDown(key);
}

void TForm_Login::RzCheckBox_loginKeyDown(int key)
{
    if (key == vkEscape)
        reject();
}

void TForm_Login::keyPressEvent(QKeyEvent* event)
{
    const int key = keyCode(event);
    if (key == 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    FormKeyDown(key);
}

bool TForm_Login::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RzStatusBar1 && event->type() == QEvent::Resize)
        RzStatusPane1->setGeometry(RzStatusBar1->rect());
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = keyCode(static_cast<QKeyEvent*>(event));
    if (key == 0)
        return false;

    if (watched == RzEdit_user)
        RzEdit_userKeyDown(key);
    else if (watched == RzEdit_password)
        RzEdit_passwordKeyDown(key);
    else if (watched == RzBitBtn_OK)
        RzBitBtn_OKKeyDown(key);
    else if (watched == RzCheckBox_login)
        RzCheckBox_loginKeyDown(key);
    else if (watched == RzBitBtn_Cancel && key == vkReturn)
        RzBitBtn_Cancel->click();
    // Enter and Escape end here: they never travel on to the window.
    return true;
}

bool TForm_Login::focusNextPrevChild(bool next)
{
    return moveFocusAlongChain(this, next);
}
