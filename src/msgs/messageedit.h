#pragma once

#include "platform/bitbtn.h"
#include "platform/form.h"

#include <QLineEdit>

class TfMsgEdit : public kuvo::Form {
    Q_OBJECT
public:
    TfMsgEdit();

    QLineEdit *msgEditField;
    kuvo::BitBtn *bEditMsgOK;
    kuvo::BitBtn *bEditMsgCancel;
};

extern TfMsgEdit *fMsgEdit;
