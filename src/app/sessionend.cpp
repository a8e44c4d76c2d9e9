#include "sessionend.h"

#include "application.h"
#include "terminationsignals.h"
#include "tfmain.h"
#include "tfmsgs.h"
#include "windowloss.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>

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
// are all still there, with everything the user did. It warns first, and the save is done
// then, while the whole program is there; by the time exit() runs the handlers registered
// with atexit, some of Qt's statics are gone. The one at exit is for a warning that logging
// rules kept from being handled. A message handler and an exit handler are plain functions,
// so what they share is kept here.
bool savedAtLostDisplay = false;
QtMessageHandler nextMessageHandler = nullptr;

void saveAtLostDisplay()
{
    if (!savedAtLostDisplay && fMain && kuvo::displayConnectionBroken()) {
        savedAtLostDisplay = true;
        saveReportingOnStderr();
    }
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (const QCoreApplication *app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        saveAtLostDisplay();
    if (nextMessageHandler)
        nextMessageHandler(type, context, message);
}

} // namespace

SessionEnd::SessionEnd(QGuiApplication &app) : QObject(&app)
{
    // The signal is read between events, so a flash in progress finishes first.
    auto *terminations = new kuvo::TerminationSignals(this);
    connect(terminations, &kuvo::TerminationSignals::received, this, &SessionEnd::terminate);
    nextMessageHandler = qInstallMessageHandler(handleMessage);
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
