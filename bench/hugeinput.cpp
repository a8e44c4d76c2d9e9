// Times reading huge files into the program's windows: a 50 MB "messages.txt" of one line,
// one of 100 000 lines, and a settings file with a 10 MB line. Prints one line each.
#include "application.h"
#include "settingsfile.h"
#include "tfmain.h"
#include "tfmsgs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write is fatal too. The destructor closes the file on return, so buffered bytes are
    // out before the timed reading.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

bool timed(const char *what, const std::function<bool()> &run)
{
    QElapsedTimer timer;
    timer.start();
    // What is measured lives inside run, so the time covers building it, checking it and
    // destroying it.
    const bool ok = run();
    std::printf("| %s | %.0f ms | %s |\n", what, timer.nsecsElapsed() / 1e6,
                ok ? "read as expected" : "WRONG");
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kuvo::initApplication();
    QTemporaryDir dir;
    // Relative file names now resolve inside the temporary directory, which dir removes when main
    // returns.
    QDir::setCurrent(dir.path());
    bool ok = true;

    std::printf("| input | load time | result |\n| --- | --- | --- |\n");
    write(MessagesFileName, QByteArray(50 << 20, 'x') + "\r\n");
    // &= does not short-circuit: after a wrong result the later inputs are still timed.
    ok &= timed("messages.txt, one line of 50 MB", [] {
        TfMsgs msgs(TfMain::MessageLimit);
        return msgs.messages() == QStringList{QString(80, 'x')};
    });

    QByteArray lines;
    // 100 003 is prime, so no two lines are equal, and they come unsorted: 76246, then 68327.
    for (int i = 100'000; i > 0; --i)
        lines += "Message number " + QByteArray::number(i * 7919 % 100'003) + "\r\n";
    write(MessagesFileName, lines);
    ok &= timed("messages.txt, 100 000 lines", [] {
        TfMsgs msgs(TfMain::MessageLimit);
        return msgs.messages().size() == 100'000 && msgs.MessageList->model()->rowCount() == 100'000;
    });

    write(SettingsFileName, "Interval=5\r\nMessage=\"" + QByteArray(10 << 20, 'm') + "\"\r\n;"
                                + QByteArray(10 << 20, ';') + "\r\n");
    ok &= timed("dreb.ini with lines of 10 MB", [] {
        TfMain main;
        // Of the 10 MB value, just the first 80 characters are expected in the field.
        return main.edMessage->text() == QString(80, 'm') && main.Interval == 5;
    });
    return ok ? 0 : 1;
}
