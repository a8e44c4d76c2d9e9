#include "messagelistbox.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace {

// An entry is one line: a line break in it shows as a blank, as in an edit box, where Qt would
// end the row's text there with an ellipsis.
class OneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        QString text = QStyledItemDelegate::displayText(value, locale);
        for (QChar &c : text) {
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        }
        return text;
    }
};

} // namespace

MessageListBox::MessageListBox(int rowHeight, QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new OneLineDelegate(this));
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

QItemSelectionModel::SelectionFlags MessageListBox::selectionCommand(const QModelIndex &index,
                                                                     const QEvent *event) const
{
    // Qt's single selection clears on a click beside the entries and toggles with Ctrl.
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return command;
}

// Qt makes the first entry current, unselected, when the list gets the focus by keyboard, so
// that Down would pick the second entry. With no entry current, Down picks the first.
void MessageListBox::focusInEvent(QFocusEvent *event)
{
    const bool noneCurrent = !currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (noneCurrent && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // Qt repaints the current row alone, and the focus may be drawn on another.
    viewport()->update();
}

// The focus drawn while nothing is selected goes with the first selection; Qt repaints only
// the rows whose selection changed.
void MessageListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    viewport()->update();
}

void MessageListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}

void MessageListBox::keyPressEvent(QKeyEvent *event)
{
    // With nothing selected, as after a delete, the first step of an arrow picks the current
    // entry, where the focus is drawn.
    const QModelIndex current = currentIndex();
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && event->modifiers() == Qt::NoModifier && current.isValid()
        && !selectionModel()->hasSelection()) {
        selectionModel()->setCurrentIndex(current,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(current);
        return;
    }
    QTableView::keyPressEvent(event);
}

void MessageListBox::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!hasFocus() || selectionModel()->hasSelection())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Drawn whether the focus came by a key or not, as the window opens with it here.
    option.state |= QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(QPalette::Base);
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const int top = model()->rowCount() > row ? rowViewportPosition(row) : 0;
    option.rect = QRect(0, top, viewport()->width(), verticalHeader()->defaultSectionSize());
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

bool MessageListBox::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data().toString();
    const QRect cell = visualRect(index);
    // The text's own margins, as the style draws it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    if (index.isValid() && fontMetrics().horizontalAdvance(text) + 2 * margin > cell.width())
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}
