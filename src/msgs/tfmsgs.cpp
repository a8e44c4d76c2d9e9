#include "tfmsgs.h"

#include "application.h"
#include "characters.h"
#include "textfile.h"
#include "tfmsgedit.h"

#include <QAbstractListModel>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <malloc.h>

TfMsgs *fMsgs = nullptr;

// The list, as the view shows it; every change goes through here, so that the view follows it
// row by row. It holds the list itself: the window's children, the view and this, go after
// the window's own members.
class MessageModel : public QAbstractListModel {
public:
    explicit MessageModel(QObject *parent) : QAbstractListModel(parent) {}

    const SortedMessages &list() const { return list_; }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(list_.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return list_.at(index.row());
    }

    void assign(SortedMessages &&list)
    {
        beginResetModel();
        list_ = std::move(list);
        endResetModel();
    }
    int add(const QString &text)
    {
        const int row = int(list_.place(text));
        beginInsertRows({}, row, row);
        list_.insert(row, text);
        endInsertRows();
        return row;
    }
    void replace(int row, const QString &text)
    {
        list_.replace(row, text);
        emit dataChanged(index(row), index(row));
    }
    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        list_.remove(row);
        endRemoveRows();
    }

private:
    SortedMessages list_;
};

TfMsgs::TfMsgs(int messageLimit)
    : kuvo::FormWindow(kuvo::SizeableDialog), messageLimit_(messageLimit), model_(new MessageModel(this))
{
    setWindowTitle(QStringLiteral("Messages"));
    setOuterSize(424, 176);
    setFont(kuvo::pixelFont(11));

    using kuvo::BitBtn;
    using kuvo::ButtonKind;
    using kuvo::place;
    MessageList = place(new MessageListBox(13, this), 8, 8, 313, 137);
    MessageList->setModel(model_);
    bMsgSelOK = place(new BitBtn(ButtonKind::Ok, QStringLiteral("&Select"), this), 336, 8, 75, 25);
    bMsgDelete = place(new BitBtn(ButtonKind::No, QStringLiteral("&Delete"), this), 336, 48, 75, 25);
    bMsgEdit = place(new BitBtn(ButtonKind::Retry, QStringLiteral("&Edit"), this), 336, 80, 75, 25);
    bMsgSelCancel = place(new BitBtn(ButtonKind::Close, QStringLiteral("E&xit"), this), 336, 120, 75, 25);
    setDefaultButton(bMsgSelOK);
    setCancelButton(bMsgSelCancel);
    kuvo::setTabOrder({MessageList, bMsgSelOK, bMsgSelCancel, bMsgDelete, bMsgEdit});

    kuvo::onSignal(bMsgSelOK, &QPushButton::clicked, this, [this] { bMsgSelOKClick(); });
    kuvo::onSignal(MessageList, &MessageListBox::dblClick, this, [this] { MessageListDblClick(); });
    kuvo::onSignal(bMsgDelete, &QPushButton::clicked, this, [this] { bMsgDeleteClick(); });
    kuvo::onSignal(bMsgEdit, &QPushButton::clicked, this, [this] { bMsgEditClick(); });

    kuvo::guarded([this] { FormCreate(); });
}

void TfMsgs::FormCreate()
{
    LoadMessages();
}

void TfMsgs::LoadMessages()
{
    MessageFile = MessagesFileName;
    const QString path = folder_.filePath(MessageFile);
    if (!kuvo::fileExists(path))
        return;
    // A million lines take a second to read and sort, which the main window should not wait
    // for: they are read on a thread of their own.
    // The reading and sorting threads' large blocks are mapped each on its own, and so given
    // back when freed: left to itself, the allocator raises its threshold for that to the
    // largest block freed so far, and then keeps such blocks in each thread's arena for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    loading_ = std::async(std::launch::async, [this, path, locale = QLocale()] {
        const auto news = qScopeGuard(
            [this] { QMetaObject::invokeMethod(this, &TfMsgs::waitUntilLoaded, Qt::QueuedConnection); });
        SortedMessages list(locale);
        QByteArray text;
        QList<QByteArrayView> lines = kuvo::readTextFileUtf8(path, text);
        for (QByteArrayView &line : lines)
            line = kuvo::cutToLength(line, messageLimit_);
        list.assign(text, lines, 0);
        // The sort's keys were many blocks, which the allocator might keep for the program's
        // whole life.
        lines = {};
        text = {};
        malloc_trim(0);
        return list;
    });
}

void TfMsgs::waitUntilLoaded()
{
    if (!loading_.valid())
        return;
    // Taken first: the error box's loop may deliver the thread's news.
    std::future<SortedMessages> loading = std::move(loading_);
    kuvo::guarded([&] {
        unread_ = true;
        model_->assign(loading.get());
        unread_ = false;
    });
}

void TfMsgs::showEvent(QShowEvent *event)
{
    waitUntilLoaded();
    kuvo::FormWindow::showEvent(event);
}

QStringList TfMsgs::messages()
{
    waitUntilLoaded();
    return model_->list().items();
}

void TfMsgs::SaveMessages()
{
    waitUntilLoaded();
    const QString path = folder_.filePath(MessageFile);
    if (!unread_ || !QFileInfo(path).isFile()) {
        kuvo::writeTextFileUtf8(path, model_->list().lines());
        unread_ = false;
        return;
    }
    // The list holds what this run added; what an earlier one kept beside stays.
    const QString beside = kuvo::keptBesidePath(path);
    QStringList kept = kuvo::fileExists(beside) ? kuvo::readTextFile(beside) : QStringList();
    const QSet<QString> earlier(kept.cbegin(), kept.cend());
    for (const QString &message : model_->list().items()) {
        if (!earlier.contains(message))
            kept.append(message);
    }
    kuvo::keepBeside(path, kept);
}

bool TfMsgs::MessageExists(const QString &text)
{
    waitUntilLoaded();
    return model_->list().contains(text);
}

void TfMsgs::AddMessage(const QString &text)
{
    waitUntilLoaded();
    model_->add(text);
}

int TfMsgs::selectedIndex() const
{
    const QModelIndexList selected = MessageList->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

std::optional<QString> TfMsgs::SelectedMessage() const
{
    const int index = selectedIndex();
    return index < 0 ? std::nullopt : std::optional(model_->list().at(index));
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
    // The entry after it becomes current, unselected, and the list stays scrolled where it was:
    // the keys go on from here.
    model_->remove(index);
    MessageList->clearSelection();
}

void TfMsgs::bMsgEditClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    fMsgEdit->msgEditField->setText(model_->list().at(index));
    if (fMsgEdit->ShowModal() != kuvo::mrOk)
        return;
    model_->replace(index, kuvo::cutToLength(fMsgEdit->msgEditField->text(), messageLimit_));
    MessageList->setCurrentRow(index);
}
