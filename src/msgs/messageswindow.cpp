/*
 * Runs a dialog for picking, deleting and editing saved messages, which are held twice: as text in
 * messages_ and as rows of MessageList. Row i of the widget stands for entry i of messages_, so
 * each change is made to both at the same index. The constructor loads the file; no button handler
 * calls SaveMessages, so edits and deletions reach the disk only when a caller saves.
 */
#include "messageswindow.h"

#include "application.h"
#include "characters.h"
#include "messageedit.h"
#include "textfile.h"

#include <QFileInfo>
#include <QStyledItemDelegate>

TfMsgs *fMsgs = nullptr;

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width still follows the text; only the height is fixed, whatever the font asks for.
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// Qt makes the first entry current, unselected, when the list gets the focus by keyboard, so
// that Down would pick the second entry. With no entry current, Down picks the first.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // With no entry current, Qt starts every move at the first entry, End too.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveEnd && !currentIndex().isValid() && count() > 0)
            return model()->index(count() - 1, 0);
        return QListWidget::moveCursor(action, modifiers);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // Read before the base call, which may itself make an entry current.
        const bool noneCurrent = !currentIndex().isValid();
        QListWidget::focusInEvent(event);
        if (noneCurrent && selectedItems().isEmpty())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};

} // namespace

TfMsgs::TfMsgs(int messageLimit) : kuvo::Form(kuvo::SizeableDialog), messageLimit_(messageLimit)
{
    setWindowTitle(QStringLiteral("Messages"));
    setOuterSize(424, 176);
    setFont(kuvo::pixelFont(11));

    using kuvo::BitBtn;
    using kuvo::ButtonKind;
    using kuvo::place;
    MessageList = place(new ListBox(this), 8, 8, 313, 137);
    MessageList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not own its delegate, so the list is given as parent to free it.
    MessageList->setItemDelegate(new FixedHeightDelegate(13, MessageList));
    bMsgSelOK = place(new BitBtn(ButtonKind::Ok, QStringLiteral("&Select"), this), 336, 8, 75, 25);
    bMsgDelete = place(new BitBtn(ButtonKind::No, QStringLiteral("&Delete"), this), 336, 48, 75, 25);
    bMsgEdit = place(new BitBtn(ButtonKind::Retry, QStringLiteral("&Edit"), this), 336, 80, 75, 25);
    bMsgSelCancel = place(new BitBtn(ButtonKind::Close, QStringLiteral("E&xit"), this), 336, 120, 75, 25);
    setDefaultButton(bMsgSelOK);
    setCancelButton(bMsgSelCancel);
    // Tab reaches Exit before Delete and Edit, unlike the order on screen.
    kuvo::setTabOrder({MessageList, bMsgSelOK, bMsgSelCancel, bMsgDelete, bMsgEdit});

    kuvo::onSignal(bMsgSelOK, &QPushButton::clicked, this, [this] { bMsgSelOKClick(); });
    kuvo::onSignal(MessageList, &QListWidget::itemDoubleClicked, this, [this] { MessageListDblClick(); });
    kuvo::onSignal(bMsgDelete, &QPushButton::clicked, this, [this] { bMsgDeleteClick(); });
    kuvo::onSignal(bMsgEdit, &QPushButton::clicked, this, [this] { bMsgEditClick(); });

    // Last, because loading fills MessageList, which must exist by then.
    kuvo::guarded([this] { FormCreate(); });
}

void TfMsgs::FormCreate()
{
    LoadMessages();
}

void TfMsgs::LoadMessages()
{
    // Set before the early return, so that SaveMessages has a name even when there was no file to
    // read.
    MessageFile = MessagesFileName;
    const QString path = folder_.filePath(MessageFile);
    if (!kuvo::fileExists(path))
        return;
    QStringList lines = kuvo::readTextFile(path);
    for (QString &line : lines)
        line = kuvo::cutToLength(line, messageLimit_);
    // Cut first, then sorted, so the order is that of the shortened texts. The rows are filled
    // from items(), not from lines: a file of "pear", "Apple" shows Apple in row 0.
    messages_.assign(lines);
    MessageList->clear();
    MessageList->addItems(messages_.items());
}

void TfMsgs::SaveMessages()
{
    kuvo::writeTextFile(folder_.filePath(MessageFile), messages_.items());
}

void TfMsgs::AddMessage(const QString &text)
{
    // add() returns the sorted place, after any equal entries, and the row goes in there too. The
    // text is not cut here.
    MessageList->insertItem(int(messages_.add(text)), text);
}

int TfMsgs::selectedIndex() const
{
    // Goes by the selection, not the current row, as an entry can be current without being
    // selected.
    const QList<QListWidgetItem *> selected = MessageList->selectedItems();
    return selected.isEmpty() ? -1 : MessageList->row(selected.first());
}

std::optional<QString> TfMsgs::SelectedMessage() const
{
    const int index = selectedIndex();
    return index < 0 ? std::nullopt : std::optional(messages_.at(index));
}

void TfMsgs::bMsgSelOKClick()
{
    if (selectedIndex() < 0)
        setModalResult(kuvo::mrNone);
}

void TfMsgs::MessageListDblClick()
{
    if (selectedIndex() >= 0)
        setModalResult(kuvo::mrOk);
}

void TfMsgs::bMsgDeleteClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    messages_.remove(index);
    // takeItem() hands the item over to the caller, hence the delete.
    delete MessageList->takeItem(index);
    MessageList->clearSelection();
    MessageList->setCurrentRow(-1);
}

void TfMsgs::bMsgEditClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    fMsgEdit->msgEditField->setText(messages_.at(index));
    if (fMsgEdit->ShowModal() != kuvo::mrOk)
        return;
    const QString text = kuvo::cutToLength(fMsgEdit->msgEditField->text(), messageLimit_);
    // The entry keeps its index even if its new text sorts elsewhere: "apple" in row 0 changed to
    // "zebra" stays in row 0 until the next load.
    messages_.replace(index, text);
    MessageList->item(index)->setText(text);
    MessageList->setCurrentRow(index);
}
