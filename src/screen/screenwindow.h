#pragma once

#include "platform/form.h"
#include "platform/x11.h"

// The flash label: opaque black, blue "Arial" 37 pixels, centred both ways and word-wrapped;
// "&" underlines the next character and "&&" shows one "&".
class FlashLabel : public QWidget {
    Q_OBJECT
public:
    explicit FlashLabel(QWidget *parent);

    QString text() const { return text_; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

// The stay-on-top window a flash shows. It never takes the keyboard focus, so nothing the
// user types, here or in another program, is lost to it.
class TfScreen : public kuvo::Form {
    Q_OBJECT
public:
    TfScreen();

    FlashLabel *lfMessage;

    // Shows the window and returns only once its content is on the screen.
    void ShowNow();
    // Hides the window and returns once the X server has taken it down.
    void HideNow();

private:
    kuvo::x11::WindowHints hints_;
};

extern TfScreen *fScreen;
