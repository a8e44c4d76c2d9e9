#include "appwindows.h"

#include "aboutbox.h"
#include "mainwindow.h"
#include "messageedit.h"
#include "messageswindow.h"
#include "screenwindow.h"
#include "settingsdialog.h"

namespace {

template <class Window, class... Args>
void create(std::unique_ptr<Window> &owner, Window *&global, Args &&...args)
{
    owner = std::make_unique<Window>(std::forward<Args>(args)...);
    global = owner.get();
}

} // namespace

Windows::Windows()
{
    create(main_, fMain);
    fMain->show();
    create(screen_, fScreen);
    create(msgs_, fMsgs, TfMain::MessageLimit);
    create(msgEdit_, fMsgEdit);
    create(about_, fAbout);
    create(settings_, fSettings, *fMain);
}

Windows::~Windows()
{
    fSettings = nullptr;
    fAbout = nullptr;
    fMsgEdit = nullptr;
    fMsgs = nullptr;
    fScreen = nullptr;
    fMain = nullptr;
}
