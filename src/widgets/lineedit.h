#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace kuvo {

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

// The platform's edit box. It selects all of its text when it gets the focus: on Tab, by a
// shortcut, when the program moves the focus to it, and when its window is shown with the
// focus in it; not by a mouse click, which places the caret, nor when its window is merely
// activated again. An Alt chord never types into it.
class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void setAutoSelect(bool on) { autoSelect_ = on; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool autoSelect_ = true;
    bool shownSinceFocus_ = false;
};

} // namespace kuvo
