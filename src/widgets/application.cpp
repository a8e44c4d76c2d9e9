#include "application.h"

#include "windowmanager.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kuvo {

namespace {

// After 10 s without input the caret stops blinking, as GTK's gtk-cursor-blink-timeout does:
// a program waiting half an hour for its next flash should not wake twice a second for it.
class CaretBlinkTimeout : public QObject {
public:
    explicit CaretBlinkTimeout(QApplication *app) : QObject(app), flashTime_(QApplication::cursorFlashTime())
    {
        idle_.setSingleShot(true);
        idle_.setInterval(10'000);
        connect(&idle_, &QTimer::timeout, this, [] { QApplication::setCursorFlashTime(0); });
        app->installEventFilter(this);
        idle_.start();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::InputMethod:
            if (QApplication::cursorFlashTime() != flashTime_)
                QApplication::setCursorFlashTime(flashTime_);
            idle_.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    const int flashTime_;
    QTimer idle_;
};

// Enter with Shift, Ctrl or Alt never clicks a button. A form keeps to that for the keys it
// handles, but a focused default push button, and every push button in a QDialog such as the
// error box, takes Enter itself before its window sees it, whatever the modifiers.
class ModifiedEnterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !qobject_cast<QPushButton *>(watched))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
               && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    }
};

// Placed as the other windows are: Qt centres a dialog by a guess at its frame.
class ErrorBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // Sizes the box to its text, and is sent before the window is mapped.
        QMessageBox::showEvent(event);
        if (!event->spontaneous()) {
            setIconName(this, applicationTitle());
            describeFrame(this);
            centreOnScreen(this);
        }
    }
};

} // namespace

void initApplication()
{
    // The application name, not the display name: Qt appends a display name to every
    // window caption, and the captions must stay as they are.
    QCoreApplication::setApplicationName(QStringLiteral("KUVO"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows are laid out in pixels for this Windows face; Liberation Sans is metric
    // compatible with its usual stand-in and ships with every Debian desktop.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    new CaretBlinkTimeout(qApp);
    qApp->installEventFilter(new ModifiedEnterFilter(qApp));
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message)
{
    ErrorBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // Otherwise Qt makes it transient for its own hidden leader window. The window gets the
    // focus back, as from the other boxes.
    const QPointer<QWidget> opener = openingWindow(&box);
    if (opener)
        makeTransientFor(&box, opener);
    box.exec();
    if (opener && opener->isVisible())
        opener->activateWindow();
}

} // namespace kuvo
