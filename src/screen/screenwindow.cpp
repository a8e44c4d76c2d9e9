#include "screenwindow.h"

#include "screenpixels.h"
#include "windowsystem.h"
#include "x11.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionTitleBar>
#include <QTextLayout>
#include <QWindow>

#include <chrono>
#include <cmath>

TfScreen *fScreen = nullptr;

namespace {

constexpr int ClientWidth = 479;
constexpr int ClientHeight = 213;

// A label's text with its accelerator marks taken out, as Qt's own labels do it: "&" shows the
// next character underlined, "&&" one "&", and a last lone "&" nothing.
struct Marked {
    QString text;
    QList<int> underlined;
};

Marked withoutMarks(const QString &text)
{
    Marked marked;
    marked.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (++i == text.size())
                break;
            if (text[i] != QLatin1Char('&'))
                marked.underlined.append(int(marked.text.size()));
        }
        marked.text.append(text[i]);
    }
    return marked;
}

} // namespace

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

    // Laid out by hand: QPainter::drawText turns tabs into blanks unless the text is
    // left-aligned.
    const Marked marked = withoutMarks(text_);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * QFontMetricsF(font(), this).averageCharWidth());
    QTextLayout layout(marked.text, font(), this);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const int at : marked.underlined) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        formats.append({at, 1, underline});
    }
    layout.setFormats(formats);
    qreal textHeight = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, textHeight));
        textHeight += line.height();
    }
    layout.endLayout();
    // Centred on whole pixels, rounding down, also when the text is taller than the label.
    const int top = int(std::floor((height() - std::ceil(textHeight)) / 2.0));
    layout.draw(&painter, QPointF(0, top));
}

TfScreen::TfScreen()
    // A tool window: showing any other kind closes the program's open menus (Qt closes popups
    // when a window is shown, unless it is a tool, a popup or a tooltip).
    : kuvo::Form(Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint
                 | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("fScreen"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QStyleOptionTitleBar bar;
    bar.initFrom(this);
    border_ = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    captionHeight_ = style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, this);
    setFixedSize(ClientWidth + 2 * border_, ClientHeight + 2 * border_ + captionHeight_);
    const QRect client = clientRect();
    lfMessage = kuvo::place(new FlashLabel(this), client.x(), client.y(), client.width(), client.height());
    // Made now, with its flags, so that showing it later only maps it.
    kuvo::x11::setBlackBackground(winId());
}

QRect TfScreen::captionRect() const
{
    return QRect(border_, border_, width() - 2 * border_, captionHeight_);
}

QRect TfScreen::clientRect() const
{
    return QRect(border_, border_ + captionHeight_, ClientWidth, ClientHeight);
}

void TfScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.state |= QStyle::State_Active;
    frame.lineWidth = border_;
    style()->drawPrimitive(QStyle::PE_FrameWindow, &frame, &painter, this);

    // The caption as Qt's MDI windows draw theirs, with the label and no buttons.
    QStyleOptionTitleBar bar;
    bar.initFrom(this);
    bar.rect = captionRect();
    bar.text = windowTitle();
    bar.subControls = QStyle::SC_TitleBarLabel;
    bar.activeSubControls = QStyle::SC_None;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
    bar.titleBarState = Qt::WindowActive;
    bar.state |= QStyle::State_Active;
    style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &painter, this);
}

TfScreen::Samples TfScreen::samples()
{
    // In device pixels, as the X server counts them.
    const QImage image = grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    const auto device = [scale](QPoint p) { return (QPointF(p) * scale).toPoint(); };
    const QPoint origin = device(mapToGlobal(QPoint()));
    Samples result;
    const auto take = [&](QPoint at) {
        result.points.push_back(origin + at);
        result.picture.push_back(image.pixel(at));
    };
    // The text itself, spread over it, and the caption bar, so that the picture of some other
    // window cannot pass for ours, and an empty message is confirmed too.
    const QRect client(device(clientRect().topLeft()), device(clientRect().bottomRight()));
    std::vector<QPoint> ink;
    for (int y = client.top(); y <= client.bottom(); ++y)
        for (int x = client.left(); x <= client.right(); ++x)
            if (qBlue(image.pixel(x, y)) >= 192)
                ink.emplace_back(x, y);
    constexpr std::size_t InkSamples = 8;
    const std::size_t inkSamples = std::min(ink.size(), InkSamples);
    for (std::size_t i = 0; i < inkSamples; ++i)
        take(ink[i * ink.size() / inkSamples]);
    const QRect caption = captionRect();
    take(device(QPoint(caption.left() + 2, caption.center().y())));
    take(device(QPoint(caption.right() - 2, caption.center().y())));
    take(client.topLeft());
    take(client.bottomRight());
    result.before = kuvo::x11::screenPixels(result.points).value_or(std::vector<QRgb>());
    return result;
}

bool TfScreen::samplesOnScreen(Samples &samples) const
{
    const auto shown = kuvo::x11::screenPixels(samples.points);
    if (!shown)
        return false;
    switch (pictureShown(*shown, samples.picture, samples.before)) {
    case PictureShown::Exactly:
        return true;
    case PictureShown::Toward: {
        // Translucent for good only once it has stopped changing for longer than a frame of
        // a 60 Hz screen: before that it may be a fade-in, or a frame painted in part.
        const auto now = std::chrono::steady_clock::now();
        if (!sameColours(*shown, samples.toward)) {
            samples.toward = *shown;
            samples.towardSince = now;
        }
        return now - samples.towardSince >= std::chrono::milliseconds(20);
    }
    case PictureShown::No:
        break;
    }
    samples.toward.clear();
    return false;
}

bool TfScreen::ShowNow()
{
    using namespace std::chrono_literals;
    // Longer, and the program would seem to hang: input is held back while a flash is up.
    const QDeadlineTimer bound(250ms, Qt::PreciseTimer);
    const bool composited = kuvo::x11::compositorRunning();
    Samples expected = composited ? samples() : Samples();
    // X does not restack a window when it maps it: raised first, it maps above a fullscreen
    // window too.
    raise();
    show();
    bool onScreen = kuvo::serveWindowSystemUntil(bound, [this] { return windowHandle()->isExposed(); });
    // Qt has sent the picture of the exposed window before it reports it exposed, and the X
    // server draws it about now: counting from the end of the round trip would lengthen every
    // flash by it.
    shownAt_ = std::chrono::steady_clock::now();
    if (onScreen) {
        kuvo::x11::roundTrip();
        // A compositor paints the window some frames later: read back what the screen shows.
        if (composited) {
            onScreen = kuvo::serveWindowSystemUntil(
                bound, [&] { return samplesOnScreen(expected); }, 1ms);
            shownAt_ = std::chrono::steady_clock::now();
        }
    }
    if (!onScreen)
        HideNow();
    return onScreen;
}

void TfScreen::HoldFor(int milliseconds)
{
    const QDeadlineTimer end(shownAt_ + std::chrono::milliseconds(milliseconds), Qt::PreciseTimer);
    kuvo::serveWindowSystemUntil(end, [] { return false; });
}

void TfScreen::HideNow()
{
    // Qt's hiding does much work before it unmaps, and the windows below keep the flash's
    // pixels until their programs repaint: blacked out first, the text is gone at once. A
    // compositor, which may take a frame to notice an unmap, shows the black too.
    if (isVisible())
        kuvo::x11::takeDown(winId());
    hide();
    kuvo::x11::roundTrip();
}
