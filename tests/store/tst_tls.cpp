/*
 * Tests the encrypted database link against three local servers: the test run's main one, a plain
 * one started with TLS off, and one whose certificate names db.example and is signed by a second
 * CA that initTestCase makes with openssl. Each case puts a TLS mode, a CA file and a fingerprint
 * into the process-wide store settings, connects as root, and reads the Ssl_cipher status to tell
 * whether the session is encrypted, or keeps the Korean refusal text on failure. A data-driven
 * test checks separately how library error texts map to a tls::Cause and what refusal message each
 * cause gives. cleanupTestCase stops the extra servers and points the program back at the main
 * one.
 */
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/Settings.h"
#include "store/Tls.h"
#include "support/OwnServer.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

using store::tls::Cause;
using store::tls::Mode;

// The encrypted link against real servers: the test run's (TLS, certificate
// for 127.0.0.1 from its throwaway CA), one without TLS, and one whose
// certificate names another host, signed by a second CA made here.
class TestTls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    // Server directories and the second CA's path, filled in initTestCase; cleanupTestCase skips
    // any left empty.
    QString m_plainDir;
    QString m_otherNameDir;
    QString m_otherCa;

    // Runs openssl in dir and waits up to 60 s; false on timeout, failure to start or a nonzero
    // exit code.
    static bool openssl(const QStringList& args, const QString& dir)
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    // Reads the port number from the file "port" in a server directory; 0 when the file cannot be
    // opened.
    static unsigned int portOf(const QString& dir)
    {
        QFile f(dir + QStringLiteral("/port"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toUInt() : 0;
    }

    // SHA-256 digest of a PEM certificate as uppercase hex: 64 characters without a separator, or
    // byte pairs joined by it, such as "AB:CD:…", with one.
    static QByteArray sha256Of(const QString& pem, char separator = '\0')
    {
        QFile f(pem);
        f.open(QIODevice::ReadOnly);
        const QByteArray digest = QSslCertificate(f.readAll()).digest(QCryptographicHash::Sha256);
        return (separator ? digest.toHex(separator) : digest.toHex()).toUpper();
    }

    // A Connection to `port` as root under the given link settings; on
    // success, the cipher its own session reports.
    static QString connectWith(unsigned int port, Mode mode, const QString& ca,
                               const QByteArray& fingerprint, QString* failure)
    {
        // The settings are changed here and not restored; cleanupTestCase resets them. Server,
        // port and account are set on the Connection directly, so only the TLS fields come from
        // the settings.
        store::Settings s = store::settings();
        s.tls = mode;
        s.ca = ca;
        s.fingerprint = fingerprint;
        store::setSettings(s);
        store::Connection c;
        c.setServer(QStringLiteral("127.0.0.1"));
        c.setPort(port);
        c.setUserName(QStringLiteral("root"));
        c.setPassword(testdb::rootPassword);
        try {
            // No explicit open: the query's open connects, so link failures are caught by the same
            // handler.
            store::Query q(&c);
            q.setSql(QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'"));
            q.open();
            // Ssl_cipher is empty on an unencrypted session, which is how callers tell encrypted
            // from plain.
            return q.asString(QStringLiteral("Value"));
        } catch (const store::Failure& f) {
            *failure = f.text();
            // An empty result with failure filled marks a refused connection.
            return {};
        }
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_tls"), &error), qPrintable(error));
        const QString dir = m_work.path();
        // A second CA, and a certificate from it for a name that is not
        // 127.0.0.1.
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj",
                         "/CN=other CA", "-keyout", "ca-key.pem", "-out", "other-ca.pem"},
                        dir));
        m_otherNameDir = dir + QStringLiteral("/other-name");
        QVERIFY(QDir().mkpath(m_otherNameDir));
        // The key goes straight into the server directory; the request stays in the work directory
        // for the signing step.
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=db.example",
                         "-keyout", m_otherNameDir + "/server-key.pem", "-out", "server.csr"},
                        dir));
        QFile ext(dir + QStringLiteral("/ext.cnf"));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName = DNS:db.example\n");
        ext.close();
        QVERIFY(openssl({"x509", "-req", "-in", "server.csr", "-CA", "other-ca.pem", "-CAkey",
                         "ca-key.pem", "-CAcreateserial", "-days", "30", "-extfile", "ext.cnf",
                         "-out", m_otherNameDir + "/server-cert.pem"},
                        dir));
        m_otherCa = dir + QStringLiteral("/other-ca.pem");
        // The second CA goes into the server directory as ca.pem alongside its key and
        // certificate.
        QVERIFY(QFile::copy(m_otherCa, m_otherNameDir + QStringLiteral("/ca.pem")));
        QVERIFY(ownserver::runDbScript({QStringLiteral("start"), m_otherNameDir}));

        m_plainDir = dir + QStringLiteral("/plain");
        // TELU_DB_TLS=off is set only while the plain server starts and is cleared before the
        // result is checked, so a failed start cannot leave it set.
        qputenv("TELU_DB_TLS", "off");
        const bool plainStarted = ownserver::runDbScript({QStringLiteral("start"), m_plainDir});
        qunsetenv("TELU_DB_TLS");
        QVERIFY(plainStarted);
    }

    void cleanupTestCase()
    {
        // Stops only servers whose directory was set, so a failed initTestCase does not try to
        // stop servers never started.
        for (const QString& dir : {m_plainDir, m_otherNameDir})
            if (!dir.isEmpty())
                ownserver::runDbScript({QStringLiteral("stop"), dir});
        testdb::redirectProgram();
    }

    void theProgramsOwnConnectionIsEncrypted()
    {
        // The fixtures' settings, as every other test uses them.
        QCOMPARE(store::settings().tls, Mode::Verify);
        store::Connection c;
        c.configureFromSettings();
        store::Query q(&c);
        q.setSql(QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'"));
        q.open();
        QVERIFY(!q.asString(QStringLiteral("Value")).isEmpty());
    }

    void linkSettings_data()
    {
        QTest::addColumn<QString>("server"); // main, plain or other-name
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("ca");          // main, other or none
        QTest::addColumn<QString>("fingerprint"); // right, right-colons, wrong or none
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("refusal"); // a fragment of the Korean message; empty: connects

        // Modes go through the data table as int and are cast back in linkSettings.
        const int off = int(Mode::Off), on = int(Mode::On), verify = int(Mode::Verify);
        QTest::newRow("verify, right CA") << "main" << verify << "main"
                                          << "none" << true << "";
        QTest::newRow("verify, server without TLS") << "plain" << verify << "main"
                                                    << "none" << false << "지원하지 않습니다";
        QTest::newRow("verify, certificate from another CA")
            << "main" << verify << "other"
            << "none" << false << "믿을 수 없습니다";
        QTest::newRow("verify, certificate without the system's trust")
            << "main" << verify << "none"
            << "none" << false << "믿을 수 없습니다";
        QTest::newRow("verify, name not in the certificate")
            << "other-name" << verify << "other"
            << "none" << false << "이름이 들어 있지";
        // Under verify, a right fingerprint connects without any CA file.
        QTest::newRow("fingerprint, right") << "main" << verify << "none"
                                            << "right" << true << "";
        // The colon-separated form is normalized first and works under on as well.
        QTest::newRow("fingerprint, right, under on") << "main" << on << "none"
                                                      << "right-colons" << true << "";
        QTest::newRow("fingerprint, wrong") << "main" << verify << "none"
                                            << "wrong" << false << "지문이 설정의 fingerprint와";
        QTest::newRow("fingerprint, server without TLS") << "plain" << verify << "none"
                                                         << "right" << false << "지원하지 않습니다";
        // Under on, a certificate from an unknown CA and for another name is still accepted.
        QTest::newRow("on, self-made certificate without ca") << "other-name" << on << "none"
                                                              << "none" << true << "";
        QTest::newRow("on, server without TLS") << "plain" << on << "none"
                                                << "none" << false << "지원하지 않습니다";
        // Under off the plain server connects without refusal, and the empty cipher shows the
        // session is unencrypted.
        QTest::newRow("off, plain server") << "plain" << off << "none"
                                           << "none" << false << "";
        // A path inside the work directory that no step creates.
        QTest::newRow("verify, CA file missing") << "main" << verify << "missing"
                                                 << "none" << false << "CA 파일";
    }

    void linkSettings()
    {
        QFETCH(QString, server);
        QFETCH(int, mode);
        QFETCH(QString, ca);
        QFETCH(QString, fingerprint);
        QFETCH(bool, encrypted);
        QFETCH(QString, refusal);

        const unsigned int port = server == u"main"    ? testdb::programPort()
                                  : server == u"plain" ? portOf(m_plainDir)
                                                       : portOf(m_otherNameDir);
        const QString caFile = ca == u"main"      ? testdb::caFile()
                               : ca == u"other"   ? m_otherCa
                               : ca == u"missing" ? m_work.filePath(QStringLiteral("none.pem"))
                                                  : QString();
        // The main server's certificate is taken to lie beside the test run's CA file.
        const QString mainCert =
            QFileInfo(testdb::caFile()).absolutePath() + QStringLiteral("/server-cert.pem");
        QByteArray pin;
        if (fingerprint == u"right")
            pin = sha256Of(mainCert);
        else if (fingerprint == u"right-colons")
            pin = store::tls::normalizedFingerprint(QString::fromLatin1(sha256Of(mainCert, ':')));
        else if (fingerprint == u"wrong")
            pin = QByteArray(64, 'A');

        QString failure;
        const QString cipher = connectWith(port, Mode(mode), caFile, pin, &failure);
        // An empty refusal means the row must connect; encrypted then decides whether a cipher is
        // expected.
        if (refusal.isEmpty()) {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(!cipher.isEmpty(), encrypted);
        } else {
            QVERIFY2(failure.contains(refusal), qPrintable(failure));
            // The host is named, and the library's words follow on a line of
            // their own.
            QVERIFY2(failure.contains(QStringLiteral("127.0.0.1")), qPrintable(failure));
            QVERIFY2(failure.contains(QStringLiteral("\n(")), qPrintable(failure));
        }
    }

    void libraryFailuresMapToTheirCause_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cause");
        // Every TLS row shares code 2026 and differs only in text, so causeOf tells the causes
        // apart by the library's words.
        QTest::newRow("no TLS") << 2026u
                                << "TLS/SSL error: SSL is required, but the server does not "
                                   "support it"
                                << int(Cause::NoTls);
        QTest::newRow("chain") << 2026u
                               << "TLS/SSL error: self-signed certificate in certificate chain"
                               << int(Cause::UnknownCertificate);
        QTest::newRow("issuer") << 2026u << "TLS/SSL error: unable to get local issuer certificate"
                                << int(Cause::UnknownCertificate);
        QTest::newRow("name") << 2026u
                              << "TLS/SSL error: Validation of SSL server certificate failed"
                              << int(Cause::NameMismatch);
        QTest::newRow("fingerprint")
            << 2026u << "TLS/SSL error: Fingerprint verification of server certificate failed"
            << int(Cause::FingerprintMismatch);
        QTest::newRow("expired") << 2026u << "TLS/SSL error: certificate has expired"
                                 << int(Cause::Expired);
        QTest::newRow("not a CA file")
            << 2026u << "TLS/SSL error: no certificate or crl found" << int(Cause::CaUnusable);
        QTest::newRow("other TLS")
            << 2026u << "TLS/SSL error: protocol version" << int(Cause::Other);
        // A code other than 2026 maps to Cause::None whatever the text.
        QTest::newRow("not TLS") << 1045u << "Access denied for user 'x'" << int(Cause::None);
    }

    void libraryFailuresMapToTheirCause()
    {
        QFETCH(uint, code);
        QFETCH(QString, text);
        QFETCH(int, cause);
        QCOMPARE(int(store::tls::causeOf(code, text)), cause);
        // refusal is empty only for Cause::None; otherwise it names the host and ends with the
        // library text in parentheses.
        const QString message = store::tls::refusal(Cause(cause), QStringLiteral("db1"), text);
        QCOMPARE(message.isEmpty(), cause == int(Cause::None));
        if (!message.isEmpty())
            QVERIFY(message.contains(QStringLiteral("db1")) && message.endsWith(text + u')'));
    }
};

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
