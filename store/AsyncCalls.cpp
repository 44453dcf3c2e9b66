/*
 * Wraps each blocking Connector/C call as its non-blocking start call plus a continuation that
 * takes the ready status. wait::complete receives both lambdas. Each lambda writes the call's
 * result through a reference into a local, which the function returns once wait::complete comes
 * back.
 */
#include "store/AsyncCalls.h"

#include "store/ServerWait.h"

#include <mysql.h>

namespace store::async {

st_mysql* realConnect(st_mysql* h, const ConnectTarget& t, int silenceMs)
{
    MYSQL* ret = nullptr;
    wait::complete(
        h, silenceMs,
        [&] {
            // An empty database is passed as nullptr, so the session has no default schema. The
            // unix socket is nullptr and the client flags are 0, so only host and port choose the
            // server.
            return mysql_real_connect_start(
                &ret, h, t.host.constData(), t.user.constData(), t.password.constData(),
                t.database.isEmpty() ? nullptr : t.database.constData(), t.port, nullptr, 0);
        },
        [&](int ready) { return mysql_real_connect_cont(&ret, h, ready); });
    return ret;
}

int realQuery(st_mysql* h, const QByteArray& text, int silenceMs)
{
    int ret = 0;
    wait::complete(
        h, silenceMs,
        [&] {
            // The length is passed explicitly, as the unsigned long the library takes, so the
            // statement's bytes are sent as they are.
            return mysql_real_query_start(&ret, h, text.constData(), (unsigned long)text.size());
        },
        [&](int ready) { return mysql_real_query_cont(&ret, h, ready); });
    return ret;
}

st_mysql_res* storeResult(st_mysql* h, int silenceMs)
{
    MYSQL_RES* ret = nullptr;
    wait::complete(
        h, silenceMs, [&] { return mysql_store_result_start(&ret, h); },
        [&](int ready) { return mysql_store_result_cont(&ret, h, ready); });
    return ret;
}

// h serves only the wait; both calls read from result.
char** fetchRow(st_mysql* h, st_mysql_res* result, int silenceMs)
{
    MYSQL_ROW ret = nullptr;
    wait::complete(
        h, silenceMs, [&] { return mysql_fetch_row_start(&ret, result); },
        [&](int ready) { return mysql_fetch_row_cont(&ret, result, ready); });
    return ret;
}

// 0 means another result follows, which is why Connection::execute keeps looping while this
// returns 0.
int nextResult(st_mysql* h, int silenceMs)
{
    int ret = 0;
    wait::complete(
        h, silenceMs, [&] { return mysql_next_result_start(&ret, h); },
        [&](int ready) { return mysql_next_result_cont(&ret, h, ready); });
    return ret;
}

int ping(st_mysql* h, int silenceMs)
{
    int ret = 0;
    wait::complete(
        h, silenceMs, [&] { return mysql_ping_start(&ret, h); },
        [&](int ready) { return mysql_ping_cont(&ret, h, ready); });
    return ret;
}

bool rollback(st_mysql* h, int silenceMs)
{
    my_bool ret = 0;
    wait::complete(
        h, silenceMs, [&] { return mysql_rollback_start(&ret, h); },
        [&](int ready) { return mysql_rollback_cont(&ret, h, ready); });
    // The library reports a successful rollback as 0, so the value is flipped: true means it went
    // through.
    return ret == 0;
}

} // namespace store::async
