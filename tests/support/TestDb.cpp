#include "support/TestDb.h"

#include "store/Settings.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace testdb {

namespace {
QString g_name;
QString g_dir = QStringLiteral(TELU_TEST_DB_DIR);

// The folder of the server (or cluster) the tests run on, with its CA.
QString serverDir()
{
    return onCluster() ? qEnvironmentVariable("TELU_TEST_CLUSTER") : g_dir;
}

bool servesTls()
{
    return QFile::exists(serverDir() + QStringLiteral("/tls-on"));
}

// The mariadb client's options that reach the test server as root.
QStringList clientOptions()
{
    QStringList options{QStringLiteral("--no-defaults"),
                        QStringLiteral("--protocol=tcp"),
                        QStringLiteral("-h127.0.0.1"),
                        QStringLiteral("-P%1").arg(port()),
                        QStringLiteral("-uroot"),
                        QStringLiteral("-p") + rootPassword,
                        QStringLiteral("--default-character-set=utf8mb4")};
    // Root's password is encrypted too; the checks' own link needs no
    // certificate check on loopback.
    if (servesTls())
        options << QStringLiteral("--ssl") << QStringLiteral("--skip-ssl-verify-server-cert");
    // The checks read on node 1 what the program wrote on node 2: they wait
    // for it as the program's own reads do.
    if (onCluster())
        options << QStringLiteral("--init-command=SET SESSION wsrep_sync_wait = 1");
    return options;
}

QString run(const QStringList& args, const QByteArray& input, bool* ok)
{
    const QStringList options = clientOptions();
    QProcess p;
    p.start(QStringLiteral("mariadb"), options + args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << "mariadb:" << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

void useServer(const QString& dir)
{
    g_dir = dir;
}

bool onCluster()
{
    return !qEnvironmentVariableIsEmpty("TELU_TEST_CLUSTER");
}

unsigned int nodePort(int n)
{
    QFile f(qEnvironmentVariable("TELU_TEST_CLUSTER") + QStringLiteral("/ports"));
    if (!onCluster() || !f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).split(u'\n').value(n - 1).trimmed().toUInt();
}

unsigned int port()
{
    if (onCluster())
        return nodePort(1);
    QFile f(g_dir + QStringLiteral("/port"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toUInt();
}

unsigned int programPort()
{
    return onCluster() ? nodePort(2) : port();
}

void redirectProgram()
{
    store::Settings settings = store::settings();
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = programPort();
    settings.user = programUser;
    settings.password = programPassword;
    settings.name = g_name;
    // Loopback would default to plain text: every test checks the server's
    // certificate as a shop's PC does.
    if (servesTls()) {
        settings.tls = store::tls::Mode::Verify;
        settings.ca = caFile();
    } else {
        settings.tls = store::tls::Mode::Off;
        settings.ca.clear();
    }
    settings.fingerprint.clear();
    store::setSettings(settings);
}

QString caFile()
{
    return serverDir() + QStringLiteral("/ca.pem");
}

ServerAway::ServerAway()
{
    // Nothing listens on port 1: a connect is refused at once.
    store::Settings settings = store::settings();
    settings.port = 1;
    store::setSettings(settings);
}

ServerAway::~ServerAway()
{
    redirectProgram();
}

QString databaseName()
{
    return g_name;
}

namespace {

// store/accounts.sql on the test database: the program's account and grants.
bool runAccounts()
{
    QFile accounts(QStringLiteral(TELU_SOURCE_DIR "/store/accounts.sql"));
    accounts.open(QIODevice::ReadOnly);
    bool ok;
    run({g_name},
        QStringLiteral("SET @telu_app_password = '%1';\n").arg(programPassword).toUtf8() +
            accounts.readAll(),
        &ok);
    return ok;
}

} // namespace

void reloadAccounts()
{
    if (!runAccounts())
        qFatal("store/accounts.sql failed on %s", qPrintable(g_name));
}

bool setUp(const QString& name, QString* error)
{
    if (port() == 0) {
        if (error)
            *error = onCluster() ? QStringLiteral("no cluster: run the tests through ctest")
                                 : QStringLiteral("no test database: run the tests through ctest");
        return false;
    }
    g_name = name;
    QFile schema(QStringLiteral(TELU_SOURCE_DIR "/store/schema.sql"));
    schema.open(QIODevice::ReadOnly);
    bool ok;
    run({},
        QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4;")
            .arg(name)
            .toUtf8(),
        &ok);
    if (ok)
        run({name}, schema.readAll(), &ok);
    // The program's statements run under its own account, as installed: a
    // grant it lacks fails the test that needs it.
    if (ok)
        ok = runAccounts();
    if (!ok) {
        if (error)
            *error = QStringLiteral("could not create the test database");
        return false;
    }
    redirectProgram();
    return true;
}

void exec(const QString& sql)
{
    bool ok;
    run({g_name}, sql.toUtf8(), &ok);
    if (!ok)
        qFatal("test statement failed: %s", qPrintable(sql));
}

QString value(const QString& sql)
{
    bool ok;
    const QString out =
        run({g_name, QStringLiteral("-N"), QStringLiteral("-B")}, sql.toUtf8(), &ok);
    if (!ok)
        qFatal("test query failed: %s", qPrintable(sql));
    return out.section(u'\n', 0, 0);
}

void migrate()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(TELU_SOURCE_DIR "/scripts/migrate.sh"), clientOptions() << g_name);
    p.waitForFinished(600000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("scripts/migrate.sh failed on %s", qPrintable(g_name));
}

void makeMyIsam()
{
    // MyISAM keeps no foreign keys, and InnoDB lets no table that one refers to go.
    exec(QStringLiteral("ALTER TABLE spend DROP FOREIGN KEY spend_sales;"
                        "ALTER TABLE work ENGINE=MyISAM; ALTER TABLE member ENGINE=MyISAM;"
                        "ALTER TABLE sales ENGINE=MyISAM; ALTER TABLE spend ENGINE=MyISAM;"));
}

} // namespace testdb
