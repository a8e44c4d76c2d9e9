#pragma once

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <initializer_list>

class QEventLoop;

namespace kuvo {

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Dialogs are transient for the program, so that taskbars show only the main window; these
// ones may also be resized, minimised and maximised.
inline constexpr Qt::WindowFlags SizeableDialog =
    Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// A top-level window of the program: created hidden, centred the first time it is shown and
// back where it was afterwards, shown modally with a modal result, and hidden, never
// destroyed, when a modal showing ends. Enter clicks the focused push button or else the
// default button, Esc the cancel button, never a disabled one nor with Shift, Ctrl or Alt held.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(Qt::WindowFlags flags = Qt::Window);

    int ShowModal();
    int modalResult() const { return modalResult_; }
    // The showing ends once control is back in its own loop with a result set, so the handler
    // that runs after a button set the result can still withdraw it, also after showing a box
    // or a dialog. Once the showing has ended, the result stays.
    void setModalResult(int result);
    bool isModalShowing() const { return modalLoop_ != nullptr; }

    void setDefaultButton(QPushButton *button);
    void setCancelButton(QPushButton *button);

    // Sizes the client area from the outer size the layout is drawn for, which includes a
    // classic Windows frame: 4 pixels each side and a 19-pixel caption.
    void setOuterSize(int width, int height);

signals:
    // The window closed outside a modal showing, after FormClose ran to its end.
    void closed();

protected:
    virtual void FormShow() {}
    // A failure here keeps the window open.
    virtual void FormClose() {}

    // Centres the window where it will be shown the first time, unless it has been placed.
    void placeOnce();
    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void endModalIfDecided();

    QPointer<QPushButton> defaultButton_;
    QPointer<QPushButton> cancelButton_;
    // The window the current or last modal showing was opened from.
    QPointer<QWidget> opener_;
    int modalResult_ = mrNone;
    QEventLoop *modalLoop_ = nullptr;
    int modalLevel_ = 0;
    bool decided_ = false;
    bool placed_ = false;
};

// A font whose size is a character height in pixels, as the layouts give it; the windows' face
// is mapped to one the desktop has (see initApplication).
QFont pixelFont(int pixels, const QString &family = QStringLiteral("MS Sans Serif"));

// Places a child at the position and size a layout table gives, in client pixels.
template <class Widget> Widget *place(Widget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A label that shows its text as it is: an "&" or a "<" in it is no markup.
QLabel *plainLabel(const QString &text, QWidget *parent,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Tab moves through these widgets in this order.
void setTabOrder(std::initializer_list<QWidget *> widgets);

} // namespace kuvo
