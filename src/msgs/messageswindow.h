#pragma once

#include "bitbtn.h"
#include "formwindow.h"
#include "sortedmessages.h"
#include "workingfolder.h"

#include <QListWidget>

inline const QString MessagesFileName = QStringLiteral("messages.txt");

class TfMsgs : public kuvo::Form {
    Q_OBJECT
public:
    // Entries taken in, from the file or the edit dialog, are cut to `messageLimit`
    // characters: the main window's input limit.
    explicit TfMsgs(int messageLimit);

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

    const int messageLimit_;
    SortedMessages messages_;
    kuvo::WorkingFolder folder_;
};

extern TfMsgs *fMsgs;
