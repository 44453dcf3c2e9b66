/*
 * Drives InputMethodGuard through an application whose notify() gives the guard the first look at
 * every event. Each data row is a script of input method events, mouse presses and a loss of
 * window activation, sent to two line edits. The test then compares both fields' text. The rows
 * pin down when a composition the input method took back is committed on the loss. They also pin
 * down when a later copy of it is kept out of the other field.
 */
#include "widgets/InputMethodGuard.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {

// Hands every event to the guard first, as the program's notify() does: the
// text the guard commits passes it too.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        // When intercept returns true the event is swallowed and never reaches
        // QApplication::notify; otherwise it is delivered as usual.
        return guard.intercept(receiver, event) || QApplication::notify(receiver, event);
    }
    // As a member, the guard is built after the QApplication base and lives as long as the
    // application.
    InputMethodGuard guard;
};

} // namespace

// What the guard makes of an input method's messages around the window
// losing activation.
class TestInputMethodGuard : public QObject
{
    Q_OBJECT

private slots:
    void compositionAroundLosingActivation_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("other");
        // "show X": composing X; "clear": the composition taken away without a
        // commit; "commit X"; "press": a mouse press in the field; "leave": the
        // window loses activation; "elsewhere X": X committed to another field.
        QTest::newRow("taken by another program's window, then the loss")
            << QStringList{"show 동", "clear", "leave"} << "홍길동"
            << "";
        QTest::newRow("its copy lands nowhere else")
            << QStringList{"show 동", "clear", "leave", "elsewhere 동"} << "홍길동"
            << "";
        QTest::newRow("composing at the loss") << QStringList{"show 동", "leave"} << "홍길동"
                                               << "";
        QTest::newRow("cleared, then typing goes on")
            << QStringList{"show 동", "clear", "show ㄴ", "commit 나", "leave"} << "홍길나"
            << "";
        QTest::newRow("cleared, then a click here")
            << QStringList{"show 동", "clear", "press", "leave"} << "홍길"
            << "";
        QTest::newRow("committed before the loss")
            << QStringList{"show 동", "commit 동", "leave", "elsewhere 이"} << "홍길동"
            << "이";
    }

    void compositionAroundLosingActivation()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, field);
        QFETCH(QString, other);
        QWidget window;
        // Starts with text, so the composition adds to it: "show 동" followed by a commit leaves
        // "홍길동".
        auto* edit = new QLineEdit(QStringLiteral("홍길"));
        auto* next = new QLineEdit;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        for (const QString& step : steps) {
            // Takes the text after the first space; it is empty for "clear", "press" and "leave".
            const QString text = step.section(u' ', 1);
            if (step.startsWith(u"show")) {
                // A preedit with no attributes and no commit, so the text shows as being composed.
                QInputMethodEvent e(text, {});
                QCoreApplication::sendEvent(edit, &e);
            } else if (step == u"clear") {
                // An empty event replaces the preedit with nothing and commits nothing, so the
                // composition vanishes.
                QInputMethodEvent e;
                QCoreApplication::sendEvent(edit, &e);
            } else if (step.startsWith(u"commit") || step.startsWith(u"elsewhere")) {
                QInputMethodEvent e;
                e.setCommitString(text);
                // "commit" goes to the field under test, "elsewhere" to the second field.
                QCoreApplication::sendEvent(step.startsWith(u"commit") ? edit : next, &e);
            } else if (step == u"press") {
                QTest::mousePress(edit, Qt::LeftButton);
                QTest::mouseRelease(edit, Qt::LeftButton);
            } else {
                // FocusAboutToChange with ActiveWindowFocusReason, sent to the QWindow, stands for
                // the window losing activation.
                QFocusEvent e(QEvent::FocusAboutToChange, Qt::ActiveWindowFocusReason);
                QCoreApplication::sendEvent(window.windowHandle(), &e);
            }
        }
        // In "cleared, then a click here", the press drops the taken composition, so the field
        // keeps its starting text.
        QCOMPARE(edit->text(), field);
        QCOMPARE(next->text(), other);
    }
};

int main(int argc, char** argv)
{
    // Built by hand rather than through QTEST_MAIN, so the overridden notify() is the one in
    // force.
    GuardedApplication app(argc, argv);
    TestInputMethodGuard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_inputmethodguard.moc"
