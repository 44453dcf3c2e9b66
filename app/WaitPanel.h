#pragma once

#include "store/ServerWait.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QPushButton;

// The small panel a wait on the server shows after 0.3 s, modal to the
// program's windows: what runs ("조회 중", "저장 중", …), the rows received
// so far, the seconds elapsed and "취소" (also Esc), which ends the wait at
// once. While it shows nothing else takes input, so no second statement can
// start.
class WaitPanel : public QDialog, public store::WaitView
{
    Q_OBJECT
public:
    explicit WaitPanel(QWidget* parent = nullptr);

    void waitStarted(const QString& activity) override;
    void waitEnded() override;
    void waitProgress(qint64 rows) override;
    bool takesInput() const override { return isVisible(); }

    // How long a wait goes on before the panel shows.
    static constexpr int showAfterMs = 300;

    QLabel* activityLabel;
    QLabel* rowsLabel;
    QLabel* secondsLabel;
    QPushButton* cancelButton;

public slots:
    void reject() override;

private:
    void appear();
    void tick();

    QTimer m_showTimer;
    QTimer m_clock;
    QElapsedTimer m_elapsed;
    qint64 m_rows = 0;
    bool m_active = false;
};
