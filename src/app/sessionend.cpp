#include "sessionend.h"

#include "application.h"
#include "terminationsignals.h"
#include "tfmain.h"
#include "tfmsgs.h"
#include "windowloss.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>

namespace {

// What closing the main window saves, for an end that does not wait for anyone: each file
// even when the other fails, every failure on standard error.
bool saveReportingOnStderr()
{
    bool saved = true;
    const auto save = [&saved](auto write) {
        try {
            write();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "kuvo: %s\n",
                         qPrintable(kuvo::errorBoxText(QString::fromStdString(e.what()))));
            saved = false;
        }
    };
    if (fMsgs)
        save([] { fMsgs->SaveMessages(); });
    if (fMain && fMain->SaveOnExit)
        save([] { fMain->SaveSettings(); });
    return saved;
}

// Qt's X11 plug-in ends the process with exit(1) once the X connection breaks: the windows
// are all still there, with everything the user did.
void saveAtLostDisplay()
{
    if (fMain && kuvo::displayConnectionBroken())
        saveReportingOnStderr();
}

} // namespace

SessionEnd::SessionEnd(QGuiApplication &app) : QObject(&app)
{
    // The signal is read between events, so a flash in progress finishes first.
    auto *terminations = new kuvo::TerminationSignals(this);
    connect(terminations, &kuvo::TerminationSignals::received, this, &SessionEnd::terminate);
    std::atexit(saveAtLostDisplay);
}

void SessionEnd::watchWindows()
{
    started_ = true;
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, fMain,
        [](QSessionManager &) { kuvo::guarded([] { fMain->FormClose(); }); }, Qt::DirectConnection);
    connect(fMain, &TfMain::lost, this, &SessionEnd::windowLost);
    if (fMain->isLost())
        QMetaObject::invokeMethod(this, &SessionEnd::windowLost, Qt::QueuedConnection);
    // Once the event loop runs: exit() before it would be forgotten.
    if (terminating_)
        QMetaObject::invokeMethod(this, &SessionEnd::terminate, Qt::QueuedConnection);
}

void SessionEnd::windowLost()
{
    const bool saved = kuvo::guarded([] { fMain->FormClose(); });
    QCoreApplication::exit(saved ? 0 : 1);
}

void SessionEnd::terminate()
{
    if (!started_) {
        // Ends every box's loop, now and for the rest of start-up: it waits for no one.
        terminating_ = true;
        QCoreApplication::exit(0);
        return;
    }
    QCoreApplication::exit(saveReportingOnStderr() ? 0 : 1);
}
