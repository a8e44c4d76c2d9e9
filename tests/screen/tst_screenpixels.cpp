/*
 * Checks the colour comparisons that decide whether a picture has reached the screen. Each row of
 * pictureShown_data gives the colours at a few points as seen now, as the picture wants them and
 * as they were before, and pictureShown() passes them on in that order. The three lists are
 * matched point by point, so one point that lags behind makes the whole answer No.
 */
#include "screenpixels.h"

#include <QTest>

using Colours = std::vector<QRgb>;
Q_DECLARE_METATYPE(PictureShown)

class TestScreenPixels : public QObject {
    Q_OBJECT
private slots:
    void pictureShown_data()
    {
        QTest::addColumn<Colours>("shown");
        QTest::addColumn<Colours>("picture");
        QTest::addColumn<Colours>("before");
        QTest::addColumn<PictureShown>("result");
        const QRgb blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        const QRgb grey = qRgb(230, 230, 230);
        QTest::newRow("exactly") << Colours{blue, black, grey} << Colours{blue, black, grey}
                                 << Colours{white, white, white} << PictureShown::Exactly;
        // The channels are off by 10, 10 and 15 of 255 and still count as exact.
        QTest::newRow("rounded a little")
            << Colours{qRgb(10, 10, 240)} << Colours{blue} << Colours{blue} << PictureShown::Exactly;
        QTest::newRow("not yet") << Colours{white, white} << Colours{blue, black} << Colours{white, white}
                                 << PictureShown::No;
        QTest::newRow("one point not yet")
            << Colours{blue, white} << Colours{blue, black} << Colours{white, white} << PictureShown::No;
        // 80 % opaque over white, and 30 % of a fade-in.
        QTest::newRow("translucent") << Colours{qRgb(51, 51, 255)} << Colours{blue} << Colours{white}
                                     << PictureShown::Toward;
        // Moving from white to blue, red falls from 255 to 179 here, about 0.3 of the way; the row
        // above falls to 51, which is 0.8.
        QTest::newRow("fading in") << Colours{qRgb(179, 179, 255)} << Colours{blue} << Colours{white}
                                   << PictureShown::No;
        QTest::newRow("something else")
            << Colours{qRgb(255, 0, 0)} << Colours{blue} << Colours{white} << PictureShown::No;
        // With nothing to change between before and picture, a match must still be Exactly, not
        // No.
        QTest::newRow("same as before")
            << Colours{black} << Colours{black} << Colours{black} << PictureShown::Exactly;
        QTest::newRow("lists of other lengths")
            << Colours{blue} << Colours{blue, black} << Colours{white, white} << PictureShown::No;
    }
    void pictureShown()
    {
        QFETCH(Colours, shown);
        QFETCH(Colours, picture);
        QFETCH(Colours, before);
        QFETCH(PictureShown, result);
        // The leading :: is needed because the slot of the same name hides the free function.
        QCOMPARE(::pictureShown(shown, picture, before), result);
    }

    // A fade moves by small steps, which must not pass for a picture that stays.
    void sameColours()
    {
        QVERIFY(::sameColours({qRgb(51, 51, 255), 0}, {qRgb(51, 51, 255), 0}));
        // A step of 7 in two channels already differs, though pictureShown lets 15 pass.
        QVERIFY(!::sameColours({qRgb(51, 51, 255)}, {qRgb(58, 58, 255)}));
        QVERIFY(!::sameColours({qRgb(51, 51, 255)}, {qRgb(51, 51, 255), 0}));
    }
};

QTEST_GUILESS_MAIN(TestScreenPixels)
#include "tst_screenpixels.moc"
