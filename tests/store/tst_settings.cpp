/*
 * Tests store::loadSettings, which is given a list of folders and reads the first telu-erp.conf it
 * finds. Keys in that file's [database] section replace those from store::builtInSettings(), and
 * the path of the file used is reported through an optional pointer. Each test writes its file
 * with chosen permissions into a folder under one temporary directory. A file that cannot be used
 * must throw base::Failure, and its text must name both the problem and the folder. tlsKeys checks
 * how Settings::tlsFor picks a mode from the file and the host, and how fingerprint and ca values
 * come out.
 */
#include "base/Failure.h"
#include "store/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using store::Settings;

// The optional telu-erp.conf over the built-in connection settings.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir root;

    // Creates the folder if needed; data-driven tests name it after the row's tag, so each row
    // gets its own file.
    QString folder(const QString& name)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // The default permissions are owner read and write only, which loadSettings accepts even when
    // the file holds a password.
    void write(const QString& dir, const QByteArray& text,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile f(dir + QStringLiteral("/telu-erp.conf"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // Permissions are applied after writing, so the test can still write files that it then
        // makes readable or writable by others.
        QVERIFY(f.setPermissions(permissions));
    }

private slots:
    void noFileKeepsTheBuiltInSettings()
    {
        // found starts out non-empty, so the check below proves that loadSettings clears it when
        // no file exists.
        QString found = QStringLiteral("x");
        const Settings s = store::loadSettings({folder("none")}, &found);
        const Settings built = store::builtInSettings();
        QVERIFY(found.isEmpty());
        QCOMPARE(s.host, built.host);
        QCOMPARE(s.port, built.port);
        QCOMPARE(s.user, built.user);
        QCOMPARE(s.password, built.password);
        QCOMPARE(s.name, built.name);
    }

    void firstFileFoundWinsAndOverridesKeyByKey()
    {
        const QString beside = folder("beside");
        const QString user = folder("user");
        const QString system = folder("system");
        // The file mixes # and ; comment lines, upper-case section and key names, spaces around =,
        // and a line starting with a space; the host list must come through exactly as written.
        write(user, "# the shop's server\n[Database]\n; both nodes\nHOST = db1, db2:3307\n "
                    "port=3310\nuser = telu_app\n");
        // The system folder comes after the user folder, so this host must never appear in the
        // result.
        write(system, "[database]\nhost = elsewhere\n");
        QString found;
        Settings s = store::loadSettings({beside, user, system}, &found);
        QCOMPARE(found, user + QStringLiteral("/telu-erp.conf"));
        QCOMPARE(s.host, QStringLiteral("db1, db2:3307"));
        QCOMPARE(s.port, 3310u);
        QCOMPARE(s.user, QStringLiteral("telu_app"));
        // Keys missing from the file keep their built-in values, and a file without a timeout
        // yields 30.
        QCOMPARE(s.password, store::builtInSettings().password);
        QCOMPARE(s.name, store::builtInSettings().name);
        QCOMPARE(s.timeout, 30);
        // One beside the executable comes first.
        write(beside, "[database]\nname = other\ntimeout = 0\n");
        // Once the folder beside the executable has a file, the user folder's file is ignored
        // entirely, so host falls back to the built-in value rather than db1.
        s = store::loadSettings({beside, user, system}, &found);
        QCOMPARE(found, beside + QStringLiteral("/telu-erp.conf"));
        QCOMPARE(s.name, QStringLiteral("other"));
        QCOMPARE(s.timeout, 0);
        QCOMPARE(s.host, store::builtInSettings().host);
    }

    void unusableFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("message");
        // Permissions are stored as int because that is the type of the data column.
        const int owner = int(QFile::ReadOwner | QFile::WriteOwner);
        const int everyone = owner | int(QFile::ReadGroup | QFile::ReadOther);
        const QByteArray password("[database]\npassword = secret\n");
        // A file holding a password that the group or other users can read is refused, and the
        // message suggests chmod 600.
        QTest::newRow("password readable by others") << password << everyone << "chmod 600";
        QTest::newRow("password readable by the group")
            << password << (owner | int(QFile::ReadGroup)) << "chmod 600";
        QTest::newRow("password readable by other users only")
            << password << (owner | int(QFile::ReadOther)) << "chmod 600";
        QTest::newRow("unknown key") << QByteArray("[database]\nhots = x\n") << owner
                                     << "2번째 줄: 알 수 없는 키입니다: hots";
        QTest::newRow("no equals sign")
            << QByteArray("[database]\n\nhost\n") << owner << "3번째 줄: '키 = 값'";
        QTest::newRow("outside the section") << QByteArray("host = x\n") << owner << "1번째 줄";
        QTest::newRow("unknown section") << QByteArray("[server]\n") << owner << "알 수 없는 구역";
        // 99999 is beyond the range of a TCP port.
        QTest::newRow("bad port") << QByteArray("[database]\nport = 99999\n") << owner << "port";
        QTest::newRow("timeout not a number")
            << QByteArray("[database]\ntimeout = 30s\n") << owner << "timeout";
        // 3601 is one second over an hour of 3600 seconds; the message names the key in each case.
        QTest::newRow("timeout beyond an hour")
            << QByteArray("[database]\ntimeout = 3601\n") << owner << "timeout";
        // A comment behind a value would become part of it.
        QTest::newRow("# comment after a host")
            << QByteArray("[database]\nhost = db1  # the shop's server\n") << owner
            << "2번째 줄: 값 뒤에 주석을";
        QTest::newRow("; comment after a port") << QByteArray("[database]\nport = 3306 ; default\n")
                                                << owner << "2번째 줄: 값 뒤에 주석을";
        QTest::newRow("tab and # after a password")
            << QByteArray("[database]\npassword = secret\t# keep\n") << owner << "값 뒤에 주석을";
        // Settings that others may change could send the program elsewhere,
        // password or not.
        QTest::newRow("writable by the group, no password")
            << QByteArray("[database]\nhost = db1\n") << (owner | int(QFile::WriteGroup))
            << "chmod go-w";
        // A file that others can write is refused whether or not it holds a password, and the
        // message suggests chmod go-w.
        QTest::newRow("writable by everyone, no password")
            << QByteArray("[database]\nhost = db1\n")
            << (everyone | int(QFile::WriteGroup | QFile::WriteOther)) << "chmod go-w";
        QTest::newRow("tls not a mode")
            << QByteArray("[database]\ntls = yes\n") << owner << "2번째 줄: tls는 off, on, verify";
        // A fingerprint must be a SHA-256 value; two bytes are too short, and 64 'G' characters
        // have the right length but are not hex.
        QTest::newRow("fingerprint too short")
            << QByteArray("[database]\n\nfingerprint = AB:CD\n") << owner
            << "3번째 줄: fingerprint는 인증서의 SHA-256";
        QTest::newRow("fingerprint not hex")
            << QByteArray("[database]\nfingerprint = " + QByteArray(64, 'G') + "\n") << owner
            << "2번째 줄: fingerprint";
        QTest::newRow("empty ca") << QByteArray("[database]\nca =\n") << owner << "ca가 비어";
        QTest::newRow("tls off with a ca") << QByteArray("[database]\nca = /x.pem\ntls = off\n")
                                           << owner << "3번째 줄: tls = off에서는";
    }

    void unusableFilesAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, permissions);
        QFETCH(QString, message);
        const QString dir = folder(QString::fromLatin1(QTest::currentDataTag()));
        write(dir, text, QFile::Permissions(permissions));
        try {
            store::loadSettings({dir});
            QFAIL("the file was taken");
        } catch (const base::Failure& f) {
            QVERIFY2(f.text().contains(message), qPrintable(f.text()));
            QVERIFY2(f.text().contains(dir), qPrintable(f.text()));
        }
    }

    void tlsKeys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("fingerprint");
        // TLS modes are passed as int because that is the type of the data column.
        const int off = int(store::tls::Mode::Off), on = int(store::tls::Mode::On),
                  verify = int(store::tls::Mode::Verify);
        const QByteArray hex = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
        // Without a tls key the mode depends on the host: verify for names and ordinary addresses,
        // off for any 127.x address, ::1, or localhost in any letter case.
        QTest::newRow("default, a network host") << QByteArray() << "db1" << verify << QByteArray();
        QTest::newRow("default, an address")
            << QByteArray() << "10.0.0.5" << verify << QByteArray();
        QTest::newRow("default, 127.0.0.1") << QByteArray() << "127.0.0.1" << off << QByteArray();
        QTest::newRow("default, 127.8.9.10") << QByteArray() << "127.8.9.10" << off << QByteArray();
        QTest::newRow("default, ::1") << QByteArray() << "::1" << off << QByteArray();
        QTest::newRow("default, localhost") << QByteArray() << "LocalHost" << off << QByteArray();
        QTest::newRow("explicit off") << QByteArray("tls = OFF\n") << "db1" << off << QByteArray();
        QTest::newRow("explicit on") << QByteArray("tls = on\n") << "db1" << on << QByteArray();
        QTest::newRow("verify on loopback")
            << QByteArray("tls = verify\n") << "127.0.0.1" << verify << QByteArray();
        // Setting ca alone turns a loopback host's default to verify.
        QTest::newRow("a ca asks for verify on loopback")
            << QByteArray("ca = ca.pem\n") << "127.0.0.1" << verify << QByteArray();
        // Fingerprints come out in upper-case hex with the colons removed; a fingerprint without a
        // tls key also makes a loopback host verify, while an explicit tls = on is kept.
        QTest::newRow("fingerprint with colons")
            << QByteArray("fingerprint = 01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:01:23:45:"
                          "67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef\n")
            << "127.0.0.1" << verify << hex;
        QTest::newRow("fingerprint without colons")
            << QByteArray("tls = on\nfingerprint = " + hex.toLower() + "\n") << "db1" << on << hex;
    }

    void tlsKeys()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, host);
        QFETCH(int, mode);
        QFETCH(QByteArray, fingerprint);
        // Each row's text goes under a [database] header, so the rows list bare keys.
        const QString dir = folder(QString::fromLatin1(QTest::currentDataTag()));
        write(dir, "[database]\n" + text);
        const Settings s = store::loadSettings({dir});
        QCOMPARE(int(s.tlsFor(host)), mode);
        QCOMPARE(s.fingerprint, fingerprint);
        // A relative CA path is the settings file's neighbour.
        if (text.startsWith("ca ="))
            QCOMPARE(s.ca, dir + QStringLiteral("/ca.pem"));
    }

    // A file without a password may be readable by group and others.
    void readableFileWithoutPasswordIsFine()
    {
        const QString dir = folder("public");
        write(dir, "[database]\nhost = db9\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QCOMPARE(store::loadSettings({dir}).host, QStringLiteral("db9"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
