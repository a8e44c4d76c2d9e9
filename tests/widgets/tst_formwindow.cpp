/*
 * Shows real windows, sends them keys, clicks and close calls, and checks which button answered,
 * which result came back and what was on screen. ShowModal, ShowMessage and showErrorBox return
 * once their window has ended, so a modal test first hands whenModal a callback and then makes the
 * blocking call. The callback acts as the user and leaves what it saw in locals, which are checked
 * after the call. A slot ending in _data fills the table for the slot of the same name, which then
 * runs once per row with fresh windows. initTestCase sets up the application before the first of
 * them.
 */
#include "application.h"
#include "bitbtn.h"
#include "checked.h"
#include "error.h"
#include "formwindow.h"
#include "lineedit.h"
#include "messagebox.h"
#include "support/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTimer>

namespace {

// A window with an edit box, a check box, a plain push button and default and cancel
// buttons, recording which button was clicked.
struct KeyForm {
    // Comes first because the widgets below are built with it as parent, and members are
    // initialised in order of declaration. The form deletes them, so the plain pointers need no
    // delete.
    kuvo::FormWindow form;
    QLineEdit *edit = new QLineEdit(&form);
    QCheckBox *check = new QCheckBox(&form);
    QPushButton *other = new QPushButton("other", &form);
    QPushButton *ok = new QPushButton("ok", &form);
    QPushButton *cancel = new QPushButton("cancel", &form);
    // Texts are appended, not replaced: a key that clicked the default button twice would leave
    // "okok" and fail the comparison. It stays empty when nothing was clicked.
    QString clicked;

    // The button texts double as the names that the keyboard table uses in its clicked column.
    KeyForm()
    {
        form.setDefaultButton(ok);
        form.setCancelButton(cancel);
        for (QPushButton *b : {other, ok, cancel})
            QObject::connect(b, &QPushButton::clicked, [this, b] { clicked += b->text(); });
    }
    // An unknown name gives a null pointer, which the callers use unchecked, so the tables must
    // keep to these five names.
    QWidget *byName(const QString &name) const
    {
        const QMap<QString, QWidget *> widgets{
            {"edit", edit}, {"check", check}, {"other", other}, {"ok", ok}, {"cancel", cancel}};
        return widgets.value(name);
    }
};

// The window that comes up in a handler: a message box, the error box, a dialog ended with its
// own OK, a dialog that refuses its own first OK with a box.
enum class Nested { Box, ErrorBox, Dialog, DialogWithBox };
// How a dialog is ended: its close box, or a button of the kind.
enum class Ending { CloseBox, CancelKind, CloseKind, OkKind };
// Picks the call that brings the box up: ShowMessage or showErrorBox.
enum class Box { Message, Error };

} // namespace

// The tests share no state except the application itself, so a single one can be run by name.
class TestForm : public QObject {
    Q_OBJECT
private slots:
    // The focus and disabled columns hold names for KeyForm::byName, clicked holds the expected
    // record. Key and modifiers travel as int and are cast back on use; QFETCH needs exactly the
    // type the column was declared with.
    void keyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QString>("clicked");

        const int none = Qt::NoModifier;
        QTest::newRow("enter in edit box clicks default") << int(Qt::Key_Return) << none << "edit"
                                                          << ""
                                                          << "ok";
        // The keypad's Enter carries KeypadModifier even when pressed alone, so this flag must not
        // count as a modifier that blocks the default button.
        QTest::newRow("keypad enter too") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "edit"
                                          << ""
                                          << "ok";
        QTest::newRow("enter on check box clicks default") << int(Qt::Key_Return) << none << "check"
                                                           << ""
                                                           << "ok";
        // Focus goes before the default: "ok" is the default button here too, yet the focused
        // button is the one clicked.
        QTest::newRow("enter on a push button clicks it") << int(Qt::Key_Return) << none << "other"
                                                          << ""
                                                          << "other";
        QTest::newRow("enter on cancel button clicks it") << int(Qt::Key_Return) << none << "cancel"
                                                          << ""
                                                          << "cancel";
        QTest::newRow("esc anywhere clicks cancel") << int(Qt::Key_Escape) << none << "edit"
                                                    << ""
                                                    << "cancel";
        QTest::newRow("esc on a push button clicks cancel") << int(Qt::Key_Escape) << none << "other"
                                                            << ""
                                                            << "cancel";
        // With the default button disabled, Enter must not move on to another button either: the
        // record has to stay empty.
        QTest::newRow("disabled default ignores enter") << int(Qt::Key_Return) << none << "edit"
                                                        << "ok"
                                                        << "";
        QTest::newRow("disabled cancel ignores esc") << int(Qt::Key_Escape) << none << "edit"
                                                     << "cancel"
                                                     << "";
        QTest::newRow("shift enter does nothing") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "edit"
                                                  << ""
                                                  << "";
        QTest::newRow("ctrl enter does nothing") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "edit"
                                                 << ""
                                                 << "";
        QTest::newRow("alt esc does nothing") << int(Qt::Key_Escape) << int(Qt::AltModifier) << "edit"
                                              << ""
                                              << "";
        // A push button takes Enter itself when it has the focus, the default one above all.
        QTest::newRow("shift enter on the focused default")
            << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "ok"
            << ""
            << "";
        // Keypad flag and Ctrl together: ignoring the first must not lead to ignoring the second.
        QTest::newRow("ctrl enter on the focused default")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << "ok"
            << ""
            << "";
        QTest::newRow("alt enter on a focused push button")
            << int(Qt::Key_Return) << int(Qt::AltModifier) << "other"
            << ""
            << "";
    }
    // Sends one key to the focused widget and compares the whole click record, so a wrong button,
    // a second click and a missing click all fail.
    void keyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QString, disabled);
        QFETCH(QString, clicked);

        KeyForm f;
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        // The window is already up when the button is disabled, so the form has to heed the state
        // at the time of the key, not the one at showing.
        if (!disabled.isEmpty())
            f.byName(disabled)->setEnabled(false);
        QWidget *target = f.byName(focus);
        target->setFocus();
        // The key goes to the focused child and not to the form, as from a keyboard: the child
        // sees it first, and what it ignores passes up to its parent.
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.clicked, clicked);
    }

    // The kind's result is set before the handler runs, so the handler may take it back.
    void handlerWithdrawsTheResult()
    {
        kuvo::FormWindow dialog;
        auto *ok = new kuvo::BitBtn(kuvo::ButtonKind::Ok, QString(), &dialog);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        int clicks = 0;
        connect(ok, &QPushButton::clicked, [&] {
            // The first click takes back the mrOk that the kind has just set; the second leaves it
            // in place, which ends ShowModal with mrOk.
            if (++clicks == 1)
                dialog.setModalResult(kuvo::mrNone);
        });
        // The second click waits in a timer so that the dialog's loop runs in between and would
        // end the showing if the withdrawn result still counted. With the button as context, the
        // timer is dropped if the button goes first.
        whenModal([ok](QWidget *) {
            ok->click();
            // Still up after the withdrawn first click: the second one ends it.
            QTimer::singleShot(20, ok, [ok] {
                QVERIFY(ok->window()->isVisible());
                ok->click();
            });
        });
        QCOMPARE(dialog.ShowModal(), int(kuvo::mrOk));
        QCOMPARE(clicks, 2);
        QVERIFY(!dialog.isVisible());
    }

    // An Esc queued behind the loop's look at the result that OK has set clicks Cancel once
    // the showing has ended on OK, and leaves its result alone. (With Qt's own event
    // dispatcher it comes before the loop hands control back; with GLib's, after.)
    void resultStaysOnceTheShowingHasEnded()
    {
        kuvo::FormWindow dialog;
        auto *ok = new kuvo::BitBtn(kuvo::ButtonKind::Ok, QString(), &dialog);
        auto *cancel = new kuvo::BitBtn(kuvo::ButtonKind::Cancel, QString(), &dialog);
        dialog.setDefaultButton(ok);
        dialog.setCancelButton(cancel);
        bool cancelled = false;
        connect(cancel, &QPushButton::clicked, [&] { cancelled = true; });
        // Enter clicks OK through the default button, the kind sets mrOk, and this handler then
        // queues the Esc. Sending it directly would put it inside the click, before the loop could
        // see the result.
        connect(ok, &QPushButton::clicked, [&] {
            QMetaObject::invokeMethod(
                &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }, Qt::QueuedConnection);
        });
        whenModal([](QWidget *shown) { QTest::keyClick(focusIn(shown), Qt::Key_Return); });
        QCOMPARE(dialog.ShowModal(), int(kuvo::mrOk));
        // The Esc may still be queued when ShowModal returns, so this keeps events running until
        // it has arrived. It must arrive before the function ends, as the lambdas refer to its
        // locals.
        QTRY_VERIFY(cancelled);
    }

    // The nested window comes up in the handler of the first OK, after the kind set the
    // result and before the handler withdraws it.
    void withdrawnResultKeepsTheDialogOpen_data()
    {
        QTest::addColumn<Nested>("nested");
        QTest::addColumn<Dismiss>("dismiss");
        QTest::newRow("box, enter") << Nested::Box << Dismiss::Enter;
        QTest::newRow("box, esc") << Nested::Box << Dismiss::Esc;
        QTest::newRow("box, click") << Nested::Box << Dismiss::Click;
        // No box comes up in this row, so the way of dismissing one plays no part: the inner
        // dialog ends with its own OK.
        QTest::newRow("dialog ended with ok") << Nested::Dialog << Dismiss::Enter;
        QTest::newRow("box inside a dialog") << Nested::DialogWithBox << Dismiss::Esc;
        QTest::newRow("error box, enter") << Nested::ErrorBox << Dismiss::Enter;
    }
    void withdrawnResultKeepsTheDialogOpen()
    {
        QFETCH(Nested, nested);
        QFETCH(Dismiss, dismiss);

        // Refuses its first OK after showing `inner`; the second OK ends it.
        struct Refusing {
            // Declared before the widgets that take it as parent.
            kuvo::FormWindow form{kuvo::SizeableDialog};
            kuvo::LineEdit *edit = new kuvo::LineEdit(&form);
            kuvo::BitBtn *ok = new kuvo::BitBtn(kuvo::ButtonKind::Ok, QString(), &form);
            int clicks = 0;
            // Noted while the form is still up, as it is hidden again by the time ShowModal has
            // returned and the test can check.
            bool upAfterRefusal = false;

            // The function passed in runs inside the first OK's handler and may open a modal
            // window of its own there.
            explicit Refusing(std::function<void()> inner)
            {
                form.setDefaultButton(ok);
                edit->setFocus();
                QObject::connect(ok, &QPushButton::clicked, &form, [this, inner] {
                    // From the second click on, the handler leaves at once and the kind's mrOk
                    // stands. Setting clicks to 1 beforehand therefore makes a dialog that accepts
                    // its first OK.
                    if (++clicks > 1)
                        return;
                    // The form's result is already mrOk while this runs. A nested loop that ends
                    // here must not take the waiting form down with it.
                    inner();
                    // Has to follow the nested window: the test is about the stretch in which the
                    // result is set and another loop is running.
                    form.setModalResult(kuvo::mrNone);
                    // Runs from the form's own loop, once this handler has returned.
                    QTimer::singleShot(0, &form, [this] {
                        // Being visible is not enough: the form must be the active modal window
                        // again, and the typed text must have survived the nested showing. The
                        // Enter below then gives the second OK.
                        upAfterRefusal = form.isVisible() && QApplication::activeModalWidget() == &form
                                         && edit->text() == "0";
                        if (QWidget *focus = focusIn(&form))
                            QTest::keyClick(focus, Qt::Key_Return);
                    });
                });
            }
            // Types "0" and presses Enter, as a user would.
            void answer()
            {
                // Enter is pressed in the edit box, so it reaches OK through the form's default
                // button rather than by a direct click.
                whenModal([this](QWidget *) {
                    QWidget *focus = focusIn(&form);
                    QTest::keyClicks(focus, "0");
                    QTest::keyClick(focus, Qt::Key_Return);
                });
            }
        };
        // Arms the dismissal first, because ShowMessage does not return until the box has ended.
        const auto box = [dismiss] {
            whenModal([dismiss](QWidget *box) { dismissBox(box, dismiss); });
            kuvo::ShowMessage(QStringLiteral("    Invalid values!    "));
        };
        // Kept outside the handler so that the inner dialog's record can still be checked after
        // the outer one has ended. Stays null in the rows that bring up just a box.
        std::unique_ptr<Refusing> inner;
        Refusing outer([&] {
            switch (nested) {
            case Nested::Box:
                // The two box cases are finished when their call returns and leave the handler;
                // the dialog cases break out to the shared showing below.
                box();
                return;
            case Nested::ErrorBox:
                whenModal([dismiss](QWidget *box) { dismissBox(box, dismiss); });
                kuvo::showErrorBox(QStringLiteral("Disk full"));
                return;
            case Nested::Dialog:
                inner = std::make_unique<Refusing>([] {});
                // The next OK makes this 2, which is above 1, so the inner dialog ends on its
                // first OK.
                inner->clicks = 1;
                break;
            case Nested::DialogWithBox:
                // Three modal loops deep: the box runs in the inner dialog's handler, which runs
                // in the outer dialog's handler. After the box, the inner dialog must refuse once
                // and then accept.
                inner = std::make_unique<Refusing>(box);
                break;
            }
            inner->answer();
            // Runs while the outer form's first OK is still being handled; the outer handler
            // withdraws its result after this returns.
            QCOMPARE(inner->form.ShowModal(), int(kuvo::mrOk));
        });
        outer.answer();
        QCOMPARE(outer.form.ShowModal(), int(kuvo::mrOk));
        QVERIFY(outer.upAfterRefusal);
        // One refused click and one accepted. A third would mean that a key meant for a nested
        // window had also reached this form.
        QCOMPARE(outer.clicks, 2);
        QVERIFY(!outer.form.isVisible());
        // In the plain dialog row nothing is refused, so upAfterRefusal stays false there and has
        // no place in the check.
        if (nested == Nested::DialogWithBox) {
            QVERIFY(inner->upAfterRefusal);
            QCOMPARE(inner->clicks, 2);
        }
    }

    // The close box and the Close kind have no result of their own: both count as a cancel, so a
    // caller need look just for mrOk.
    void closeBoxAndKindsGiveTheirResults_data()
    {
        QTest::addColumn<Ending>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("close box") << Ending::CloseBox << int(kuvo::mrCancel);
        QTest::newRow("cancel kind") << Ending::CancelKind << int(kuvo::mrCancel);
        QTest::newRow("close kind") << Ending::CloseKind << int(kuvo::mrCancel);
        QTest::newRow("ok kind") << Ending::OkKind << int(kuvo::mrOk);
    }
    void closeBoxAndKindsGiveTheirResults()
    {
        QFETCH(Ending, how);
        QFETCH(int, result);
        kuvo::FormWindow dialog;
        auto *ok = new kuvo::BitBtn(kuvo::ButtonKind::Ok, QString(), &dialog);
        auto *cancel = new kuvo::BitBtn(kuvo::ButtonKind::Cancel, QString(), &dialog);
        auto *closer = new kuvo::BitBtn(kuvo::ButtonKind::Close, QString(), &dialog);
        // All three buttons exist in each row, so the result must come from the way the dialog was
        // ended and not from which buttons it has.
        whenModal([&](QWidget *) {
            switch (how) {
            case Ending::CloseBox:
                // Stands for the window's close box: no button is clicked, yet the showing must
                // end with a result.
                dialog.close();
                break;
            case Ending::CancelKind:
                cancel->click();
                break;
            case Ending::CloseKind:
                closer->click();
                break;
            case Ending::OkKind:
                ok->click();
                break;
            }
        });
        QCOMPARE(dialog.ShowModal(), result);
        QVERIFY(!dialog.isVisible());
    }

    // The kinds' pictures are the style's, looked up when first drawn; disabled, greyed.
    void kindsDrawTheStylesPictures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("picture");
        QTest::newRow("ok") << int(kuvo::ButtonKind::Ok) << int(QStyle::SP_DialogOkButton);
        QTest::newRow("cancel") << int(kuvo::ButtonKind::Cancel) << int(QStyle::SP_DialogCancelButton);
        QTest::newRow("close") << int(kuvo::ButtonKind::Close) << int(QStyle::SP_DialogCloseButton);
        QTest::newRow("no") << int(kuvo::ButtonKind::No) << int(QStyle::SP_DialogNoButton);
        QTest::newRow("retry") << int(kuvo::ButtonKind::Retry) << int(QStyle::SP_BrowserReload);
        // The style's picture numbers start at 0, so -1 is free to mean that no picture is
        // expected.
        QTest::newRow("custom: none") << int(kuvo::ButtonKind::Custom) << -1;
    }
    void kindsDrawTheStylesPictures()
    {
        QFETCH(int, kind);
        QFETCH(int, picture);
        kuvo::FormWindow form;
        auto *button = new kuvo::BitBtn(kuvo::ButtonKind(kind), QStringLiteral("x"), &form);
        if (picture < 0) {
            QVERIFY(button->icon().isNull());
            return;
        }
        QVERIFY(!button->icon().isNull());
        // Looked up for this very button, as a style may choose its icons by widget. The
        // comparison is pixel by pixel at the button's own icon size.
        const QIcon expected = form.style()->standardIcon(QStyle::StandardPixmap(picture), nullptr, button);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage drawn = button->icon().pixmap(button->iconSize(), mode).toImage();
            QVERIFY(!drawn.isNull());
            QCOMPARE(drawn, expected.pixmap(button->iconSize(), mode).toImage());
        }
        // Guards the loop above: if the style drew both modes alike, matching the disabled picture
        // would not show that it is greyed.
        QCOMPARE(button->icon().pixmap(button->iconSize(), QIcon::Disabled).toImage()
                     == button->icon().pixmap(button->iconSize()).toImage(),
                 false);
    }

    void centredOnFirstShowingThenKeptWhereItWas()
    {
        kuvo::FormWindow form;
        form.resize(200, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The available area leaves out panels and taskbars, so the centre meant here may differ
        // from that of the whole screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // This platform's frame is as wide on every side, and no window manager tells it
        // before the window is shown; tests/e2e/dialogs.sh measures a real one.
        const QPoint offCentre = form.frameGeometry().center() - screen.center();
        // Centres are whole pixels, hence the tolerance of one: a rectangle from 0 to 199 has its
        // centre at 99, not at 99.5.
        QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
        // Moves the window well off the centre, so that centring it a second time would show in
        // the position.
        form.move(10, 20);
        form.hide();
        form.show();
        QCOMPARE(form.pos(), QPoint(10, 20));
    }

    // A minimised dialog takes the window it was opened from down with it, and comes back
    // with it, nested dialogs too: a dialog has no taskbar button of its own.
    void minimisedDialogGoesAndComesBackWithItsWindow()
    {
        kuvo::FormWindow main;
        main.resize(200, 100);
        kuvo::FormWindow dialog(kuvo::SizeableDialog);
        dialog.resize(150, 80);
        kuvo::FormWindow nested(kuvo::SizeableDialog);
        nested.resize(100, 60);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Flags rather than checks in the callbacks: QVERIFY in a lambda returns from that lambda
        // alone, and here it would leave before the dialogs are closed.
        bool allDown = false;
        bool allBack = false;
        whenModal([&](QWidget *) {
            // Armed from within the first callback, so it meets the nested dialog, which is opened
            // right below while the outer one is still modal.
            whenModal([&](QWidget *) {
                nested.showMinimized();
                // Minimising goes through the window system and may take a while; qWaitFor keeps
                // events running until both have followed or its time is up.
                allDown = QTest::qWaitFor([&] { return dialog.isMinimized() && main.isMinimized(); });
                // Restores the main window alone; both dialogs have to follow by themselves.
                main.showNormal();
                allBack = QTest::qWaitFor([&] { return !dialog.isMinimized() && !nested.isMinimized(); });
                // Ends the inner ShowModal, after which the outer callback goes on to close the
                // first dialog. From the inside out, both loops come to an end.
                nested.close();
            });
            nested.ShowModal();
            dialog.close();
        });
        dialog.ShowModal();
        QVERIFY(allDown);
        QVERIFY(allBack);
    }

    // The last character decides: one that sorts after the full stop gets a full stop added. The
    // stop is 0x2E, so a blank (0x20), a quote (0x22) and a comma (0x2C) stay as they are, while
    // "5" (0x35), "d" (0x64) and "ü" (0xFC) get one.
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a full stop") << "Disk full"
                                                 << "Disk full.";
        QTest::newRow("full stop stays single") << "Disk full."
                                                << "Disk full.";
        QTest::newRow("quote sorts before") << "Cannot write \"a\""
                                            << "Cannot write \"a\"";
        QTest::newRow("digit sorts after") << "Code 5"
                                           << "Code 5.";
        QTest::newRow("comma sorts before") << "Odd,"
                                            << "Odd,";
        QTest::newRow("blank sorts before") << "Odd "
                                            << "Odd ";
        QTest::newRow("non-ascii sorts after")
            << QString::fromUtf8("Fehlschlag ü") << QString::fromUtf8("Fehlschlag ü.");
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(kuvo::errorBoxText(message), shown);
    }

    void failureInHandlerShowsErrorBoxAndGoesOn()
    {
        // Set up before the failure, as the error box comes up inside guarded.
        BoxRecorder boxes;
        bool reachedEnd = false;
        const bool ok = kuvo::guarded([&] {
            throw kuvo::Error("Disk full");
            reachedEnd = true;
        });
        QVERIFY(!ok);
        QVERIFY(!reachedEnd);
        // Thrown without a full stop and shown with one: the text of a caught error goes through
        // the same rule as errorBoxText.
        QCOMPARE(boxes.texts, QStringList{"Disk full."});
        // True stands for a handler that ran to its end; the failure before it must leave nothing
        // behind that changes this.
        QVERIFY(kuvo::guarded([] {}));
    }

    void messageBoxShowsPlainTextAndEndsOnEveryKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("esc") << int(Qt::Key_Escape);
    }
    void messageBoxShowsPlainTextAndEndsOnEveryKey()
    {
        QFETCH(int, key);
        QString text;
        QString caption;
        // Text and caption are copied while the box is up, as its widgets may be gone once
        // ShowMessage has returned.
        whenModal([&](QWidget *box) {
            text = boxText(box);
            caption = box->windowTitle();
            // Without a focused child the key goes to the box itself.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
        });
        kuvo::ShowMessage("    a < b & c > d    ");
        // The blanks at both ends, the angle bracket and the ampersand must come through
        // untouched: the text is neither trimmed nor read as markup.
        QCOMPARE(text, QStringLiteral("    a < b & c > d    "));
        QCOMPARE(caption, QStringLiteral("KUVO"));
    }

    // A box is wide enough for a window manager to show its caption whole, beside an icon
    // and three buttons about as wide as the caption bar is high.
    void messageBoxIsAsWideAsItsCaptionNeeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one letter") << "x";
        QTest::newRow("invalid values") << "    Invalid values!    ";
    }
    void messageBoxIsAsWideAsItsCaptionNeeds()
    {
        QFETCH(QString, text);
        int width = 0;
        int textLeft = -1;
        // Measured while the box is up. The label is found by its object name, "text", so renaming
        // it breaks this test.
        whenModal([&](QWidget *box) {
            width = box->frameGeometry().width();
            textLeft = box->findChild<QLabel *>("text")->x();
            QTest::keyClick(focusIn(box), Qt::Key_Return);
        });
        kuvo::ShowMessage(text);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // With a bold font 15 pixels high, this asks for 6 * (15 + 8) = 138 pixels on top of the
        // caption's own width.
        QVERIFY2(width >= metrics.horizontalAdvance("KUVO") + 6 * (metrics.height() + 8),
                 qPrintable(QString::number(width)));
        // Widening the box for its caption must not shift the text: its label starts at 20 for the
        // short and the longer message alike.
        QCOMPARE(textLeft, 20);
    }

    // The boxes' OK has the focus and is the default: Enter with a modifier leaves them up.
    void modifiedEnterLeavesABoxUp_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("message box, shift") << Box::Message << int(Qt::ShiftModifier);
        QTest::newRow("message box, ctrl") << Box::Message << int(Qt::ControlModifier);
        QTest::newRow("message box, alt") << Box::Message << int(Qt::AltModifier);
        QTest::newRow("error box, shift") << Box::Error << int(Qt::ShiftModifier);
        QTest::newRow("error box, alt") << Box::Error << int(Qt::AltModifier);
    }
    void modifiedEnterLeavesABoxUp()
    {
        QFETCH(Box, box);
        QFETCH(int, modifiers);
        bool upAfterModifiedEnter = false;
        whenModal([&](QWidget *shown) {
            QWidget *focus = focusIn(shown);
            // The case depends on a push button having the focus, since such a button handles
            // Enter itself before the window sees it.
            QVERIFY(qobject_cast<QPushButton *>(focus));
            QTest::keyClick(focus, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
            // Looks once the box's loop has had a turn, as an accepted Enter might end the box
            // just then. The plain Enter afterwards ends it, so that the blocking call below can
            // return.
            QTimer::singleShot(0, shown, [&upAfterModifiedEnter, shown] {
                upAfterModifiedEnter = shown->isVisible();
                QTest::keyClick(focusIn(shown), Qt::Key_Return);
            });
        });
        switch (box) {
        case Box::Message:
            kuvo::ShowMessage("Hello");
            break;
        case Box::Error:
            kuvo::showErrorBox("Disk full");
            break;
        }
        QVERIFY(upAfterModifiedEnter);
    }

    void checkedArithmetic()
    {
        // The factors are chosen around the limits of a 32-bit int: 2147484 * 1000 is 2147484000,
        // 353 above the largest value, and its negative is 352 below the smallest. Both must throw
        // instead of wrapping round.
        QCOMPARE(kuvo::checkedMultiply(1800, 1000), 1800000);
        QCOMPARE(kuvo::checkedMultiply(-3, 1000), -3000);
        QVERIFY_THROWS_EXCEPTION(kuvo::Error, kuvo::checkedMultiply(2147484, 1000));
        QVERIFY_THROWS_EXCEPTION(kuvo::Error, kuvo::checkedMultiply(-2147484, 1000));
        // The bounds belong to the range: 0 passes with a lower bound of 0 and is returned as it
        // is, while -1 throws.
        QCOMPARE(kuvo::checkRange(0, 0, 10), 0);
        QVERIFY_THROWS_EXCEPTION(kuvo::Error, kuvo::checkRange(-1, 0, 10));
    }

    // The windows' face where the system has it, else its substitute, asked for by name: a
    // face the system lacks would have fontconfig search fallbacks for it at every size.
    void pixelFontAsksForAFaceTheSystemHas_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("asked");
        const QString missing = QStringLiteral("MS Sans Serif");
        // Which row is added depends on the machine, so the test holds with the face installed as
        // well as without it.
        if (QFontDatabase::families().contains(missing, Qt::CaseInsensitive))
            QTest::newRow("installed") << missing << missing;
        else
            QTest::newRow("missing, its substitute") << missing << QStringLiteral("Liberation Sans");
        QTest::newRow("installed face") << QStringLiteral("DejaVu Sans") << QStringLiteral("DejaVu Sans");
        // With no substitute to turn to, the name is passed on unchanged, even for a face that
        // does not exist.
        QTest::newRow("no substitute: as named")
            << QStringLiteral("No Such Face") << QStringLiteral("No Such Face");
    }
    void pixelFontAsksForAFaceTheSystemHas()
    {
        QFETCH(QString, family);
        QFETCH(QString, asked);
        const QFont font = kuvo::pixelFont(11, family);
        // Qt keeps substitutes in lower case; faces are matched without regard to it.
        QCOMPARE(font.family().toCaseFolded(), asked.toCaseFolded());
        // The size is set in pixels, so it does not vary with the screen's resolution.
        QCOMPARE(font.pixelSize(), 11);
    }

    // Qt Test calls this by its name before the first test, wherever it stands in the class.
    void initTestCase() { kuvo::initApplication(); }
};

QTEST_MAIN(TestForm)
#include "tst_formwindow.moc"
