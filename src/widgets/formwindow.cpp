#include "formwindow.h"

#include "application.h"
#include "windowmanager.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLayout>
#include <QThread>
#include <QWindow>

namespace kuvo {

FormWindow::FormWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

int FormWindow::ShowModal()
{
    decided_ = false;
    modalResult_ = mrNone;
    FormShow();
    setWindowModality(Qt::ApplicationModal);
    // Kept above the window it was opened from, which gets the focus back afterwards: window
    // managers do not all hand it back when a dialog closes.
    const QPointer<QWidget> opener = openingWindow(this);
    opener_ = opener;
    if (opener)
        makeTransientFor(this, opener);
    show();
    raise();
    activateWindow();

    QEventLoop loop;
    modalLoop_ = &loop;
    modalLevel_ = QThread::currentThread()->loopLevel() + 1;
    {
        // A result set by a handler that opened a box or dialog of its own was looked at, and
        // passed over, by that window's nested loop; it is looked at again at the start of
        // each round of this loop, once that handler has returned.
        QObject rounds;
        const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, &rounds, [this] { endModalIfDecided(); });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &rounds,
                [this] { endModalIfDecided(); });
        loop.exec(QEventLoop::DialogExec);
    }
    modalLoop_ = nullptr;
    decided_ = false;
    hide();
    if (opener && opener->isVisible())
        opener->activateWindow();
    return modalResult_;
}

void FormWindow::setModalResult(int result)
{
    if (decided_)
        return;
    modalResult_ = result;
    if (result != mrNone && modalLoop_)
        QMetaObject::invokeMethod(this, &FormWindow::endModalIfDecided, Qt::QueuedConnection);
}

void FormWindow::endModalIfDecided()
{
    // Only this showing's own loop decides: a nested loop runs while the handler that set the
    // result has yet to return, and that handler may still withdraw it.
    if (modalResult_ == mrNone || !modalLoop_ || decided_
        || QThread::currentThread()->loopLevel() != modalLevel_)
        return;
    decided_ = true;
    modalLoop_->quit();
}

void FormWindow::setDefaultButton(QPushButton *button)
{
    defaultButton_ = button;
    button->setDefault(true);
}

void FormWindow::setCancelButton(QPushButton *button)
{
    cancelButton_ = button;
}

void FormWindow::setOuterSize(int width, int height)
{
    resize(width - 8, height - 27);
}

void FormWindow::placeOnce()
{
    if (placed_)
        return;
    placed_ = true;
    setIconName(this, applicationTitle());
    ensurePolished();
    if (QLayout *l = layout())
        l->activate();
    centreOnScreen(this);
}

void FormWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        placeOnce();
        describeFrame(this);
    }
    QWidget::setVisible(visible);
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    QPushButton *target = nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        target = qobject_cast<QPushButton *>(focusWidget());
        if (!target)
            target = defaultButton_;
        break;
    case Qt::Key_Escape:
        target = cancelButton_;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const bool modified = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (target && !modified && target->isEnabled())
        target->click();
}

void FormWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A dialog has no taskbar button to bring it back by, and its window takes no input while
    // it is up: minimised, it takes the window it was opened from down with it, and comes
    // back with that window, from the program's taskbar button. Some window managers do this
    // themselves; icewm minimises the dialog alone.
    if (isMinimized()) {
        if (isModalShowing() && opener_ && opener_->isVisible() && !opener_->isMinimized())
            opener_->showMinimized();
        return;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *form = qobject_cast<FormWindow *>(window);
        if (form && form != this && form->opener_ == this && form->isModalShowing() && form->isMinimized())
            form->showNormal();
    }
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    if (modalLoop_) {
        setModalResult(mrCancel);
        event->ignore();
        return;
    }
    if (!guarded([this] { FormClose(); })) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

QLabel *plainLabel(const QString &text, QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

void setTabOrder(std::initializer_list<QWidget *> widgets)
{
    const QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(const_cast<QWidget *>(previous), widget);
        previous = widget;
    }
}

QFont pixelFont(int pixels, const QString &family)
{
    // Asked for a face it does not have, Qt has fontconfig search fallbacks for it, for every
    // size, before it tries the substitute (10 ms at start-up): the substitute is asked for at
    // once. The face itself is used wherever the system has it. Looked up among the installed
    // families: hasFamily() has fontconfig resolve the name as an alias first, 1.4 ms a call.
    const bool installed = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    QFont font(installed ? family : QFont::substitute(family));
    font.setPixelSize(pixels);
    return font;
}

} // namespace kuvo
