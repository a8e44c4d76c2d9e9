#pragma once

class QGuiApplication;

// Ending the desktop session, or the process by SIGTERM, SIGHUP or SIGINT, saves what closing
// the main window saves. A signal then ends the program as that close does; the session
// manager's request only saves, and the session ends the program.
void saveOnSessionEnd(QGuiApplication &app);
