#pragma once

#include "widgets/InputMethodGuard.h"

#include <QApplication>

// The program's application object. An exception that escapes an event
// handler is shown with its own text in a message box; the window it came
// from stays open and the program goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows a failure's text as the default error handler does.
    static void showFailure(const QString& text);

signals:
    // The user cancelled a wait on the server: no box, the windows say so.
    void waitCancelled();

private:
    // Sees every event before it is delivered: a syllable being composed
    // stays in the field where it was typed.
    InputMethodGuard m_inputMethodGuard;
};
