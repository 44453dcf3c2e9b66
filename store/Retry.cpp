#include "store/Retry.h"

#include "store/Failure.h"
#include "store/ServerWait.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>

namespace store {

int retryConflicts(const std::function<void()>& work)
{
    QElapsedTimer spent;
    spent.start();
    for (int retry = 0;; ++retry) {
        try {
            work();
            return retry;
        } catch (const Failure& failure) {
            if (!failure.conflict())
                throw;
            if (spent.elapsed() >= conflictBudgetMs)
                throw Failure(QStringLiteral("다른 사용자가 같은 기록을 고치고 있어 저장하지 "
                                             "못했습니다. 잠시 후 다시 시도해 주세요.\n(서버: %1)")
                                  .arg(failure.text()),
                              failure.code());
        }
        // Writers that collided would collide again in step: the pause grows
        // and carries a little randomness. The window keeps painting meanwhile.
        const int pause =
            std::min(10 << std::min(retry, 5), 300) + int(QRandomGenerator::global()->bounded(20));
        wait::pause(pause);
    }
}

} // namespace store
