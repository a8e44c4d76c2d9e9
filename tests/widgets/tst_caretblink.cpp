#include "application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

// A program that waits half an hour for its next flash stops the caret's blinking, and the
// wakeups it costs, after 10 s without input; the next key or click brings back the blink
// the desktop asks for. Takes its 12 s: the timeout is the behaviour.
class TestCaretBlink : public QObject {
    Q_OBJECT
private slots:
    void stopsAfterTenIdleSecondsAndComesBackOnInput()
    {
        const int desktopBlink = 830;
        QApplication::setCursorFlashTime(desktopBlink);
        kuvo::initApplication();
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();

        // Input 2 s in counts the 10 s afresh.
        QTest::qWait(2000);
        QTest::keyClick(&edit, Qt::Key_A);
        QElapsedTimer sinceInput;
        sinceInput.start();
        QCOMPARE(QApplication::cursorFlashTime(), desktopBlink);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::cursorFlashTime(), 0, 15000);
        // A timer this long may fire 5 % early.
        const qint64 idle = sinceInput.elapsed();
        QVERIFY2(idle >= 9500 && idle <= 12000, qPrintable(QStringLiteral("stopped after %1 ms").arg(idle)));

        QTest::keyClick(&edit, Qt::Key_B);
        QCOMPARE(QApplication::cursorFlashTime(), desktopBlink);
        QApplication::setCursorFlashTime(0);
        QTest::mouseClick(&edit, Qt::LeftButton);
        QCOMPARE(QApplication::cursorFlashTime(), desktopBlink);
        QCOMPARE(edit.text(), QStringLiteral("ab"));
    }
};

QTEST_MAIN(TestCaretBlink)
#include "tst_caretblink.moc"
