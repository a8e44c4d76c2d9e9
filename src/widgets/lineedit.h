#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace kuvo {

// Keeps what is typed, pasted or dropped into an edit box to one line, and the box to at most
// `limit` characters (0: no limit). Pasted text is taken up to its first line break, and of
// text that does not fit only what fits goes in. Line breaks and 0x1A would split the text
// when the program's files are read back. Text that the box already holds is left as it is.
class SingleLineValidator : public QValidator {
    Q_OBJECT
public:
    SingleLineValidator(int limit, QObject *parent);
    State validate(QString &input, int &pos) const override;

private:
    int limit_;
    // The box's text before the change being validated.
    QString before_;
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
    // Text the program takes in, from a file, the list or another window, goes in whole: its
    // line breaks too, which only typing and pasting stop at. Its length is the caller's to cut.
    void setText(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool autoSelect_ = true;
    bool shownSinceFocus_ = false;
};

} // namespace kuvo
