#include "bitbtn.h"

#include "formwindow.h"

#include <QShortcutEvent>
#include <QStyle>

#include <optional>

namespace kuvo {

namespace {

struct KindLook {
    QStyle::StandardPixmap picture;
    const char *caption;
};

std::optional<KindLook> lookOf(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Ok:
        return KindLook{QStyle::SP_DialogOkButton, "OK"};
    case ButtonKind::Cancel:
        return KindLook{QStyle::SP_DialogCancelButton, "Cancel"};
    case ButtonKind::Close:
        return KindLook{QStyle::SP_DialogCloseButton, "&Close"};
    case ButtonKind::No:
        return KindLook{QStyle::SP_DialogNoButton, "&No"};
    case ButtonKind::Retry:
        return KindLook{QStyle::SP_BrowserReload, "&Retry"};
    case ButtonKind::Custom:
        break;
    }
    return std::nullopt;
}

} // namespace

BitBtn::BitBtn(ButtonKind kind, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), kind_(kind)
{
    if (const auto look = lookOf(kind)) {
        setIcon(style()->standardIcon(look->picture, nullptr, this));
        if (caption.isEmpty())
            setText(QString::fromLatin1(look->caption));
    }
    // Connected first, so it runs before any click handler of the window.
    connect(this, &QPushButton::clicked, this, &BitBtn::applyKind);
}

bool BitBtn::event(QEvent *event)
{
    // Qt animates the click and carries it out 100 ms later, behind keys typed meanwhile. A
    // shortcut that two buttons share only moves the focus, as Qt does.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

void BitBtn::applyKind()
{
    auto *form = qobject_cast<Form *>(window());
    if (!form)
        return;
    switch (kind_) {
    case ButtonKind::Ok:
        form->setModalResult(mrOk);
        break;
    case ButtonKind::Cancel:
        form->setModalResult(mrCancel);
        break;
    case ButtonKind::Close:
        form->close();
        break;
    default:
        break;
    }
}

} // namespace kuvo
