#pragma once

#include "bitbtn.h"
#include "formwindow.h"
#include "lineedit.h"
#include "tfsettings.h"
#include "timer.h"
#include "workingfolder.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

// The main window: it owns the settings values and the current message (the text of
// edMessage), and runs the flash cycle.
class TfMain : public kuvo::FormWindow, public SettingsOwner {
    Q_OBJECT
public:
    TfMain();

    // edMessage's input limit, in characters; every message taken in from a file or a dialog
    // is cut to it.
    static constexpr int MessageLimit = 80;

    bool SaveOnExit = true;
    int MaxDuration = 0;
    int MinDuration = 0;
    int Duration = 0;
    int MaxInterval = 0;
    int MinInterval = 0;
    int Interval = 0;

    QMenuBar *mainMenu;
    QMenu *Program1;
    QAction *Start1;
    QAction *Stop1;
    QAction *Exit1;
    QMenu *Options1;
    QAction *Settings1;
    QAction *About1;

    QFrame *Bevel1;
    QLabel *lbInterval;
    QLabel *lbIntValue;
    QLabel *Label2;
    QPushButton *Button1;
    QLabel *lbDuration;
    QLabel *lbDurValue;
    QLabel *Label1;
    QLabel *lbMessage;
    kuvo::LineEdit *edMessage;
    kuvo::BitBtn *bLoadMsg;
    kuvo::BitBtn *bAddMsg;
    kuvo::BitBtn *bFlashOK;
    kuvo::BitBtn *bFlashStop;
    kuvo::BitBtn *bFlashClose;
    kuvo::Timer *Timer1;

    void Init();
    void SetDefaults();
    void LoadSettings();
    void SaveSettings() override;
    void RunCycle();
    void StopCycle();
    void ShowSettings();

    int interval() const override { return Interval; }
    int duration() const override { return Duration; }
    bool saveOnExit() const override { return SaveOnExit; }
    Bounds bounds() const override { return {MinInterval, MaxInterval, MinDuration, MaxDuration}; }

    // Also run when the desktop session ends.
    void FormClose() override;

    // Whether another program has destroyed the window's native window, which Qt does not
    // notice: watched from the moment it exists, through the boxes of its creation too.
    bool isLost() const { return lost_; }

signals:
    // Once, from the event loop, when the window is lost.
    void lost();

private:
    void createMenu();
    void createControls(QWidget *client);
    void connectCommands();
    void setRunning(bool running);
    // The value labels, grown to show the whole number.
    void showInterval(const QString &text);
    void showDuration(const QString &text);

    void FormCreate();
    void Timer1Timer();
    void bLoadMsgClick();
    void bAddMsgClick();

    kuvo::WorkingFolder folder_;
    // The settings file could not be read whole: what it holds is not known, so no save
    // replaces it.
    bool settingsUnread_ = false;
    bool lost_ = false;
};

extern TfMain *fMain;
