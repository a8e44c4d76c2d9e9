/*
 * Runs the options dialog: two number fields, a check box and three buttons, with the live values
 * kept by a SettingsOwner. FormShow copies the owner's values into Interval, Duration and the
 * widgets. An OK click asks the owner for its bounds and converts both texts back into the
 * members, while the save button hands straight over to the owner.
 */
#include "tfsettings.h"

#include "application.h"
#include "inttext.h"
#include "messagebox.h"

TfSettings *fSettings = nullptr;

namespace {

QLabel *rightLabel(const QString &text, QWidget *parent)
{
    return kuvo::plainLabel(text, parent, Qt::AlignRight | Qt::AlignVCenter);
}

// Stores the value in `field` as soon as the text converts, even when it is out of range.
bool readBounded(const QLineEdit *edit, int &field, int low, int high)
{
    const auto value = kuvo::parseInteger(edit->text());
    if (!value)
        return false;
    // With bounds 1 to 1800, the text 2000 leaves 2000 in the field and returns false; text that
    // does not convert leaves the old value. A false result therefore does not mean the field is
    // unchanged.
    field = *value;
    return field >= low && field <= high;
}

} // namespace

TfSettings::TfSettings(SettingsOwner &owner) : kuvo::FormWindow(kuvo::SizeableDialog), owner_(owner)
{
    setWindowTitle(QStringLiteral("Options"));
    setOuterSize(360, 169);
    setFont(kuvo::pixelFont(11));
    const QFont textFont = kuvo::pixelFont(13);

    using kuvo::place;
    lbInterval = place(rightLabel(QStringLiteral("Interval between messages (1 - 1800 seconds)"), this), 8, 8,
                       275, 25);
    // The 30 here, like the 100 below, is replaced by the owner's value when FormShow runs.
    edInterval = place(new kuvo::LineEdit(QStringLiteral("30"), this), 296, 8, 49, 24);
    lbDuration = place(rightLabel(QStringLiteral("Message duration (1 - 3000 ms)"), this), 97, 40, 185, 25);
    edDuration = place(new kuvo::LineEdit(QStringLiteral("100"), this), 296, 40, 49, 24);
    // Set on each of these four, so that they differ from the font the form hands down to its
    // other children.
    for (QWidget *w : {static_cast<QWidget *>(lbInterval), static_cast<QWidget *>(edInterval),
                       static_cast<QWidget *>(lbDuration), static_cast<QWidget *>(edDuration)})
        w->setFont(textFont);
    saveOnExit = place(new QCheckBox(QStringLiteral("Save settings on Exit"), this), 8, 80, 137, 17);
    bOptionsOK = place(new kuvo::BitBtn(kuvo::ButtonKind::Ok, QString(), this), 8, 112, 75, 25);
    bOptionsSave = place(new QPushButton(QStringLiteral("Save Settings Now"), this), 120, 112, 113, 25);
    bOptionsCancel =
        place(new kuvo::BitBtn(kuvo::ButtonKind::Cancel, QStringLiteral("Cancel"), this), 270, 112, 75, 25);
    setDefaultButton(bOptionsOK);
    setCancelButton(bOptionsCancel);

    // Cancel comes before Save in this order, although Save stands between OK and Cancel on screen
    // (x 8, 120 and 270).
    kuvo::setTabOrder({edInterval, edDuration, saveOnExit, bOptionsOK, bOptionsCancel, bOptionsSave});

    kuvo::onSignal(bOptionsOK, &QPushButton::clicked, this, [this] { bOptionsOKClick(); });
    kuvo::onSignal(bOptionsSave, &QPushButton::clicked, this, [this] { bOptionsSaveClick(); });
}

void TfSettings::FormShow()
{
    // Read afresh at each showing, so edits left from an earlier one do not survive.
    Duration = owner_.duration();
    edDuration->setText(kuvo::formatInteger(Duration));
    Interval = owner_.interval();
    edInterval->setText(kuvo::formatInteger(Interval));
    saveOnExit->setChecked(owner_.saveOnExit());
    edInterval->setFocus();
}

void TfSettings::bOptionsOKClick()
{
    const SettingsOwner::Bounds b = owner_.bounds();
    // Both fields are read, so one message covers either or both.
    const bool intervalOk = readBounded(edInterval, Interval, b.MinInterval, b.MaxInterval);
    const bool durationOk = readBounded(edDuration, Duration, b.MinDuration, b.MaxDuration);
    if (!intervalOk || !durationOk) {
        kuvo::ShowMessage(QStringLiteral("    Invalid values!    "));
        setModalResult(kuvo::mrNone);
    }
}

void TfSettings::bOptionsSaveClick()
{
    // The texts are not read here: edits that have not been through bOptionsOKClick are not yet in
    // Interval or Duration.
    owner_.SaveSettings();
}
