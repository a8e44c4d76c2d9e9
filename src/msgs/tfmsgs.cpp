#include "tfmsgs.h"

#include "application.h"
#include "characters.h"
#include "textfile.h"
#include "tfmsgedit.h"

#include <QAbstractListModel>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

TfMsgs *fMsgs = nullptr;

// The list as the view shows it; every change goes through here, so that the view follows it
// row by row.
class MessageModel : public QAbstractListModel {
public:
    MessageModel(SortedMessages &list, QObject *parent) : QAbstractListModel(parent), list_(list) {}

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
    SortedMessages &list_;
};

TfMsgs::TfMsgs(int messageLimit)
    : kuvo::FormWindow(kuvo::SizeableDialog), messageLimit_(messageLimit),
      model_(new MessageModel(messages_, this))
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
    kuvo::onSignal(MessageList, &QAbstractItemView::doubleClicked, this, [this] { MessageListDblClick(); });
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
    loading_ = std::async(std::launch::async, [this, path, locale = QLocale()] {
        const auto news = qScopeGuard(
            [this] { QMetaObject::invokeMethod(this, &TfMsgs::waitUntilLoaded, Qt::QueuedConnection); });
        QStringList lines = kuvo::readTextFile(path);
        for (QString &line : lines)
            line = kuvo::cutToLength(line, messageLimit_);
        SortedMessages list(locale);
        list.assign(lines);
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

const QStringList &TfMsgs::messages()
{
    waitUntilLoaded();
    return messages_.items();
}

void TfMsgs::SaveMessages()
{
    waitUntilLoaded();
    const QString path = folder_.filePath(MessageFile);
    if (!unread_ || !QFileInfo(path).isFile()) {
        kuvo::writeTextFile(path, messages_.items());
        unread_ = false;
        return;
    }
    // The list holds what this run added; what an earlier one kept beside stays.
    const QString beside = kuvo::keptBesidePath(path);
    QStringList kept = kuvo::fileExists(beside) ? kuvo::readTextFile(beside) : QStringList();
    const QSet<QString> earlier(kept.cbegin(), kept.cend());
    for (const QString &message : messages_.items()) {
        if (!earlier.contains(message))
            kept.append(message);
    }
    kuvo::keepBeside(path, kept);
}

bool TfMsgs::MessageExists(const QString &text)
{
    waitUntilLoaded();
    return messages_.contains(text);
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
    model_->remove(index);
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
    model_->replace(index, kuvo::cutToLength(fMsgEdit->msgEditField->text(), messageLimit_));
    MessageList->setCurrentRow(index);
}
