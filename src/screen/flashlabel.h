#pragma once

#include <QWidget>

// The flash label: opaque black, blue "Arial" 37 pixels, centred both ways and word-wrapped;
// "&" underlines the next character and "&&" shows one "&"; tabs advance to stops every eight
// average character widths.
class FlashLabel : public QWidget {
    Q_OBJECT
public:
    explicit FlashLabel(QWidget *parent);

    QString text() const { return text_; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};
