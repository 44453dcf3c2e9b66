#pragma once

#include "store/Tls.h"

#include <QByteArray>

struct st_mysql;
struct st_mysql_res;

// Connector/C's calls made through its non-blocking variants and waited for
// with store::wait (ServerWait.h): each returns what its blocking twin
// returns. `silenceMs` bounds the time without a byte from the server (0: no
// bound); a cancel or a silent server raises store::Failure.
namespace store::async {

struct ConnectTarget
{
    QByteArray host;
    unsigned int port = 0;
    QByteArray user;
    QByteArray password;
    QByteArray database; // empty: none
    tls::Options tls;
};

st_mysql* realConnect(st_mysql* h, const ConnectTarget& target, int silenceMs);
int realQuery(st_mysql* h, const QByteArray& text, int silenceMs);
st_mysql_res* storeResult(st_mysql* h, int silenceMs);
char** fetchRow(st_mysql* h, st_mysql_res* result, int silenceMs);
int nextResult(st_mysql* h, int silenceMs);
int ping(st_mysql* h, int silenceMs);
bool rollback(st_mysql* h, int silenceMs);

} // namespace store::async
