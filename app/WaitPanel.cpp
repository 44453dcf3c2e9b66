#include "app/WaitPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

WaitPanel::WaitPanel(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WaitPanel"));
    setWindowTitle(QStringLiteral("TELU ERP"));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("QDialog#WaitPanel { border: 1px solid #8a93a0; background: "
                                 "#f7f8fa; }"));

    activityLabel = new QLabel(this);
    activityLabel->setObjectName(QStringLiteral("WaitPanel_Activity"));
    QFont bold = activityLabel->font();
    bold.setBold(true);
    activityLabel->setFont(bold);
    rowsLabel = new QLabel(this);
    rowsLabel->setObjectName(QStringLiteral("WaitPanel_Rows"));
    secondsLabel = new QLabel(this);
    secondsLabel->setObjectName(QStringLiteral("WaitPanel_Seconds"));
    cancelButton = new QPushButton(QStringLiteral("취소"), this);
    cancelButton->setObjectName(QStringLiteral("WaitPanel_Cancel"));
    cancelButton->setDefault(true);

    auto* figures = new QHBoxLayout;
    figures->addWidget(rowsLabel);
    figures->addStretch(1);
    figures->addWidget(secondsLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(activityLabel);
    layout->addLayout(figures);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    setFixedWidth(260);

    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &WaitPanel::appear);
    m_clock.setInterval(250);
    connect(&m_clock, &QTimer::timeout, this, &WaitPanel::tick);
    connect(cancelButton, &QPushButton::clicked, this, &WaitPanel::reject);
}

void WaitPanel::waitStarted(const QString& activity)
{
    m_active = true;
    m_rows = 0;
    m_elapsed.start();
    activityLabel->setText(activity);
    cancelButton->setEnabled(true);
    m_showTimer.start(showAfterMs);
}

void WaitPanel::waitEnded()
{
    m_active = false;
    m_showTimer.stop();
    m_clock.stop();
    if (isVisible())
        hide();
}

void WaitPanel::waitProgress(qint64 rows)
{
    m_rows = rows;
    if (isVisible())
        tick();
}

void WaitPanel::appear()
{
    if (!m_active || isVisible())
        return;
    // Only over a wait: a message box of the same work is no wait.
    if (!store::wait::waiting()) {
        m_showTimer.start(100);
        return;
    }
    tick();
    adjustSize();
    // Over the window that waits, or in the middle of the screen.
    QWidget* over = QApplication::activeWindow();
    if (over && over != this)
        move(over->geometry().center() - rect().center());
    show();
    raise();
    m_clock.start();
    // The wait goes on taking the user's input, for the panel alone.
    store::wait::viewChanged();
}

void WaitPanel::tick()
{
    if (!store::wait::waiting()) {
        // The work stopped waiting (it asks the user something): the panel
        // steps aside until it waits again.
        m_clock.stop();
        hide();
        m_showTimer.start(100);
        return;
    }
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    rowsLabel->setText(m_rows > 0 ? QStringLiteral("받은 행: %1").arg(korean.toString(m_rows))
                                  : QStringLiteral("서버 응답을 기다리는 중"));
    secondsLabel->setText(QStringLiteral("%1초").arg(m_elapsed.elapsed() / 1000));
}

void WaitPanel::reject()
{
    // Esc and the button end the wait; the panel goes when the work has
    // settled the cancel.
    if (!m_active)
        return;
    cancelButton->setEnabled(false);
    activityLabel->setText(QStringLiteral("취소하는 중"));
    store::wait::cancel();
}
