#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Skin.h"
#include "app/TForm_Main.h"
#include "app/WaitPanel.h"
#include "base/Caption.h"
#include "base/Failure.h"
#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "store/ServerWait.h"
#include "store/Settings.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <iostream>

int main(int argc, char** argv)
{
    // Answered before the application object exists: they need no display.
    if (const auto status = answerCommandLine(argc, argv, std::cout, std::cerr))
        return *status;

    Application app(argc, argv);
    applySkin();

    // A settings file that cannot be used stops the program before it
    // connects anywhere: never half configured.
    try {
        store::setSettings(store::loadSettings(store::settingsFolders()));
    } catch (const base::Failure& failure) {
        QMessageBox box(QMessageBox::Critical, base::boxCaption(), failure.text(), QMessageBox::Ok);
        box.exec();
        return 1;
    }

    WaitPanel waitPanel;
    store::setWaitView(&waitPanel);

    Form_Main = new TForm_Main;
    QObject::connect(&app, &Application::waitCancelled, Form_Main, [] {
        Form_Main->RzStatusPane1->setText(QStringLiteral("작업을 취소했습니다."));
    });
    // The main window may close before it was ever on screen (a cancelled
    // sign-in), when Qt would not see a last window close.
    QObject::connect(Form_Main, &TForm_Main::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // The sign-in runs inside show(); the entry dialogs, needed only after
    // it, are built once it is over.
    QTimer::singleShot(0, Form_Main, [] {
        Form_Main->show();
        Form_Sales = new TForm_Sales(Form_Main);
        Form_Spend = new TForm_Spend(Form_Main);
    });
    const int result = app.exec();
    delete Form_Main;
    store::setWaitView(nullptr);
    return result;
}
