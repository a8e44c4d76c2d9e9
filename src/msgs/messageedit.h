/*
 * Declares a form with one text field and two buttons, shared through a global pointer.
 */
#pragma once

#include "bitbtn.h"
#include "formwindow.h"
#include "linetext.h"

class TfMsgEdit : public kuvo::Form {
    Q_OBJECT
public:
    TfMsgEdit();

    kuvo::LineEdit *msgEditField;
    kuvo::BitBtn *bEditMsgOK;
    kuvo::BitBtn *bEditMsgCancel;
};

extern TfMsgEdit *fMsgEdit;
