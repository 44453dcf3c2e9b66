#include "app/Application.h"

#include "base/Caption.h"
#include "base/Failure.h"
#include "store/Busy.h"
#include "store/Failure.h"
#include "store/ServerWait.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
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
    // The program is Korean whatever the system's locale: Qt's own dialogs,
    // standard buttons and calendars too.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    auto* translator = new QTranslator(this);
    if (translator->load(korean, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        if (m_inputMethodGuard.intercept(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    } catch (const store::Failure& failure) {
        if (failure.code() == store::wait::cancelledCode) {
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            emit waitCancelled();
        } else {
            showFailure(failure.text());
        }
    } catch (const base::Failure& failure) {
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
    // The failure belongs to the modal dialog at work if there is one; right
    // after a box closes no window may be active, and a box without a living
    // owner can be taken for the last window and quit the program.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, base::boxCaption(), text, QMessageBox::Ok, owner);
    box.exec();
}
