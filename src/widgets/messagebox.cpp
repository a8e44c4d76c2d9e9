#include "messagebox.h"

#include "application.h"
#include "bitbtn.h"
#include "formwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kuvo {

namespace {

// The width a window manager's caption bar needs to show `caption` whole: its text in a bold
// face, and beside it an icon and up to three buttons, each about as wide as the bar is high,
// with some spacing. Window managers cut a caption that does not fit to its first letter.
int captionBarWidth(const QString &caption)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 4 * (bar + 4) + 2 * bar;
}

} // namespace

void ShowMessage(const QString &text)
{
    FormWindow box(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setWindowTitle(applicationTitle());

    auto *label = new QLabel(&box);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setText(text);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int maxWidth = screen ? screen->geometry().width() / 2 : 320;
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, maxWidth, 1 << 20),
                                                           Qt::AlignLeft | Qt::TextWordWrap, text);
    // The box is as wide as its caption needs.
    constexpr int side = 20;
    label->setFixedSize(std::max(needed.width(), captionBarWidth(box.windowTitle()) - 2 * side),
                        needed.height());

    auto *ok = new BitBtn(ButtonKind::Custom, QStringLiteral("OK"), &box);
    QObject::connect(ok, &QPushButton::clicked, &box, [&box] { box.setModalResult(mrOk); });
    box.setDefaultButton(ok);
    box.setCancelButton(ok);

    auto *layout = new QVBoxLayout(&box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(side, 16, side, 12);
    layout->setSpacing(16);
    layout->addWidget(label);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    ok->setFocus();

    box.ShowModal();
}

} // namespace kuvo
