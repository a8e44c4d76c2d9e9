#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

void whenModal(std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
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
        if (text.isEmpty() || button->text() == text) {
            button->click();
            return;
        }
    }
}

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
    if (!modal || !modal->isVisible() || modal == answered_)
        return;
    answered_ = modal;
    texts.append(boxText(modal));
    clickButton(modal);
}
