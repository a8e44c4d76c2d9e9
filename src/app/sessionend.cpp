#include "sessionend.h"

#include "application.h"
#include "mainwindow.h"
#include "termination.h"

#include <QGuiApplication>
#include <QSessionManager>

void saveOnSessionEnd(QGuiApplication &app)
{
    // The signal is read between events, so a flash in progress finishes first.
    auto *terminations = new kuvo::TerminationSignals(&app);
    QObject::connect(terminations, &kuvo::TerminationSignals::received, fMain, [] { fMain->close(); });
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, fMain,
        [](QSessionManager &) { kuvo::guarded([] { fMain->FormClose(); }); }, Qt::DirectConnection);
}
