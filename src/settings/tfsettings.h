#pragma once

#include "bitbtn.h"
#include "formwindow.h"
#include "lineedit.h"

#include <QCheckBox>
#include <QLabel>

// The window that owns the settings values: the dialog copies them in when it is shown, and
// the owner takes them back when it ends with OK.
class SettingsOwner {
public:
    struct Bounds {
        int MinInterval, MaxInterval, MinDuration, MaxDuration;
    };
    virtual int interval() const = 0;
    virtual int duration() const = 0;
    virtual bool saveOnExit() const = 0;
    virtual Bounds bounds() const = 0;
    virtual void SaveSettings() = 0;

protected:
    ~SettingsOwner() = default;
};

class TfSettings : public kuvo::FormWindow {
    Q_OBJECT
public:
    explicit TfSettings(SettingsOwner &owner);

    int Duration = 0;
    int Interval = 0;

    QLabel *lbInterval;
    kuvo::LineEdit *edInterval;
    QLabel *lbDuration;
    kuvo::LineEdit *edDuration;
    QCheckBox *saveOnExit;
    kuvo::BitBtn *bOptionsOK;
    QPushButton *bOptionsSave;
    kuvo::BitBtn *bOptionsCancel;

protected:
    void FormShow() override;

private:
    void bOptionsOKClick();
    void bOptionsSaveClick();

    SettingsOwner &owner_;
};

extern TfSettings *fSettings;
