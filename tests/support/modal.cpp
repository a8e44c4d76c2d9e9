/*
 * Watches the application's active modal widget from 5 ms timers, so that tests can act while a
 * modal loop blocks the code that opened it. whenModal acts once, on whatever modal window is up,
 * while BoxRecorder goes on answering message boxes as long as it lives. Both depend on the modal
 * loop delivering timer events.
 */
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void whenModal(std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the answer runs, since the answer may open a further modal loop in which
        // this timer would fire again. deleteLater keeps the timer and the running lambda alive
        // meanwhile.
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start(5);
}

QString boxText(const QWidget *box)
{
    if (const auto *messageBox = qobject_cast<const QMessageBox *>(box))
        return messageBox->text();
    const auto *label = box->findChild<QLabel *>(QStringLiteral("text"));
    return label ? label->text() : QString();
}

void clickButton(QWidget *window, const QString &text)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // An empty text matches the first button found.
        if (text.isEmpty() || button->text() == text) {
            button->click();
            return;
        }
    }
}

QWidget *focusIn(QWidget *window)
{
    const auto inside = [window] {
        const QWidget *focus = QApplication::focusWidget();
        return focus && focus->window() == window;
    };
    return QTest::qWaitFor(inside, 2000) ? QApplication::focusWidget() : nullptr;
}

void dismissBox(QWidget *box, Dismiss how)
{
    if (how == Dismiss::Click) {
        auto *button = box->findChild<QPushButton *>();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return;
    }
    if (QWidget *focus = focusIn(box))
        QTest::keyClick(focus, how == Dismiss::Esc ? Qt::Key_Escape : Qt::Key_Return);
}

namespace {

bool isBox(const QWidget *window)
{
    // A box that is not a QMessageBox is known by a label named "text"; other modal windows are
    // left alone.
    return qobject_cast<const QMessageBox *>(window) || window->findChild<QLabel *>(QStringLiteral("text"));
}

} // namespace

BoxRecorder::BoxRecorder()
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &BoxRecorder::poll);
    timer->start(5);
}

void BoxRecorder::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A box stays up until its modal loop has seen the click.
    if (!modal || !modal->isVisible() || modal == answered_ || !isBox(modal))
        return;
    // Set before the click, so later polls skip a box that is still closing. The QPointer clears
    // itself when the box is destroyed, so a new box at the same address is still recorded.
    answered_ = modal;
    texts.append(boxText(modal));
    if (dismiss)
        clickButton(modal);
}
