#pragma once

#include <QObject>

class QGuiApplication;

// The ends of the program other than closing the main window; each saves what that close
// saves, as far as it can.
// - SIGTERM, SIGHUP or SIGINT, at any time from start-up on: saves, then ends the program,
//   also when a save fails, which is then reported on standard error (nobody may be there to
//   dismiss a box). A signal during start-up, a box up, ends it once start-up is through.
// - The desktop session's end: the session manager's request only saves, and the session
//   ends the program.
// - The main window destroyed by another program: saves, reporting failures in the error box,
//   and ends the program. Destroyed during start-up, a box up, once start-up is through.
// - The connection to the X server lost: saves (the files need no display), reporting
//   failures on standard error, as the process ends.
// The program ends with status 0, or 1 when a save failed or the X connection was lost.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    // Made before the windows, so that a signal during start-up is not lost.
    explicit SessionEnd(QGuiApplication &app);
    // Once the windows exist, before the event loop runs.
    void watchWindows();

private:
    void terminate();
    void windowLost();

    bool started_ = false;
    bool terminating_ = false;
};
