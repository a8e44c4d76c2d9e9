#include "application.h"
#include "appwindows.h"
#include "support/files.h"
#include "support/modal.h"
#include "tfabout.h"
#include "tfmain.h"
#include "tfmsgedit.h"
#include "tfmsgs.h"
#include "tfscreen.h"
#include "tfsettings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The program's start-up order: when the six windows are made, and what comes once they are.
class TestAppWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kuvo::initApplication(); }

    // The hidden windows are made once the main window is on the screen, and before any input
    // or a close reaches the program.
    void hiddenWindowsExistBeforeAnythingReachesThem_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("the main window on the screen") << "shown";
        QTest::newRow("a key") << "key";
        QTest::newRow("a close") << "close";
    }
    void hiddenWindowsExistBeforeAnythingReachesThem()
    {
        QFETCH(QString, first);
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        writeBytes("dreb.ini", "SaveSettings=false\r\n");
        writeBytes("messages.txt", "b\r\na\r\n");
        BoxRecorder boxes;
        {
            AppWindows windows;
            QVERIFY(!fScreen && !fMsgs);
            if (first == "shown") {
                QVERIFY(QTest::qWaitFor([] { return fSettings != nullptr; }));
            } else if (first == "key") {
                QTest::keyClick(fMain->edMessage, Qt::Key_X);
                QCOMPARE(fMain->edMessage->text(), QStringLiteral("x"));
            } else {
                fMain->close();
                QCOMPARE(readBytes("messages.txt"), QByteArray("a\r\nb\r\n"));
            }
            QVERIFY(fScreen && fMsgs && fMsgEdit && fAbout && fSettings);
            QCOMPARE(fMsgs->messages(), (QStringList{"a", "b"}));
        }
        QVERIFY(boxes.texts.isEmpty());
        QDir::setCurrent(QDir::tempPath());
    }

    // The box for a list that cannot be read comes once every window exists: a close while
    // it is up (a termination signal, say) saves as any other.
    void closeWhileTheListsErrorBoxIsUp()
    {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        writeBytes("dreb.ini", "SaveSettings=false\r\n");
        // A regular file whose reading fails even for root.
        QVERIFY(QFile::link("/proc/self/mem", "messages.txt"));
        QString text;
        int closedWhileUp = -1;
        {
            AppWindows windows;
            QSignalSpy closed(fMain, &kuvo::FormWindow::closed);
            whenModal([&](QWidget *box) {
                text = boxText(box);
                QFile::remove("messages.txt");
                fMain->close();
                closedWhileUp = int(closed.size());
                clickButton(box);
            });
            QVERIFY(QTest::qWaitFor([&] { return closedWhileUp >= 0; }));
        }
        QVERIFY2(text.startsWith("Cannot read \""), qPrintable(text));
        QCOMPARE(closedWhileUp, 1);
        QCOMPARE(readBytes("messages.txt"), QByteArray());
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_MAIN(TestAppWindows)
#include "tst_appwindows.moc"
