#pragma once

#include "bitbtn.h"
#include "formwindow.h"
#include "messagelistbox.h"
#include "sortedmessages.h"
#include "workingfolder.h"

#include <future>

inline const QString MessagesFileName = QStringLiteral("messages.txt");

class MessageModel;

class TfMsgs : public kuvo::FormWindow {
    Q_OBJECT
public:
    // Entries taken in, from the file or the edit dialog, are cut to `messageLimit`
    // characters: the main window's input limit.
    explicit TfMsgs(int messageLimit);

    QString MessageFile;
    MessageListBox *MessageList;
    kuvo::BitBtn *bMsgSelOK;
    kuvo::BitBtn *bMsgDelete;
    kuvo::BitBtn *bMsgEdit;
    kuvo::BitBtn *bMsgSelCancel;

    // Starts reading the file; the list takes it in once it is read, or at its first use.
    void LoadMessages();
    void SaveMessages();
    bool MessageExists(const QString &text);
    void AddMessage(const QString &text);
    // The entry at the selected index, or none.
    std::optional<QString> SelectedMessage() const;
    QStringList messages();
    // Waits for the file being read, if any, and puts what was read into the list; a failure
    // to read it is shown then. Every use of the list does this first.
    void waitUntilLoaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void bMsgSelOKClick();
    void MessageListDblClick();
    void bMsgDeleteClick();
    void bMsgEditClick();
    int selectedIndex() const;

    const int messageLimit_;
    MessageModel *model_;
    kuvo::WorkingFolder folder_;
    // The file could not be read whole: what it holds is not known, so no save replaces it.
    bool unread_ = false;
    // Last, so that it is waited for before anything else of the window goes: the reading
    // thread posts its news to this window.
    std::future<SortedMessages> loading_;
};

extern TfMsgs *fMsgs;
