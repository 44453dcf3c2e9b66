#pragma once

#include <QByteArray>
#include <QString>

struct st_mysql;

// The encrypted link to the server. `off` talks plain text; `on` encrypts and
// pins the certificate the server shows at that connect (against eavesdroppers,
// not against someone in the middle); `verify` also checks the certificate
// against the `ca` file (or the system's trusted certificates) and its name
// against the host. A SHA-256 fingerprint of the server's certificate stands
// in for the CA and the name: a shop's self-made certificate is checked by it.
namespace store::tls {

enum class Mode
{
    Off,
    On,
    Verify,
};

// 127.0.0.0/8, ::1 and localhost: where the default is off, since nothing
// travels over a network.
bool isLoopback(const QString& host);

// A SHA-256 fingerprint as 64 upper-case hex digits, written with or without
// colons (the way openssl prints it); empty when it is not one.
QByteArray normalizedFingerprint(const QString& text);

// What the client library is told for one connect. `peerSha1` pins the
// certificate the program has seen (hex, the form the library compares).
struct Options
{
    Mode mode = Mode::Off;
    QByteArray ca;
    QByteArray peerSha1;
};

// Sets the library's TLS options on a handle before it connects.
void apply(st_mysql* h, const Options& options);

// Connector/C 3.3 leaves the socket blocking after its TLS handshake, so the
// non-blocking calls would read an encrypted answer blocking, and a silent
// server would hold the window: the socket is made non-blocking again after
// each encrypted connect.
void keepNonBlocking(st_mysql* h);

// Why an encrypted link could not be made.
enum class Cause
{
    None, // not a failure of the encrypted link
    NoTls,
    UnknownCertificate,
    NameMismatch,
    FingerprintMismatch,
    Expired,
    CaUnusable,
    Other,
};

// The cause behind a failed connect's error number and the library's text.
Cause causeOf(unsigned int code, const QString& libraryText);

// The Korean refusal for `host`, with `detail` (the library's own text) on a
// line of its own; empty for Cause::None.
QString refusal(Cause cause, const QString& host, const QString& detail);

} // namespace store::tls
