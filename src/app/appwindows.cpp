/*
 * Makes the main window at once and the other five later, so that the first picture need not wait
 * for them. An event filter on the application calls createHidden() after the main window is
 * exposed, or earlier if input arrives first. Until then the other globals are null.
 */
#include "appwindows.h"

#include "tfabout.h"
#include "tfmain.h"
#include "tfmsgedit.h"
#include "tfmsgs.h"
#include "tfscreen.h"
#include "tfsettings.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

template <class Window, class... Args>
void create(std::unique_ptr<Window> &owner, Window *&global, Args &&...args)
{
    owner = std::make_unique<Window>(std::forward<Args>(args)...);
    global = owner.get();
}

// Sees every event the program delivers until the hidden windows exist.
class HiddenWindowsTrigger : public QObject {
public:
    explicit HiddenWindowsTrigger(AppWindows &windows) : windows_(windows) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        // An expose event also comes when a window stops being visible, hence the isExposed()
        // test.
        case QEvent::Expose:
            // Once the window manager has put the main window on the screen, not while it is
            // doing so; queued behind the main window's picture.
            if (!queued_ && watched == fMain->windowHandle() && fMain->windowHandle()->isExposed()) {
                queued_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { windows_.createHidden(); }, Qt::QueuedConnection);
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::Close:
        case QEvent::SockAct:
            // Made before the event goes on to its target, so a handler that uses one of the
            // globals finds it set.
            windows_.createHidden();
            break;
        default:
            break;
        }
        return false;
    }

private:
    AppWindows &windows_;
    bool queued_ = false;
};

} // namespace

AppWindows::AppWindows()
{
    create(main_, fMain);
    fMain->show();
    trigger_ = std::make_unique<HiddenWindowsTrigger>(*this);
}

void AppWindows::createHidden()
{
    if (hiddenCreated_)
        return;
    // Set first: the queued call may still come after an input event has done the work, and must
    // then do nothing.
    hiddenCreated_ = true;
    // Removed but not deleted, since this call may come from the trigger's own eventFilter().
    qApp->removeEventFilter(trigger_.get());
    create(screen_, fScreen);
    create(msgs_, fMsgs, TfMain::MessageLimit);
    create(msgEdit_, fMsgEdit);
    create(about_, fAbout);
    create(settings_, fSettings, *fMain);
}

AppWindows::~AppWindows()
{
    // Runs before the members are destroyed, so no global is left pointing to a deleted window.
    fSettings = nullptr;
    fAbout = nullptr;
    fMsgEdit = nullptr;
    fMsgs = nullptr;
    fScreen = nullptr;
    fMain = nullptr;
}
