/*
 * A small modal dialog whose public edit field callers fill beforehand and read afterwards.
 */
#pragma once

#include "bitbtn.h"
#include "formwindow.h"
#include "lineedit.h"

class TfMsgEdit : public kuvo::FormWindow {
    Q_OBJECT
public:
    TfMsgEdit();

    kuvo::LineEdit *msgEditField;
    kuvo::BitBtn *bEditMsgOK;
    kuvo::BitBtn *bEditMsgCancel;
};

extern TfMsgEdit *fMsgEdit;
