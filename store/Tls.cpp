/*
 * Wraps the client library's TLS for one connect: classifying a host as loopback, normalising a
 * fingerprint, setting the handle's options before the connect, restoring non-blocking mode after
 * it, and turning a failed connect's error into a Cause and a Korean refusal. apply must run
 * before the connect and keepNonBlocking after it; the result of causeOf feeds refusal.
 */
#include "store/Tls.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <errmsg.h>
#include <fcntl.h>
#include <mysql.h>

namespace store::tls {

bool isLoopback(const QString& host)
{
    const QString name = host.trimmed();
    return name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(name).isLoopback();
}

QByteArray normalizedFingerprint(const QString& text)
{
    QString hex = text.trimmed();
    // Every colon is removed wherever it stands, so the 95-character colon form becomes 64 digits;
    // any other separator or length fails the match.
    hex.remove(u':');
    static const QRegularExpression sha256(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // The result is upper-cased, so fingerprints written in either case compare equal.
    return sha256.match(hex).hasMatch() ? hex.toUpper().toLatin1() : QByteArray();
}

void apply(st_mysql* h, const Options& options)
{
    // For off no option is set at all, leaving the library's plain connection.
    if (options.mode == Mode::Off)
        return;
    my_bool on = 1;
    // Enforcing TLS comes first and holds for both on and verify; the flag is passed by pointer to
    // the local.
    mysql_optionsv(h, MYSQL_OPT_SSL_ENFORCE, &on);
    // A pinned certificate is the check; otherwise `verify` asks the library
    // for the chain and the name. The library refuses a server without TLS
    // only when one of the two is asked for: `on` always pins.
    if (!options.peerSha1.isEmpty()) {
        // A pin returns at once: with a fingerprint, neither the chain-and-name check nor the CA
        // file is set, even in verify mode.
        mysql_optionsv(h, MARIADB_OPT_TLS_PEER_FP, options.peerSha1.constData());
        return;
    }
    if (options.mode == Mode::Verify) {
        // Without a pin, verify asks the library to check the chain and the name; the CA file is
        // added only when one is given, otherwise the library's own trusted certificates apply.
        mysql_optionsv(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!options.ca.isEmpty())
            mysql_optionsv(h, MYSQL_OPT_SSL_CA, options.ca.constData());
    }
}

void keepNonBlocking(st_mysql* h)
{
    // The socket the library holds is changed directly with fcntl.
    const int fd = int(mysql_get_socket(h));
    const int flags = ::fcntl(fd, F_GETFL);
    // A failed F_GETFL, which returns a negative value, leaves the socket alone; the flag is added
    // only when it is missing, and the other flags are kept.
    if (flags >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

Cause causeOf(unsigned int code, const QString& libraryText)
{
    // Only the library's TLS connection error is classified; every other error code gives None,
    // meaning not a failure of the encrypted link.
    if (code != CR_SSL_CONNECTION_ERROR)
        return Cause::None;
    const auto has = [&](const char* words) {
        return libraryText.contains(QLatin1StringView(words), Qt::CaseInsensitive);
    };
    // Phrases are tried in this order without regard to case, and the first match decides: a text
    // naming both a fingerprint and expiry counts as FingerprintMismatch.
    if (has("server does not support"))
        return Cause::NoTls;
    if (has("Fingerprint"))
        return Cause::FingerprintMismatch;
    if (has("Validation of SSL server certificate"))
        return Cause::NameMismatch;
    if (has("expired") || has("not yet valid"))
        return Cause::Expired;
    if (has("self-signed") || has("self signed") || has("issuer certificate") ||
        has("verify the first certificate") || has("certificate verify failed") ||
        has("unknown ca") || has("untrusted"))
        return Cause::UnknownCertificate;
    if (has("no certificate or crl") || has("No such file") || has("PEM") ||
        has("Permission denied"))
        return Cause::CaUnusable;
    return Cause::Other;
}

QString refusal(Cause cause, const QString& host, const QString& detail)
{
    QString why;
    switch (cause) {
    case Cause::None:
        // None returns before any host is filled in, giving the empty string.
        return {};
    case Cause::NoTls:
        why = QStringLiteral("데이터베이스 서버 %1은(는) 암호화 연결(TLS)을 지원하지 않습니다. "
                             "암호화 없이는 연결하지 않습니다. 서버에 인증서를 설정하거나, "
                             "같은 컴퓨터 안의 서버라면 설정 파일에 tls = off를 적으세요.");
        break;
    case Cause::UnknownCertificate:
        why = QStringLiteral("데이터베이스 서버 %1의 인증서를 믿을 수 없습니다: 설정의 ca 파일이나 "
                             "시스템이 신뢰하는 기관이 발급한 인증서가 아닙니다(다른 CA이거나 "
                             "스스로 서명한 인증서). 서버의 CA 파일을 ca로 지정하거나 인증서 "
                             "지문을 fingerprint로 적으세요.");
        break;
    case Cause::NameMismatch:
        why = QStringLiteral("데이터베이스 서버 %1의 인증서에 이 이름이 들어 있지 않습니다. "
                             "설정의 host를 인증서에 적힌 이름이나 주소로 쓰거나, 그 이름이 "
                             "들어간 인증서를 서버에 설정하세요.");
        break;
    case Cause::FingerprintMismatch:
        why = QStringLiteral("데이터베이스 서버 %1의 인증서 지문이 설정의 fingerprint와 다릅니다. "
                             "서버의 인증서가 바뀌었거나 다른 서버가 응답하고 있습니다. 관리자에게 "
                             "알려 주세요.");
        break;
    case Cause::Expired:
        why = QStringLiteral("데이터베이스 서버 %1의 인증서가 유효 기간 밖입니다(만료되었거나 아직 "
                             "유효하지 않음). 서버의 인증서를 새로 만들거나 컴퓨터의 날짜를 "
                             "확인하세요.");
        break;
    case Cause::CaUnusable:
        why = QStringLiteral("데이터베이스 서버 %1의 인증서를 확인할 CA 파일(설정의 ca)을 읽을 수 "
                             "없거나 인증서가 들어 있지 않습니다.");
        break;
    case Cause::Other:
        why = QStringLiteral("데이터베이스 서버 %1과(와) 암호화 연결을 맺지 못했습니다.");
        break;
    }
    // Each message holds exactly one %1, which is filled with the host.
    why = why.arg(host);
    // The library's own text, when given, follows on a line of its own in parentheses.
    return detail.isEmpty() ? why : why + QStringLiteral("\n(%1)").arg(detail);
}

} // namespace store::tls
