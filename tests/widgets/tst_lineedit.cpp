/*
 * Types, pastes, tabs and clicks into real edit boxes and checks the text or selection that
 * results. The limit and the cut at a line break are tested with SingleLineValidator, mostly on a
 * plain QLineEdit, where the validator alone must bring them about. Selecting on focus, ignoring
 * Alt chords and keeping breaks the program put in are tested on kuvo::LineEdit. Pasting goes
 * through the application's clipboard, so a test sets it right before it pastes.
 */
#include "lineedit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {
// How the box gets the focus: its window shown with the focus in it, or shown again after
// another window had it, Tab or Shift+Tab from a neighbour, the program, a click, or its
// window activated again.
enum class Focusing { Shown, ShownAgain, Tab, Backtab, Program, Click, Reactivated };
} // namespace

// Runs without kuvo::initApplication: what is checked here must not depend on that setup.
class TestLineText : public QObject {
    Q_OBJECT
private slots:
    // Typing and pasting into a real edit box, as the user does.
    void editBox_data()
    {
        // The limit applies to the whole text after the edit, not to the pasted part.
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("after");

        QTest::newRow("plain paste") << "ab" << 1 << "XY" << 80 << "aXYb";
        // The break ends what is pasted, not the text of the box: "Z" is dropped, while the "b"
        // behind the cursor stays.
        QTest::newRow("paste up to the line break") << "ab" << 1 << "XY\nZ" << 80 << "aXYb";
        QTest::newRow("paste of crlf text") << "" << 0 << "one\r\ntwo" << 80 << "one";
        QTest::newRow("paste stops at eof mark") << "" << 0 << "one\x1Atwo" << 80 << "one";
        QTest::newRow("paste starting with a break") << "ab" << 2 << "\nZ" << 80 << "ab";
        // Three of five places are taken, so two of the four pasted characters go in.
        QTest::newRow("paste cut to what fits") << "abc" << 3 << "1234" << 5 << "abc12";
        QTest::newRow("paste into the middle, cut") << "abc" << 1 << "1234" << 5 << "a12bc";
        // The limit counts whole characters, not UTF-16 units: "abc" and one emoji make 4 and fit,
        // though they take 5 units. The second emoji is left out whole.
        QTest::newRow("astral paste never split")
            << "abc" << 3 << QString::fromUtf8("😀😀") << 4 << QString::fromUtf8("abc😀");
        QTest::newRow("full box takes nothing") << "abcde" << 5 << "x" << 5 << "abcde";
    }
    void editBox()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(int, limit);
        QFETCH(QString, after);

        QLineEdit edit;
        // setValidator does not take ownership; the box as parent deletes the validator.
        edit.setValidator(new kuvo::SingleLineValidator(limit, &edit));
        edit.setText(before);
        edit.setCursorPosition(cursor);
        QApplication::clipboard()->setText(pasted);
        // Pastes by the platform's key, so the text takes the same way in as a user's paste.
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(edit.text(), after);
    }

    // Text the program takes in goes in whole, its line breaks too; what is typed and pasted
    // after it still stops at a break, and leaves the breaks already there.
    void textTakenInKeepsItsBreaks_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("line separator") << QStringLiteral("abc\u2028def");
        QTest::newRow("paragraph separator") << QStringLiteral("abc\u2029def");
        QTest::newRow("line feed") << QStringLiteral("abc\ndef");
    }
    void textTakenInKeepsItsBreaks()
    {
        QFETCH(QString, taken);
        kuvo::LineEdit edit;
        edit.setValidator(new kuvo::SingleLineValidator(80, &edit));
        edit.setText(taken);
        QCOMPARE(edit.text(), taken);
        edit.setCursorPosition(1);
        QTest::keyClicks(&edit, "x");
        // Moves to the end without selecting; a selection would be replaced by the paste.
        edit.end(false);
        QApplication::clipboard()->setText(QStringLiteral("y\u2029z"));
        QTest::keySequence(&edit, QKeySequence::Paste);
        // For "abc\ndef" this is "axbc\ndefy": x typed after the first letter, y pasted at the
        // end, z cut off by its separator and the old break still in place.
        QCOMPARE(edit.text(), taken.first(1) + "x" + taken.sliced(1) + "y");
    }

    void typingStopsAtTheLimit()
    {
        QLineEdit edit;
        edit.setValidator(new kuvo::SingleLineValidator(80, &edit));
        // Five keys more than fit: the surplus is dropped and the first 80 stay.
        QTest::keyClicks(&edit, QString(85, 'k'));
        QCOMPARE(edit.text(), QString(80, 'k'));
    }

    void unlimitedStillOneLine()
    {
        QLineEdit edit;
        // A limit of 0 stands for no limit on the length; the cut at the line break still applies.
        edit.setValidator(new kuvo::SingleLineValidator(0, &edit));
        QApplication::clipboard()->setText(QString(200, 'y') + "\nnext");
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(edit.text(), QString(200, 'y'));
    }

    void focusSelectsTheText_data()
    {
        QTest::addColumn<Focusing>("how");
        QTest::addColumn<bool>("autoSelect");
        QTest::addColumn<bool>("selected");
        QTest::newRow("window shown with the focus in it") << Focusing::Shown << true << true;
        QTest::newRow("window shown again") << Focusing::ShownAgain << true << true;
        QTest::newRow("tab") << Focusing::Tab << true << true;
        QTest::newRow("backtab") << Focusing::Backtab << true << true;
        QTest::newRow("moved there by the program") << Focusing::Program << true << true;
        QTest::newRow("a click places the caret") << Focusing::Click << true << false;
        // Coming back from another window must leave the caret and selection as the user had them.
        QTest::newRow("window merely activated again") << Focusing::Reactivated << true << false;
        QTest::newRow("exempt box, window shown") << Focusing::Shown << false << false;
        QTest::newRow("exempt box, tab") << Focusing::Tab << false << false;
    }
    void focusSelectsTheText()
    {
        QFETCH(Focusing, how);
        QFETCH(bool, autoSelect);
        QFETCH(bool, selected);

        QWidget form;
        // Tab order follows the order of creation: before, edit, after. That makes the box the
        // next stop for Tab from the first and for Backtab from the last.
        auto *before = new QLineEdit(&form);
        auto *edit = new kuvo::LineEdit(QStringLiteral("30"), &form);
        auto *after = new QLineEdit(&form);
        // A fixed place and size, so that the click at (60, 12) further down lands inside the box.
        edit->setGeometry(0, 30, 100, 24);
        after->move(0, 60);
        edit->setAutoSelect(autoSelect);
        // The focus is chosen before the window is shown, so it arrives with the showing itself.
        // Waits for the active window first, since without it no widget has the focus.
        const auto showWithFocusIn = [&form](QWidget *focus) {
            focus->setFocus();
            form.show();
            form.activateWindow();
            return QTest::qWaitForWindowActive(&form)
                   && QTest::qWaitFor([focus] { return focus->hasFocus(); });
        };
        // In the other cases the neighbour has the focus first, so that the box gains it by the
        // step under test.
        const bool startsInTheBox =
            how == Focusing::Shown || how == Focusing::ShownAgain || how == Focusing::Reactivated;
        QVERIFY(showWithFocusIn(startsInTheBox ? edit : before));
        switch (how) {
        case Focusing::Shown:
            break;
        case Focusing::ShownAgain: {
            // Clears the selection of the first showing, so that one found at the end must come
            // from the second.
            edit->deselect();
            form.hide();
            QWidget other;
            other.show();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(showWithFocusIn(edit));
            break;
        }
        case Focusing::Tab:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            break;
        case Focusing::Backtab:
            after->setFocus();
            // Shift+Tab reaches a widget as Key_Backtab with Shift held.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Focusing::Program:
            edit->setFocus();
            break;
        case Focusing::Click:
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(60, 12));
            break;
        case Focusing::Reactivated: {
            // Without this the selection from the first showing would still be there and look like
            // a new one.
            edit->deselect();
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            break;
        }
        }
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->hasSelectedText(), selected);
        if (selected)
            QCOMPARE(edit->selectedText(), QStringLiteral("30"));
    }

    // The letter of an Alt chord that no control takes is not typed; other chords still edit.
    void altChordTypesNothing()
    {
        QWidget form;
        auto *edit = new kuvo::LineEdit(&form);
        edit->setFocus();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClicks(edit, "abc");
        // Sent to whichever widget has the focus, as from a keyboard, so a chord that moved the
        // focus would also spoil the edits below.
        for (const Qt::Key key : {Qt::Key_S, Qt::Key_Z, Qt::Key_P, Qt::Key_1, Qt::Key_Space})
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        // Backspace has left "ab"; Ctrl+A selects it and "x" replaces it. A chord that stopped
        // editing would leave a longer text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "x");
        QCOMPARE(edit->text(), QStringLiteral("x"));
    }

    void noSelectionOnTabFocus()
    {
        QWidget form;
        auto *first = new QLineEdit(&form);
        auto *edit = new kuvo::LineEdit(QStringLiteral("kept"), &form);
        // Set before the focus arrives, as it governs what happens on gaining it.
        edit->setAutoSelect(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(edit->hasFocus());
        QVERIFY(!edit->hasSelectedText());
    }
};

QTEST_MAIN(TestLineText)
#include "tst_lineedit.moc"
