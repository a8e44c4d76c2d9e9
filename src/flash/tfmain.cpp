#include "tfmain.h"

#include "application.h"
#include "characters.h"
#include "checked.h"
#include "inttext.h"
#include "messagebox.h"
#include "realtimepriority.h"
#include "settingsfile.h"
#include "textfile.h"
#include "tfabout.h"
#include "tfmsgs.h"
#include "tfscreen.h"
#include "windowloss.h"
#include "windowmanager.h"
#include "x11.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

TfMain *fMain = nullptr;

namespace {

QLabel *label(const QString &text, const QFont &font, QWidget *parent,
              Qt::Alignment horizontal = Qt::AlignLeft)
{
    QLabel *result = kuvo::plainLabel(text, parent, horizontal | Qt::AlignVCenter);
    result->setFont(font);
    return result;
}

// The numbers' labels end where their units begin, but for a gap; a number is right-aligned
// there and its label grows leftwards to show it whole, never narrower than it was laid out.
// Where the caption's text leaves no room for it, number and unit move rightwards, up to the
// control beside them; a number longer than that is cut at its left, where an ellipsis shows
// it, and shows whole in its tool tip.
constexpr int ValuesEnd = 241;
constexpr int UnitsStart = 248;
constexpr int UnitWidth = 33;
constexpr int Gap = UnitsStart - ValuesEnd;

QLabel *valueLabel(const QFont &font, QWidget *parent, int left, int top, int height)
{
    QLabel *result = kuvo::place(label(QStringLiteral("1"), font, parent, Qt::AlignRight), left, top,
                                 ValuesEnd - left, height);
    result->setMinimumWidth(result->width());
    return result;
}

void showValue(QLabel *value, const QLabel *caption, QLabel *unit, const QWidget *beside, const QString &text)
{
    value->setText(text);
    const int captionEnd = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    const int unitText = unit->fontMetrics().horizontalAdvance(unit->text());
    const int leftmost = captionEnd + Gap;
    // The unit's text ends a gap before the control beside it.
    const int room = beside->x() - Gap - unitText - Gap - leftmost;
    const int needed = std::max(value->minimumWidth(), value->sizeHint().width());
    const int width = std::min(needed, room);
    if (needed > room) {
        const int margins = value->sizeHint().width() - value->fontMetrics().horizontalAdvance(text);
        value->setText(value->fontMetrics().elidedText(text, Qt::ElideLeft, width - margins));
    }
    value->setToolTip(needed > room ? text : QString());
    const int left = std::max(ValuesEnd - width, leftmost);
    value->setGeometry(left, value->y(), width, value->height());
    const int unitLeft = UnitsStart + left + width - ValuesEnd;
    unit->setGeometry(unitLeft, unit->y(), std::min(UnitWidth, beside->x() - Gap - unitLeft), unit->height());
}

} // namespace

TfMain::TfMain()
{
    setWindowTitle(QStringLiteral("Quorvane"));
    setFont(kuvo::pixelFont(11));

    Timer1 = new kuvo::Timer(this);
    createMenu();
    auto *client = new QWidget(this);
    client->setFixedSize(402, 206);
    createControls(client);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setMenuBar(mainMenu);
    layout->addWidget(client);
    // Asked once the window has its fixed size, which some window managers frame without a
    // resize handle; answered while the settings are read and the window is readied to show.
    layout->activate();
    kuvo::askFrameExtents(this);
    kuvo::onDestroyedElsewhere(this, [this] {
        lost_ = true;
        emit lost();
    });

    connectCommands();
    kuvo::guarded([this] { FormCreate(); });
}

void TfMain::createMenu()
{
    mainMenu = new QMenuBar(this);
    Program1 = mainMenu->addMenu(QStringLiteral("Program"));
    Start1 = Program1->addAction(QStringLiteral("Start"));
    Stop1 = Program1->addAction(QStringLiteral("Stop"));
    Exit1 = Program1->addAction(QStringLiteral("Exit"));
    Options1 = mainMenu->addMenu(QStringLiteral("Options"));
    Settings1 = Options1->addAction(QStringLiteral("Settings"));
    About1 = Options1->addAction(QStringLiteral("About"));
}

void TfMain::createControls(QWidget *client)
{
    const QFont textFont = kuvo::pixelFont(13);
    using kuvo::BitBtn;
    using kuvo::ButtonKind;
    using kuvo::place;

    Bevel1 = place(new QFrame(client), 2, 0, 401, 2);
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    lbInterval = place(label(QStringLiteral("Interval between messages:"), textFont, client), 8, 8, 169, 25);
    lbIntValue = valueLabel(textFont, client, 192, 8, 25);
    Label2 = place(label(QStringLiteral("sec"), textFont, client), UnitsStart, 8, UnitWidth, 25);
    Button1 = place(new QPushButton(QStringLiteral("Settings"), client), 296, 20, 97, 25);
    lbDuration = place(label(QStringLiteral("Message duration:"), textFont, client), 8, 32, 169, 25);
    lbDurValue = valueLabel(textFont, client, 184, 32, 25);
    Label1 = place(label(QStringLiteral("ms"), textFont, client), UnitsStart, 32, UnitWidth, 25);
    lbMessage = place(label(QStringLiteral("Message"), textFont, client), 8, 80, 57, 25);

    edMessage = place(new kuvo::LineEdit(client), 8, 104, 385, 24);
    edMessage->setFont(textFont);
    edMessage->setAutoSelect(false);
    edMessage->setValidator(new kuvo::SingleLineValidator(MessageLimit, edMessage));

    bLoadMsg = place(new BitBtn(ButtonKind::Custom, QStringLiteral("Select &message from list"), client), 8,
                     136, 161, 25);
    bAddMsg = place(new BitBtn(ButtonKind::Custom, QStringLiteral("&Add message to list"), client), 232, 136,
                    161, 25);
    bFlashOK = place(new BitBtn(ButtonKind::Ok, QStringLiteral("&Start"), client), 8, 176, 75, 25);
    bFlashStop = place(new BitBtn(ButtonKind::Cancel, QStringLiteral("St&op"), client), 88, 176, 75, 25);
    bFlashClose = place(new BitBtn(ButtonKind::Close, QStringLiteral("&Exit"), client), 319, 176, 75, 25);
    setDefaultButton(bFlashOK);
    setCancelButton(bFlashStop);

    kuvo::setTabOrder({edMessage, bLoadMsg, bFlashOK, bFlashClose, bFlashStop, bAddMsg, Button1});
    edMessage->setFocus();
}

void TfMain::connectCommands()
{
    using kuvo::onSignal;
    onSignal(bFlashOK, &QPushButton::clicked, this, [this] { RunCycle(); });
    onSignal(Start1, &QAction::triggered, this, [this] { RunCycle(); });
    onSignal(bFlashStop, &QPushButton::clicked, this, [this] { StopCycle(); });
    onSignal(Stop1, &QAction::triggered, this, [this] { StopCycle(); });
    onSignal(Exit1, &QAction::triggered, this, [this] { close(); });
    onSignal(Button1, &QPushButton::clicked, this, [this] { ShowSettings(); });
    onSignal(Settings1, &QAction::triggered, this, [this] { ShowSettings(); });
    onSignal(About1, &QAction::triggered, this, [] { fAbout->ShowModal(); });
    onSignal(bLoadMsg, &QPushButton::clicked, this, [this] { bLoadMsgClick(); });
    onSignal(bAddMsg, &QPushButton::clicked, this, [this] { bAddMsgClick(); });
    onSignal(Timer1, &kuvo::Timer::timeout, this, [this] { Timer1Timer(); });
}

void TfMain::SetDefaults()
{
    const Settings defaults;
    Duration = defaults.Duration;
    Interval = defaults.Interval;
    showDuration(kuvo::formatInteger(Duration));
    showInterval(kuvo::formatInteger(Interval));
    edMessage->setText(defaults.Message);
    setWindowState(Qt::WindowNoState);
    SaveOnExit = defaults.SaveOnExit;
}

void TfMain::showInterval(const QString &text)
{
    showValue(lbIntValue, lbInterval, Label2, Button1, text);
}

void TfMain::showDuration(const QString &text)
{
    showValue(lbDurValue, lbDuration, Label1, Button1, text);
}

void TfMain::Init()
{
    SetDefaults();
    setRunning(false);
    MaxDuration = 3000;
    MinDuration = 1;
    MaxInterval = 1800;
    MinInterval = 1;
}

void TfMain::setRunning(bool running)
{
    bFlashStop->setEnabled(running);
    bFlashOK->setEnabled(!running);
    Stop1->setEnabled(running);
    Start1->setEnabled(!running);
}

void TfMain::FormCreate()
{
    Init();
    if (kuvo::fileExists(folder_.filePath(SettingsFileName)))
        LoadSettings();
    else
        kuvo::ShowMessage(QStringLiteral("\"dreb.ini\" not found. Using inbuilt defaults."));
}

void TfMain::LoadSettings()
{
    settingsUnread_ = true;
    const ReadSettings read = parseSettings(kuvo::readTextFile(folder_.filePath(SettingsFileName)));
    settingsUnread_ = false;
    if (!read.valid) {
        kuvo::ShowMessage(QStringLiteral("File \"dreb.ini\" invalid. Using inbuilt defaults."));
        SetDefaults();
        return;
    }
    if (read.SaveOnExit)
        SaveOnExit = *read.SaveOnExit;
    if (read.Message)
        edMessage->setText(kuvo::cutToLength(*read.Message, MessageLimit));
    if (read.Interval) {
        Interval = read.Interval->value;
        showInterval(read.Interval->text);
    }
    if (read.Duration) {
        Duration = read.Duration->value;
        showDuration(read.Duration->text);
    }
}

void TfMain::SaveSettings()
{
    const QString path = folder_.filePath(SettingsFileName);
    const QStringList lines = formatSettings({SaveOnExit, edMessage->text(), Interval, Duration});
    if (settingsUnread_ && QFileInfo(path).isFile()) {
        kuvo::keepBeside(path, lines);
        return;
    }
    kuvo::writeTextFile(path, lines);
    settingsUnread_ = false;
}

void TfMain::FormClose()
{
    // The list is read once the window is on the screen: a window lost before that has none.
    if (fMsgs)
        fMsgs->SaveMessages();
    if (SaveOnExit)
        SaveSettings();
}

void TfMain::RunCycle()
{
    setRunning(true);
    // The flash uncovers this window every Interval: put back by the X server, it wakes no
    // thread of the program to repaint it.
    kuvo::x11::keepContentWhenCovered(winId());
    fScreen->lfMessage->setText(edMessage->text());
    const int period = kuvo::checkedMultiply(Interval, 1000);
    Timer1->setInterval(kuvo::checkRange(period, 0, std::numeric_limits<int>::max()));
    Timer1->setEnabled(true);
    // Meanwhile, so that the first flash comes Interval after Start all the same.
    fScreen->PrepareFlashes();
}

void TfMain::Timer1Timer()
{
    Timer1->setEnabled(false);
    // Also after a flash that failed, which is reported: the next one comes all the same.
    const auto rearm = qScopeGuard([this] { Timer1->setEnabled(true); });
    // The flash ends at a given fraction of a millisecond. At the ordinary priority the thread
    // is woken on time but may then wait for the processor: on a busy machine a kernel worker
    // kept it 2.2 ms, and the window came down that much late.
    const kuvo::RealTimePriority priority;
    // A flash that cannot be shown at once is skipped: input is held back meanwhile. A
    // hand-edited settings file must never freeze the program either.
    try {
        if (fScreen->ShowNow())
            fScreen->HoldFor(std::clamp(Duration, 0, MaxDuration));
    } catch (...) {
        fScreen->HideNow();
        throw;
    }
    fScreen->HideNow();
}

void TfMain::StopCycle()
{
    setRunning(false);
    Timer1->setEnabled(false);
    fScreen->hide();
}

void TfMain::ShowSettings()
{
    if (fSettings->ShowModal() != kuvo::mrOk)
        return;
    Interval = fSettings->Interval;
    showInterval(kuvo::formatInteger(Interval));
    Duration = fSettings->Duration;
    showDuration(kuvo::formatInteger(Duration));
    SaveOnExit = fSettings->saveOnExit->isChecked();
}

void TfMain::bLoadMsgClick()
{
    if (fMsgs->ShowModal() != kuvo::mrOk)
        return;
    if (const auto message = fMsgs->SelectedMessage())
        edMessage->setText(*message);
}

void TfMain::bAddMsgClick()
{
    const QString text = edMessage->text();
    if (fMsgs->MessageExists(text))
        kuvo::ShowMessage(QStringLiteral("This message already exists."));
    else
        fMsgs->AddMessage(text);
}
