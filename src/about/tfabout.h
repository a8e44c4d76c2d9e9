/*
 * A dialog whose constructor fills in its widget pointers, and a global pointer through which
 * other code reaches it.
 */
#pragma once

#include "bitbtn.h"
#include "formwindow.h"

#include <QFrame>
#include <QLabel>

class TfAbout : public kuvo::FormWindow {
    Q_OBJECT
public:
    TfAbout();

    QFrame *Panel1;
    QLabel *Label1;
    QLabel *Label2;
    QFrame *Panel2;
    QLabel *Label3;
    QLabel *Label4;
    QFrame *Panel3;
    QLabel *Label5;
    kuvo::BitBtn *bAboutOK;
};

extern TfAbout *fAbout;
