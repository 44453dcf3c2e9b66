#include "store/Failure.h"

#include <errmsg.h>
#include <mysqld_error.h>

namespace store {

bool Failure::isConnectionLoss(unsigned int code)
{
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
    // A cluster node that lost its quorum refuses work until it rejoins.
    case ER_UNKNOWN_COM_ERROR:
        return true;
    default:
        return false;
    }
}

bool Failure::conflict() const
{
    // A lock wait that ran out is another writer holding the same rows: it
    // is retried like a deadlock.
    return m_code == ER_LOCK_DEADLOCK || m_code == ER_LOCK_WAIT_TIMEOUT;
}

} // namespace store
