/*
 * Opens a bare socket to a MariaDB server, reads its greeting, checks that it offers TLS, sends
 * only the short TLS request, completes the handshake and returns the server's certificate. Every
 * wait goes through waitFor, which turns silence or a socket error into a Failure naming the host.
 */
#include "store/CertificateProbe.h"

#include "store/Failure.h"
#include "store/ServerWait.h"
#include "store/Tls.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QtEndian>
#include <errmsg.h>

namespace store {

namespace {

// The MariaDB protocol's capability bits a client names when it asks the
// server to switch to TLS.
constexpr quint32 clientLongPassword = 0x1;
constexpr quint32 clientProtocol41 = 0x200;
constexpr quint32 clientSsl = 0x800;
constexpr quint32 clientSecureConnection = 0x8000;
constexpr char utf8mb4 = 45;

[[noreturn]] void unreachable(const QString& host, const QString& detail)
{
    throw Failure(
        QStringLiteral("데이터베이스 서버 %1에 연결할 수 없습니다.\n(%2)").arg(host, detail),
        CR_CONN_HOST_ERROR);
}

} // namespace

QSslCertificate serverCertificate(const QString& host, unsigned int port, int boundMs)
{
    QEventLoop loop;
    QSslSocket socket;
    // No verification happens here, so an unknown or self-signed certificate still completes the
    // handshake; the caller judges the certificate.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    bool failed = false;
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    // Each of these signals quits the loop, so that wait::until checks its condition again.
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop, [&] {
        failed = true;
        loop.quit();
    });
    const auto waitFor = [&](const std::function<bool()>& done) {
        // If wait::until gives false and no socket error came, the host is reported as silent for
        // boundMs/1000 whole seconds, so 7500 reads as 7.
        if (!wait::until(
                loop, [&] { return failed || done(); }, boundMs) &&
            !failed)
            unreachable(host, QStringLiteral("%1초 안에 응답이 없습니다").arg(boundMs / 1000));
        if (failed)
            unreachable(host, socket.errorString());
    };
    socket.connectToHost(host, quint16(port));

    // The server's greeting: a 4-byte header and its payload.
    waitFor([&] { return socket.bytesAvailable() >= 4; });
    const QByteArray header = socket.peek(4);
    // The low three bytes are the payload length and the fourth is the sequence number. A header
    // of 4a 00 00 00 gives 74, so the next wait is for 78 bytes.
    const qsizetype length = qFromLittleEndian<quint32>(header.constData()) & 0xffffff;
    waitFor([&] { return socket.bytesAvailable() >= 4 + length; });
    const QByteArray greeting = socket.read(4 + length).mid(4);
    if (greeting.startsWith('\xff')) {
        // An error instead of a greeting: too many connections, a blocked host.
        const QByteArray text = greeting.mid(3);
        // After the 0xff marker come two bytes of error code. mid(3) skips both, and a '#' then
        // starts five characters of state, so mid(6) leaves only the message.
        throw Failure(QString::fromUtf8(text.startsWith('#') ? text.mid(6) : text),
                      qFromLittleEndian<quint16>(greeting.constData() + 1));
    }
    // Protocol version, the server's version text, thread id, the first
    // part of the challenge and a filler come before the capability bits.
    const qsizetype versionEnd = greeting.indexOf('\0', 1);
    // The fixed fields after the version text's NUL are 4 + 8 + 1 bytes. With a five-character
    // version text at 1..5 and its NUL at 6, the capabilities start at 20, and the greeting needs
    // at least 22 bytes.
    const qsizetype capabilities = versionEnd + 1 + 4 + 8 + 1;
    if (greeting.isEmpty() || greeting.at(0) != 10 || versionEnd < 0 ||
        greeting.size() < capabilities + 2)
        unreachable(host, QStringLiteral("MariaDB 서버의 응답이 아닙니다"));
    if (!(qFromLittleEndian<quint16>(greeting.constData() + capabilities) & clientSsl))
        throw Failure(tls::refusal(tls::Cause::NoTls, host,
                                   QStringLiteral("SSL is required, but the server does not "
                                                  "support it")),
                      CR_SSL_CONNECTION_ERROR);

    // A 4-byte header plus a 32-byte payload, whose length goes in byte 0. Sequence 1 answers the
    // greeting's 0, and every field not set stays zero.
    QByteArray request(4 + 32, '\0');
    request[0] = 32;
    request[3] = 1; // sequence number
    qToLittleEndian<quint32>(clientLongPassword | clientProtocol41 | clientSsl |
                                 clientSecureConnection,
                             request.data() + 4);
    qToLittleEndian<quint32>(0x1000000, request.data() + 8);
    request[12] = utf8mb4;
    socket.write(request);
    socket.startClientEncryption();
    waitFor([&] { return socket.isEncrypted(); });
    const QSslCertificate certificate = socket.peerCertificate();
    // The connection is dropped right after the handshake, so no account is ever sent.
    socket.abort();
    if (certificate.isNull())
        throw Failure(tls::refusal(tls::Cause::Other, host, QStringLiteral("no certificate")),
                      CR_SSL_CONNECTION_ERROR);
    return certificate;
}

} // namespace store
