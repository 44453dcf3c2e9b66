/*
 * Drives the program's command-line answer, answerCommandLine, with a built argument vector and
 * string streams standing in for standard output and standard error, under a locale set through
 * LC_ALL for one test's scope. Each data row gives the locale, the arguments, the expected status
 * and two regular expressions, one that the output text must match and one for the error text. A
 * status of -1 stands for the function returning no value, which means the program goes on to
 * start. A stream buffer that refuses every character plays a full device. A last test runs the
 * built program itself with its standard output on /dev/full and expects exit code 1 with an empty
 * error stream.
 */
#include "app/CommandLine.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <optional>
#include <sstream>
#include <streambuf>
#include <vector>

namespace {

// A device that takes nothing, as a full disk.
class FullBuffer : public std::streambuf
{
protected:
    // overflow is called whenever the stream has no room for a character, and this buffer never
    // has any. Answering eof on every call makes the ostream fail on its very first character and
    // set badbit, which is what the code under test must notice.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// Sets the messages locale for one test, as LC_ALL does for a program.
class Locale
{
public:
    // The old value is read before the new one is put in, so the destructor can put it back when
    // the test's scope ends, even if a check returns early.
    explicit Locale(const QString& name) : m_before(qgetenv("LC_ALL"))
    {
        // The call under test picks the language of its messages from this variable, which is what
        // the Korean rows rely on.
        qputenv("LC_ALL", name.toUtf8());
    }
    ~Locale() { qputenv("LC_ALL", m_before); }

private:
    QByteArray m_before;
};

// Builds an argument vector as main receives it: the program name telu-erp first, then each
// argument in UTF-8. The byte arrays stay in `texts` for the whole call because argv holds only
// pointers into their data. `texts` is filled completely before any pointer is taken, since
// growing a vector can move its elements and leave earlier pointers dangling. The result is the
// status, or no value when the program should start.
std::optional<int> answer(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<QByteArray> texts{QByteArrayLiteral("telu-erp")};
    for (const QString& a : arguments)
        texts.push_back(a.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& t : texts)
        argv.push_back(t.constData());
    return answerCommandLine(int(argv.size()), argv.data(), out, err);
}

} // namespace

// What the program answers on its command line before any window exists.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Patterns anchored with ^ and $ must cover the whole text, so '^$' demands that nothing at
    // all is written. The rows for Qt's option and for stray arguments only search for the part of
    // the message that names the argument.
    void answers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status"); // -1: the program starts
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString english = QStringLiteral("C.UTF-8");
        const QString korean = QStringLiteral("ko_KR.UTF-8");
        // No syllable of Hangul anywhere in the text.
        const QString noHangul = QStringLiteral("^[^\\x{AC00}-\\x{D7A3}]*$");
        // With no argument at all, nothing is written on either stream and the function returns no
        // value, which answers() turns into -1.
        QTest::newRow("none starts the program") << english << QStringList() << -1 << "^$"
                                                 << "^$";
        // The version line is the program name, a space, at least major.minor digits with any
        // non-blank suffix, then exactly one newline. The Korean row expects the very same line,
        // so the version text never changes with the locale.
        QTest::newRow("version") << english << QStringList{"--version"} << 0
                                 << "^telu-erp \\d+\\.\\d+\\S*\\n$"
                                 << "^$";
        QTest::newRow("version, Korean")
            << korean << QStringList{"--version"} << 0 << "^telu-erp \\d+\\.\\d+\\S*\\n$"
            << "^$";
        QTest::newRow("help") << english << QStringList{"--help"} << 0
                              << "^Usage: telu-erp \\[--help \\| --version\\]\\n"
                                 "TELU ERP — daily sales closing(.|\\n)*  --help (.|\\n)*  "
                                 "--version (.|\\n)*telu-erp\\.conf.*/etc/telu-erp/"
                              << "^$";
        // noHangul matches only when every character lies outside U+AC00 to U+D7A3, so the English
        // help may not contain a single Hangul syllable.
        QTest::newRow("help, English only")
            << english << QStringList{"--help"} << 0 << noHangul << "^$";
        QTest::newRow("help, Korean") << korean << QStringList{"--help"} << 0
                                      << "^사용법: telu-erp \\[--help \\| --version\\]\\n"
                                         "TELU ERP — 소규모 사업장 매출 마감 관리 프로그램"
                                         "(.|\\n)*  --help     이 도움말(.|\\n)*  --version  "
                                         "판번호(.|\\n)*telu-erp\\.conf.*/etc/telu-erp/"
                                      << "^$";
        // The lookahead at the start fails if show, Usage or Connection appears anywhere in the
        // text, so the Korean help may not mix in those English words.
        QTest::newRow("help, Korean only") << QStringLiteral("ko_KR.UTF-8") << QStringList{"--help"}
                                           << 0 << "^(?!(.|\\n)*(show|Usage|Connection))"
                                           << "^$";
        // An unknown option exits with status 2 and writes nothing on standard output. Its error
        // text is two lines: one naming the option and one pointing to --help.
        QTest::newRow("unknown option") << english << QStringList{"--verbose"} << 2 << "^$"
                                        << "^telu-erp: unknown option '--verbose'\\nTry "
                                           "'telu-erp --help' for more information\\.\\n$";
        QTest::newRow("unknown option, Korean")
            << korean << QStringList{"--verbose"} << 2 << "^$"
            << "^telu-erp: 알 수 없는 옵션 '--verbose'\\n자세한 내용은 'telu-erp --help'를 "
               "보십시오\\.\\n$";
        // Qt's own -platform option gets no special treatment here; it is refused like any other
        // unknown option.
        QTest::newRow("Qt's own option")
            << english << QStringList{"-platform", "offscreen"} << 2 << "^$"
            << "unknown option '-platform'";
        // A known option followed by anything else is refused, and the message names the extra
        // word, so --version only answers when it stands alone.
        QTest::newRow("argument after a known option")
            << english << QStringList{"--version", "now"} << 2 << "^$"
            << "unknown option 'now'";
        QTest::newRow("plain argument") << english << QStringList{"sales.xls"} << 2 << "^$"
                                        << "unknown option 'sales.xls'";
    }

    void answers()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Locale inForce(locale);
        std::ostringstream outStream;
        std::ostringstream errStream;
        // value_or(-1) turns "the program starts" into the -1 of the data rows, so a single
        // comparison covers both kinds of answer.
        QCOMPARE(answer(arguments, outStream, errStream).value_or(-1), status);
        const QString outText = QString::fromStdString(outStream.str());
        const QString errText = QString::fromStdString(errStream.str());
        // The captured text is passed as the failure message, so a mismatch shows what was
        // actually written.
        QVERIFY2(QRegularExpression(out).match(outText).hasMatch(), qPrintable(outText));
        QVERIFY2(QRegularExpression(err).match(errText).hasMatch(), qPrintable(errText));
    }

    // What cannot be written (a full disk: > /dev/full) is no success, and
    // nothing is said about it on the error stream either.
    void unwritableAnswerFails_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("option");
        QTest::newRow("help") << "C.UTF-8"
                              << "--help";
        QTest::newRow("help, Korean") << "ko_KR.UTF-8"
                                      << "--help";
        QTest::newRow("version") << "C.UTF-8"
                                 << "--version";
    }

    void unwritableAnswerFails()
    {
        QFETCH(QString, locale);
        QFETCH(QString, option);
        const Locale inForce(locale);
        FullBuffer full;
        // Help and version output go into the refusing buffer, while the error stream is still a
        // working string stream, so any complaint written there would be caught.
        std::ostream out(&full);
        std::ostringstream errStream;
        // The expected status 1 differs from both the success 0 and the usage error 2. A row in
        // which the function claimed the program should start would show up as -1.
        QCOMPARE(answer({option}, out, errStream).value_or(-1), 1);
        QCOMPARE(QString::fromStdString(errStream.str()), QString());
    }

    // The program itself, its standard output on a full device.
    void unwritableAnswerFailsInTheProgram_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("help") << "--help";
        QTest::newRow("version") << "--version";
    }

    void unwritableAnswerFailsInTheProgram()
    {
        QFETCH(QString, option);
        // Only a real full device reproduces the failure in a separate process, so the test is
        // skipped on systems without /dev/full.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        QProcess program;
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        // The macro TELU_PROGRAM gives the program to run. Its standard output goes to /dev/full,
        // whose writes fail for lack of space, while its standard error stays on a pipe that the
        // test reads.
        program.start(QStringLiteral(TELU_PROGRAM), {option});
        // waitForFinished returns false after 60 seconds without an exit. The NormalExit check
        // then tells a crash apart from a deliberate exit code 1.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(program.readAllStandardError(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
