#pragma once

#include <QPushButton>

namespace kuvo {

class FormWindow;

// The standard button kinds: OK and Cancel give their window that modal result before the
// click handlers run, Close closes its window; No and Retry only lend their pictures.
enum class ButtonKind { Custom, Ok, Cancel, Close, No, Retry };

// A push button of one of those kinds. Its Alt shortcut clicks it at once, in order with the
// keys before and after it.
class BitBtn : public QPushButton {
    Q_OBJECT
public:
    // An empty caption takes the kind's standard one.
    BitBtn(ButtonKind kind, const QString &caption, QWidget *parent);

    ButtonKind kind() const { return kind_; }

protected:
    bool event(QEvent *event) override;

private:
    void applyKind();

    ButtonKind kind_;
};

} // namespace kuvo
