#include "platformchoice.h"

#include <QTest>

Q_DECLARE_METATYPE(PlatformChoice)

class TestPlatformChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("display");
        QTest::addColumn<PlatformChoice>("choice");
        const QByteArrayList none{"kuvo"};
        // A Wayland session: Qt would take its Wayland platform when qt6-wayland is installed.
        QTest::newRow("nothing chosen, X display") << none << QByteArray() << true << PlatformChoice::X11;
        QTest::newRow("nothing chosen, no X display")
            << none << QByteArray() << false << PlatformChoice::NoX11;
        QTest::newRow("environment") << none << QByteArray("offscreen") << false << PlatformChoice::AsChosen;
        QTest::newRow("wayland chosen") << none << QByteArray("wayland") << true << PlatformChoice::AsChosen;
        QTest::newRow("argument") << QByteArrayList{"kuvo", "-platform", "offscreen"} << QByteArray() << false
                                  << PlatformChoice::AsChosen;
        QTest::newRow("double-dash argument") << QByteArrayList{"kuvo", "--platform", "wayland"}
                                              << QByteArray() << true << PlatformChoice::AsChosen;
        QTest::newRow("argument wins over environment")
            << QByteArrayList{"kuvo", "-platform", "xcb"} << QByteArray("offscreen") << false
            << PlatformChoice::NoX11;
        QTest::newRow("xcb chosen, no X display")
            << none << QByteArray("xcb") << false << PlatformChoice::NoX11;
        QTest::newRow("xcb with options chosen")
            << none << QByteArray("xcb:nomitshm") << true << PlatformChoice::AsChosen;
        QTest::newRow("list starting with wayland")
            << none << QByteArray("wayland;xcb") << false << PlatformChoice::AsChosen;
        QTest::newRow("-platform without a name")
            << QByteArrayList{"kuvo", "-platform"} << QByteArray() << true << PlatformChoice::X11;
    }
    void choice()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(bool, display);
        QFETCH(PlatformChoice, choice);
        const QByteArray chosen = chosenPlatform(arguments, environment);
        QCOMPARE(choosePlatform(chosen, display), choice);
    }
};

QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
