/*
 * Tests entry::UnsettledSaveFile, which writes an entry::SentWrite to a JSON file and loads it
 * back. aSave builds one sample with Korean text, quotes, a backslash and a newline, so a round
 * trip shows every field comes back equal. init gives each test, and each data row, its own folder
 * that does not exist yet under a QTemporaryDir. The tests check owner-only rights on the file and
 * its folder, the default path under XDG_DATA_HOME, and that a damaged, oversized or non-regular
 * file makes load throw base::Failure after moving it to a ".unreadable" name.
 */
#include "entry/UnsettledSaveFile.h"

#include "base/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The file that keeps a save of unknown outcome: what it holds comes back
// whole, nobody else may read it, and a file it cannot use is reported,
// never taken for "no save".
namespace {

entry::SentWrite aSave()
{
    // The shown and confirmed lines differ, etcAmt is empty, and one remark ends in a newline
    // after a backslash, so a loss anywhere breaks equality.
    entry::SentWrite sent;
    sent.salesId = 41;
    sent.firstSpendId = 7;
    entry::SalesWrite& w = sent.write;
    w.salesId = 41;
    w.today = QDate(2026, 12, 13);
    w.values = {QStringLiteral("PC01"),
                QDate(2026, 12, 12),
                QStringLiteral("0900"),
                QStringLiteral("1800"),
                QStringLiteral("김직원 O'Neil"),
                QStringLiteral("1000"),
                QStringLiteral("700"),
                QStringLiteral("300"),
                QStringLiteral(""),
                QStringLiteral("물/휴지 \"큰\"/"),
                QStringLiteral("100"),
                QStringLiteral("900")};
    w.shown = emptySpendLines();
    w.shown[1] = {5, QStringLiteral("물"), 80, QStringLiteral("\\ 비고\n")};
    w.confirmed = emptySpendLines();
    w.confirmed[1] = {5, QStringLiteral("물"), 80, QString()};
    w.confirmed[2] = {0, QStringLiteral("휴지"), -20, QStringLiteral("x")};
    w.syncLines = true;
    return sent;
}

} // namespace

class TestEntryUnsettled : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    // The owner's, the group's and everybody's rights, as chmod shows them.
    static QFileDevice::Permissions modeOf(const QString& path)
    {
        // Qt's user bits (0x0700) are masked off, leaving only the owner, group and other bits.
        return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
    }

    QString failureOf(const entry::UnsettledSaveFile& file)
    {
        // Gives the failure's text, or an empty string when load does not throw.
        try {
            file.load();
        } catch (const base::Failure& failure) {
            return failure.text();
        }
        return QString();
    }

private slots:
    void init()
    {
        // A folder of its own that does not exist yet, as on a first run.
        m_path = m_dir.filePath(QStringLiteral("%1/%2/data/telu-erp/unsettled-save.json")
                                    .arg(QTest::currentTestFunction(),
                                         QTest::currentDataTag() ? QTest::currentDataTag() : ""));
    }

    void keptWholeAndForOwnerOnly()
    {
        const entry::UnsettledSaveFile file(m_path);
        QVERIFY(!file.exists());
        // A missing file loads as "no save" and does not throw.
        QVERIFY(!file.load());
        file.save(aSave());
        QVERIFY(file.exists());
        QVERIFY(file.load() == aSave());
        // The file ends up readable and writable by its owner only, and the folder save created is
        // open to its owner only.
        QCOMPARE(modeOf(m_path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(modeOf(QFileInfo(m_path).path()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // Written over: also a file that others could read is theirs no more.
        QVERIFY(QFile::setPermissions(m_path,
                                      QFileInfo(m_path).permissions() | QFileDevice::ReadOther));
        entry::SentWrite other = aSave();
        other.salesId = 42;
        other.write.values.cashAmt = QStringLiteral("301");
        // Saving again resets the rights that were widened above.
        file.save(other);
        QVERIFY(file.load() == other);
        QCOMPARE(modeOf(m_path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        file.remove();
        QVERIFY(!file.exists());
        // After remove nothing is left in the folder, hidden files included.
        QCOMPARE(QDir(QFileInfo(m_path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void defaultPathIsTheUsersDataFolder_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QString>("folder");
        QTest::newRow("XDG_DATA_HOME set") << QByteArray("/srv/data") << "/srv/data/telu-erp";
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/share/telu-erp";
        // A relative XDG_DATA_HOME is not used; the path falls back under the home folder, as when
        // it is unset.
        QTest::newRow("relative") << QByteArray("data")
                                  << QDir::homePath() + "/.local/share/telu-erp";
    }

    void defaultPathIsTheUsersDataFolder()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, folder);
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        const QString path = entry::UnsettledSaveFile::defaultPath();
        // The variable is restored right after the call, so later tests see it as before.
        if (wasSet)
            qputenv("XDG_DATA_HOME", before);
        else
            qunsetenv("XDG_DATA_HOME");
        QCOMPARE(path, folder + QStringLiteral("/unsettled-save.json"));
    }

    void aFileItCannotUseIsReportedAndMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("cause");
        // Most broken variants are made by replacing text in a valid encoding, so they rely on
        // encode's exact layout, such as a space after each colon.
        const QByteArray good = entry::UnsettledSaveFile::encode(aSave());
        QTest::newRow("empty") << QByteArray("") << "내용이 깨졌거나";
        QTest::newRow("cut short") << good.left(good.size() / 2) << "내용이 깨졌거나";
        QTest::newRow("not JSON") << QByteArray("\xff\xfe garbage") << "내용이 깨졌거나";
        QTest::newRow("a list") << QByteArray("[1, 2]") << "내용이 깨졌거나";
        QTest::newRow("another format")
            << QByteArray(good).replace("\"format\": 1", "\"format\": 2") << "내용이 깨졌거나";
        QTest::newRow("a field missing")
            << QByteArray(good).replace("\"cash_amt\"", "\"cash\"") << "내용이 깨졌거나";
        QTest::newRow("a field of another type")
            << QByteArray(good).replace("\"sync_lines\": true", "\"sync_lines\": 1")
            << "내용이 깨졌거나";
        QTest::newRow("an id that is not whole")
            << QByteArray(good).replace("\"first_spend_id\": 7", "\"first_spend_id\": 7.5")
            << "내용이 깨졌거나";
        QTest::newRow("no record") << QByteArray(good).replace("\"sales_id\": 41,\n    \"write\"",
                                                               "\"sales_id\": 0,\n    \"write\"")
                                   << "내용이 깨졌거나";
        // One byte over 1 << 20 is refused for its size, with a cause of its own.
        QTest::newRow("far too large") << QByteArray((1 << 20) + 1, ' ') << "이 프로그램이 쓴";
    }

    void aFileItCannotUseIsReportedAndMovedAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, cause);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        // A ".unreadable" file with the same content already exists, so the move must pick
        // ".unreadable.2" and leave the earlier file alone.
        for (const QString& path : {m_path, m_path + QStringLiteral(".unreadable")}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        }
        // The earlier unreadable file stays; this one goes beside it.
        const entry::UnsettledSaveFile file(m_path);
        const QString text = failureOf(file);
        QVERIFY2(text.contains(QStringLiteral("읽을 수 없습니다")), qPrintable(text));
        QVERIFY2(text.contains(cause), qPrintable(text));
        // The message names both the original path and the path the file was moved to.
        QVERIFY2(text.contains(m_path), qPrintable(text));
        QVERIFY2(text.contains(m_path + QStringLiteral(".unreadable.2")), qPrintable(text));
        QVERIFY(!file.exists());
        QFile moved(m_path + QStringLiteral(".unreadable.2"));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), content);
        // Reported once: what follows finds no save.
        QVERIFY(!file.load());
    }

    void notAFileIsReported()
    {
        // A folder sitting at the save path is also moved aside to ".unreadable".
        QVERIFY(QDir().mkpath(m_path));
        const entry::UnsettledSaveFile file(m_path);
        const QString text = failureOf(file);
        QVERIFY2(text.contains(QStringLiteral("보통 파일이 아닙니다")), qPrintable(text));
        QVERIFY(QFileInfo(m_path + QStringLiteral(".unreadable")).isDir());
        QVERIFY(!file.load());
    }

    void aSaveThatCannotBeKeptIsRefused()
    {
        // Its folder's place is taken by a file.
        QVERIFY(QDir().mkpath(QFileInfo(QFileInfo(m_path).path()).path()));
        // A plain file takes the folder's place, so save cannot create the folder and has to
        // throw.
        QFile blocker(QFileInfo(m_path).path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const entry::UnsettledSaveFile file(m_path);
        QVERIFY_THROWS_EXCEPTION(base::Failure, file.save(aSave()));
    }
};

QTEST_GUILESS_MAIN(TestEntryUnsettled)
#include "tst_entry_unsettled.moc"
