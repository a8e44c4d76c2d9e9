/*
 * Checks how the platform name given on the command line, the one in the environment and the
 * presence of an X display lead to one PlatformChoice. Each row of choice_data goes through
 * commandLinePlatform first, whose result then feeds both needsX11 and choosePlatform, so the
 * three functions are tested as the chain they form. A separate test looks at the text of the
 * notice for an environment that asks for something other than X11.
 */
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
        // A value of one blank must give the same choice as an unset variable, X11, and not count
        // as the name of another platform.
        QTest::newRow("blank environment") << none << QByteArray(" ") << true << PlatformChoice::X11;
        // A session's preference for all Qt programs, as sway and KDE set-ups export it.
        QTest::newRow("wayland in the environment")
            << none << QByteArray("wayland") << true << PlatformChoice::X11NotWanted;
        QTest::newRow("list starting with wayland")
            << none << QByteArray("wayland;xcb") << true << PlatformChoice::X11NotWanted;
        QTest::newRow("offscreen in the environment")
            << none << QByteArray("offscreen") << true << PlatformChoice::X11NotWanted;
        QTest::newRow("wayland in the environment, no X display")
            << none << QByteArray("wayland") << false << PlatformChoice::NoX11;
        // The options after the colon do not change the name: this is still xcb, chosen on
        // purpose, so the result is AsChosen and not X11.
        QTest::newRow("xcb with options in the environment")
            << none << QByteArray("xcb:nomitshm") << true << PlatformChoice::AsChosen;
        QTest::newRow("xcb chosen, no X display")
            << none << QByteArray("xcb") << false << PlatformChoice::NoX11;
        QTest::newRow("argument") << QByteArrayList{"kuvo", "-platform", "offscreen"} << QByteArray() << false
                                  << PlatformChoice::AsChosen;
        QTest::newRow("double-dash argument") << QByteArrayList{"kuvo", "--platform", "wayland"}
                                              << QByteArray() << true << PlatformChoice::AsChosen;
        QTest::newRow("argument wins over environment")
            << QByteArrayList{"kuvo", "-platform", "wayland"} << QByteArray("xcb") << true
            << PlatformChoice::AsChosen;
        // With the first argument taken instead, offscreen would need no display and the result
        // would be AsChosen, as in the row "argument".
        QTest::newRow("last argument wins")
            << QByteArrayList{"kuvo", "-platform", "offscreen", "-platform", "xcb"} << QByteArray() << false
            << PlatformChoice::NoX11;
        QTest::newRow("xcb argument over wayland environment")
            << QByteArrayList{"kuvo", "-platform", "xcb"} << QByteArray("wayland") << true
            << PlatformChoice::AsChosen;
        // The option has no value after it, so the environment decides, with the same result as
        // "wayland in the environment".
        QTest::newRow("-platform without a name")
            << QByteArrayList{"kuvo", "-platform"} << QByteArray("wayland") << true
            << PlatformChoice::X11NotWanted;
    }
    void choice()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(bool, display);
        QFETCH(PlatformChoice, choice);
        const QByteArray commandLine = commandLinePlatform(arguments);
        // The display counts only where needsX11 holds for the command line; otherwise
        // choosePlatform is told false whatever the row says.
        QCOMPARE(choosePlatform(commandLine, environment, needsX11(commandLine) && display), choice);
    }

    void notice()
    {
        // The value carries a line break and an escape sequence of its own. Exactly one line break
        // may remain, and it must be the one that ends the notice.
        const QByteArray line = notWantedNotice("wayland\n\x1b[2J", ":1");
        QCOMPARE(line.count('\n'), 1);
        QVERIFY(line.endsWith('\n'));
        QVERIFY(!line.contains('\x1b'));
        QVERIFY2(line.contains("QT_QPA_PLATFORM=wayland") && line.contains(":1"), line);
    }
};

// Runs on a QCoreApplication, so the test itself needs neither a display nor a platform plugin.
QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
