/*
 * Creates the six windows in turn, the main one first because the settings dialog is handed a
 * reference to it; members own them, globals publish them.
 */
#include "app/windows.h"

#include "about/aboutbox.h"
#include "flash/mainwindow.h"
#include "msgs/messageedit.h"
#include "msgs/messageswindow.h"
#include "screen/screenwindow.h"
#include "settings/settingsdialog.h"

namespace {

template <class Window, class... Args>
void create(std::unique_ptr<Window> &owner, Window *&global, Args &...args)
{
    owner = std::make_unique<Window>(args...);
    // Set only once the constructor has returned: code running inside it cannot reach the window
    // through the global.
    global = owner.get();
}

} // namespace

Windows::Windows()
{
    create(main_, fMain);
    fMain->show();
    create(screen_, fScreen);
    create(msgs_, fMsgs);
    create(msgEdit_, fMsgEdit);
    create(about_, fAbout);
    create(settings_, fSettings, *fMain);
}

Windows::~Windows()
{
    // This body runs before the members are destroyed, so the globals are already null while the
    // windows go.
    fSettings = nullptr;
    fAbout = nullptr;
    fMsgEdit = nullptr;
    fMsgs = nullptr;
    fScreen = nullptr;
    fMain = nullptr;
}
