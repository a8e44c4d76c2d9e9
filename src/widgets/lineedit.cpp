#include "lineedit.h"

#include "characters.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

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

SingleLineValidator::SingleLineValidator(int limit, QObject *parent) : QValidator(parent), limit_(limit)
{
    if (auto *edit = qobject_cast<QLineEdit *>(parent)) {
        before_ = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { before_ = text; });
    }
}

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    // What was typed or pasted is what differs from the text before, and ends at the cursor;
    // the rest was there already, line breaks that came in with text set as a whole included.
    const qsizetype kept = std::min(input.size() - pos, before_.size());
    qsizetype tail = 0;
    while (tail < kept && input[input.size() - 1 - tail] == before_[before_.size() - 1 - tail])
        ++tail;
    const qsizetype head = std::min(qsizetype(pos), before_.size() - tail);
    qsizetype from = 0;
    while (from < head && input[from] == before_[from])
        ++from;
    const qsizetype brk = firstBreak(QStringView(input).sliced(from, pos - from));
    if (brk >= 0) {
        input.remove(from + brk, pos - from - brk);
        pos = int(from + brk);
    }
    if (limit_ > 0) {
        const qsizetype excess = characterCount(input) - limit_;
        if (excess > 0) {
            const qsizetype start = stepBack(input, pos, excess);
            input.remove(start, pos - start);
            pos = int(start);
            input = cutToLength(input, limit_);
        }
    }
    return Acceptable;
}

void LineEdit::setText(const QString &text)
{
    // Taken in as it is; the validator sees only what the user types and pastes.
    const QValidator *validator = QLineEdit::validator();
    QLineEdit::setValidator(nullptr);
    QLineEdit::setText(text);
    QLineEdit::setValidator(validator);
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
