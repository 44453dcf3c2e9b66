/*
 * Tests the sign-in dialog TForm_Login, the statement builders in LoginStatements, and the
 * remembered-login file kept by RememberedLogin and IniFile, against a database that testdb
 * prepares. Each test builds a fresh dialog through shownDialog, with its RememberedLogin bound to
 * folders inside a temporary directory. It drives the dialog through child widgets found by object
 * name, then checks the dialog's result, its status pane, rc_LoginInfo and the User.ini file.
 * m_ini and m_folders are set once in initTestCase, and init clears the file and the
 * g_answer/g_asked pair before every test. Tests that change the database, the settings or the
 * environment undo it through a scope guard or an explicit restore, so the next test sees the
 * fixture as initTestCase left it.
 */
#include "base/Failure.h"
#include "signin/IniFile.h"
#include "signin/LoginStatements.h"
#include "signin/RememberedLogin.h"
#include "signin/TForm_Login.h"
#include "store/Connection.h"
#include "store/Settings.h"
#include "support/ModalAnswer.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using signin::RememberedLogin;
using signin::UserIniFolders;

namespace {

// The status text the tests expect for every refused sign-in: a wrong password, an unknown ID, a
// row that cannot be read, or a server that does not answer.
const QString wrongMessage = QStringLiteral("입력하신 아이디와 패스워드가 잘못되었습니다.");

// The answer the tests give to the save question, and whether it was asked.
bool g_answer = true;
bool g_asked = false;
// Passed as the dialog's SaveQuestion callback in place of its own box. It records that it was
// called and returns g_answer, which init sets back to true before each test.
bool answerSaveQuestion(QWidget*)
{
    g_asked = true;
    return g_answer;
}

// A file that cannot be opened reads as an empty QString, just like an empty file, so tests that
// need absence check QFile::exists instead.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Truncate makes shorter content fully replace longer content. A failing QVERIFY here returns only
// from this helper after recording the failure, and the caller goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Owner-only access, the Qt "user" flags aside (they repeat the owner's for the owner).
bool ownerOnly(const QString& path, QFileDevice::Permissions owner)
{
    // The result is compared exactly. A 0600 file gives ReadOwner|WriteOwner and passes, while a
    // 0644 file adds ReadGroup|ReadOther and fails.
    const auto user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    return (QFile::permissions(path) & ~user) == owner;
}

// While it lives, no file of this process grows beyond `bytes`: the write that
// would is refused (EFBIG) instead of the process being killed.
class FileSizeLimit
{
public:
    // The soft limit is set to `bytes` while the hard limit stays unchanged, so the destructor can
    // restore the old soft limit without privilege. SIGXFSZ is ignored before the limit takes
    // effect. m_active is false when setrlimit refuses, for example when `bytes` exceeds the hard
    // limit, and tests check active() before relying on it.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the limit and handler saved by the constructor, whether or not the new limit took
    // effect.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool active() const { return m_active; }

private:
    // The limits in force before construction; the destructor puts them back.
    rlimit m_old{};
    // The SIGXFSZ handler that was installed before SIG_IGN replaced it.
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace

// QtTest runs the private slots in declaration order, calling init before every data row. A
// QCOMPARE or QVERIFY failure returns from the slot at once, which is why cleanup in these tests
// lives in scope guards or runs before the checks.
class TestSignin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the remembered file inside m_dir. Since the tests' program folder is m_dir itself,
    // this is where the dialog reads and writes.
    QString m_ini;
    // The tests' program folder is writable: the file lies beside it, at m_ini.
    UserIniFolders m_folders;

    // A missing object name aborts the whole run with qFatal rather than failing one check, so
    // callers can use the pointer without a null test.
    template <typename T> static T* child(QObject* parent, const char* name)
    {
        T* w = parent->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }

    // Folders nobody can write to, not even root: they lie under a regular file.
    UserIniFolders unwritableFolders()
    {
        // Creates an empty regular file. Any path beneath it fails with not-a-directory whatever
        // the permissions, so both the program folder and the config folder can never be created.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        writeFile(blocker, QByteArray());
        return {blocker + QStringLiteral("/bin"), blocker + QStringLiteral("/config")};
    }

    // A dialog on screen as the main window shows it, fields loaded.
    std::unique_ptr<TForm_Login> shownDialog() { return shownDialog(m_folders); }
    // With no question argument, the dialog reports the save question through answerSaveQuestion.
    // Passing nullptr makes it show its own box, which questionBox checks. The dialog has no
    // parent and is shown before it is returned, so visibility and focus checks are meaningful.
    static std::unique_ptr<TForm_Login>
    shownDialog(const UserIniFolders& folders,
                TForm_Login::SaveQuestion question = &answerSaveQuestion)
    {
        auto dialog = std::make_unique<TForm_Login>(nullptr, RememberedLogin(folders), question);
        dialog->show();
        return dialog;
    }

    // setText replaces the field's content directly, with no key events.
    static void fill(TForm_Login* dialog, const QString& id, const QString& password)
    {
        child<QLineEdit>(dialog, "RzEdit_user")->setText(id);
        child<QLineEdit>(dialog, "RzEdit_password")->setText(password);
    }

    // The text of the dialog's status pane, where every refusal message appears.
    static QString status(TForm_Login* dialog)
    {
        return child<QLabel>(dialog, "RzStatusPane1")->text();
    }

private slots:
    // Runs once before all tests. The member rows cover: a full record (kim), quotes in ID and
    // password, a backslash ID built with CHAR(92), an ID with leading blanks, a row of NULLs, a
    // Korean password sent as hex, and a 200-character password. WORK_BEGIN and WORK_END use the
    // 1899-12-30 base day, so only the time of day remains and is read later as a fraction of a
    // day.
    void initTestCase()
    {
        QString error;
        // A failure here fails initTestCase, so no test runs against a half-built database.
        QVERIFY2(testdb::setUp(QStringLiteral("t_signin"), &error), qPrintable(error));
        // Backslashes go in through CHAR(92) so that no client escaping rule matters.
        testdb::exec(
            QStringLiteral(
                "INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END,"
                " LEVEL_ID) VALUES"
                " ('kim', PASSWORD('pw'), '김철수', 'PC01', 'PC방', '1899-12-30 09:30:00',"
                "  '1899-12-30 18:00:00', 4),"
                " ('o''brien', PASSWORD('it''s'), 'O''Brien', 'MU01', NULL, NULL, NULL, 2),"
                " (CONCAT('back', CHAR(92), 'slash'), PASSWORD(CONCAT('a', CHAR(92), 'b')),"
                "  'Back', 'CO01', NULL, NULL, NULL, 3),"
                " ('  lead', PASSWORD('  pw'), 'Lead', 'MA01', NULL, NULL, NULL, 5),"
                " ('nul', PASSWORD('pw'), NULL, NULL, NULL, NULL, NULL, NULL),"
                " ('한글', PASSWORD(CONVERT(UNHEX('%1') USING utf8mb4)), '한', 'PC01', NULL, NULL,"
                "  NULL, 4),"
                " ('long', PASSWORD(REPEAT('가', 200)), 'Long', 'PC01', NULL, NULL, NULL, 4)")
                .arg(QString::fromLatin1(QStringLiteral("비밀 번호").toUtf8().toHex())));
        // m_folders makes the temporary directory the program folder and a "config" folder below
        // it the config home. The program folder is writable, so the file lands at m_ini.
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("User.ini"));
        m_folders = {m_dir.path(), m_dir.filePath(QStringLiteral("config"))};
    }

    // Runs before every test function and every data row. Each one starts with no remembered file,
    // the save question answered OK, and no question asked yet.
    void init()
    {
        QFile::remove(m_ini);
        g_answer = true;
        g_asked = false;
    }

    // Expected statements: the ID is quoted with each single quote doubled, and the password is
    // replaced by passwordDigest's output.
    void signInStatement_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("statement");
        const QString head = QStringLiteral("SELECT ID, NAME, WORK_ID, WORK_GB, WORK_BEGIN, "
                                            "WORK_END, LEVEL_ID FROM member WHERE ID = ");
        // The typed password never stands in the statement: its digest does,
        // compared on the server by a function with the administrator's rights.
        QTest::newRow("plain") << "kim"
                               << "pw"
                               << head + "'kim' and telu_password_matches(ID, "
                                         "'*D821809F681A40A6E379B50D0463EFAE20BDD122') = 1";
        // "a'b" becomes 'a''b'. The password's own quotes never reach the statement, because only
        // its digest does.
        QTest::newRow("quotes doubled, password digested")
            << "a'b"
            << "'x''"
            << head + "'a''b' and telu_password_matches(ID, '" + signin::passwordDigest("'x''") +
                   "') = 1";
        // In C++ this ID is space, a, backslash. The backslash passes into the statement unchanged
        // and only quotes are doubled, giving ' a\'.
        QTest::newRow("backslash kept, blanks kept")
            << " a\\"
            << "\\' "
            << head + "' a\\' and telu_password_matches(ID, '" + signin::passwordDigest("\\' ") +
                   "') = 1";
        // An empty password produces an empty quoted digest, not a missing argument.
        QTest::newRow("empty password")
            << "kim"
            << "" << head + "'kim' and telu_password_matches(ID, '') = 1";
    }

    // The fallback statement compares the PASSWORD column directly with the literal digest, which
    // is the same one the "plain" row expects for "pw".
    void signInStatementWithoutFunction()
    {
        QCOMPARE(
            signin::signInStatementWithoutFunction(QStringLiteral("o'k"), QStringLiteral("pw")),
            QStringLiteral("SELECT ID, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, LEVEL_ID "
                           "FROM member WHERE ID = 'o''k' and PASSWORD = "
                           "'*D821809F681A40A6E379B50D0463EFAE20BDD122'"));
    }

    // The digest is what the server's PASSWORD() gives, for every kind of
    // password: stored accounts sign in as before.
    void digestIsTheServersPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << "admin123";
        QTest::newRow("korean") << "비밀번호한글";
        QTest::newRow("quotes and backslash") << "it's \\ \"q\"";
        QTest::newRow("200 characters") << QString(200, u'가');
        QTest::newRow("blanks") << "  pw  ";
        QTest::newRow("empty") << "";
    }

    // testdb::value returns the text NULL when the server returns SQL NULL. That case maps to a
    // null QString before comparing, so the test expects passwordDigest to return an empty string
    // where the server gives NULL.
    void digestIsTheServersPassword()
    {
        QFETCH(QString, password);
        // The password goes to the server as hex: no client quoting rule matters.
        const QString server =
            testdb::value(QStringLiteral("SELECT PASSWORD(CONVERT(UNHEX('%1') USING utf8mb4))")
                              .arg(QString::fromLatin1(password.toUtf8().toHex())));
        QCOMPARE(signin::passwordDigest(password), server == u"NULL" ? QString() : server);
    }

    void signInStatement()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, statement);
        QCOMPARE(signin::signInStatement(id, password), statement);
    }

    // An empty signedInAs means the sign-in must be refused. The last rows try to close the quoted
    // ID early or comment out the password check, and every one of them must be refused.
    void credentialCheck_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("signedInAs");
        QTest::newRow("right") << "kim"
                               << "pw"
                               << "kim";
        QTest::newRow("wrong password") << "kim"
                                        << "pW"
                                        << "";
        QTest::newRow("unknown id") << "lee"
                                    << "pw"
                                    << "";
        QTest::newRow("quotes in both") << "o'brien"
                                        << "it's"
                                        << "o'brien";
        QTest::newRow("backslashes as typed") << "back\\slash"
                                              << "a\\b"
                                              << "back\\slash";
        QTest::newRow("leading blanks are sent") << "  lead"
                                                 << "  pw"
                                                 << "  lead";
        // Without its leading blanks the ID no longer matches "  lead", which shows that input is
        // sent untrimmed.
        QTest::newRow("blanks not trimmed away") << "lead"
                                                 << "pw"
                                                 << "";
        QTest::newRow("quote injection") << "kim' OR '1'='1"
                                         << "x' OR '1'='1"
                                         << "";
        QTest::newRow("comment injection") << "kim'-- "
                                           << "x"
                                           << "";
        QTest::newRow("backslash injection") << "\\"
                                             << ") OR 1=1 -- "
                                             << "";
        QTest::newRow("escaped quote injection") << "kim\\' OR 1=1 -- "
                                                 << "x"
                                                 << "";
        QTest::newRow("korean password") << "한글"
                                         << "비밀 번호"
                                         << "한글";
        QTest::newRow("200 characters") << "long" << QString(200, u'가') << "long";
    }

    // Return in the password field triggers OK. A refusal clears both fields, moves focus back to
    // the ID field, and leaves the fresh dialog's rc_LoginInfo empty. Success hides the dialog
    // with result 1.
    void credentialCheck()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, signedInAs);
        auto dialog = shownDialog();
        fill(dialog.get(), id, password);
        QTest::keyClick(child<QLineEdit>(dialog.get(), "RzEdit_password"), Qt::Key_Return);

        if (signedInAs.isEmpty()) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(status(dialog.get()), wrongMessage);
            QVERIFY(child<QLineEdit>(dialog.get(), "RzEdit_user")->text().isEmpty());
            QVERIFY(child<QLineEdit>(dialog.get(), "RzEdit_password")->text().isEmpty());
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog.get(), "RzEdit_user"));
            QVERIFY(dialog->rc_LoginInfo.sLogin_ID.isEmpty());
        } else {
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->result(), 1);
            QCOMPARE(dialog->rc_LoginInfo.sLogin_ID, signedInAs);
        }
    }

    // The server's general log records every statement of a sign-in: the
    // typed password is in none of them, right or wrong.
    void typedPasswordNeverReachesTheServersLog()
    {
        // Turns the log off before truncating, sends output to the mysql.general_log table, then
        // turns it back on, so the table holds only this test's statements.
        testdb::exec(QStringLiteral("SET GLOBAL general_log = 0; TRUNCATE mysql.general_log; SET "
                                    "GLOBAL log_output = 'TABLE'; SET GLOBAL general_log = 1"));
        // Turns the log off even when a check below returns early.
        const auto off =
            qScopeGuard([] { testdb::exec(QStringLiteral("SET GLOBAL general_log = 0")); });
        // One right password and one wrong one, so both paths through the dialog are logged.
        for (const char* password : {"pw", "TypedSecret7731"}) {
            auto dialog = shownDialog();
            fill(dialog.get(), QStringLiteral("kim"), QString::fromLatin1(password));
            QTest::keyClick(child<QLineEdit>(dialog.get(), "RzEdit_password"), Qt::Key_Return);
        }
        // Matches either password as the literal text of the statement, or "pw" as an argument of
        // PASSWORD().
        QCOMPARE(testdb::value(QStringLiteral(
                     // The patterns are put together, so that this statement, logged
                     // too, does not match itself.
                     "SELECT COUNT(*) FROM mysql.general_log WHERE CONVERT(argument USING "
                     "utf8mb4) LIKE CONCAT('%Typed', 'Secret7731%') OR CONVERT(argument USING "
                     "utf8mb4) LIKE CONCAT('%PASSWORD(', \"'pw'\", '%')")),
                 QStringLiteral("0"));
        // The sign-in was logged at all: the log is on.
        QVERIFY(testdb::value(QStringLiteral("SELECT COUNT(*) FROM mysql.general_log WHERE "
                                             "CONVERT(argument USING utf8mb4) LIKE "
                                             "'%FROM member WHERE ID = ''kim''%'"))
                    .toInt() >= 2);
    }

    // A database set up before the comparison had a function of its own (an
    // older installation, whose account may still read the hashes): the
    // sign-in compares in the statement instead.
    void signInWithoutTheFunction()
    {
        // Grants direct read access to member and drops the comparison function, so the server
        // looks like an older setup. Because the sign-in still succeeds, the dialog must switch to
        // the statement from signInStatementWithoutFunction.
        testdb::exec(QStringLiteral("GRANT SELECT ON member TO 'telu_app'@'%'; DROP FUNCTION "
                                    "telu_password_matches"));
        // Restores the accounts, and with them the function, even if a check fails.
        const auto restore = qScopeGuard([] { testdb::reloadAccounts(); });
        auto dialog = shownDialog();
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        QTest::keyClick(child<QLineEdit>(dialog.get(), "RzEdit_password"), Qt::Key_Return);
        QCOMPARE(dialog->result(), 1);
        QCOMPARE(dialog->rc_LoginInfo.sLogin_ID, QStringLiteral("kim"));
    }

    // Return on the focused OK button signs in. WORK_BEGIN 09:30 becomes 9.5/24 ≈ 0.3958 of a day,
    // and WORK_END 18:00 becomes 18/24 = 0.75.
    void successFillsRecordAndDropsConnection()
    {
        auto dialog = shownDialog();
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        QTest::keyClick(child<QPushButton>(dialog.get(), "RzBitBtn_OK"), Qt::Key_Return);

        QCOMPARE(dialog->result(), 1);
        const TLoginInfo& info = dialog->rc_LoginInfo;
        QCOMPARE(info.sLogin_ID, QStringLiteral("kim"));
        QCOMPARE(info.sLogin_Name, QStringLiteral("김철수"));
        QCOMPARE(info.sLogin_Work, QStringLiteral("PC01"));
        QCOMPARE(info.sLogin_WorkGb, QStringLiteral("PC방"));
        QCOMPARE(info.sLogin_WorkBegin, 9.5 / 24);
        QCOMPARE(info.sLogin_WorkEnd, 0.75);
        QCOMPARE(info.sLogin_Level, 4);
        // After a successful sign-in the dialog has released its connection and query objects.
        QVERIFY(!dialog->UniConnection1);
        QVERIFY(!dialog->UniQuery1);
        // Without its components the dialog cannot check again, and says so safely.
        QVERIFY(!dialog->isUserOK(QStringLiteral("kim"), QStringLiteral("pw")));
        // The failed re-check leaves the record from the successful sign-in untouched.
        QCOMPARE(dialog->rc_LoginInfo.sLogin_Name, QStringLiteral("김철수"));
    }

    // NULL text columns become empty strings, and NULL times and level become zero.
    void nullColumnsGiveEmptyValues()
    {
        auto dialog = shownDialog();
        QVERIFY(dialog->isUserOK(QStringLiteral("nul"), QStringLiteral("pw")));
        const TLoginInfo& info = dialog->rc_LoginInfo;
        QCOMPARE(info.sLogin_ID, QStringLiteral("nul"));
        QVERIFY(info.sLogin_Name.isEmpty());
        QVERIFY(info.sLogin_Work.isEmpty());
        QVERIFY(info.sLogin_WorkGb.isEmpty());
        QCOMPARE(info.sLogin_WorkBegin, 0.0);
        QCOMPARE(info.sLogin_WorkEnd, 0.0);
        QCOMPARE(info.sLogin_Level, 0);
    }

    // The member table is kept by other programs and may hold what cannot be
    // read: a row that fails half-way reads as a wrong password and leaves the
    // record of the last sign-in whole.
    void rowFailingHalfWayLeavesTheRecordWhole()
    {
        // LEVEL_ID becomes text so that a row can hold 'x', which cannot be read as a level. The
        // other columns of 'odd' read fine, so it fails part-way through.
        testdb::exec(QStringLiteral(
            "ALTER TABLE member MODIFY LEVEL_ID VARCHAR(10);"
            "INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, LEVEL_ID) VALUES ('odd', "
            "PASSWORD('pw'), '홍길동', 'MU01', 'x')"));
        // The 'odd' row is deleted before LEVEL_ID turns back into INT, so the conversion never
        // meets 'x'.
        const auto restore = qScopeGuard([] {
            testdb::exec(QStringLiteral(
                "DELETE FROM member WHERE ID = 'odd'; ALTER TABLE member MODIFY LEVEL_ID INT"));
        });
        auto dialog = shownDialog();
        // kim signs in first, so there is a complete record that the failed row could corrupt.
        QVERIFY(dialog->isUserOK(QStringLiteral("kim"), QStringLiteral("pw")));
        QVERIFY(!dialog->isUserOK(QStringLiteral("odd"), QStringLiteral("pw")));
        const TLoginInfo& info = dialog->rc_LoginInfo;
        QCOMPARE(info.sLogin_ID, QStringLiteral("kim"));
        QCOMPARE(info.sLogin_Name, QStringLiteral("김철수"));
        QCOMPARE(info.sLogin_Work, QStringLiteral("PC01"));
        QCOMPARE(info.sLogin_Level, 4);
    }

    // Blank means whitespace or control characters only, such as tab and \x01. The ID is checked
    // first, so when both fields are empty the message names the ID, and focus goes to the field
    // the message is about.
    void blankInputIsRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString noId = QStringLiteral("아이디를 입력하세요");
        const QString noPassword = QStringLiteral("패스워드를 입력하세요");
        QTest::newRow("both empty") << ""
                                    << "" << noId << "RzEdit_user";
        QTest::newRow("id blanks only") << "   "
                                        << "pw" << noId << "RzEdit_user";
        QTest::newRow("id control characters")
            << QStringLiteral("\t\x01 ") << "pw" << noId << "RzEdit_user";
        QTest::newRow("password empty") << "kim"
                                        << "" << noPassword << "RzEdit_password";
        QTest::newRow("password blanks only") << "kim"
                                              << "  \t" << noPassword << "RzEdit_password";
    }

    // The window is made active so focusWidget reports the field the dialog chose.
    void blankInputIsRefused()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto dialog = shownDialog();
        QApplication::setActiveWindow(dialog.get());
        fill(dialog.get(), id, password);
        child<QPushButton>(dialog.get(), "RzBitBtn_OK")->click();

        QCOMPARE(status(dialog.get()), message);
        QCOMPARE(dialog->focusWidget()->objectName(), focus);
        // Unlike a wrong password, a blank refusal keeps both fields exactly as typed.
        QCOMPARE(child<QLineEdit>(dialog.get(), "RzEdit_user")->text(), id);
        QCOMPARE(child<QLineEdit>(dialog.get(), "RzEdit_password")->text(), password);
        QVERIFY(dialog->isVisible());
        // Nothing went to the server.
        QVERIFY(!dialog->UniConnection1->isConnected());
    }

    // Calls the OK handler directly, without a widget click.
    void messageStaysUntilAFieldChanges()
    {
        auto dialog = shownDialog();
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("bad"));
        dialog->RzBitBtn_OKClick();
        QCOMPARE(status(dialog.get()), wrongMessage);
        // Whatever the click left queued has run once a call queued after it
        // has: nothing of it took the message away.
        bool drained = false;
        // Queued events run in the order they were posted, so once this lambda has run, everything
        // the handler posted before it has run too.
        QMetaObject::invokeMethod(
            dialog.get(), [&drained] { drained = true; }, Qt::QueuedConnection);
        // QTRY_VERIFY spins the event loop until the flag is set or its timeout passes.
        QTRY_VERIFY(drained);
        QCOMPARE(status(dialog.get()), wrongMessage);
        // A key typed into the password field edits it, and that edit must clear the status.
        QTest::keyClick(child<QLineEdit>(dialog.get(), "RzEdit_password"), Qt::Key_A);
        QVERIFY(status(dialog.get()).isEmpty());
    }

    // The server is away only inside the inner block; ServerAway's destructor brings it back. The
    // failure must look exactly like a wrong password, with the ID field cleared, and the same
    // dialog must then connect again on the next attempt.
    void unreachableServerReadsAsWrongPassword()
    {
        auto dialog = shownDialog();
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        {
            testdb::ServerAway away;
            dialog->RzBitBtn_OKClick();
        }
        QCOMPARE(status(dialog.get()), wrongMessage);
        QVERIFY(dialog->isVisible());
        QVERIFY(child<QLineEdit>(dialog.get(), "RzEdit_user")->text().isEmpty());

        // The same dialog signs in once the server answers.
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        dialog->RzBitBtn_OKClick();
        QCOMPARE(dialog->result(), 1);
    }

    // Saves are all or nothing only on tables that keep transactions: a
    // database of MyISAM tables is refused at sign-in, with the conversion.
    void tablesWithoutTransactionsAreRefused_data()
    {
        // myIsam converts the tables to MyISAM, and migrated then runs the conversion back. Only
        // the middle row leaves MyISAM tables at sign-in.
        QTest::addColumn<bool>("myIsam");
        QTest::addColumn<bool>("migrated");
        QTest::newRow("InnoDB") << false << false;
        QTest::newRow("MyISAM copy") << true << false;
        QTest::newRow("MyISAM converted") << true << true;
    }

    void tablesWithoutTransactionsAreRefused()
    {
        QFETCH(bool, myIsam);
        QFETCH(bool, migrated);
        // The tables are InnoDB again for the tests that follow.
        const auto restore = qScopeGuard([] { testdb::migrate(); });
        if (myIsam)
            testdb::makeMyIsam();
        if (migrated)
            testdb::migrate();
        // Refused only when MyISAM tables remain. In that case the dialog stays open with result
        // 0, and ModalAnswer answers the refusal box with Ok.
        const bool refused = myIsam && !migrated;

        auto dialog = shownDialog();
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        ModalAnswer refusal(QMessageBox::Ok);
        dialog->RzBitBtn_OKClick();
        QCOMPARE(refusal.shown(), refused);
        QCOMPARE(dialog->isVisible(), refused);
        QCOMPARE(dialog->result(), refused ? 0 : 1);
        if (refused) {
            // The message must name each table with its engine, the target engine, and the script
            // that converts the tables.
            for (const char* part : {"member (MyISAM)", "sales (MyISAM)", "spend (MyISAM)",
                                     "work (MyISAM)", "InnoDB", "001-innodb.sql"})
                QVERIFY2(refusal.text().contains(QLatin1String(part)), part);
            QCOMPARE(refusal.owner(), dialog.get());
        }
    }

    // Settings that name a database the server lacks are no wrong password:
    // the failure says which database and which setting.
    void unknownDatabaseNamesTheSetting()
    {
        // The settings are changed after the dialog is shown, so the database name is read when OK
        // is pressed, not when the dialog is built.
        auto dialog = shownDialog();
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        const store::Settings before = store::settings();
        // Restores the original settings when the test ends, however it ends.
        const auto restore = qScopeGuard([&] { store::setSettings(before); });
        store::Settings wrong = before;
        wrong.name = QStringLiteral("t_signin_nowhere");
        store::setSettings(wrong);
        QString message;
        // The failure leaves the click handler as a base::Failure exception rather than as a
        // status message, and its text must name the database, the config file, the setting key,
        // and a server line.
        try {
            dialog->RzBitBtn_OKClick();
        } catch (const base::Failure& failure) {
            message = failure.text();
        }
        QVERIFY2(message.contains(QStringLiteral("'t_signin_nowhere'")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("telu-erp.conf")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("name")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("\n(서버: ")), qPrintable(message));
        QVERIFY(status(dialog.get()) != wrongMessage);
        QVERIFY(dialog->isVisible());
    }

    // "ok" means the OK action ran, which with empty fields shows the no-ID message. "cancel"
    // means the dialog closed with result 2. "nothing" means no visible change. Escape cancels
    // from every target except the Cancel button, and Enter on the check box neither signs in nor
    // toggles it.
    void keys_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        const int none = Qt::NoModifier;
        QTest::newRow("id Enter") << "RzEdit_user" << int(Qt::Key_Return) << none << "ok";
        QTest::newRow("id keypad Enter") << "RzEdit_user" << int(Qt::Key_Enter) << none << "ok";
        QTest::newRow("id shift Enter")
            << "RzEdit_user" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "ok";
        QTest::newRow("id Escape") << "RzEdit_user" << int(Qt::Key_Escape) << none << "cancel";
        QTest::newRow("password Enter") << "RzEdit_password" << int(Qt::Key_Return) << none << "ok";
        QTest::newRow("password Escape")
            << "RzEdit_password" << int(Qt::Key_Escape) << none << "cancel";
        QTest::newRow("OK Enter") << "RzBitBtn_OK" << int(Qt::Key_Return) << none << "ok";
        QTest::newRow("OK Escape") << "RzBitBtn_OK" << int(Qt::Key_Escape) << none << "cancel";
        QTest::newRow("check box Enter")
            << "RzCheckBox_login" << int(Qt::Key_Return) << none << "nothing";
        QTest::newRow("check box Escape")
            << "RzCheckBox_login" << int(Qt::Key_Escape) << none << "cancel";
        QTest::newRow("window Enter") << "" << int(Qt::Key_Return) << none << "nothing";
        QTest::newRow("window Escape") << "" << int(Qt::Key_Escape) << none << "cancel";
        QTest::newRow("Cancel Enter")
            << "RzBitBtn_Cancel" << int(Qt::Key_Return) << none << "cancel";
        QTest::newRow("Cancel Escape")
            << "RzBitBtn_Cancel" << int(Qt::Key_Escape) << none << "nothing";
    }

    // Setting the result to 0 first means a result of 0 afterwards proves that no close path ran.
    // An empty target sends the key to the dialog itself.
    void keys()
    {
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        auto dialog = shownDialog();
        dialog->setResult(0);
        QWidget* receiver = target.isEmpty() ? dialog.get() : dialog->findChild<QWidget*>(target);
        QVERIFY(receiver);
        const bool ticked = child<QCheckBox>(dialog.get(), "RzCheckBox_login")->isChecked();
        QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        if (effect == QLatin1String("cancel")) {
            QVERIFY(!dialog->isVisible());
            // Cancel sets result 2, not QDialog::Rejected (0): this dialog uses 1 for a sign-in
            // and 2 for cancel.
            QCOMPARE(dialog->result(), 2);
            return;
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(child<QCheckBox>(dialog.get(), "RzCheckBox_login")->isChecked(), ticked);
        // With both fields empty the OK action shows up as its first message.
        QCOMPARE(status(dialog.get()),
                 effect == QLatin1String("ok") ? QStringLiteral("아이디를 입력하세요") : QString());
    }

    // Closing with the title-bar box is accepted and gives the same result 2 as Cancel.
    void closeBoxCancels()
    {
        auto dialog = shownDialog();
        QVERIFY(dialog->close());
        QCOMPARE(dialog->result(), 2);
    }

    void layoutAndTabOrder()
    {
        auto dialog = shownDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Login"));
        auto* password = child<QLineEdit>(dialog.get(), "RzEdit_password");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The style must draw the password mask with U+2022.
        QCOMPARE(
            password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
            0x2022);
        QCOMPARE(child<QCheckBox>(dialog.get(), "RzCheckBox_login")->text(),
                 QStringLiteral("로그인 상태 유지"));
        QStringList order;
        QWidget* w = child<QLineEdit>(dialog.get(), "RzEdit_user");
        // Walks the focus chain from the ID field. Widgets that never take focus, such as labels
        // and panels, are skipped, and five names are collected in visit order.
        for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
            while (w->focusPolicy() == Qt::NoFocus)
                w = w->nextInFocusChain();
            order << w->objectName();
        }
        QCOMPARE(order, QStringList({"RzEdit_user", "RzEdit_password", "RzBitBtn_OK",
                                     "RzBitBtn_Cancel", "RzCheckBox_login"}));
        // The dialog opens with focus in the ID field.
        QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog.get(), "RzEdit_user"));
    }

    // Designed place of each control; captions and the check box may grow to fit
    // their text ("left": a caption that still ends where its field begins).
    void controlPlaces_data()
    {
        // Rectangles are relative to each widget's parent, so the status pane sits at (0, 0)
        // inside the status bar.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<QString>("growth");
        QTest::newRow("panel") << "RzPanel1" << QRect(0, 0, 330, 160) << "none";
        QTest::newRow("ID caption") << "RzLabel1" << QRect(52, 24, 36, 13) << "left";
        QTest::newRow("password caption") << "RzLabel2" << QRect(40, 56, 48, 13) << "left";
        QTest::newRow("ID field") << "RzEdit_user" << QRect(112, 21, 153, 21) << "none";
        QTest::newRow("password field") << "RzEdit_password" << QRect(112, 53, 153, 21) << "none";
        QTest::newRow("check box") << "RzCheckBox_login" << QRect(92, 88, 109, 15) << "right";
        QTest::newRow("OK") << "RzBitBtn_OK" << QRect(64, 120, 75, 25) << "none";
        QTest::newRow("Cancel") << "RzBitBtn_Cancel" << QRect(176, 120, 75, 25) << "none";
        QTest::newRow("status bar") << "RzStatusBar1" << QRect(0, 160, 330, 19) << "none";
        QTest::newRow("status pane") << "RzStatusPane1" << QRect(0, 0, 330, 19) << "none";
    }

    // 330x179 is the 160-pixel panel plus the 19-pixel status bar. A widget whose sizeHint fits
    // its designed rectangle must sit exactly there. Otherwise it grows to the hint: "left" keeps
    // the right edge and "right" keeps the left edge. For example, if the ID caption (52, 24, 36,
    // 13) hints 44 wide, it becomes 44 wide with right() still 87 and left 44. Its vertical centre
    // may move by at most one pixel.
    void controlPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, designed);
        QFETCH(QString, growth);
        auto dialog = shownDialog();
        QCOMPARE(dialog->size(), QSize(330, 179));
        auto* w = dialog->findChild<QWidget*>(name);
        QVERIFY(w);
        const QRect at = w->geometry();
        const QSize hint = w->sizeHint();
        if (growth == QLatin1String("none") ||
            (hint.width() <= designed.width() && hint.height() <= designed.height())) {
            QCOMPARE(at, designed);
            return;
        }
        QCOMPARE(at.size(), designed.size().expandedTo(hint));
        if (growth == QLatin1String("left"))
            QCOMPARE(at.right(), designed.right());
        else
            QCOMPARE(at.left(), designed.left());
        QVERIFY(qAbs(at.center().y() - designed.center().y()) <= 1);
    }

    // The pane must follow a resize to 420x240. QTRY_COMPARE waits for the layout to apply after
    // the resize events.
    void statusPaneFollowsTheDialog()
    {
        auto dialog = shownDialog();
        dialog->resize(420, 240);
        QTRY_COMPARE(child<QLabel>(dialog.get(), "RzStatusPane1")->geometry(),
                     QRect(0, 0, 420, 19));
        dialog->RzBitBtn_OKClick();
        QCOMPARE(status(dialog.get()), QStringLiteral("아이디를 입력하세요"));
    }

    // The remembered file across one sign-in: before, box, answer, outcome, after.
    void rememberedFile_data()
    {
        // The question is asked only when no file exists, the box is ticked, and the sign-in
        // succeeds. An existing file with the box ticked is rewritten without asking, even when
        // the answer would be Cancel. Unticking deletes the file on success. A failed sign-in
        // leaves the file as it was, whatever the box says.
        QTest::addColumn<bool>("presentBefore");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expectAsked");
        QTest::addColumn<QString>("after"); // "none", "old" or "new"
        QTest::newRow("absent, ticked, OK") << false << true << true << "pw" << true << "new";
        QTest::newRow("absent, ticked, Cancel") << false << true << false << "pw" << true << "none";
        QTest::newRow("present, ticked: rewritten silently")
            << true << true << false << "pw" << false << "new";
        QTest::newRow("present, unticked: deleted")
            << true << false << true << "pw" << false << "none";
        QTest::newRow("absent, unticked") << false << false << true << "pw" << false << "none";
        QTest::newRow("present, ticked, failed sign-in")
            << true << true << true << "bad" << false << "old";
        QTest::newRow("present, unticked, failed sign-in")
            << true << false << true << "bad" << false << "old";
        QTest::newRow("absent, ticked, failed sign-in")
            << false << true << true << "bad" << false << "none";
    }

    // The box starts ticked exactly when a file is present. A rewrite keeps only the signed-in
    // section, so the old file's second section disappears.
    void rememberedFile()
    {
        QFETCH(bool, presentBefore);
        QFETCH(bool, ticked);
        QFETCH(bool, answer);
        QFETCH(QString, password);
        QFETCH(bool, expectAsked);
        QFETCH(QString, after);
        const QByteArray old = "[old]\nPASSWORD=oldpw\n[other]\nPASSWORD=x\n";
        if (presentBefore)
            writeFile(m_ini, old);
        g_answer = answer;

        auto dialog = shownDialog();
        QCOMPARE(child<QCheckBox>(dialog.get(), "RzCheckBox_login")->isChecked(), presentBefore);
        fill(dialog.get(), QStringLiteral("kim"), password);
        child<QCheckBox>(dialog.get(), "RzCheckBox_login")->setChecked(ticked);
        QTest::keyClick(child<QLineEdit>(dialog.get(), "RzEdit_password"), Qt::Key_Return);

        // A failed sign-in leaves the dialog open with its initial result 0.
        QCOMPARE(dialog->result(), password == QLatin1String("pw") ? 1 : 0);
        QCOMPARE(g_asked, expectAsked);
        if (after == QLatin1String("none"))
            QVERIFY(!QFile::exists(m_ini));
        else if (after == QLatin1String("old"))
            QCOMPARE(readFile(m_ini), QString::fromUtf8(old));
        else
            QCOMPARE(readFile(m_ini), QStringLiteral("[kim]\nPASSWORD=pw\n"));
    }

    // Cancelling with the box unticked leaves the file alone, even though a successful sign-in in
    // that state would delete it.
    void cancelLeavesFileAlone()
    {
        const QByteArray old = "[old]\nPASSWORD=oldpw\n";
        writeFile(m_ini, old);
        auto dialog = shownDialog();
        child<QCheckBox>(dialog.get(), "RzCheckBox_login")->setChecked(false);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(dialog->result(), 2);
        QCOMPARE(readFile(m_ini), QString::fromUtf8(old));
    }

    // ModalAnswer answers the dialog's own box with Cancel. The box's default button is Ok.
    // Declining the save still completes the sign-in (result 1) and writes no file.
    void questionBox()
    {
        // The dialog's own question box.
        auto dialog = shownDialog(m_folders, nullptr);
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        child<QCheckBox>(dialog.get(), "RzCheckBox_login")->setChecked(true);
        ModalAnswer answer(QMessageBox::Cancel);
        dialog->RzBitBtn_OKClick();

        QVERIFY(answer.shown());
        QCOMPARE(answer.title(), QStringLiteral("저장"));
        QCOMPARE(answer.text(), QStringLiteral("아이디와 패스워드를 저장 하시겠습니까?"));
        QCOMPARE(answer.defaultButton(), QMessageBox::Ok);
        QCOMPARE(dialog->result(), 1);
        QVERIFY(!QFile::exists(m_ini));
    }

    // The first section gives the ID, and its PASSWORD key gives the password. A section without
    // that key still ticks the box, with an empty password. A file with no section counts as
    // absent. Only the BOM at the start of the file is dropped, so a U+FEFF inside the section
    // name or value stays. CRLF line ends, key case and blanks around the key all work.
    void loading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("two sections: the first counts")
            << QByteArray("[first]\nPASSWORD=one\n[second]\nPASSWORD=two\n") << "first"
            << "one" << true;
        QTest::newRow("no PASSWORD key") << QByteArray("[kim]\nOTHER=1\n") << "kim"
                                         << "" << true;
        QTest::newRow("no section: as if absent") << QByteArray("PASSWORD=stray\n; note\n") << ""
                                                  << "" << false;
        QTest::newRow("empty file: as if absent") << QByteArray() << ""
                                                  << "" << false;
        QTest::newRow("Windows line ends and BOM")
            << QByteArray("\xEF\xBB\xBF[kim]\r\nPASSWORD=pw\r\n") << "kim"
            << "pw" << true;
        QTest::newRow("BOM, then an ID that begins with U+FEFF")
            << QByteArray("\xEF\xBB\xBF[\xEF\xBB\xBFkim]\nPASSWORD=\xEF\xBB\xBFpw\n")
            << QStringLiteral("\uFEFFkim") << QStringLiteral("\uFEFFpw") << true;
        QTest::newRow("key written by hand in lower case")
            << QByteArray("[kim]\n password = pw\n") << "kim"
            << "pw" << true;
    }

    // Loading fills the fields and the box without showing any status message.
    void loading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(bool, ticked);
        writeFile(m_ini, content);
        auto dialog = shownDialog();
        QCOMPARE(child<QLineEdit>(dialog.get(), "RzEdit_user")->text(), id);
        QCOMPARE(child<QLineEdit>(dialog.get(), "RzEdit_password")->text(), password);
        QCOMPARE(child<QCheckBox>(dialog.get(), "RzCheckBox_login")->isChecked(), ticked);
        QVERIFY(status(dialog.get()).isEmpty());
    }

    // The values contain INI punctuation, backslash sequences, control characters including line
    // breaks, a trailing ideographic space, all-blank strings and byte order marks. Every one of
    // them must come back exactly as it was saved.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "kim"
                               << "pw";
        QTest::newRow("leading and trailing blanks") << "  kim "
                                                     << " \tpw  ";
        QTest::newRow("INI punctuation") << "[a]=b;c#"
                                         << "=x]=[y;#";
        QTest::newRow("backslashes and escapes") << "a\\u0041\\"
                                                 << "\\\\n\\";
        QTest::newRow("Korean") << "김철수"
                                << "비밀 번호　";
        QTest::newRow("control characters") << QStringLiteral("a\nb") << QStringLiteral("\r\x01");
        QTest::newRow("only blanks") << "   "
                                     << " ";
        QTest::newRow("byte order marks")
            << QStringLiteral("\uFEFFkim\uFEFF") << QStringLiteral("\uFEFF\uFEFF");
    }

    void roundTrip()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        // save creates the file from nothing, since init has removed it.
        const RememberedLogin remembered(m_folders);
        remembered.save(id, password);
        const auto loaded = remembered.load();
        QVERIFY(loaded);
        QCOMPARE(loaded->id, id);
        QCOMPARE(loaded->password, password);
        // Only the user read and write flags are masked here, so the file must come out as owner
        // read/write and nothing else.
        QCOMPARE(QFile::permissions(m_ini) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    // Names as the Windows profile functions read them: the first section whose
    // name matches without regard to case, and in it the first such key.
    void namesIgnoreCase_data()
    {
        // In "first of two matching sections" the value is empty because the lookup stops at
        // [kim], which has no PASSWORD key, even though the later [KIM] has one. "ÄÖ" against "äö"
        // shows that case folding goes beyond ASCII.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("key") << QByteArray("[kim]\npassword=pw\n") << "kim"
                             << "PASSWORD"
                             << "pw";
        QTest::newRow("section") << QByteArray("[Kim]\nPASSWORD=pw\n") << "kIM"
                                 << "PASSWORD"
                                 << "pw";
        QTest::newRow("first of two matching sections")
            << QByteArray("[kim]\nOTHER=1\n[KIM]\nPASSWORD=two\n") << "Kim"
            << "Password"
            << "";
        QTest::newRow("letters beyond ASCII") << QByteArray("[ÄÖ]\nPASSWORD=pw\n") << "äö"
                                              << "password"
                                              << "pw";
    }

    // sections() is taken before the write, so the comparison afterwards shows that setValue found
    // the existing entry under its other case and added no section.
    void namesIgnoreCase()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeFile(m_ini, content);
        signin::IniFile file(m_ini);
        QVERIFY(file.load());
        QCOMPARE(file.value(section, key), value);

        // Writing a name in another case changes that entry; it adds none.
        const QStringList sections = file.sections();
        file.setValue(section, key, QStringLiteral("new"));
        QCOMPARE(file.value(section, key), QStringLiteral("new"));
        QCOMPARE(file.sections(), sections);
    }

    // The remembered file is replaced whole, never rewritten where it lies.
    void saveReplacesTheFileWhole()
    {
        // The old file is made readable by others first. The final ownerOnly check then shows that
        // the new file got its own permissions rather than keeping the old ones.
        const QByteArray old = "[old]\nPASSWORD=oldpw\n";
        writeFile(m_ini, old);
        QVERIFY(QFile::setPermissions(m_ini, QFile::permissions(m_ini) | QFile::ReadOther));
        const RememberedLogin remembered(m_folders);

        bool refused = false;
        {
            // With the limit at 8 bytes, writing the new content fails and save throws
            // base::Failure. The old 21-byte file is still intact, so the new content was never
            // written into it.
            FileSizeLimit limit(8);
            QVERIFY(limit.active());
            try {
                remembered.save(QStringLiteral("kim"), QStringLiteral("a longer password"));
            } catch (const base::Failure&) {
                refused = true;
            }
        }
        QVERIFY(refused);
        QCOMPARE(readFile(m_ini), QString::fromUtf8(old));

        // The old file, still reachable by a second name, keeps what it held.
        const QString link = m_dir.filePath(QStringLiteral("link.ini"));
        QFile::remove(link);
        // A hard link shares the file's inode. After the save the link still holds the old text,
        // so m_ini now names a new file rather than one rewritten in place.
        QCOMPARE(::link(QFile::encodeName(m_ini).constData(), QFile::encodeName(link).constData()),
                 0);
        remembered.save(QStringLiteral("kim"), QStringLiteral("pw"));
        QCOMPARE(readFile(m_ini), QStringLiteral("[kim]\nPASSWORD=pw\n"));
        QCOMPARE(readFile(link), QString::fromUtf8(old));
        QVERIFY(ownerOnly(m_ini, QFile::ReadOwner | QFile::WriteOwner));
    }

    void rememberedFileLocation_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::newRow("program folder writable: beside the program") << true;
        QTest::newRow("program folder not writable: in the configuration folder") << false;
    }

    // Both folders start unwritable, and the config home lies under a folder that does not exist
    // yet. The portable case makes the program folder a writable temporary directory, so the file
    // goes there. Otherwise it goes to configHome/telu-erp/User.ini.
    void rememberedFileLocation()
    {
        QFETCH(bool, portable);
        QTemporaryDir home;
        UserIniFolders folders = unwritableFolders();
        folders.configHome = home.filePath(QStringLiteral("missing/config"));
        if (portable)
            folders.program = home.path();
        const QString beside = QDir(folders.program).filePath(QStringLiteral("User.ini"));
        const QString inConfig = folders.configHome + QStringLiteral("/telu-erp/User.ini");
        const QString expected = portable ? beside : inConfig;
        QCOMPARE(signin::userIniPath(folders), expected);

        auto dialog = shownDialog(folders);
        fill(dialog.get(), QStringLiteral("kim"), QStringLiteral("pw"));
        child<QCheckBox>(dialog.get(), "RzCheckBox_login")->setChecked(true);
        dialog->RzBitBtn_OKClick();
        QCOMPARE(dialog->result(), 1);
        QCOMPARE(readFile(expected), QStringLiteral("[kim]\nPASSWORD=pw\n"));
        // The file exists in only one of the two places.
        QVERIFY(!QFile::exists(portable ? inConfig : beside));
        if (!portable) {
            // Each folder the save created (missing, config, telu-erp) must be open to the owner
            // alone.
            const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
            QVERIFY(ownerOnly(home.filePath(QStringLiteral("missing")), all));
            QVERIFY(ownerOnly(folders.configHome, all));
            QVERIFY(ownerOnly(folders.configHome + QStringLiteral("/telu-erp"), all));
        }

        // The next run reads it from the same place.
        auto next = shownDialog(folders);
        QCOMPARE(child<QLineEdit>(next.get(), "RzEdit_user")->text(), QStringLiteral("kim"));
        QVERIFY(child<QCheckBox>(next.get(), "RzCheckBox_login")->isChecked());
    }

    // An absolute XDG_CONFIG_HOME is used as it is. When it is unset or relative, the config home
    // falls back to ~/.config.
    void configurationFolder_data()
    {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected");
        const QString fallback = QDir::homePath() + QStringLiteral("/.config");
        QTest::newRow("XDG_CONFIG_HOME set") << QByteArray("/srv/cfg") << "/srv/cfg";
        QTest::newRow("unset") << QByteArray() << fallback;
        QTest::newRow("relative: ignored") << QByteArray("cfg") << fallback;
    }

    void configurationFolder()
    {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // A null QByteArray marks the unset row; an empty one would set the variable to nothing.
        if (xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg);
        const UserIniFolders folders = UserIniFolders::ofThisProgram();
        // The variable is restored before any QCOMPARE, because a failing compare returns at once
        // and would otherwise leave the environment changed for later tests.
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", before);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(folders.configHome, expected);
        QCOMPARE(folders.program, QCoreApplication::applicationDirPath());
    }

    // The first save as the program runs it: the main window waits hidden for
    // the sign-in, and Qt ends the program when its last window closes. No box
    // of the save may end it.
    void firstSaveUnderHiddenMainWindow_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("question answered Cancel") << true << QMessageBox::Cancel;
        QTest::newRow("question answered OK") << true << QMessageBox::Ok;
        QTest::newRow("save fails") << false << QMessageBox::Ok;
    }

    // mainWindow is never shown, so the dialog's windows are the only visible ones, as when the
    // program starts. The outer zero-delay timer runs inside QApplication::exec. The inner one is
    // attached to the dialog and runs inside dialog->exec's own loop, where it fills the fields
    // and clicks OK.
    void firstSaveUnderHiddenMainWindow()
    {
        QFETCH(bool, writable);
        QFETCH(QMessageBox::StandardButton, answer);
        const UserIniFolders folders = writable ? m_folders : unwritableFolders();
        const QString path = signin::userIniPath(folders);
        QWidget mainWindow;
        // No SaveQuestion argument is passed, so the dialog shows its own question and failure
        // boxes, which the two ModalAnswer objects answer.
        auto* dialog = new TForm_Login(&mainWindow, RememberedLogin(folders));
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        ModalAnswer question(answer);
        ModalAnswer failure(QMessageBox::Ok);
        bool openAfterFailure = false;
        int resultAfterFailure = -1;
        int signedIn = -1;

        // In the unwritable case the first click asks the question, then fails to write and shows
        // the failure box while the dialog stays open. The second click, with the box unticked,
        // completes the sign-in.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, dialog, [&] {
                fill(dialog, QStringLiteral("kim"), QStringLiteral("pw"));
                auto* remember = child<QCheckBox>(dialog, "RzCheckBox_login");
                remember->setChecked(true);
                child<QPushButton>(dialog, "RzBitBtn_OK")->click();
                if (writable)
                    return;
                openAfterFailure = dialog->isVisible();
                resultAfterFailure = dialog->result();
                // Unticking the box lets the sign-in complete.
                remember->setChecked(false);
                child<QPushButton>(dialog, "RzBitBtn_OK")->click();
            });
            signedIn = dialog->exec();
            // Time for a pending quit to end the loop first.
            QTimer::singleShot(100, [] { QCoreApplication::exit(42); });
        });
        // The outer event loop exits only through a quit, and exit code 42 can come only from the
        // timed exit.
        const int exitCode = QApplication::exec();

        // 42 shows that no earlier quit ended the loop, and the spy shows that no box closing
        // counted as the last window.
        QCOMPARE(exitCode, 42);
        QCOMPARE(lastClosed.count(), 0);
        QCOMPARE(signedIn, 1);
        QCOMPARE(question.text(), QStringLiteral("아이디와 패스워드를 저장 하시겠습니까?"));
        QCOMPARE(failure.shown(), !writable);
        if (writable) {
            QCOMPARE(QFile::exists(path), answer == QMessageBox::Ok);
            return;
        }
        // The failure box names the exact path that could not be written.
        QCOMPARE(failure.text(), QStringLiteral("Unable to write to %1").arg(path));
        QVERIFY(openAfterFailure);
        QVERIFY(resultAfterFailure != 1);
        QVERIFY(!QFile::exists(path));
    }
};

// QTEST_MAIN builds the application object and runs the slots. The moc include supplies the
// meta-object code for a Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(TestSignin)
#include "tst_signin.moc"
