#pragma once

#include <QSslCertificate>
#include <QString>

namespace store {

// The certificate a MariaDB server shows, fetched on a connection of its own
// that goes as far as the TLS handshake and sends no account: the client
// library can only pin a certificate by its SHA-1, so the program fetches the
// certificate, checks its SHA-256 itself and pins that certificate for the
// real connect. Waits in the event loop (store/ServerWait.h) for at most
// `boundMs`; raises store::Failure in Korean naming the host when the server
// offers no TLS, cannot be reached or does not answer.
QSslCertificate serverCertificate(const QString& host, unsigned int port, int boundMs);

} // namespace store
