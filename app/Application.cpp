#include "app/Application.h"

#include "store/Busy.h"
#include "store/Failure.h"

#include <QMessageBox>
#include <exception>

namespace {

// The wait cursor may be asked for while another statement already shows it.
void showBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    store::setBusyHook(showBusy);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const store::Failure& failure) {
        showFailure(failure.text());
    } catch (const std::exception& e) {
        showFailure(QString::fromUtf8(e.what()));
    }
    return false;
}

void Application::showFailure(const QString& text)
{
    // Leave no wait cursor behind from the statement that failed.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
