#include "app/CommandLine.h"

#include <QRegularExpression>
#include <QtTest>

#include <sstream>
#include <vector>

// What the program answers on its command line before any window exists.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status"); // -1: the program starts
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("none starts the program") << QStringList() << -1 << "^$"
                                                 << "^$";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "^telu-erp \\d+\\.\\d+\\S*\\n$"
                                 << "^$";
        QTest::newRow("help") << QStringList{"--help"} << 0
                              << "^Usage: telu-erp \\[--help \\| --version\\]\\n"
                                 "TELU ERP — 소규모 사업장 매출 마감 관리 프로그램\\n"
                                 "(.|\\n)*  --help (.|\\n)*  --version (.|\\n)*"
                                 "telu-erp\\.conf.*/etc/telu-erp/"
                              << "^$";
        QTest::newRow("unknown option") << QStringList{"--verbose"} << 2 << "^$"
                                        << "^telu-erp: unknown option '--verbose'\\nTry "
                                           "'telu-erp --help' for more information\\.\\n$";
        QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << 2 << "^$"
                                         << "unknown option '-platform'";
        QTest::newRow("argument after a known option")
            << QStringList{"--version", "now"} << 2 << "^$"
            << "unknown option 'now'";
        QTest::newRow("plain argument") << QStringList{"sales.xls"} << 2 << "^$"
                                        << "unknown option 'sales.xls'";
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        std::vector<QByteArray> texts{QByteArrayLiteral("telu-erp")};
        for (const QString& a : arguments)
            texts.push_back(a.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& t : texts)
            argv.push_back(t.constData());
        std::ostringstream outStream;
        std::ostringstream errStream;
        const auto answer = answerCommandLine(int(argv.size()), argv.data(), outStream, errStream);
        QCOMPARE(answer.value_or(-1), status);
        const QString outText = QString::fromStdString(outStream.str());
        const QString errText = QString::fromStdString(errStream.str());
        QVERIFY2(QRegularExpression(out).match(outText).hasMatch(), qPrintable(outText));
        QVERIFY2(QRegularExpression(err).match(errText).hasMatch(), qPrintable(errText));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
