#include "messagebox.h"

#include "application.h"
#include "bitbtn.h"
#include "formwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kuvo {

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
    label->setFixedSize(needed.size());

    auto *ok = new BitBtn(ButtonKind::Custom, QStringLiteral("OK"), &box);
    QObject::connect(ok, &QPushButton::clicked, &box, [&box] { box.setModalResult(mrOk); });
    box.setDefaultButton(ok);
    box.setCancelButton(ok);

    auto *layout = new QVBoxLayout(&box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(16);
    layout->addWidget(label);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    ok->setFocus();

    box.ShowModal();
}

} // namespace kuvo
