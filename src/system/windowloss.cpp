/*
 * Watches the X event stream for the destruction of a widget's native window and reports it
 * through a callback, once per watch. It also tells whether the X connection has failed. Without
 * an X connection no watch is made and the connection does not count as broken.
 */
#include "windowloss.h"

#include "xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace kuvo {

namespace {

class DestroyWatch : public QObject, public QAbstractNativeEventFilter {
public:
    DestroyWatch(QWidget *window, std::function<void()> lost)
        : QObject(window), window_(window), lost_(std::move(lost))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // The window is the QObject parent, so the watch is deleted with it and leaves the
    // application's filter list here.
    ~DestroyWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event sent by another client: 0x91 masks to 0x11, which is
        // XCB_DESTROY_NOTIFY.
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
            return false;
        // Qt forgets a native window of its own before the server reports it gone.
        const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (window_ && destroyed->window == window_->internalWinId() && !reported_) {
            reported_ = true;
            // Not from inside Qt's handling of the event.
            QMetaObject::invokeMethod(this, lost_, Qt::QueuedConnection);
        }
        // False lets Qt handle the event too.
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> lost_;
    bool reported_ = false;
};

} // namespace

void onDestroyedElsewhere(QWidget *window, std::function<void()> lost)
{
    if (xcb::connection())
        new DestroyWatch(window, std::move(lost));
}

bool displayConnectionBroken()
{
    xcb_connection_t *c = xcb::connection();
    return c && xcb_connection_has_error(c);
}

} // namespace kuvo
