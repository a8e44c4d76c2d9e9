#pragma once

#include <memory>

class TfMain;
class TfScreen;
class TfMsgs;
class TfMsgEdit;
class TfAbout;
class TfSettings;

// The program's six windows, created once in this order and alive until the end. The main
// window is shown as soon as its creation event has run, before the others exist.
class Windows {
public:
    Windows();
    ~Windows();
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

private:
    std::unique_ptr<TfMain> main_;
    std::unique_ptr<TfScreen> screen_;
    std::unique_ptr<TfMsgs> msgs_;
    std::unique_ptr<TfMsgEdit> msgEdit_;
    std::unique_ptr<TfAbout> about_;
    std::unique_ptr<TfSettings> settings_;
};
