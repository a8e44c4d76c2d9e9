/*
 * Settles Qt's platform, then builds the application and its windows and runs the event loop. The
 * choice goes into QT_QPA_PLATFORM before QApplication is constructed, because Qt reads the
 * variable there. Where X11 is needed but no display can be reached, the program ends with status
 * 1 before that.
 */
#include "application.h"
#include "appwindows.h"
#include "identity.h"
#include "platformchoice.h"
#include "sessionend.h"
#include "terminationsignals.h"
#include "tfmain.h"
#include "x11.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    kuvo::catchTerminationSignals();
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(argv[i]);
    const QByteArray commandLine = commandLinePlatform(arguments);
    const QByteArray environment = qgetenv("QT_QPA_PLATFORM");
    // With "-platform offscreen" the && stops short, so no display is tried, and choosePlatform
    // answers AsChosen without looking at the false it gets.
    switch (
        choosePlatform(commandLine, environment, needsX11(commandLine) && kuvo::x11::displayReachable())) {
    case PlatformChoice::NoX11:
        std::fputs("kuvo: cannot open an X11 display; KUVO needs one (on a Wayland session, XWayland).\n",
                   stderr);
        return 1;
    case PlatformChoice::X11NotWanted:
        std::fputs(notWantedNotice(environment, qgetenv("DISPLAY")).constData(), stderr);
        qputenv("QT_QPA_PLATFORM", "xcb");
        break;
    case PlatformChoice::X11:
        qputenv("QT_QPA_PLATFORM", "xcb");
        break;
    case PlatformChoice::AsChosen:
        break;
    }

    QApplication app(argc, argv);
    kuvo::initApplication();
    setDesktopIdentity();
    auto *sessionEnd = new SessionEnd(app);
    // Declared after app, so that the windows are destroyed before it.
    AppWindows windows;
    // Not quit(): that asks every window to close first, and a dialog open at a termination
    // signal would refuse it, leaving the program running with no window to show.
    QObject::connect(fMain, &kuvo::FormWindow::closed, &app, [] { QCoreApplication::exit(0); });
    sessionEnd->watchWindows();
    return app.exec();
}
