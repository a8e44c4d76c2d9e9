#include "app/windows.h"
#include "flash/mainwindow.h"
#include "platform/application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kuvo::initApplication();
    Windows windows;
    QObject::connect(fMain, &kuvo::Form::closed, &app, &QCoreApplication::quit);
    return app.exec();
}
