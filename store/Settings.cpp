/*
 * Builds the connection settings in force: the built-in constants, with the keys of the first
 * telu-erp.conf found in a list of folders laid over them, kept as one process-wide value.
 * loadSettings scans the folders in order, reads the file line by line under a [database] section,
 * checks each value and then the file's permissions, and throws base::Failure through refuse() at
 * the first problem instead of returning partial settings. settings() and setSettings() read and
 * replace the shared value, which starts as builtInSettings() on first use. tlsFor() then decides,
 * host by host, what the encrypted link asks for.
 */
#include "store/Settings.h"

#include "base/Failure.h"
#include "store/DbSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

namespace store {

namespace {

const QString fileName = QStringLiteral("telu-erp.conf");

// A function-local static, built from builtInSettings() on the first call of settings() or
// setSettings() and kept for the life of the process, so every reference handed out by settings()
// sees each later setSettings().
Settings& current()
{
    static Settings s = builtInSettings();
    return s;
}

// Every rejection goes through here, so each message starts with the file's path. A line of 0,
// used for an unreadable file and for the permission checks, leaves the line out; a positive line
// is the file's 1-based line.
[[noreturn]] void refuse(const QString& path, int line, const QString& why)
{
    throw base::Failure(line > 0 ? QStringLiteral("%1, %2번째 줄: %3").arg(path).arg(line).arg(why)
                                 : QStringLiteral("%1: %2").arg(path, why));
}

} // namespace

Settings builtInSettings()
{
    // Only the connection fields come from the built-in constants. The timeout starts at 30
    // seconds and tls, ca and fingerprint start empty, so tlsFor() falls back on its host-based
    // default unless a file sets them.
    return {QString::fromUtf8(dbHost),
            dbPort,
            QString::fromUtf8(dbUser),
            QString::fromUtf8(dbPassword),
            QString::fromUtf8(dbName),
            30,
            {},
            {},
            {}};
}

QStringList settingsFolders()
{
    // An empty or relative XDG_CONFIG_HOME is replaced by the home folder's .config, as the XDG
    // base-directory rule asks.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    // The order decides which file wins, because loadSettings stops at the first folder holding
    // one: a file beside the executable hides the user's, and the user's hides the system's.
    return {QCoreApplication::applicationDirPath(), config + QStringLiteral("/telu-erp"),
            QStringLiteral("/etc/telu-erp")};
}

Settings loadSettings(const QStringList& folders, QString* found)
{
    Settings s = builtInSettings();
    QString path;
    for (const QString& folder : folders) {
        // Empty entries are skipped, so an empty folder is never turned into a lookup of
        // "/telu-erp.conf" at the filesystem root.
        if (!folder.isEmpty() && QFileInfo::exists(folder + u'/' + fileName)) {
            path = folder + u'/' + fileName;
            break;
        }
    }
    // found is set before any parsing, to an empty string when no file exists, so a caller still
    // learns the path of a file that is then refused.
    if (found)
        *found = path;
    // Finding no file is not an error: the built-in settings stand as they are.
    if (path.isEmpty())
        return s;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(path, 0, QStringLiteral("읽을 수 없습니다 (%1)").arg(file.errorString()));
    // Only '\n' splits lines; the trim below strips the '\r' of CRLF line ends along with any
    // other surrounding blanks.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QString section;
    bool hasPassword = false;
    int tlsLine = 0;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        // Blank lines and whole-line comments are skipped before any other check, so they may
        // stand outside every section.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                refuse(path, n + 1, QStringLiteral("구역 이름이 ']'로 끝나지 않습니다"));
            // The name between the brackets is trimmed and lower-cased, so "[ Database ]" selects
            // database.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            if (section != u"database")
                refuse(path, n + 1, QStringLiteral("알 수 없는 구역입니다: %1").arg(section));
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            refuse(path, n + 1, QStringLiteral("'키 = 값' 형식이 아닙니다"));
        // A key that comes before the first [database] line is refused even when the key itself is
        // valid.
        if (section.isEmpty())
            refuse(path, n + 1, QStringLiteral("[database] 구역 밖의 설정입니다"));
        // Keys are matched without regard to case; the value keeps its case but loses its
        // surrounding blanks. A key given twice keeps its later value.
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // "host = db1  # the shop's server" would make the comment part of
        // the host: comments stand on lines of their own.
        static const QRegularExpression trailingComment(QStringLiteral("\\s[#;]"));
        // Only a # or ; that follows whitespace counts: "password = a#b" is taken whole, while
        // "password = a #b" is refused.
        if (value.contains(trailingComment))
            refuse(path, n + 1,
                   QStringLiteral("값 뒤에 주석을 둘 수 없습니다. 주석은 # 또는 ;로 시작하는 줄에 "
                                  "따로 적어 주세요"));
        if (key == u"host") {
            if (value.isEmpty())
                refuse(path, n + 1, QStringLiteral("host가 비어 있습니다"));
            s.host = value;
        } else if (key == u"port") {
            bool ok = false;
            // toUInt reads base 10 and fails on a sign or on trailing text, so "3306x" and "-1"
            // are refused as well as 0 and anything above 65535.
            const uint port = value.toUInt(&ok);
            if (!ok || port == 0 || port > 65535)
                refuse(path, n + 1, QStringLiteral("port는 1에서 65535 사이의 수입니다"));
            s.port = port;
        } else if (key == u"user") {
            s.user = value;
        } else if (key == u"password") {
            s.password = value;
            hasPassword = true;
        } else if (key == u"name") {
            s.name = value;
        } else if (key == u"timeout") {
            bool ok = false;
            const uint seconds = value.toUInt(&ok);
            // 0 is accepted and means no limit; the upper bound is one hour.
            if (!ok || seconds > 3600)
                refuse(path, n + 1,
                       QStringLiteral("timeout은 0에서 3600 사이의 초입니다 (0: 제한 없음)"));
            s.timeout = int(seconds);
        } else if (key == u"tls") {
            // The mode is matched without regard to case. tlsLine keeps this line so that the
            // off-with-ca-or-fingerprint check after the loop can point at it.
            const QString mode = value.toLower();
            if (mode == u"off")
                s.tls = tls::Mode::Off;
            else if (mode == u"on")
                s.tls = tls::Mode::On;
            else if (mode == u"verify")
                s.tls = tls::Mode::Verify;
            else
                refuse(path, n + 1, QStringLiteral("tls는 off, on, verify 중 하나입니다"));
            tlsLine = n + 1;
        } else if (key == u"ca") {
            // An empty ca is refused here, because resolving it against the folder would yield the
            // settings file's own folder.
            if (value.isEmpty())
                refuse(path, n + 1, QStringLiteral("ca가 비어 있습니다"));
            // A relative path is the settings file's neighbour.
            s.ca = QFileInfo(QFileInfo(path).absoluteDir(), value).absoluteFilePath();
        } else if (key == u"fingerprint") {
            // normalizedFingerprint returns empty for anything but 64 hex digits, so this
            // emptiness test is the whole validation.
            s.fingerprint = tls::normalizedFingerprint(value);
            if (s.fingerprint.isEmpty())
                refuse(path, n + 1,
                       QStringLiteral("fingerprint는 인증서의 SHA-256 지문입니다: 16진수 64자리 "
                                      "(콜론으로 나누어도 됩니다)"));
        } else {
            refuse(path, n + 1, QStringLiteral("알 수 없는 키입니다: %1").arg(key));
        }
    }
    // A file that names how to check the server and also turns the check off
    // contradicts itself.
    if (s.tls == tls::Mode::Off && (!s.ca.isEmpty() || !s.fingerprint.isEmpty()))
        refuse(path, tlsLine,
               QStringLiteral("tls = off에서는 ca나 fingerprint를 쓸 수 없습니다(암호화하지 "
                              "않으면 서버를 확인하지 않습니다)"));
    // A password that others can read is no secret, and settings that others
    // can write could point the program at their own server: refuse rather
    // than use them.
    struct stat st;
    // Permissions are checked only after the whole file has parsed, so a bad line is reported
    // before a bad mode.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        // Any group or other bit counts, but only when the file sets a password: mode 0640 with a
        // password is refused, 0600 passes.
        if (hasPassword && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            refuse(path, 0,
                   QStringLiteral("비밀번호가 들어 있는 설정 파일을 소유자 아닌 사용자도 읽을 수 "
                                  "있습니다. 'chmod 600 %1'로 권한을 고친 뒤 다시 시작하세요")
                       .arg(path));
        // Write access for group or others is refused whether or not a password is set: 0664
        // fails, and 0644 passes when there is no password.
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            refuse(path, 0,
                   QStringLiteral("설정 파일을 소유자 아닌 사용자도 고칠 수 있습니다. 'chmod "
                                  "go-w %1'로 권한을 고친 뒤 다시 시작하세요")
                       .arg(path));
    }
    return s;
}

tls::Mode Settings::tlsFor(const QString& server) const
{
    // An explicit tls key wins, even off towards a remote host.
    if (tls)
        return *tls;
    // Without a tls key, giving either a CA file or a fingerprint means verify.
    if (!ca.isEmpty() || !fingerprint.isEmpty())
        return tls::Mode::Verify;
    return tls::isLoopback(server) ? tls::Mode::Off : tls::Mode::Verify;
}

const Settings& settings()
{
    return current();
}

void setSettings(const Settings& settings)
{
    // Replaces the shared value in place, so callers still holding the reference from settings()
    // see the new values.
    current() = settings;
}

} // namespace store
