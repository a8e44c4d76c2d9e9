#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace kuvo {

// The message box's input limit, in characters; every message the program takes in from a
// file or a dialog is cut to it.
inline constexpr int MessageLimit = 80;

// The first `limit` characters of `text`; a character outside the Basic Multilingual Plane
// counts once and is never split.
QString cutToLength(const QString &text, int limit);
qsizetype characterCount(QStringView text);
// A message as the program takes it in: cut to MessageLimit.
inline QString cutMessage(const QString &text)
{
    return cutToLength(text, MessageLimit);
}

// Keeps an edit box to one line of at most `limit` characters (0: no limit), for typing,
// pasting and dropping alike. Pasted text is taken up to its first line break, and of text
// that does not fit only what fits goes in. Line breaks and 0x1A would split the text when the
// program's files are read back.
class SingleLineValidator : public QValidator {
    Q_OBJECT
public:
    SingleLineValidator(int limit, QObject *parent);
    State validate(QString &input, int &pos) const override;

private:
    int limit_;
};

// An edit box that can leave its text unselected when it gets the focus by Tab.
class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void setAutoSelect(bool on) { autoSelect_ = on; }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    bool autoSelect_ = true;
};

} // namespace kuvo
