// Times the Messages window with long lists: reading the file at start-up, opening the window,
// adding an entry. With "startup": how soon the program's main window takes input when it
// starts with a million entries. Prints rows of a table.
#include "application.h"
#include "appwindows.h"
#include "tfmain.h"
#include "tfmsgs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Lines of 20 to 80 characters, of words in mixed case and numbers, in no order and none
// repeating: a sort in parts must not find parts that look alike.
void writeMessages(int count)
{
    static const char *const words[] = {"alpha", "Bravo",    "charlie", "Delta",  "echo",   "Foxtrot",
                                        "golf",  "Hotel",    "india",   "Juliet", "kilo",   "Lima",
                                        "mike",  "NOVEMBER", "oscar",   "Papa",   "quebec", "Romeo"};
    QRandomGenerator random(count);
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 52);
    for (int i = 0; i < count; ++i) {
        const qsizetype length = random.bounded(20, 81);
        QByteArray line;
        while (line.size() < length) {
            line += random.bounded(3) ? QByteArray(words[random.bounded(int(std::size(words)))])
                                      : QByteArray::number(random.bounded(1'000'000));
            line += ' ';
        }
        line.truncate(length);
        bytes += line + "\r\n";
    }
    QFile file(MessagesFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(MessagesFileName));
}

// The process's resident memory now, or its peak since resetPeak() (KiB).
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qFatal("cannot reset the peak memory");
}

// From show() until the list has been painted.
double openOnce(TfMsgs &msgs)
{
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    } paint;
    msgs.MessageList->viewport()->installEventFilter(&paint);
    QElapsedTimer timer;
    timer.start();
    msgs.show();
    // A paint is sent and done within one round of events.
    while (!paint.seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double result = ms(timer.nsecsElapsed());
    msgs.hide();
    QCoreApplication::processEvents();
    return result;
}

struct Stats {
    double min, median, max;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void row(const char *what, int entries, Stats s, const char *target)
{
    std::printf("| %s, %d entries (ms) | %.2f | %.2f | %.2f | %s |\n", what, entries, s.min, s.median, s.max,
                target);
}

// Reads the list, then opens the window and adds entries a few times.
void listRows(int entries, double &openMedian)
{
    writeMessages(entries);
    QElapsedTimer timer;
    timer.start();
    TfMsgs msgs(TfMain::MessageLimit);
    const double created = ms(timer.nsecsElapsed());
    msgs.waitUntilLoaded();
    const double loaded = ms(timer.nsecsElapsed());
    if (msgs.MessageList->model()->rowCount() != entries)
        qFatal("read %d entries of %d", msgs.MessageList->model()->rowCount(), entries);
    std::printf("| window created / list read, %d entries (ms) | | %.2f / %.2f | | |\n", entries, created,
                loaded);

    std::vector<double> opens;
    for (int i = 0; i < 7; ++i)
        opens.push_back(openOnce(msgs));
    const Stats open = stats(opens);
    char target[64] = "-";
    if (entries == 10)
        openMedian = open.median;
    else if (entries <= 100'000)
        std::snprintf(target, sizeof target, "<= %.2f (10 entries + 50)", openMedian + 50);
    else
        std::snprintf(target, sizeof target, "<= %.2f (10 entries + 250)", openMedian + 250);
    row("Messages window open to list painted", entries, open, target);

    msgs.show();
    std::vector<double> adds;
    for (int i = 0; i < 7; ++i) {
        timer.start();
        msgs.AddMessage(QStringLiteral("Added entry %1").arg(i));
        QCoreApplication::processEvents();
        adds.push_back(ms(timer.nsecsElapsed()));
    }
    msgs.hide();
    row("adding an entry, window open", entries, stats(adds), entries >= 1'000'000 ? "< 20" : "-");
}

// The program's windows as start-up builds them, with the list in the folder; then a key for
// the main window's message box, posted as the window system would, and the longest time the
// interface thread is unavailable while the list is read.
void startupRow(int entries, const QElapsedTimer &sinceMain)
{
    // What main() spent before the windows, not counting the writing of the files.
    const double offset = ms(sinceMain.nsecsElapsed());
    writeMessages(entries);
    QFile settings(QStringLiteral("dreb.ini"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("SaveSettings=false\r\n") < 0)
        qFatal("cannot write dreb.ini");
    settings.close();

    QElapsedTimer timer;
    timer.start();
    AppWindows windows;
    const double built = ms(timer.nsecsElapsed());
    double typed = -1;
    QObject::connect(fMain->edMessage, &QLineEdit::textEdited, fMain,
                     [&] { typed = ms(timer.nsecsElapsed()); });
    fMain->edMessage->setFocus();
    QCoreApplication::postEvent(fMain->edMessage,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, {}, QStringLiteral("x")));
    QCoreApplication::postEvent(fMain->edMessage,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, {}, QStringLiteral("x")));
    while (typed < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Ticks every 5 ms until the list is in: the longest gap is the longest the program
    // could not take input.
    QElapsedTimer gap;
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, ms(gap.nsecsElapsed()));
        gap.start();
    });
    gap.start();
    tick.start(5);
    while (fMsgs->MessageList->model()->rowCount() != entries)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double loaded = ms(timer.nsecsElapsed());
    std::printf("| start-up, %d entries: windows built / key handled / list read, from main() (ms) | | "
                "%.2f / %.2f / %.2f | | key <= 500 |\n",
                entries, offset + built, offset + typed, offset + loaded);
    std::printf(
        "| longest the interface thread was busy while the list was read, %d entries (ms) | | %.2f | | |\n",
        entries, longest);
}

// In a process of its own: the memory with the list read, the time until it was read, and the
// save at exit, its time and its peak. One row of numbers: entries, read ms, memory MiB, save
// ms, save peak MiB.
void memoryRow(int entries)
{
    writeMessages(entries);
    QElapsedTimer timer;
    timer.start();
    TfMsgs msgs(TfMain::MessageLimit);
    msgs.waitUntilLoaded();
    const double loaded = ms(timer.nsecsElapsed());
    if (msgs.MessageList->model()->rowCount() != entries)
        qFatal("read %d entries of %d", msgs.MessageList->model()->rowCount(), entries);
    const long rss = statusKiB("VmRSS:");
    resetPeak();
    timer.start();
    msgs.SaveMessages();
    const double saved = ms(timer.nsecsElapsed());
    std::printf("%d %.2f %.1f %.2f %.1f\n", entries, loaded, double(rss) / 1024, saved,
                double(statusKiB("VmHWM:")) / 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    kuvo::initApplication();
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    // Start-up is timed in a process of its own, from its beginning.
    if (argc > 1 && qstrcmp(argv[1], "startup") == 0) {
        startupRow(1'000'000, sinceMain);
        return 0;
    }
    if (argc > 2 && qstrcmp(argv[1], "memory") == 0) {
        memoryRow(QByteArray(argv[2]).toInt());
        return 0;
    }
    std::printf("| measure | min | median | max | target |\n| --- | --- | --- | --- | --- |\n");
    double openMedian = 0;
    for (const int entries : {10, 100'000, 1'000'000})
        listRows(entries, openMedian);
    return 0;
}
