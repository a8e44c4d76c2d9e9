#include "bitbtn.h"

#include "formwindow.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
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

// A standard picture that the style looks up when it is first drawn: the first look-up reads
// the desktop's icon theme and the pictures are decoded in three sizes, which held up the main
// window's first showing (docs/bench-cost.md says by how much), and a hidden window's buttons
// may never be drawn.
class StandardIconEngine : public QIconEngine {
public:
    StandardIconEngine(QStyle::StandardPixmap picture, const QWidget *widget)
        : picture_(picture), widget_(widget)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("kuvo-standard"); }
    QIconEngine *clone() const override { return new StandardIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!resolved_) {
            resolved_ = true;
            const QStyle *style = widget_ ? widget_->style() : QApplication::style();
            icon_ = style->standardIcon(picture_, nullptr, widget_);
        }
        return icon_;
    }

    QStyle::StandardPixmap picture_;
    QPointer<const QWidget> widget_;
    bool resolved_ = false;
    QIcon icon_;
};

} // namespace

BitBtn::BitBtn(ButtonKind kind, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), kind_(kind)
{
    if (const auto look = lookOf(kind)) {
        setIcon(QIcon(new StandardIconEngine(look->picture, this))); // the icon owns its engine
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
    auto *form = qobject_cast<FormWindow *>(window());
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
