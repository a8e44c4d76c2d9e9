/*
 * Paints a FlashLabel into an image without showing it and judges the text by the pixels. render()
 * reduces each picture to an Ink, and the tests check its colour and place or compare the sizes of
 * two of them. Comparing keeps the tests free of the exact shapes of a font.
 */
#include "application.h"
#include "tfscreen.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTest>

namespace {

// Where the label puts ink, and whether it is all blue on black.
struct Ink {
    QRect box;
    int pixels = 0;
    bool blueOnBlack = true;
};

// The label belongs to the local parent, which deletes it on return.
Ink render(const QString &text)
{
    QWidget parent;
    auto *label = new FlashLabel(&parent);
    label->resize(479, 213);
    label->setText(text);
    QImage image(label->size(), QImage::Format_RGB32);
    label->render(&image);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() || c.green())
                ink.blueOnBlack = false;
            // The faint edges of smoothed letters stay below this limit and do not widen the box.
            if (c.blue() > 64) {
                // Uniting with the null rectangle the box starts as gives just this pixel.
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
        }
    }
    return ink;
}

} // namespace

class TestFlashLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kuvo::initApplication(); }

    void blueOnBlackAndCentred_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one word") << "Hello";
        QTest::newRow("wrapped over lines") << "A message much longer than one line of the window";
        QTest::newRow("tab") << "a\tb";
    }
    void blueOnBlackAndCentred()
    {
        QFETCH(QString, text);
        const Ink ink = render(text);
        QVERIFY(ink.blueOnBlack);
        // A label that paints nothing would pass the colour check.
        QVERIFY(ink.pixels > 0);
        QVERIFY(ink.box.width() <= 479);
        // The middle of 479 columns is 239 and of 213 rows 106. Height gets more leeway because
        // letters do not fill their line evenly.
        QVERIFY2(qAbs(ink.box.center().x() - 239) <= 4, qPrintable(QString::number(ink.box.center().x())));
        QVERIFY2(qAbs(ink.box.center().y() - 106) <= 8, qPrintable(QString::number(ink.box.center().y())));
    }

    void longTextWraps()
    {
        const Ink one = render("Short");
        const Ink many = render("A message much longer than one line of the window can hold");
        QVERIFY(many.box.height() > 2 * one.box.height());
    }

    // Tab stops every eight average character widths, also in centred text: a second tab
    // moves the next letter on by one whole stop.
    void tabsGoToTabStops()
    {
        QWidget parent;
        // Declared after its parent, so it is destroyed first and the parent does not delete it.
        FlashLabel label(&parent);
        const qreal stop = 8 * QFontMetricsF(label.font()).averageCharWidth();
        const int oneTab = render("a\tb").box.width();
        const int twoTabs = render("a\t\tb").box.width();
        // Ink is measured in whole pixels while a stop may be a fraction.
        QVERIFY2(qAbs(twoTabs - oneTab - stop) <= 1.5,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(oneTab).arg(twoTabs).arg(stop)));
        QVERIFY(oneTab > stop - 10);
    }

    void emptyTextIsAllBlack()
    {
        const Ink ink = render(QString());
        QCOMPARE(ink.pixels, 0);
        QVERIFY(ink.blueOnBlack);
    }

    // "&" is not shown and underlines the next letter; "&&" shows one "&".
    void ampersands()
    {
        // The underline adds pixels below the letters but hardly any width; a shown "&" adds
        // width.
        const Ink plain = render("AB");
        const Ink marked = render("A&B");
        const Ink doubled = render("A&&B");
        QVERIFY(marked.pixels > plain.pixels);
        QVERIFY(qAbs(marked.box.width() - plain.box.width()) <= 2);
        QVERIFY(marked.box.bottom() > plain.box.bottom());
        QVERIFY(doubled.box.width() > plain.box.width() + 10);
    }
};

QTEST_MAIN(TestFlashLabel)
#include "tst_flashlabel.moc"
