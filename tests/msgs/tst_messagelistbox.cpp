#include "messagelistbox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QToolTip>
#include <QWindow>

namespace {

// How a click tries to take the selection away.
enum class Click { BesideTheEntries, CtrlOnTheSelected, DoubleBesideTheEntries };

// A list box of the Messages window's size, with a button to take the focus elsewhere.
struct Form {
    explicit Form(const QStringList &entries) : model(entries)
    {
        list->setGeometry(8, 8, 313, 137);
        list->setModel(&model);
        other->move(336, 8);
        window.show();
    }
    QModelIndex row(int r) const { return model.index(r, 0); }
    QString selected() const
    {
        const QModelIndexList rows = list->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? rows.first().data().toString()
                                : QStringLiteral("(%1 selected)").arg(rows.size());
    }

    QWidget window;
    QStringListModel model;
    MessageListBox *list = new MessageListBox(13, &window);
    QPushButton *other = new QPushButton(QStringLiteral("Other"), &window);
};

QStringList numbered(int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
    return entries;
}

} // namespace

class TestMessageListBox : public QObject {
    Q_OBJECT
private slots:
    // The one selected entry stays selected; a double-click beside the entries still counts
    // as the list's double-click.
    void keepsItsSelection_data()
    {
        QTest::addColumn<Click>("click");
        QTest::newRow("click beside the entries") << Click::BesideTheEntries;
        QTest::newRow("ctrl+click on the selected entry") << Click::CtrlOnTheSelected;
        QTest::newRow("double-click beside the entries") << Click::DoubleBesideTheEntries;
    }
    void keepsItsSelection()
    {
        QFETCH(Click, click);
        Form form({"a", "b", "c"});
        int doubleClicks = 0;
        connect(form.list, &MessageListBox::dblClick, this, [&] { ++doubleClicks; });
        QWidget *viewport = form.list->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, form.list->visualRect(form.row(1)).center());
        QCOMPARE(form.selected(), QStringLiteral("b"));
        const QPoint beside(40, 3 * 13 + 30);
        switch (click) {
        case Click::BesideTheEntries:
            QTest::mouseClick(viewport, Qt::LeftButton, {}, beside);
            break;
        case Click::CtrlOnTheSelected:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                              form.list->visualRect(form.row(1)).center());
            break;
        case Click::DoubleBesideTheEntries:
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, beside);
            QCOMPARE(doubleClicks, 1);
            break;
        }
        QCOMPARE(form.selected(), QStringLiteral("b"));
    }

    // With nothing selected and an entry current, as after a delete, the arrows pick that entry
    // first, and the list stays scrolled where it was.
    void arrowsPickTheCurrentEntryFirst_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("up") << int(Qt::Key_Up);
    }
    void arrowsPickTheCurrentEntryFirst()
    {
        QFETCH(int, key);
        Form form(numbered(40));
        form.list->setFocus();
        form.list->setCurrentRow(30);
        const int scrolled = form.list->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        form.list->clearSelection();
        QTest::keyClick(form.list, Qt::Key(key));
        QCOMPARE(form.selected(), QStringLiteral("m30"));
        QCOMPARE(form.list->verticalScrollBar()->value(), scrolled);
        QTest::keyClick(form.list, Qt::Key(key));
        QCOMPARE(form.selected(), key == Qt::Key_Down ? QStringLiteral("m31") : QStringLiteral("m29"));
    }

    // What is on the screen is the list as it is: the focus drawn on the first row goes once
    // an entry is selected, though Qt repaints only the rows whose selection changed.
    void focusDrawnGoesWithTheFirstSelection()
    {
        Form form({"a", "b", "c"});
        QApplication::setActiveWindow(&form.window);
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.list->setFocus();
        QTRY_VERIFY(form.list->hasFocus());
        QWidget *viewport = form.list->viewport();
        const auto onScreen = [&] {
            QCoreApplication::processEvents();
            const QRect area(viewport->mapTo(&form.window, QPoint(0, 0)), viewport->size());
            return form.window.windowHandle()
                ->screen()
                ->grabWindow(form.window.winId(), area.x(), area.y(), area.width(), area.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage drawn = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTRY_COMPARE(onScreen(), drawn);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, form.list->visualRect(form.row(1)).center());
        QTRY_COMPARE(onScreen(), viewport->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // A line break in an entry shows as a blank: the row shows all of the entry's text.
    void entryWithALineBreakShowsOnOneLine_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("line separator") << QStringLiteral("abc\u2028def");
        QTest::newRow("paragraph separator") << QStringLiteral("abc\u2029def");
        QTest::newRow("line feed") << QStringLiteral("abc\ndef");
    }
    void entryWithALineBreakShowsOnOneLine()
    {
        QFETCH(QString, entry);
        Form form({entry});
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        const QImage shown = form.list->viewport()->grab().toImage();
        form.model.setStringList({"abc def"});
        QCOMPARE(shown, form.list->viewport()->grab().toImage());
    }

    // An entry too long for the width shows whole in a tool tip; one that fits needs none.
    void longEntryShowsInAToolTip()
    {
        const QString longEntry = QString(80, QLatin1Char('W'));
        Form form({"short", longEntry});
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        const auto tipAt = [&](int row) {
            const QPoint pos = form.list->visualRect(form.row(row)).center();
            QHelpEvent help(QEvent::ToolTip, pos, form.list->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(form.list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(0), QString());
        QCOMPARE(tipAt(1), longEntry);
    }

    // With the focus in it and no entry current, as when the window opens, the list shows the
    // focus on its first row, empty or not.
    void showsTheFocusWhenNothingIsCurrent_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("entries") << QStringList{"a", "b"};
        QTest::newRow("empty") << QStringList{};
    }
    void showsTheFocusWhenNothingIsCurrent()
    {
        QFETCH(QStringList, entries);
        Form form(entries);
        QApplication::setActiveWindow(&form.window);
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.other->setFocus();
        QTRY_VERIFY(form.other->hasFocus());
        const QImage unfocused = form.list->viewport()->grab().toImage();
        form.list->setFocus();
        QTRY_VERIFY(form.list->hasFocus());
        QVERIFY(!form.list->currentIndex().isValid());
        const QImage focused = form.list->viewport()->grab().toImage();
        // The difference lies within the first row.
        QRect changed;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) != unfocused.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!changed.isEmpty());
        QVERIFY2(changed.bottom() < 13 + 2,
                 qPrintable(QStringLiteral("changed down to %1").arg(changed.bottom())));
    }
};

QTEST_MAIN(TestMessageListBox)
#include "tst_messagelistbox.moc"
