#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <utility>

namespace kuvo {

// Names the program towards the desktop (WM_CLASS, captions of its boxes) and maps the
// window fonts it asks for to faces a Debian desktop has.
void initApplication();
QString applicationTitle();

// The error box's text: the failure's own message, with "." appended when its last
// character sorts after ".".
QString errorBoxText(const QString &message);
void showErrorBox(const QString &message);

// The one place where a failure leaving an event handler is caught: exceptions never cross
// Qt's event loop. Returns whether the handler ran to its end.
template <class Handler> bool guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception &e) {
        showErrorBox(QString::fromStdString(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

// Connects a signal to a handler that runs behind the error boundary.
template <class Sender, class Signal, class Handler>
void onSignal(Sender *sender, Signal signal, QObject *context, Handler handler)
{
    QObject::connect(sender, signal, context, [handler = std::move(handler)] { guarded(handler); });
}

} // namespace kuvo
