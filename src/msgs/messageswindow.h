#pragma once

#include "msgs/sortedmessages.h"
#include "platform/bitbtn.h"
#include "platform/form.h"
#include "platform/workingfolder.h"

#include <QListWidget>

inline const QString MessagesFileName = QStringLiteral("messages.txt");

class TfMsgs : public kuvo::Form {
    Q_OBJECT
public:
    TfMsgs();

    QString MessageFile;
    QListWidget *MessageList;
    kuvo::BitBtn *bMsgSelOK;
    kuvo::BitBtn *bMsgDelete;
    kuvo::BitBtn *bMsgEdit;
    kuvo::BitBtn *bMsgSelCancel;

    void LoadMessages();
    void SaveMessages();
    bool MessageExists(const QString &text) const { return messages_.contains(text); }
    void AddMessage(const QString &text);
    // The entry at the selected index, or none.
    std::optional<QString> SelectedMessage() const;
    const QStringList &messages() const { return messages_.items(); }

private:
    void FormCreate();
    void bMsgSelOKClick();
    void MessageListDblClick();
    void bMsgDeleteClick();
    void bMsgEditClick();
    int selectedIndex() const;

    SortedMessages messages_;
    kuvo::WorkingFolder folder_;
};

extern TfMsgs *fMsgs;
