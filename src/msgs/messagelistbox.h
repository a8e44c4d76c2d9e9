#pragma once

#include <QTableView>

// The list box of the Messages window: one column, one row per entry, all of one height. A
// table, not a list view: a list view lays every row out again after each change, 30 ms at a
// million entries, where a table's rows are one array of heights.
class MessageListBox : public QTableView {
    Q_OBJECT
public:
    explicit MessageListBox(int rowHeight, QWidget *parent);

    // Makes the row current and selects it alone; -1 makes none current.
    void setCurrentRow(int row);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
};
