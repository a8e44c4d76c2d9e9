#pragma once

#include "platform/bitbtn.h"
#include "platform/form.h"
#include "platform/linetext.h"

class TfMsgEdit : public kuvo::Form {
    Q_OBJECT
public:
    TfMsgEdit();

    kuvo::LineEdit *msgEditField;
    kuvo::BitBtn *bEditMsgOK;
    kuvo::BitBtn *bEditMsgCancel;
};

extern TfMsgEdit *fMsgEdit;
