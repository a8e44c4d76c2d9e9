#pragma once

#include <memory>

class QObject;
class TfMain;
class TfScreen;
class TfMsgs;
class TfMsgEdit;
class TfAbout;
class TfSettings;

// The program's six windows, created once in this order and alive until the end. The main
// window is shown as soon as its creation event has run. The hidden ones follow once it is on
// the screen, so that making them holds up neither the window manager nor the main window's
// first picture, or at once when anything comes that could reach them first: input, a close,
// a termination signal.
class AppWindows {
public:
    AppWindows();
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    // Creates the hidden windows now, unless they exist.
    void createHidden();

private:
    std::unique_ptr<TfMain> main_;
    std::unique_ptr<TfScreen> screen_;
    std::unique_ptr<TfMsgs> msgs_;
    std::unique_ptr<TfMsgEdit> msgEdit_;
    std::unique_ptr<TfAbout> about_;
    std::unique_ptr<TfSettings> settings_;
    // Last, so that it goes first.
    std::unique_ptr<QObject> trigger_;
    bool hiddenCreated_ = false;
};
