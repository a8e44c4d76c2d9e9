/*
 * Plays the user of the main window: starts and stops flashing, picks messages, changes settings
 * and closes, then looks at labels, timer, boxes and written files. Most tests build a Program,
 * which enters a temporary folder, writes the input files, makes the windows and waits for the
 * message list; the test then works the widgets through the window globals. Those globals and the
 * working directory belong to the whole process, so only one set of windows can live at a time.
 * Tests that need a file which cannot be read prepare the folder themselves and build Windows
 * directly.
 */
#include "application.h"
#include "support/files.h"
#include "support/modal.h"
#include "tfabout.h"
#include "tfmain.h"
#include "tfmsgedit.h"
#include "tfmsgs.h"
#include "tfscreen.h"
#include "tfsettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <limits>

#include <sys/stat.h>

namespace {

// How a test reaches a command: its button, its menu item, or its key.
enum class Via { Button, Menu, Key };
// How the main window is closed.
enum class Closing { ExitButton, Menu, CloseBox };
// What stands where a file is to be written.
enum class WriteFault { Folder, FullDevice, FolderRemoved };

template <class Window, class... Args>
void make(std::unique_ptr<Window> &owner, Window *&global, Args &&...args)
{
    // The global is set only once the constructor has returned, so a window under construction
    // cannot be reached through its own global.
    owner = std::make_unique<Window>(std::forward<Args>(args)...);
    global = owner.get();
}

// The six windows, made at once in the program's order, the main one shown first; the
// globals point at them while they live. When the program makes the hidden ones is its
// start-up's concern, tested with it.
struct Windows {
    // Members are destroyed in reverse order: the settings window, which was constructed with a
    // reference to the main window, goes first and the main window last.
    std::unique_ptr<TfMain> main;
    std::unique_ptr<TfScreen> screen;
    std::unique_ptr<TfMsgs> msgs;
    std::unique_ptr<TfMsgEdit> msgEdit;
    std::unique_ptr<TfAbout> about;
    std::unique_ptr<TfSettings> settings;

    Windows()
    {
        make(main, fMain);
        fMain->show();
        make(screen, fScreen);
        make(msgs, fMsgs, TfMain::MessageLimit);
        make(msgEdit, fMsgEdit);
        make(about, fAbout);
        // Dereferences fMain, so the main window has to be made before this one.
        make(settings, fSettings, *fMain);
    }
    // As the program's: no window reaches another while the windows go.
    ~Windows()
    {
        // A destructor's body runs before the members are destroyed, so all six globals are null
        // by the time the first window goes. Code that runs while a window is being destroyed
        // finds null here and not a window that is half gone.
        fSettings = nullptr;
        fAbout = nullptr;
        fMsgEdit = nullptr;
        fMsgs = nullptr;
        fScreen = nullptr;
        fMain = nullptr;
    }
    // The destructor clears globals that are shared by the process, so there must be just one
    // owner of them.
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;
};

// The whole program started in a folder of its own, with the given settings file (none when
// null), every box it shows answered and recorded, all its windows made and its message list
// read.
struct Program {
    // Declared before the windows and therefore destroyed after them: the folder is removed only
    // when no window is left.
    QTemporaryDir dir;
    // In place before the windows are made, so that boxes shown during start-up are recorded too.
    BoxRecorder boxes;
    std::unique_ptr<Windows> windows;

    explicit Program(const QByteArray &settings = QByteArray(), const QByteArray &messages = QByteArray())
    {
        // The program's files are named without a folder, so the working directory decides which
        // ones are read and written. It has to be set before the files are written and the windows
        // made.
        QDir::setCurrent(dir.path());
        // Tests for null and not for empty: a default argument leaves the file out, while an array
        // that is given but has no bytes writes an empty file. The first case brings the "not
        // found" box, the second does not.
        if (!settings.isNull())
            writeBytes("dreb.ini", settings);
        if (!messages.isNull())
            writeBytes("messages.txt", messages);
        windows = std::make_unique<Windows>();
        // The list is read on a thread of its own. Without this wait a test could look at the
        // messages, or add one, before the reading has ended.
        fMsgs->waitUntilLoaded();
    }
    // Runs before the members go, so the process has left the folder when QTemporaryDir removes
    // it.
    ~Program() { QDir::setCurrent(QDir::tempPath()); }
};

// Sums up the four controls that start and stop the cycle. The Stop button is the reference: the
// Stop menu item must agree with it, and both Start controls must be its opposite. With Stop and
// Start enabled together the answer is "mixed", which equals neither expected word, so one
// comparison in a test checks all four.
QString state()
{
    const bool running = fMain->bFlashStop->isEnabled();
    const bool consistent = fMain->Stop1->isEnabled() == running && fMain->bFlashOK->isEnabled() == !running
                            && fMain->Start1->isEnabled() == !running;
    return !consistent ? "mixed" : running ? "running" : "stopped";
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kuvo::initApplication(); }

    void startsWithDefaultsWithoutSettingsFile()
    {
        Program program;
        // Compares the whole list, so a second box at start-up would fail the test as well as a
        // missing one.
        QCOMPARE(program.boxes.texts, QStringList{"\"dreb.ini\" not found. Using inbuilt defaults."});
        QVERIFY(fMain->isVisible());
        for (QWidget *w : {static_cast<QWidget *>(fScreen), static_cast<QWidget *>(fMsgs),
                           static_cast<QWidget *>(fAbout), static_cast<QWidget *>(fSettings)})
            QVERIFY(!w->isVisible());
        QCOMPARE(fMain->lbIntValue->text(), QStringLiteral("30"));
        QCOMPARE(fMain->lbDurValue->text(), QStringLiteral("40"));
        QCOMPARE(fMain->edMessage->text(), QString());
        QVERIFY(fMain->SaveOnExit);
        QCOMPARE(state(), QStringLiteral("stopped"));
        QVERIFY(!fMain->Timer1->enabled());
        // Asks the window for its focus child, which is known even when the window is not the
        // active one, so no wait for activation is needed here.
        QCOMPARE(fMain->focusWidget(), fMain->edMessage);
        QCOMPARE(fMain->windowTitle(), QStringLiteral("Quorvane"));
    }

    void readsTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("intervalLabel");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("saveOnExit");

        // $1E is hexadecimal for 30. The label keeps the spelling of the file while Interval holds
        // the number, which is why the two have columns of their own.
        QTest::newRow("valid") << QByteArray(
            "SaveSettings=false\r\nMessage=\"Hi\"\r\nInterval=$1E\r\nDuration=7\r\n")
                               << QStringList{} << "Hi"
                               << "$1E" << 30 << false;
        // One bad value discards the whole file: the valid message and SaveSettings=false are
        // dropped with it, so the message is empty and saveOnExit is back to true.
        QTest::newRow("invalid resets to defaults")
            << QByteArray("SaveSettings=false\r\nMessage=\"Hi\"\r\nInterval=abc\r\n")
            << QStringList{"File \"dreb.ini\" invalid. Using inbuilt defaults."} << ""
            << "30" << 30 << true;
        // 100 characters go in and 80 come out, without a box: a message that is too long is cut
        // and does not make the file invalid.
        QTest::newRow("message cut to 80") << QByteArray("Message=\"" + QByteArray(100, 'm') + "\"\r\n")
                                           << QStringList{} << QString(80, 'm') << "30" << 30 << true;
        QTest::newRow("only comments") << QByteArray(";\r\n;x\r\n") << QStringList{} << ""
                                       << "30" << 30 << true;
        // The literal is split after \xa9 because a hexadecimal escape takes every hex digit that
        // follows, and d, e and f are such digits. The three bytes are U+2029 in UTF-8; the
        // separator has to arrive in the edit box and must not end the text there.
        QTest::newRow("message with a paragraph separator")
            << QByteArray("Message=\"abc\xe2\x80\xa9"
                          "def\"\r\n")
            << QStringList{} << QStringLiteral("abc\u2029def") << "30" << 30 << true;
    }
    void readsTheSettingsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        QFETCH(QString, intervalLabel);
        QFETCH(int, interval);
        QFETCH(bool, saveOnExit);
        Program program(file);
        QCOMPARE(program.boxes.texts, boxes);
        QCOMPARE(fMain->edMessage->text(), message);
        QCOMPARE(fMain->lbIntValue->text(), intervalLabel);
        QCOMPARE(fMain->Interval, interval);
        QCOMPARE(fMain->SaveOnExit, saveOnExit);
    }

    // A number is shown whole: its label grows leftwards from its unit, as far as its caption
    // leaves room, and then moves rightwards with the unit. A short one puts both back.
    void valuesAreShownWhole_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("largest") << QByteArray("Interval=2147483647\r\nDuration=2147483647\r\n");
        QTest::newRow("smallest") << QByteArray("Interval=-2147483647\r\nDuration=-2147483647\r\n");
        // $7FFFFFFF is 2147483647, the number of the first row in another spelling, here with
        // blanks before it.
        QTest::newRow("hexadecimal, blanks")
            << QByteArray("Interval=    $7FFFFFFF\r\nDuration=   -000001\r\n");
    }
    void valuesAreShownWhole()
    {
        QFETCH(QByteArray, file);
        Program program(file);
        // The right end of the drawn text and not of the label, whose box may be wider than what
        // it shows.
        const auto textEnd = [](const QLabel *label) {
            return label->x() + label->fontMetrics().horizontalAdvance(label->text());
        };
        const std::tuple<QLabel *, QLabel *, QLabel *> rows[] = {
            {fMain->lbInterval, fMain->lbIntValue, fMain->Label2},
            {fMain->lbDuration, fMain->lbDurValue, fMain->Label1}};
        for (const auto &[caption, value, unit] : rows) {
            // The room inside the label must hold the full width of its text, otherwise part of
            // the number would be clipped.
            QVERIFY2(value->contentsRect().width() >= value->fontMetrics().horizontalAdvance(value->text()),
                     qPrintable(value->text()));
            QVERIFY(value->x() > textEnd(caption));
            QVERIFY(unit->x() > value->geometry().right());
            QVERIFY(textEnd(unit) < fMain->Button1->x());
        }
        // Taken before the defaults return, to show at the end that the label really had grown.
        const QRect interval = fMain->lbIntValue->geometry();
        fMain->SetDefaults();
        // Both labels must return to their places exactly: the value spans 192 to 240 and its unit
        // starts at 248.
        QCOMPARE(fMain->lbIntValue->geometry(), QRect(192, 8, 49, 25));
        QCOMPARE(fMain->Label2->x(), 248);
        // Without this the test would also pass with a label that had kept its normal width all
        // along.
        QVERIFY(interval.width() > 49);
    }

    // A number too long for the room before the Settings button is cut at its left, with an
    // ellipsis, and shows whole in its tool tip; neither it nor its unit covers the button.
    void tooLongValueIsCutBeforeTheButton()
    {
        // Thirty zeros before the 30: the value is an ordinary one, only its spelling is too long
        // for the row.
        const QByteArray interval = QByteArray(30, '0') + "30";
        const QByteArray duration = "00000000000000000000000000040";
        Program program("Interval=" + interval + "\r\nDuration=" + duration + "\r\n");
        const std::tuple<QLabel *, QLabel *, QLabel *, QByteArray> rows[] = {
            {fMain->lbInterval, fMain->lbIntValue, fMain->Label2, interval},
            {fMain->lbDuration, fMain->lbDurValue, fMain->Label1, duration}};
        const QRect button = fMain->Button1->geometry();
        for (const auto &[caption, value, unit, text] : rows) {
            const QString shown = value->text();
            // The cut is on the left, so the last digits, 30 and 40 in the two rows, have to
            // survive behind the ellipsis.
            QVERIFY2(shown.startsWith(QChar(0x2026)) && shown.endsWith(QString::fromLatin1(text.right(2))),
                     qPrintable(shown));
            QCOMPARE(value->toolTip(), QString::fromLatin1(text));
            QVERIFY(value->contentsRect().width() >= value->fontMetrics().horizontalAdvance(shown));
            QVERIFY(value->x() > caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()));
            QVERIFY(unit->x() > value->geometry().right());
            // QRect::right() is the last pixel inside the rectangle, so right() + 1 is the edge up
            // to which the unit's text may reach.
            QVERIFY(unit->x() + unit->fontMetrics().horizontalAdvance(unit->text())
                    <= unit->geometry().right() + 1);
            QVERIFY2(!value->geometry().intersects(button) && !unit->geometry().intersects(button),
                     qPrintable(QStringLiteral("%1: value ends at %2, unit at %3, the button starts at %4")
                                    .arg(shown)
                                    .arg(value->geometry().right())
                                    .arg(unit->geometry().right())
                                    .arg(button.left())));
        }
        // A short value must also take away what the long one left behind: the ellipsis, the tool
        // tip and the moved unit.
        fMain->SetDefaults();
        QCOMPARE(fMain->lbIntValue->text(), QStringLiteral("30"));
        QCOMPARE(fMain->lbIntValue->toolTip(), QString());
        QCOMPARE(fMain->lbIntValue->geometry(), QRect(192, 8, 49, 25));
        QCOMPARE(fMain->Label2->geometry(), QRect(248, 8, 33, 25));
    }

    void startAndStop_data()
    {
        QTest::addColumn<Via>("start");
        QTest::addColumn<Via>("stop");
        QTest::newRow("buttons") << Via::Button << Via::Button;
        QTest::newRow("menu") << Via::Menu << Via::Menu;
        QTest::newRow("keys") << Via::Key << Via::Key;
    }
    void startAndStop()
    {
        QFETCH(Via, start);
        QFETCH(Via, stop);
        Program program("Interval=2\r\n");
        // The key rows send Return and Escape to the message box, from where they have to reach
        // the Start and Stop buttons.
        fMain->edMessage->setFocus();
        switch (start) {
        case Via::Button:
            fMain->bFlashOK->click();
            break;
        case Via::Menu:
            fMain->Start1->trigger();
            break;
        case Via::Key:
            QTest::keyClick(fMain->edMessage, Qt::Key_Return);
            break;
        }
        QCOMPARE(state(), QStringLiteral("running"));
        QVERIFY(fMain->Timer1->isRunning());
        // The file gives seconds and the timer takes milliseconds: 2 becomes 2000.
        QCOMPARE(fMain->Timer1->interval(), 2000);
        // Enter while running does nothing: the default button is disabled.
        QTest::keyClick(fMain->edMessage, Qt::Key_Return);
        QCOMPARE(state(), QStringLiteral("running"));

        switch (stop) {
        case Via::Button:
            fMain->bFlashStop->click();
            break;
        case Via::Menu:
            fMain->Stop1->trigger();
            break;
        case Via::Key:
            QTest::keyClick(fMain->edMessage, Qt::Key_Escape);
            break;
        }
        QCOMPARE(state(), QStringLiteral("stopped"));
        // Stopping has to switch the timer off as well as the controls; a timer left enabled would
        // bring a flash after the stop.
        QVERIFY(!fMain->Timer1->enabled());
        QVERIFY(!fScreen->isVisible());
    }

    // Tab, Tab: Start has the focus; Enter with a modifier does not press it, Enter does.
    void modifiedEnterOnTheFocusedStart_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        QTest::newRow("ctrl") << int(Qt::ControlModifier);
        QTest::newRow("alt") << int(Qt::AltModifier);
    }
    void modifiedEnterOnTheFocusedStart()
    {
        QFETCH(int, modifiers);
        // 1800 seconds is half an hour, so no flash can take the focus or the screen while the
        // test runs.
        Program program("Interval=1800\r\n");
        // QApplication::focusWidget() is null as long as no window of the program is active, and
        // the keys below are sent to what it returns.
        QVERIFY(QTest::qWaitForWindowActive(fMain));
        // The focus widget is asked for again before each key, because each Tab moves the focus
        // and the next key must go to the new holder.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fMain->bFlashOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(::state(), QStringLiteral("stopped"));
        // The plain key comes last and shows that the button was ready all the time, so that it
        // was the modifier that kept the first one from pressing it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(::state(), QStringLiteral("running"));
    }

    // Alt chords act through the controls they name, at once, and never type their letter:
    // Alt+S starts when stopped and is nobody's while running.
    void altChordsTypeNothing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("stopped") << false;
        QTest::newRow("running") << true;
    }
    void altChordsTypeNothing()
    {
        QFETCH(bool, running);
        Program program("Interval=1800\r\n");
        QVERIFY(QTest::qWaitForWindowActive(fMain));
        if (running)
            fMain->bFlashOK->click();
        // Typed in both rows, so that a letter which an Alt chord adds or replaces shows up in the
        // comparison.
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        // In the stopped row Alt+S starts the cycle. In the running row it finds no taker, and
        // Alt+Z and Alt+P do not stop it, so both rows end as running.
        for (const Qt::Key key : {Qt::Key_S, Qt::Key_Z, Qt::Key_P})
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QCOMPARE(fMain->edMessage->text(), QStringLiteral("abc"));
        QCOMPARE(::state(), QStringLiteral("running"));
    }

    void startTakesTheMessageOnce()
    {
        Program program("Interval=2\r\n");
        QTest::keyClicks(fMain->edMessage, "first");
        fMain->RunCycle();
        QCOMPARE(fScreen->lfMessage->text(), QStringLiteral("first"));
        fMain->edMessage->setText("second");
        // The flash window got its text when the cycle started. A change in the edit box reaches
        // it only with the next RunCycle, as the lines below show.
        QCOMPARE(fScreen->lfMessage->text(), QStringLiteral("first"));
        fMain->StopCycle();
        fMain->RunCycle();
        QCOMPARE(fScreen->lfMessage->text(), QStringLiteral("second"));
    }

    void oversizedIntervalGivesErrorBoxAndRunningState_data()
    {
        QTest::addColumn<QByteArray>("file");
        // 2147484 seconds are 2147484000 ms, which is 353 more than the largest int, 2147483647.
        // One second less would still fit.
        QTest::newRow("overflow") << QByteArray("Interval=2147484\r\n");
        QTest::newRow("negative") << QByteArray("Interval=-1\r\n");
    }
    void oversizedIntervalGivesErrorBoxAndRunningState()
    {
        QFETCH(QByteArray, file);
        Program program(file);
        fMain->bFlashOK->click();
        QCOMPARE(program.boxes.texts.size(), 1);
        QVERIFY2(program.boxes.texts[0].contains("1000"), qPrintable(program.boxes.texts[0]));
        // The controls say running although the timer is off, so the Stop button is enabled and
        // can bring the window back to stopped.
        QCOMPARE(state(), QStringLiteral("running"));
        QVERIFY(!fMain->Timer1->enabled());
        fMain->bFlashStop->click();
        QCOMPARE(state(), QStringLiteral("stopped"));
    }

    void intervalZeroNeverFlashes()
    {
        Program program("Interval=0\r\n");
        fMain->bFlashOK->click();
        QVERIFY(program.boxes.texts.isEmpty());
        QCOMPARE(state(), QStringLiteral("running"));
        // Enabled and running are different things here: the timer is switched on, but with a
        // period of 0 it does not start counting. No box appears, since 0 is within the range that
        // the timer accepts.
        QVERIFY(fMain->Timer1->enabled());
        QVERIFY(!fMain->Timer1->isRunning());
    }

    // A settings file may hold any Duration; a flash is held no longer than the settings dialog
    // allows.
    void flashShowsTheWindowForItsDurationAndRearms_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<qint64>("heldAtLeast");
        QTest::addColumn<qint64>("heldBelow");
        // No upper bound for the short flash, so a slow machine cannot fail the row.
        QTest::newRow("in range") << 30 << qint64(30) << std::numeric_limits<qint64>::max();
        // 6000 ms in the file must be held for at least 3000 ms, yet for less than the 6000 ms it
        // asks for.
        QTest::newRow("above the maximum") << 6000 << qint64(3000) << qint64(6000);
    }
    void flashShowsTheWindowForItsDurationAndRearms()
    {
        QFETCH(int, duration);
        QFETCH(qint64, heldAtLeast);
        QFETCH(qint64, heldBelow);
        Program program("Interval=1\r\nDuration=" + QByteArray::number(duration)
                        + "\r\nMessage=\"Look\"\r\n");
        int shown = 0;
        QElapsedTimer visible;
        // Stays -1 if the window is not hidden after being shown, and the check against
        // heldAtLeast then fails.
        qint64 visibleFor = -1;
        // Watches the flash window from outside and returns false, so the window still handles its
        // own Show and Hide events.
        struct Watch : QObject {
            std::function<void(QEvent::Type)> seen;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
                    seen(e->type());
                return false;
            }
        } watch;
        // Time runs from Show to Hide. A Hide that comes before the first Show is ignored, because
        // the clock has not been started by then.
        watch.seen = [&](QEvent::Type type) {
            if (type == QEvent::Show) {
                ++shown;
                visible.start();
            } else if (shown) {
                visibleFor = visible.elapsed();
            }
        };
        fScreen->installEventFilter(&watch);
        // The wait below allows 3000 ms on top of the flash itself: one second for the Interval
        // and the rest as a margin.
        QSignalSpy ticks(fMain->Timer1, &kuvo::Timer::timeout);
        fMain->bFlashOK->click();
        // The tick is seen once the flash it started is over.
        QVERIFY(ticks.wait(3000 + int(heldAtLeast)));
        fScreen->removeEventFilter(&watch);
        QCOMPARE(shown, 1);
        QVERIFY2(visibleFor >= heldAtLeast && visibleFor < heldBelow,
                 qPrintable(QString::number(visibleFor)));
        QVERIFY(!fScreen->isVisible());
        QCOMPARE(fScreen->lfMessage->text(), QStringLiteral("Look"));
        // The timer must be counting again by the time the tick is seen, or there would be no
        // second flash.
        QVERIFY(fMain->Timer1->isRunning());
        QCOMPARE(state(), QStringLiteral("running"));
    }

    // A flash the window system does not show in time is skipped, not held for its Duration,
    // and the next one comes an Interval later.
    void unshownFlashIsSkippedAndTheCycleGoesOn()
    {
        Program program("Interval=1\r\nDuration=2000\r\n");
        // With this attribute Qt treats the widget as visible but puts nothing on the screen, so
        // the window system does not report the flash as shown.
        fScreen->setAttribute(Qt::WA_DontShowOnScreen);
        QSignalSpy ticks(fMain->Timer1, &kuvo::Timer::timeout);
        fMain->bFlashOK->click();
        QElapsedTimer between;
        QVERIFY(ticks.wait(3000));
        // Started at the first tick, so only the way to the second one is measured.
        between.start();
        QVERIFY(!fScreen->isVisible());
        QVERIFY(fMain->Timer1->isRunning());
        QVERIFY(ticks.wait(3000));
        // The next tick should come about 1000 ms after the first. A flash held for its Duration
        // would add 2000 ms and reach 3000, so 1700 separates the two cases and leaves room for
        // delays.
        QVERIFY2(between.elapsed() < 1700, qPrintable(QString::number(between.elapsed())));
        fMain->bFlashStop->click();
    }

    // A flash that fails is reported, taken down, and the next one comes an Interval later.
    void failedFlashIsReportedAndTheCycleGoesOn()
    {
        Program program("Interval=1\r\nDuration=30\r\n");
        // Throws as soon as the flash window is shown, which puts the failure in the middle of a
        // flash and not before it.
        struct Failing : QObject {
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Show)
                    throw std::runtime_error("The flash failed");
                return false;
            }
        } failing;
        fScreen->installEventFilter(&failing);
        QSignalSpy ticks(fMain->Timer1, &kuvo::Timer::timeout);
        fMain->bFlashOK->click();
        QVERIFY(ticks.wait(3000));
        // The box may come after the tick, so it is waited for and not expected at once. The text
        // in it is that of the exception with a full stop added.
        QVERIFY(QTest::qWaitFor([&] { return !program.boxes.texts.isEmpty(); }));
        QCOMPARE(program.boxes.texts, QStringList{"The flash failed."});
        QVERIFY(!fScreen->isVisible());
        QVERIFY(fMain->Timer1->isRunning());
        // The filter is still installed, so the next flash fails too; this second tick shows that
        // a failure does not end the cycle.
        QVERIFY(ticks.wait(3000));
        fScreen->removeEventFilter(&failing);
        fMain->bFlashStop->click();
    }

    void addMessage()
    {
        Program program("");
        fMain->bAddMsg->click();
        // Offers the same text once more: it is refused with a box and the list does not grow.
        fMain->bAddMsg->click();
        QCOMPARE(program.boxes.texts, QStringList{"This message already exists."});
        fMain->edMessage->setText("Hello");
        fMain->bAddMsg->click();
        fMain->edMessage->setText("hello");
        fMain->bAddMsg->click();
        // "Hello" and "hello" are both in the list, so duplicates are told apart by case.
        QCOMPARE(fMsgs->messages(), (QStringList{"", "Hello", "hello"}));
        QCOMPARE(program.boxes.texts.size(), 1);
    }

    void selectMessageFromList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("message");
        QTest::newRow("select") << QByteArray("alpha\r\nbeta\r\n") << true << "beta";
        QTest::newRow("exit leaves the message") << QByteArray("alpha\r\nbeta\r\n") << false << "typed";
        // The bytes are U+2028 in UTF-8. A message cut at the separator would arrive as "be", so
        // the row needs the whole entry to pass.
        QTest::newRow("an entry with a line separator, whole")
            << QByteArray("alpha\r\nbe\xe2\x80\xa8ta\r\n") << true << QStringLiteral("be\u2028ta");
    }
    void selectMessageFromList()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, pick);
        QFETCH(QString, message);
        Program program("", list);
        fMain->edMessage->setText("typed");
        // Set up before the click, because the click opens a modal dialog and returns only when
        // that is closed. Row 1 is the second entry; with pick false it is selected too, but the
        // dialog is left by its cancel button and "typed" has to stay.
        whenModal([&](QWidget *) {
            fMsgs->MessageList->setCurrentRow(1);
            (pick ? fMsgs->bMsgSelOK : fMsgs->bMsgSelCancel)->click();
        });
        fMain->bLoadMsg->click();
        QCOMPARE(fMain->edMessage->text(), message);
    }

    void settingsDialogAppliesOnlyOk_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("intervalLabel");
        QTest::addColumn<bool>("saveOnExit");
        QTest::newRow("ok") << true << "120" << false;
        QTest::newRow("cancel") << false << "30" << true;
    }
    void settingsDialogAppliesOnlyOk()
    {
        QFETCH(bool, ok);
        QFETCH(QString, intervalLabel);
        QFETCH(bool, saveOnExit);
        Program program("");
        whenModal([&](QWidget *) {
            // $78 is hexadecimal for 120. The label then shows 120 and not the spelling that was
            // typed, unlike a value read from the settings file.
            fSettings->edInterval->setText("$78");
            fSettings->saveOnExit->setChecked(false);
            (ok ? fSettings->bOptionsOK : fSettings->bOptionsCancel)->click();
        });
        fMain->Button1->click();
        // The cancel row makes the same two changes in the dialog, and neither the label nor the
        // flag may follow them.
        QCOMPARE(fMain->lbIntValue->text(), intervalLabel);
        QCOMPARE(fMain->SaveOnExit, saveOnExit);
    }

    // Refused values keep the dialog up with what the user typed, wherever the box was
    // dismissed from; once mended, OK applies them.
    void refusedSettingsStayForMending_data()
    {
        QTest::addColumn<Dismiss>("dismiss");
        QTest::newRow("enter") << Dismiss::Enter;
        QTest::newRow("esc") << Dismiss::Esc;
        QTest::newRow("click") << Dismiss::Click;
    }
    void refusedSettingsStayForMending()
    {
        QFETCH(Dismiss, dismiss);
        Program program("");
        // The recorder must leave the box up, since this test dismisses it itself in the way the
        // row names.
        program.boxes.dismiss = false;
        bool upAfterRefusal = false;
        // Three steps are nested here. The outer function runs when the settings dialog is up and
        // types a value that is refused; the inner one dismisses the box which Return brings up;
        // the timer then looks at the dialog and mends the value. Each one has to be set up before
        // the key that leads to it, because that key does not return until the box is gone.
        whenModal([&](QWidget *) {
            QWidget *focus = focusIn(fSettings);
            QTest::keyClicks(focus, "0");
            whenModal([&](QWidget *box) { dismissBox(box, dismiss); });
            QTest::keyClick(focus, Qt::Key_Return);
            // Put off to the next turn of the event loop, so that the dialog has finished handling
            // the refused Return before it is looked at.
            QTimer::singleShot(0, fSettings, [&] {
                // Being visible is not enough: the dialog must be the active modal window again
                // and still hold the "0" that was refused.
                upAfterRefusal = fSettings->isVisible() && QApplication::activeModalWidget() == fSettings
                                 && fSettings->edInterval->text() == "0";
                QWidget *focus = focusIn(fSettings);
                // Selects the refused text first, so that 45 replaces it and is not added to it.
                QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(focus, "45");
                QTest::keyClick(focus, Qt::Key_Return);
            });
        });
        QTest::mouseClick(fMain->Button1, Qt::LeftButton);
        // One box in all: the second Return was accepted without another refusal.
        QCOMPARE(program.boxes.texts, QStringList{"    Invalid values!    "});
        QVERIFY(upAfterRefusal);
        QVERIFY(!fSettings->isVisible());
        QCOMPARE(fMain->Interval, 45);
        QCOMPARE(fMain->lbIntValue->text(), QStringLiteral("45"));
    }

    void closingWritesTheFiles_data()
    {
        QTest::addColumn<Closing>("how");
        QTest::addColumn<bool>("saveOnExit");
        QTest::newRow("exit button") << Closing::ExitButton << true;
        QTest::newRow("menu") << Closing::Menu << true;
        QTest::newRow("close box") << Closing::CloseBox << true;
        QTest::newRow("save on exit off") << Closing::ExitButton << false;
    }
    void closingWritesTheFiles()
    {
        QFETCH(Closing, how);
        QFETCH(bool, saveOnExit);
        Program program(saveOnExit ? "Interval=5\r\n" : "SaveSettings=false\r\n", "b\r\na\r\n");
        // Kept for the row with saving switched off, where the settings file must come out byte
        // for byte as it was.
        const QByteArray settingsBefore = readBytes("dreb.ini");
        fMain->edMessage->setText("new");
        fMain->bAddMsg->click();
        QSignalSpy closed(fMain, &kuvo::FormWindow::closed);
        switch (how) {
        case Closing::ExitButton:
            fMain->bFlashClose->click();
            break;
        case Closing::Menu:
            fMain->Exit1->trigger();
            break;
        case Closing::CloseBox:
            fMain->close();
            break;
        }
        // Each way of closing must lead to one closed signal, not to none and not to a second one
        // by a detour.
        QCOMPARE(closed.size(), 1);
        // The file held b before a and is written back sorted with the new entry. This holds in
        // the row with saving switched off too: that flag concerns the settings and not the list.
        QCOMPARE(readBytes("messages.txt"), QByteArray("a\r\nb\r\nnew\r\n"));
        if (saveOnExit)
            QVERIFY(readBytes("dreb.ini").contains("Message=\"new\"\r\nInterval=5\r\n"));
        else
            QCOMPARE(readBytes("dreb.ini"), settingsBefore);
    }

    // A file that could not be read whole is not known, so closing never replaces it: it stays
    // as it was, and what the run would have written goes beside it, the list added to what
    // an earlier run put there. Here the reading fails even for root.
    void unreadFileIsKeptAtTheClose_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Closing>("how");
        QTest::newRow("list, exit button") << "messages.txt" << Closing::ExitButton;
        QTest::newRow("list, close box") << "messages.txt" << Closing::CloseBox;
        QTest::newRow("settings, exit button") << "dreb.ini" << Closing::ExitButton;
        QTest::newRow("settings, close box") << "dreb.ini" << Closing::CloseBox;
    }
    void unreadFileIsKeptAtTheClose()
    {
        QFETCH(QString, file);
        QFETCH(Closing, how);
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        // A QVERIFY or QCOMPARE that fails returns from the function at once, so the folder is
        // left by a guard and not by a last statement.
        const auto restore = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
        writeBytes("dreb.ini", "Interval=5\r\n");
        writeBytes("messages.txt", "a\r\n");
        // Stands for what an earlier run left, to show that the list is added to it and does not
        // replace it.
        writeBytes("messages.txt.new", "earlier\r\n");
        // Reading /proc/self/mem from its start fails because nothing is mapped at that address.
        // The link has to be there before the windows are made, which is why Program is not used.
        QVERIFY(QFile::remove(file) && QFile::link("/proc/self/mem", file));
        BoxRecorder boxes;
        {
            Windows windows;
            QVERIFY(QTest::qWaitFor([] { return fMsgs != nullptr; }));
            fMsgs->waitUntilLoaded();
            fMain->edMessage->setText("added");
            fMain->bAddMsg->click();
            QSignalSpy closed(fMain, &kuvo::FormWindow::closed);
            if (how == Closing::ExitButton)
                fMain->bFlashClose->click();
            else
                fMain->close();
            QCOMPARE(closed.size(), 1);
        }
        // The only box is that of the failed read; closing brings no other.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].startsWith("Cannot read \"" + dir.filePath(file) + "\": "),
                 qPrintable(boxes.texts[0]));
        // The link must still point where it did. A save that replaced the file would have put a
        // regular one in its place.
        QCOMPARE(QFileInfo(file).symLinkTarget(), QStringLiteral("/proc/self/mem"));
        if (file == "messages.txt") {
            // Only "added" is new here: the list could not be read, so the program knows no older
            // entries to write.
            QCOMPARE(readBytes("messages.txt.new"), QByteArray("earlier\r\nadded\r\n"));
            QVERIFY(readBytes("dreb.ini").contains("Message=\"added\"\r\nInterval=5\r\n"));
        } else {
            // Interval is 30, the default, and not the 5 of the file, since the settings were not
            // read.
            QVERIFY2(readBytes("dreb.ini.new").contains("Message=\"added\"\r\nInterval=30\r\n"),
                     readBytes("dreb.ini.new"));
            // The fault of one file does not touch the other: the list was read, so it is saved
            // under its own name.
            QCOMPARE(readBytes("messages.txt"), QByteArray("a\r\nadded\r\n"));
        }
    }

    // The working directory follows its folder when it is renamed, and so do the files.
    void renamedFolderIsSavedTo()
    {
        Program program("Interval=5\r\n", "a\r\n");
        const QString moved = program.dir.path() + "-moved";
        // The new path is not the one QTemporaryDir knows, so the test has to remove the folder
        // itself.
        const auto cleanup = qScopeGuard([&] { QDir(moved).removeRecursively(); });
        QVERIFY(QDir().rename(program.dir.path(), moved));
        fMain->edMessage->setText("new");
        QSignalSpy closed(fMain, &kuvo::FormWindow::closed);
        fMain->close();
        QCOMPARE(program.boxes.texts, QStringList());
        QCOMPARE(closed.size(), 1);
        // The edited message was not added to the list, so the list is written as it was read.
        QCOMPARE(readBytes(moved + "/messages.txt"), QByteArray("a\r\n"));
        QVERIFY(readBytes(moved + "/dreb.ini").contains("Message=\"new\"\r\nInterval=5\r\n"));
        // Saving must not bring the old folder back to life under its former path.
        QVERIFY(!QFileInfo::exists(program.dir.path()));
    }

    // Each failure shows the error box naming the file and keeps the window open; once the
    // cause is gone, closing again saves.
    // The box of a failed read at start-up comes once the main window is up, and belongs to
    // it, as a box or dialog opened from a window does; every window carries the icon name.
    void boxesBelongToTheirWindow()
    {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        auto restore = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
        writeBytes("dreb.ini", "Interval=5\r\n");
        // A FIFO exists under the right name but is no regular file. Opening one for reading can
        // block until a writer comes, so the program has to turn it down with a box and not wait
        // for data.
        QCOMPARE(mkfifo("messages.txt", 0600), 0);
        struct Seen {
            QString text;
            QWindow *owner = nullptr;
            QString iconName;
        };
        QList<Seen> seen;
        // Everything is read from the window before its button is clicked, because the click
        // dismisses it.
        const auto record = [&seen](QWidget *window) {
            seen.append(
                {boxText(window), window->windowHandle()->transientParent(), window->windowIconText()});
            clickButton(window);
        };
        whenModal(record);
        Windows windows;
        // The list is read on a thread of its own; its box comes once the reading has ended.
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text,
                 "Cannot read \"" + dir.filePath("messages.txt") + "\": it is not a regular file.");
        // The transient parent is what tells a window manager which window a box belongs to and
        // has to stay above.
        QCOMPARE(seen[0].owner, fMain->windowHandle());
        QCOMPARE(seen[0].iconName, QStringLiteral("KUVO"));
        QCOMPARE(fMain->windowIconText(), QStringLiteral("KUVO"));

        // Set up anew for the About box. Its trigger returns only after the box is dismissed, so
        // the count below can be compared without waiting.
        whenModal(record);
        fMain->About1->trigger();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].owner, fMain->windowHandle());
        QCOMPARE(seen[1].iconName, QStringLiteral("KUVO"));
    }

    void failedWriteKeepsTheWindowOpen_data()
    {
        QTest::addColumn<WriteFault>("fault");
        QTest::addColumn<QString>("file");
        QTest::newRow("folder where the list goes") << WriteFault::Folder << "messages.txt";
        QTest::newRow("list linked to a full device") << WriteFault::FullDevice << "messages.txt";
        QTest::newRow("folder removed meanwhile") << WriteFault::FolderRemoved << "messages.txt";
        QTest::newRow("folder where the settings go") << WriteFault::Folder << "dreb.ini";
    }
    void failedWriteKeepsTheWindowOpen()
    {
        QFETCH(WriteFault, fault);
        QFETCH(QString, file);
        Program program("Interval=5\r\n", "a\r\n");
        // Noted while the folder still exists; once it is removed, the current path can no longer
        // be relied on.
        const QString folder = QDir::currentPath();
        // Makes room for what the fault puts under the same name.
        QFile::remove(file);
        switch (fault) {
        case WriteFault::Folder:
            QVERIFY(QDir().mkdir(file));
            break;
        case WriteFault::FullDevice:
            // Every write to /dev/full fails for want of space, although opening it succeeds.
            QVERIFY(QFile::link("/dev/full", file));
            break;
        case WriteFault::FolderRemoved:
            QVERIFY(QDir(folder).removeRecursively());
            break;
        }

        QSignalSpy closed(fMain, &kuvo::FormWindow::closed);
        fMain->close();
        // The close was refused: no signal, the window still there, and one box with the full path
        // of the file.
        QCOMPARE(closed.size(), 0);
        QVERIFY(fMain->isVisible());
        QCOMPARE(program.boxes.texts.size(), 1);
        const QString box = program.boxes.texts[0];
        QVERIFY2(box.startsWith("Cannot write \"" + folder + "/" + file + "\": "), qPrintable(box));
        // Saving must not have put a regular file in place of the device the link points to.
        if (fault == WriteFault::FullDevice)
            QVERIFY(!QFileInfo("/dev/full").isFile());
        // When it is the settings that fail, the list must still be whole on the disk.
        if (file == "dreb.ini")
            QCOMPARE(readBytes(folder + "/messages.txt"), QByteArray("a\r\n"));

        // Takes the cause away again, each fault in its own way, so that the second close can
        // succeed.
        switch (fault) {
        case WriteFault::Folder:
            QVERIFY(QDir(folder).rmdir(file));
            break;
        case WriteFault::FullDevice:
            QVERIFY(QFile::remove(folder + "/" + file));
            break;
        case WriteFault::FolderRemoved:
            // This is a new folder under the old path, while the working directory of the process
            // still refers to the removed one. The save has to find its way by the path, and the
            // checks below use the path too.
            QVERIFY(QDir().mkpath(folder));
            break;
        }
        fMain->close();
        // The spy has counted since before the first attempt, so 1 means that only the second
        // close went through.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(readBytes(folder + "/messages.txt"), QByteArray("a\r\n"));
        QVERIFY(readBytes(folder + "/dreb.ini").contains("Interval=5\r\n"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_tfmain.moc"
