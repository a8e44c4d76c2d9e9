#include "screen/screenwindow.h"

#include "platform/x11.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cmath>

TfScreen *fScreen = nullptr;

FlashLabel::FlashLabel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(kuvo::pixelFont(37, QStringLiteral("Arial")));
}

void FlashLabel::setText(const QString &text)
{
    text_ = text;
    update();
}

void FlashLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::blue);
    constexpr int flags =
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::TextExpandTabs;
    const QRect needed = painter.boundingRect(rect(), flags, text_);
    // Centred on whole pixels, rounding down, also when the text is taller than the label.
    const int top = int(std::floor((height() - needed.height()) / 2.0));
    painter.drawText(QRect(0, top, width(), needed.height()), flags, text_);
}

TfScreen::TfScreen()
    : kuvo::Form(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint
                 | Qt::WindowDoesNotAcceptFocus),
      hints_(this)
{
    setWindowTitle(QStringLiteral("fScreen"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(479, 213);
    lfMessage = kuvo::place(new FlashLabel(this), 0, 0, 479, 213);
    // Made now, so that it is marked as staying on top from start-up on.
    winId();
    hints_.titleBarOnly();
}

void TfScreen::ShowNow()
{
    hints_.skipTaskbarAndPager();
    showNormal();
    raise();

    // X maps a window asynchronously and Qt paints nothing before the window is exposed:
    // without this wait the whole flash would show stale pixels. User input stays queued.
    QDeadlineTimer deadline(1000);
    QTimer wake;
    wake.setSingleShot(true);
    while (!windowHandle()->isExposed() && !deadline.hasExpired()) {
        wake.start(int(deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    repaint();
    kuvo::x11::roundTrip();
}

void TfScreen::HideNow()
{
    hide();
    kuvo::x11::roundTrip();
}
