#include "tfmsgedit.h"

#include "lineedit.h"

TfMsgEdit *fMsgEdit = nullptr;

TfMsgEdit::TfMsgEdit() : kuvo::FormWindow(kuvo::SizeableDialog)
{
    setWindowTitle(QStringLiteral("Edit message"));
    setOuterSize(228, 93);

    using kuvo::place;
    msgEditField = place(new kuvo::LineEdit(this), 8, 8, 201, 17);
    // No length limit here (the Messages window cuts the text it takes back), but one line:
    // a line break would split the entry when the list is read back.
    msgEditField->setValidator(new kuvo::SingleLineValidator(0, msgEditField));
    bEditMsgOK = place(new kuvo::BitBtn(kuvo::ButtonKind::Ok, QString(), this), 8, 32, 75, 25);
    bEditMsgCancel =
        place(new kuvo::BitBtn(kuvo::ButtonKind::Cancel, QStringLiteral("Cancel"), this), 136, 32, 75, 25);
    setDefaultButton(bEditMsgOK);
    setCancelButton(bEditMsgCancel);
    kuvo::setTabOrder({msgEditField, bEditMsgOK, bEditMsgCancel});
}
