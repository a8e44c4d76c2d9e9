#pragma once

#include <QTableView>

// The list box of the Messages window: one column, one row per entry, all of one height. A
// table, not a list view: a list view lays every row out again after each change, 30 ms at a
// million entries, where a table's rows are one array of heights.
//
// As a list box of one selectable entry it keeps that entry selected: a click beside the
// entries or with Ctrl on the selected one leaves it. An entry too long for the width shows
// whole in a tool tip. With the focus and nothing selected, the focus is drawn around the
// current row, or the first where none is current: the row an arrow key picks.
class MessageListBox : public QTableView {
    Q_OBJECT
public:
    explicit MessageListBox(int rowHeight, QWidget *parent);

    // Makes the row current and selects it alone; -1 makes none current.
    void setCurrentRow(int row);

signals:
    // A double-click anywhere in the list, on an entry or beside them.
    void dblClick();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void focusInEvent(QFocusEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
};
