#include "app/identity.h"
#include "app/sessionend.h"
#include "app/windows.h"
#include "flash/mainwindow.h"
#include "platform/application.h"
#include "platform/termination.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    kuvo::blockTerminationSignals();
    QApplication app(argc, argv);
    kuvo::initApplication();
    setDesktopIdentity();
    Windows windows;
    QObject::connect(fMain, &kuvo::Form::closed, &app, &QCoreApplication::quit);
    saveOnSessionEnd(app);
    return app.exec();
}
