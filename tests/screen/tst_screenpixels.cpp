#include "screen/screenpixels.h"

#include <QTest>

using Colours = std::vector<QRgb>;

class TestScreenPixels : public QObject {
    Q_OBJECT
private slots:
    void showsPicture_data()
    {
        QTest::addColumn<Colours>("shown");
        QTest::addColumn<Colours>("picture");
        QTest::addColumn<Colours>("before");
        QTest::addColumn<bool>("shows");
        const QRgb blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        const QRgb grey = qRgb(230, 230, 230);
        QTest::newRow("exactly") << Colours{blue, black, grey} << Colours{blue, black, grey}
                                 << Colours{white, white, white} << true;
        QTest::newRow("rounded a little")
            << Colours{qRgb(10, 10, 240)} << Colours{blue} << Colours{blue} << true;
        QTest::newRow("not yet") << Colours{white, white} << Colours{blue, black} << Colours{white, white}
                                 << false;
        QTest::newRow("one point not yet")
            << Colours{blue, white} << Colours{blue, black} << Colours{white, white} << false;
        // 80 % opaque over white, and 30 % of a fade-in.
        QTest::newRow("translucent") << Colours{qRgb(51, 51, 255)} << Colours{blue} << Colours{white} << true;
        QTest::newRow("fading in") << Colours{qRgb(179, 179, 255)} << Colours{blue} << Colours{white}
                                   << false;
        QTest::newRow("something else")
            << Colours{qRgb(255, 0, 0)} << Colours{blue} << Colours{white} << false;
        QTest::newRow("same as before") << Colours{black} << Colours{black} << Colours{black} << true;
        QTest::newRow("lists of other lengths")
            << Colours{blue} << Colours{blue, black} << Colours{white, white} << false;
    }
    void showsPicture()
    {
        QFETCH(Colours, shown);
        QFETCH(Colours, picture);
        QFETCH(Colours, before);
        QFETCH(bool, shows);
        QCOMPARE(::showsPicture(shown, picture, before), shows);
    }
};

QTEST_GUILESS_MAIN(TestScreenPixels)
#include "tst_screenpixels.moc"
