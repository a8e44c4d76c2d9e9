#include "lineedit.h"

#include "characters.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kuvo {

namespace {

bool breaksLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\x1A' || c == QChar::LineSeparator
           || c == QChar::ParagraphSeparator;
}

qsizetype firstBreak(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (breaksLine(text[i]))
            return i;
    }
    return -1;
}

// The index `count` characters before `pos`, stepping over surrogate pairs whole.
qsizetype stepBack(QStringView text, qsizetype pos, qsizetype count)
{
    while (count-- > 0 && pos > 0) {
        --pos;
        if (pos > 0 && text[pos].isLowSurrogate() && text[pos - 1].isHighSurrogate())
            --pos;
    }
    return pos;
}

} // namespace

SingleLineValidator::SingleLineValidator(int limit, QObject *parent) : QValidator(parent), limit_(limit) {}

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    // What was typed or pasted ends just before the cursor: a break inside it drops the rest
    // of it; a break after the cursor can only come from text set as a whole.
    for (qsizetype brk = firstBreak(input); brk >= 0; brk = firstBreak(input)) {
        if (brk < pos) {
            input.remove(brk, pos - brk);
            pos = int(brk);
        } else {
            input.truncate(brk);
        }
    }
    if (limit_ > 0) {
        const qsizetype excess = characterCount(input) - limit_;
        if (excess > 0) {
            const qsizetype from = stepBack(input, pos, excess);
            input.remove(from, pos - from);
            pos = int(from);
            input = cutToLength(input, limit_);
        }
    }
    return Acceptable;
}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // QLineEdit selects everything when the focus comes by one of these, and only then.
    const bool byKey =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    const bool select = autoSelect_
                        && (byKey || reason == Qt::OtherFocusReason
                            || (reason == Qt::ActiveWindowFocusReason && shownSinceFocus_));
    shownSinceFocus_ = false;
    if (byKey && !select) {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        return;
    }
    QLineEdit::focusInEvent(event);
    if (select)
        selectAll();
}

void LineEdit::showEvent(QShowEvent *event)
{
    shownSinceFocus_ = true;
    QLineEdit::showEvent(event);
}

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    // Qt types the letter of an Alt chord that no shortcut took.
    if ((event->modifiers() & Qt::AltModifier) && !event->text().isEmpty()
        && event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kuvo
