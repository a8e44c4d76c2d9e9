/*
 * Builds the about dialog once, in its constructor: three raised panels from top to bottom, labels
 * on them, and an OK button below that is also the window's default. Each widget is handed its
 * parent as it is made, so the members only point to widgets that Qt deletes with their parent.
 * The global pointer starts null and is not set here.
 */
#include "tfabout.h"

TfAbout *fAbout = nullptr;

namespace {

QFrame *raisedPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

QLabel *centredLabel(const QString &text, QWidget *parent)
{
    return kuvo::plainLabel(text, parent, Qt::AlignCenter);
}

} // namespace

TfAbout::TfAbout() : kuvo::FormWindow(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("About this program"));
    setFixedSize(313, 228);
    setFont(kuvo::pixelFont(11));
    const QFont labelFont = kuvo::pixelFont(13);

    using kuvo::place;
    Panel1 = place(raisedPanel(this), 8, 8, 297, 49);
    Label1 = place(centredLabel(QStringLiteral("Quorvane V 1.0"), Panel1), 16, 5, 267, 16);
    Label2 = place(centredLabel(QStringLiteral("Made with Qt"), Panel1), 92, 27, 108, 16);
    Panel2 = place(raisedPanel(this), 8, 64, 297, 49);
    Label3 = place(centredLabel(QStringLiteral("Feedback"), Panel2), 119, 5, 62, 16);
    Label3->setAutoFillBackground(true);
    Label3->setBackgroundRole(QPalette::Button);
    // Positions count from the panel's corner, not the window's: 45, 27 on a panel at 8, 64 is 53,
    // 91 in the window.
    Label4 = place(centredLabel(QStringLiteral("the project's issue tracker"), Panel2), 45, 27, 210, 16);
    QPalette navy = Label4->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Label4->setPalette(navy);
    Panel3 = place(raisedPanel(this), 8, 120, 297, 73);
    Label5 = place(centredLabel(QStringLiteral("This program is free: you may copy it, give it away and use "
                                               "it as you like, but you may not sell it."),
                                Panel3),
                   15, 8, 273, 57);
    Label5->setWordWrap(true);
    // Set label by label, since the window's own font is the smaller one.
    for (QLabel *label : {Label1, Label2, Label3, Label4, Label5})
        label->setFont(labelFont);
    bAboutOK = place(new kuvo::BitBtn(kuvo::ButtonKind::Ok, QString(), this), 120, 200, 75, 25);
    setDefaultButton(bAboutOK);
}
