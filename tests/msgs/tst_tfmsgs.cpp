/*
 * Drives the Messages window through its buttons, keys and mouse, and checks the entries it holds,
 * the file it writes and the result it ends with. A test that needs entries writes the file first,
 * because the window starts reading it when constructed. Where the window must run modally, a
 * callback is handed to whenModal() before ShowModal() is called; the callback acts on the open
 * window and ends it, and the result is checked once ShowModal() has returned. Tests that edit
 * also point the global fMsgEdit at a dialog of their own. All tests share one temporary directory
 * as the current directory.
 */
#include "tfmsgedit.h"
#include "tfmsgs.h"

#include "application.h"
#include "support/files.h"
#include "support/modal.h"
#include "textfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The main window's input limit, which the Messages window is given.
constexpr int MessageLimit = 80;

namespace {
// How the window is left without a pick.
enum class Leaving { ExitButton, Esc, CloseBox };
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot it is named after, which then runs once per row.
class TestMessagesWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. The default locale is fixed to English so that the expected
    // orders do not depend on the machine, and the current directory is moved so that the relative
    // file name falls into the temporary directory.
    void initTestCase()
    {
        kuvo::initApplication();
        QLocale::setDefault(QLocale(QLocale::English));
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
    }
    // Runs before each test and each data row, so no row sees the entries of the one before. The
    // result is ignored because the file is often not there. For a symbolic link, as
    // unreadableFileShowsErrorBox() makes, this removes the link and not its target.
    void init() { QFile::remove(MessagesFileName); }

    // Each row gives the bytes on disk, the entries read from them and the bytes written back. The
    // last two differ from the first where reading sorts, cuts or changes line ends.
    void loadsAndSavesTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("saved");

        QTest::newRow("sorted on reading")
            << QByteArray("pear\r\nApple\r\nfig\r\n") << QStringList{"Apple", "fig", "pear"}
            << QByteArray("Apple\r\nfig\r\npear\r\n");
        // The cut happens on reading, so saving writes 80 characters and the other 20 are gone
        // from the file too.
        QTest::newRow("100 characters cut to 80")
            << QByteArray(100, 'x') + "\r\n"
            << QStringList{QString(80, 'x')} << QByteArray(80, 'x') + "\r\n";
        // No bytes mean no entries, not one empty entry, and saving writes no line end.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QByteArray();
        // The last line end closes a line of its own with nothing in it. That empty entry sorts
        // first, so the saved file begins with a bare line end.
        QTest::newRow("ends with an empty line: empty entry on top")
            << QByteArray("b\r\na\r\n\r\n") << QStringList{"", "a", "b"} << QByteArray("\r\na\r\nb\r\n");
        QTest::newRow("lf line ends")
            << QByteArray("one\ntwo\n") << QStringList{"one", "two"} << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("duplicates") << QByteArray("a\r\na\r\n") << QStringList{"a", "a"}
                                    << QByteArray("a\r\na\r\n");
        // The byte E9 followed by a line end is not valid UTF-8. It has to be read as é and
        // written back as the same single byte, not as the two that UTF-8 would take.
        QTest::newRow("windows-1252 comes back as it was")
            << QByteArray("caf\xE9\r\n") << QStringList{QString::fromUtf8("café")}
            << QByteArray("caf\xE9\r\n");
    }
    void loadsAndSavesTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, saved);
        writeBytes(MessagesFileName, file);
        TfMsgs msgs(MessageLimit);
        // Asking for the messages first makes sure the load is complete before the model's rows
        // are counted.
        QCOMPARE(msgs.messages(), entries);
        QCOMPARE(msgs.MessageList->model()->rowCount(), entries.size());
        msgs.SaveMessages();
        QCOMPARE(readBytes(MessagesFileName), saved);
    }

    // The file is read on a thread of its own; whatever uses the list first has it whole.
    void everyUseHasTheWholeFile_data()
    {
        QTest::addColumn<QString>("use");
        for (const char *use : {"save", "exists", "add", "show"})
            QTest::newRow(use) << use;
    }
    void everyUseHasTheWholeFile()
    {
        QFETCH(QString, use);
        QByteArray file;
        // Enough lines that reading is unlikely to be over by the time the constructor returns, so
        // a use that did not wait would find entries missing.
        for (int i = 0; i < 20'000; ++i)
            file += "entry " + QByteArray::number(i) + "\r\n";
        writeBytes(MessagesFileName, file);
        TfMsgs msgs(MessageLimit);
        if (use == "save") {
            msgs.SaveMessages();
            // Saving may put the lines in another order, but none is cut and the line ends stay
            // two bytes, so the total size must match.
            QCOMPARE(readBytes(MessagesFileName).size(), file.size());
        } else if (use == "exists") {
            // This is the last line of the file, so it is found only if the reading got to the
            // end.
            QVERIFY(msgs.MessageExists("entry 19999"));
        } else if (use == "add") {
            msgs.AddMessage("new");
            // The 20,000 entries read and the new one: adding must neither come before the load
            // and be lost, nor replace what was loaded.
            QCOMPARE(msgs.messages().size(), 20'001);
        } else {
            msgs.show();
            QCOMPARE(msgs.MessageList->model()->rowCount(), 20'000);
        }
    }

    void missingFileGivesEmptyListWithoutMessage()
    {
        // Set up before the window, so that a box shown during construction is recorded as well.
        BoxRecorder boxes;
        TfMsgs msgs(MessageLimit);
        QVERIFY(msgs.messages().isEmpty());
        QCOMPARE(msgs.MessageFile, MessagesFileName);
        // A box would have been answered inside the constructor.
        QVERIFY(boxes.texts.isEmpty());
    }

    void unreadableFileShowsErrorBox()
    {
        // A regular file whose reading fails even for root: address 0 of our own memory.
        QVERIFY(QFile::link("/proc/self/mem", MessagesFileName));
        // The recorder has to exist before the window does. The count is compared only after
        // messages() has waited for the reading, and it must be exactly one: the failure is told
        // once, not again at each use.
        BoxRecorder boxes;
        TfMsgs msgs(MessageLimit);
        QVERIFY(msgs.messages().isEmpty());
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].startsWith("Cannot read \"") && boxes.texts[0].contains("messages.txt\""),
                 qPrintable(boxes.texts[0]));
    }

    void selectNeedsASelection()
    {
        writeBytes(MessagesFileName, "a\r\nb\r\n");
        TfMsgs msgs(MessageLimit);
        // The callback is set before ShowModal(), which blocks until the window ends. Select is
        // clicked with no entry current, and the timer gives the event loop 10 ms in which a
        // wrongly accepted click would close the window. Only then is row 1, "b", made current and
        // picked with Return.
        whenModal([&](QWidget *) {
            msgs.bMsgSelOK->click();
            QTimer::singleShot(10, &msgs, [&] {
                QVERIFY(msgs.isVisible());
                msgs.MessageList->setCurrentRow(1);
                QTest::keyClick(msgs.MessageList, Qt::Key_Return);
            });
        });
        QCOMPARE(msgs.ShowModal(), int(kuvo::mrOk));
        QCOMPARE(msgs.SelectedMessage(), std::optional<QString>("b"));
    }

    // The list has the focus when the window opens, with no entry current; Home and End go to
    // the first and the last entry.
    void firstKeyInTheListPicks_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("picked");
        QTest::newRow("down") << QList<int>{Qt::Key_Down} << "a";
        QTest::newRow("up") << QList<int>{Qt::Key_Up} << "a";
        QTest::newRow("home") << QList<int>{Qt::Key_Home} << "a";
        QTest::newRow("end") << QList<int>{Qt::Key_End} << "c";
        // As in a list, not along a row of a table.
        QTest::newRow("down down home") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Home} << "a";
        QTest::newRow("down end") << QList<int>{Qt::Key_Down, Qt::Key_End} << "c";
        // End goes to "c" in row 2, Up to "b" in row 1.
        QTest::newRow("end up") << QList<int>{Qt::Key_End, Qt::Key_Up} << "b";
    }
    void firstKeyInTheListPicks()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, picked);
        writeBytes(MessagesFileName, "a\r\nb\r\nc\r\n");
        TfMsgs msgs(MessageLimit);
        // Stays null if the callback never runs, so the comparison after ShowModal() fails instead
        // of passing by accident.
        QWidget *focused = nullptr;
        whenModal([&](QWidget *window) {
            // The window is activated, and its list focused, some events after it comes up.
            focused = focusIn(window);
            // Without the focus in the list the keys would prove nothing. The window is closed so
            // that ShowModal() returns, and the comparison of the focused widget below reports the
            // failure.
            if (focused != msgs.MessageList) {
                msgs.close();
                return;
            }
            for (const int key : keys)
                QTest::keyClick(focused, Qt::Key(key));
            QTest::keyClick(focused, Qt::Key_Return);
        });
        const int result = msgs.ShowModal();
        QCOMPARE(focused, msgs.MessageList);
        QCOMPARE(result, int(kuvo::mrOk));
        QCOMPARE(msgs.SelectedMessage(), std::optional<QString>(picked));
    }

    // A list box takes no Tab for itself: Tab goes on to Select, Shift+Tab back to Edit.
    void tabLeavesTheList_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("next");
        QTest::newRow("tab") << int(Qt::NoModifier) << "&Select";
        QTest::newRow("shift+tab") << int(Qt::ShiftModifier) << "&Edit";
    }
    void tabLeavesTheList()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, next);
        writeBytes(MessagesFileName, "a\r\nb\r\n");
        TfMsgs msgs(MessageLimit);
        QString focused;
        whenModal([&](QWidget *window) {
            if (QWidget *list = focusIn(window))
                QTest::keyClick(list, Qt::Key_Down);
            // The focused widget is asked for again after the key, since Tab has moved the focus
            // by then. If it is not a button, the text stays empty and matches neither row.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
            if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
                focused = button->text();
            msgs.close();
        });
        msgs.ShowModal();
        QCOMPARE(focused, next);
    }

    void doubleClickOnAnEntryPicksIt()
    {
        writeBytes(MessagesFileName, "a\r\nb\r\n");
        TfMsgs msgs(MessageLimit);
        whenModal([&](QWidget *) {
            // visualRect() gives viewport coordinates, so the mouse events go to the viewport and
            // not to the list itself.
            const QRect second = msgs.MessageList->visualRect(msgs.MessageList->model()->index(1, 0));
            QTest::mouseClick(msgs.MessageList->viewport(), Qt::LeftButton, {}, second.center());
            QTest::mouseDClick(msgs.MessageList->viewport(), Qt::LeftButton, {}, second.center());
        });
        QCOMPARE(msgs.ShowModal(), int(kuvo::mrOk));
        QCOMPARE(msgs.SelectedMessage(), std::optional<QString>("b"));
    }

    // The list's double-click ends the window with OK whenever an entry is selected, also
    // when it falls beside the entries.
    void doubleClickBesideTheEntriesPicksTheSelected()
    {
        writeBytes(MessagesFileName, "a\r\nb\r\n");
        TfMsgs msgs(MessageLimit);
        whenModal([&](QWidget *) {
            const QRect second = msgs.MessageList->visualRect(msgs.MessageList->model()->index(1, 0));
            QTest::mouseClick(msgs.MessageList->viewport(), Qt::LeftButton, {}, second.center());
            // With two entries, 60 pixels below the middle of the second is meant to be the blank
            // area under the list's last row. The click before it has already selected "b".
            QTest::mouseDClick(msgs.MessageList->viewport(), Qt::LeftButton, {},
                               second.center() + QPoint(0, 60));
            // Ends the window if the double-click did not, so that the test fails on the result
            // instead of hanging in ShowModal().
            QTimer::singleShot(10, &msgs, [&] { msgs.close(); });
        });
        QCOMPARE(msgs.ShowModal(), int(kuvo::mrOk));
        QCOMPARE(msgs.SelectedMessage(), std::optional<QString>("b"));
    }

    void exitAndEscCancel_data()
    {
        QTest::addColumn<Leaving>("how");
        QTest::newRow("exit button") << Leaving::ExitButton;
        QTest::newRow("esc") << Leaving::Esc;
        QTest::newRow("close box") << Leaving::CloseBox;
    }
    void exitAndEscCancel()
    {
        QFETCH(Leaving, how);
        writeBytes(MessagesFileName, "a\r\n");
        TfMsgs msgs(MessageLimit);
        whenModal([&](QWidget *) {
            // An entry is current, so a way of leaving that wrongly picked it would have something
            // to pick.
            msgs.MessageList->setCurrentRow(0);
            switch (how) {
            case Leaving::ExitButton:
                msgs.bMsgSelCancel->click();
                break;
            case Leaving::Esc:
                QTest::keyClick(msgs.MessageList, Qt::Key_Escape);
                break;
            case Leaving::CloseBox:
                msgs.close();
                break;
            }
        });
        QCOMPARE(msgs.ShowModal(), int(kuvo::mrCancel));
    }

    void deleteLeavesNothingSelected()
    {
        writeBytes(MessagesFileName, "a\r\nb\r\n");
        TfMsgs msgs(MessageLimit);
        // The row can be made current only once the entries are in the list.
        msgs.waitUntilLoaded();
        msgs.MessageList->setCurrentRow(0);
        msgs.bMsgDelete->click();
        QCOMPARE(msgs.messages(), QStringList{"b"});
        QCOMPARE(msgs.SelectedMessage(), std::nullopt);
        // Nothing is selected after the first delete, so this second click must leave "b" alone.
        // Were the selection to pass to the next entry, a double click on Delete would take two.
        msgs.bMsgDelete->click();
        QCOMPARE(msgs.messages(), QStringList{"b"});
        msgs.MessageList->setCurrentRow(0);
        msgs.bMsgDelete->click();
        QVERIFY(msgs.messages().isEmpty());
        QCOMPARE(msgs.MessageList->model()->rowCount(), 0);
    }

    // After a delete the user goes on from where the entry was: the list stays scrolled there,
    // and Down picks the entry that took its place.
    void deleteKeepsThePlace()
    {
        QByteArray lines;
        // The entries run from "100" to "139", all three digits long, so their text order is also
        // their numeric order.
        for (int i = 0; i < 40; ++i)
            lines += QByteArray::number(100 + i) + "\r\n";
        writeBytes(MessagesFileName, lines);
        TfMsgs msgs(MessageLimit);
        int scrolled = -1;
        int scrolledAfter = -1;
        whenModal([&](QWidget *window) {
            QWidget *list = focusIn(window);
            if (list != msgs.MessageList) {
                msgs.close();
                return;
            }
            // End goes to "139" and five times Up to "134", the entry that is deleted. "135" moves
            // into its row, and Down must pick that one, not "136" or the first entry.
            QTest::keyClick(list, Qt::Key_End);
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(list, Qt::Key_Up);
            scrolled = msgs.MessageList->verticalScrollBar()->value();
            msgs.bMsgDelete->click();
            scrolledAfter = msgs.MessageList->verticalScrollBar()->value();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QCOMPARE(msgs.ShowModal(), int(kuvo::mrOk));
        // Shows that the list was scrolled at all; in a list that fits its window the next
        // comparison would hold for any behaviour. The starting value of -1 fails here if the
        // callback gave up early.
        QVERIFY(scrolled > 0);
        QCOMPARE(scrolledAfter, scrolled);
        QCOMPARE(msgs.SelectedMessage(), std::optional<QString>("135"));
        QVERIFY(!msgs.messages().contains("134"));
    }

    void editReplacesInPlace_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        // "zzz" would sort after "c", so finding it in the middle shows that an edit does not sort
        // the list again.
        QTest::newRow("ok keeps the place") << true << "zzz" << QStringList{"a", "zzz", "c"};
        QTest::newRow("ok cuts to 80") << true << QString(90, 'q') << QStringList{"a", QString(80, 'q'), "c"};
        QTest::newRow("cancel changes nothing") << false << "zzz" << QStringList{"a", "b", "c"};
    }
    void editReplacesInPlace()
    {
        QFETCH(bool, ok);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        writeBytes(MessagesFileName, "a\r\nb\r\nc\r\n");
        TfMsgs msgs(MessageLimit);
        TfMsgEdit edit;
        // The Edit button opens the dialog this global points to. The dialog is local to the test,
        // so the pointer is cleared before the function ends and never outlives it.
        fMsgEdit = &edit;
        msgs.waitUntilLoaded();
        msgs.MessageList->setCurrentRow(1);
        whenModal([&](QWidget *) {
            QCOMPARE(edit.msgEditField->text(), QStringLiteral("b"));
            edit.msgEditField->setText(typed);
            QTest::keyClick(edit.msgEditField, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        msgs.bMsgEdit->click();
        fMsgEdit = nullptr;
        QCOMPARE(msgs.messages(), after);
        // The model is checked besides messages(), so that the row shown and the entry held agree.
        // The edited entry also has to stay selected.
        QCOMPARE(msgs.MessageList->model()->index(1, 0).data().toString(), after[1]);
        QCOMPARE(msgs.SelectedMessage(), std::optional<QString>(after[1]));
    }

    // The field's text is selected when the dialog comes up, so typing replaces it.
    void typingReplacesTheEditedEntry()
    {
        writeBytes(MessagesFileName, "a\r\nb\r\n");
        TfMsgs msgs(MessageLimit);
        TfMsgEdit edit;
        fMsgEdit = &edit;
        msgs.show();
        // Keyboard focus inside the dialog is what this test is about, and that needs a window
        // that is really active.
        QVERIFY(QTest::qWaitForWindowActive(&msgs));
        // The same dialog is used twice, so the text has to be selected each time it opens, not
        // just the first. Without the selection the typed letters would join the old text instead
        // of replacing it.
        for (const int row : {1, 0}) {
            msgs.MessageList->setCurrentRow(row);
            whenModal([&](QWidget *) {
                QWidget *focus = focusIn(&edit);
                QTest::keyClicks(focus, "zebra");
                QTest::keyClick(focus, Qt::Key_Return);
            });
            msgs.bMsgEdit->click();
        }
        fMsgEdit = nullptr;
        QCOMPARE(msgs.messages(), (QStringList{"zebra", "zebra"}));
    }

private:
    // Lives as long as the test object, so the current directory exists through all tests; the
    // directory is deleted with it.
    QTemporaryDir dir;
};

// Creates the QApplication that widgets need before the tests run.
QTEST_MAIN(TestMessagesWindow)
#include "tst_tfmsgs.moc"
