#include "store/Retry.h"

#include "store/Failure.h"

#include <QRandomGenerator>
#include <QThread>

namespace store {

int retryConflicts(const std::function<void()>& work)
{
    for (int retry = 0;; ++retry) {
        try {
            work();
            return retry;
        } catch (const Failure& failure) {
            if (!failure.conflict() || retry >= conflictRetries)
                throw;
        }
        // Writers that collided would collide again in step: the pause grows
        // and carries a little randomness. At most about a third of a second
        // in all, so the window never seems to hang.
        const int pause = (10 << retry) + int(QRandomGenerator::global()->bounded(10));
        QThread::msleep(static_cast<unsigned long>(pause));
    }
}

} // namespace store
