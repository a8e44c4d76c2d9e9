/*
 * Drives the settings dialog through its real modal loop, with an in-memory owner behind it.
 * ShowModal blocks until the dialog closes, so each test first queues its actions with whenModal,
 * which runs them from inside that loop, and checks the outcome after ShowModal has returned.
 * Accepted numbers are read from the dialog's own Interval and Duration; the owner supplies the
 * values shown and records what its SaveSettings would write.
 */
#include "tfsettings.h"

#include "application.h"
#include "support/modal.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// Tests set the fields before a showing. SaveSettings records the owner's own pair, not the
// dialog's text, so a test can tell which of the two was written.
struct FakeOwner : SettingsOwner {
    int Interval = 30;
    int Duration = 40;
    bool SaveOnExit = true;
    QList<std::pair<int, int>> saved;

    int interval() const override { return Interval; }
    int duration() const override { return Duration; }
    bool saveOnExit() const override { return SaveOnExit; }
    // In order: lowest and highest interval, then lowest and highest duration. The data rows below
    // try both ends of each range and the first value beyond them.
    Bounds bounds() const override { return {1, 1800, 1, 3000}; }
    void SaveSettings() override { saved.append({Interval, Duration}); }
};

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kuvo::initApplication(); }

    void okChecksBothFields_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("intervalValue");
        QTest::addColumn<int>("durationValue");

        QTest::newRow("upper bounds") << "1800"
                                      << "3000" << true << 1800 << 3000;
        QTest::newRow("lower bounds") << "1"
                                      << "1" << true << 1 << 1;
        // Apart from "both bad", each refused row spoils one field and keeps the other valid, so a
        // refusal can only come from that field. The trailing zeros are placeholders that the
        // refused branch does not compare.
        QTest::newRow("interval 1801") << "1801"
                                       << "40" << false << 0 << 0;
        QTest::newRow("interval 0") << "0"
                                    << "40" << false << 0 << 0;
        QTest::newRow("duration 3001") << "30"
                                       << "3001" << false << 0 << 0;
        QTest::newRow("duration 0") << "30"
                                    << "0" << false << 0 << 0;
        QTest::newRow("both bad") << "x"
                                  << "-1" << false << 0 << 0;
        QTest::newRow("empty") << ""
                               << "40" << false << 0 << 0;
        // Blanks are accepted in front of a number but not behind it: "30 " is refused, while "
        // +20" in the next row gives 20.
        QTest::newRow("blank after digits") << "30 "
                                            << "40" << false << 0 << 0;
        QTest::newRow("leading blanks and plus") << "  +20"
                                                 << "+100" << true << 20 << 100;
        // A leading $ marks base 16: $1E is 1 * 16 + 14 = 30 and $64 is 6 * 16 + 4 = 100.
        QTest::newRow("hexadecimal") << "$1E"
                                     << "$64" << true << 30 << 100;
    }
    void okChecksBothFields()
    {
        QFETCH(QString, interval);
        QFETCH(QString, duration);
        QFETCH(bool, accepted);
        QFETCH(int, intervalValue);
        QFETCH(int, durationValue);

        FakeOwner owner;
        TfSettings dialog(owner);
        QStringList messages;
        // Queued before ShowModal, which does not return while the dialog is up. Capturing locals
        // by reference works because the lambda runs during that call.
        whenModal([&](QWidget *) {
            dialog.edInterval->setText(interval);
            dialog.edDuration->setText(duration);
            // The answer to the refusal is queued before the click, because the click blocks while
            // the box is up and the box's own loop has to run the poll.
            if (!accepted)
                whenModal([&](QWidget *box) {
                    messages << boxText(box);
                    clickButton(box);
                });
            // Returns once the refusal, if any, has been answered.
            dialog.bOptionsOK->click();
            if (!accepted) {
                QVERIFY(dialog.isVisible());
                // A refusal leaves the typed text in place and the dialog open, so Cancel is
                // needed to end the loop.
                QCOMPARE(dialog.edInterval->text(), interval);
                dialog.bOptionsCancel->click();
            }
        });
        const int result = dialog.ShowModal();
        if (accepted) {
            QCOMPARE(result, int(kuvo::mrOk));
            QVERIFY(messages.isEmpty());
            QCOMPARE(dialog.Interval, intervalValue);
            QCOMPARE(dialog.Duration, durationValue);
        } else {
            QCOMPARE(result, int(kuvo::mrCancel));
            // The list must hold exactly one text, so the "both bad" row also proves that two bad
            // fields raise a single box.
            QCOMPARE(messages, QStringList{"    Invalid values!    "});
        }
    }

    // Each showing selects the Interval, so typing replaces it; Tab selects the Duration.
    void typingReplacesTheShownValues()
    {
        BoxRecorder boxes;
        FakeOwner owner;
        TfSettings dialog(owner);
        // The window it is opened from, which gets the focus back in between, as in the program.
        QWidget opener;
        opener.show();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        // The same dialog is shown twice, to prove that the selection is made again at the second
        // showing. Without it, typing 10 at the end of the shown 30 would give 3010, which is out
        // of range.
        for (const QString interval : {"10", "20"}) {
            // Ends a refused showing, so that the test fails instead of waiting.
            QTimer refused;
            refused.setSingleShot(true);
            connect(&refused, &QTimer::timeout, &dialog, &QWidget::close);
            whenModal([&](QWidget *) {
                QWidget *focus = focusIn(&dialog);
                QCOMPARE(focus, dialog.edInterval);
                QTest::keyClicks(focus, interval);
                QTest::keyClick(focus, Qt::Key_Tab);
                QTest::keyClicks(QApplication::focusWidget(), "7");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // Started only once Return has been handled. If the dialog is still open then, the
                // next turn of its loop closes it and ShowModal does not give mrOk.
                refused.start(0);
            });
            QCOMPARE(dialog.ShowModal(), int(kuvo::mrOk));
            QVERIFY(boxes.texts.isEmpty());
            QCOMPARE(dialog.edInterval->text(), interval);
            QCOMPARE(dialog.Interval, interval.toInt());
            // An unselected 40 would have become 407 or 740, both within the bounds, so only this
            // comparison would notice.
            QCOMPARE(dialog.Duration, 7);
        }
    }

    void showingReloadsTheOwnersValues()
    {
        FakeOwner owner;
        // Above the upper bound of 1800, yet expected to be shown unchanged: the owner's value is
        // not clamped on loading.
        owner.Interval = 5000;
        owner.SaveOnExit = false;
        TfSettings dialog(owner);
        whenModal([&](QWidget *) {
            QCOMPARE(dialog.edInterval->text(), QStringLiteral("5000"));
            QCOMPARE(dialog.edDuration->text(), QStringLiteral("40"));
            QVERIFY(!dialog.saveOnExit->isChecked());
            dialog.edInterval->setText("12");
            dialog.saveOnExit->setChecked(true);
            QTest::keyClick(dialog.edInterval, Qt::Key_Escape);
        });
        QCOMPARE(dialog.ShowModal(), int(kuvo::mrCancel));
        // The cancelled edits are gone at the next showing.
        whenModal([&](QWidget *) {
            QCOMPARE(dialog.edInterval->text(), QStringLiteral("5000"));
            QVERIFY(!dialog.saveOnExit->isChecked());
            dialog.close();
        });
        QCOMPARE(dialog.ShowModal(), int(kuvo::mrCancel));
    }

    void saveNowWritesTheOwnersValuesAndStaysOpen()
    {
        FakeOwner owner;
        TfSettings dialog(owner);
        whenModal([&](QWidget *) {
            dialog.edInterval->setText("99");
            // The field now says 99 while the owner still holds 30, so the saved pair shows where
            // the numbers came from.
            dialog.bOptionsSave->click();
            // The delay lets the dialog's loop turn after the click, so a dialog that Save had
            // closed would be seen as hidden. Return then accepts the edit.
            QTimer::singleShot(10, &dialog, [&] {
                QVERIFY(dialog.isVisible());
                QTest::keyClick(dialog.edDuration, Qt::Key_Return);
            });
        });
        QCOMPARE(dialog.ShowModal(), int(kuvo::mrOk));
        QCOMPARE(owner.saved, (QList<std::pair<int, int>>{{30, 40}}));
        QCOMPARE(dialog.Interval, 99);
    }
};

// Supplies the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSettingsDialog)
#include "tst_tfsettings.moc"
