// A user's other program on a Wayland session: a native Wayland window, fullscreen when asked,
// as a video, a game or a presentation is, that reports on stdout when it has the keyboard
// focus ("focused"), when it loses it ("focus-out") and every key that reaches it ("key" and
// its text; "key " alone for a key without text, such as Shift), one line each, until it is
// killed; and when it has first been painted ("painted"), for a compositor without a keyboard,
// which gives no window the focus.
//
//   QT_QPA_PLATFORM=wayland nativewindow [fullscreen]
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!painted_) {
            painted_ = true;
            std::printf("painted\n");
            std::fflush(stdout);
        }
        QWidget::paintEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        std::printf("key %s\n", event->text().toUtf8().constData());
        std::fflush(stdout);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ActivationChange) {
            std::printf(isActiveWindow() ? "focused\n" : "focus-out\n");
            std::fflush(stdout);
        }
        QWidget::changeEvent(event);
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("native"));
    // Grey: neither the flash's black nor its blue.
    window.setStyleSheet(QStringLiteral("background: #808080"));
    window.resize(400, 300);
    if (argc >= 2 && std::strcmp(argv[1], "fullscreen") == 0)
        window.showFullScreen();
    else
        window.show();
    return app.exec();
}
