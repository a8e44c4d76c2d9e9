#include "flashlabel.h"

#include "formwindow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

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
