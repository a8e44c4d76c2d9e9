#include "messagelistbox.h"

#include <QHeaderView>

MessageListBox::MessageListBox(int rowHeight, QWidget *parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    // Tab leaves the list, as from any list box.
    setTabKeyNavigation(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
}

void MessageListBox::setCurrentRow(int row)
{
    setCurrentIndex(row < 0 ? QModelIndex() : model()->index(row, 0));
}

QModelIndex MessageListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and the last entry, as in a list, not along the row. With
    // no entry current, Qt starts every other move at the first entry.
    const int rows = model()->rowCount();
    if ((action == MoveHome || action == MoveEnd) && rows > 0)
        return model()->index(action == MoveHome ? 0 : rows - 1, 0);
    return QTableView::moveCursor(action, modifiers);
}

// Qt makes the first entry current, unselected, when the list gets the focus by keyboard, so
// that Down would pick the second entry. With no entry current, Down picks the first.
void MessageListBox::focusInEvent(QFocusEvent *event)
{
    const bool noneCurrent = !currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (noneCurrent && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}
