#include "platformchoice.h"

#include "characters.h"

namespace {

// Qt tries the names of a list in turn; plugin options follow a colon.
QByteArray firstPlatform(const QByteArray &chosen)
{
    return chosen.split(';').constFirst().split(':').constFirst().trimmed();
}

} // namespace

QByteArray commandLinePlatform(const QByteArrayList &arguments)
{
    // As Qt reads them: the last -platform given wins.
    QByteArray chosen;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            chosen = arguments[++i];
    return chosen;
}

bool needsX11(const QByteArray &commandLine)
{
    const QByteArray first = firstPlatform(commandLine);
    return first.isEmpty() || first == "xcb";
}

PlatformChoice choosePlatform(const QByteArray &commandLine, const QByteArray &environment,
                              bool displayReachable)
{
    if (!needsX11(commandLine))
        return PlatformChoice::AsChosen;
    if (!displayReachable)
        return PlatformChoice::NoX11;
    // Qt takes the command line's choice over the environment's, xcb with its options too.
    if (!commandLine.isEmpty())
        return PlatformChoice::AsChosen;
    const QByteArray first = firstPlatform(environment);
    if (first == "xcb")
        return PlatformChoice::AsChosen;
    return first.isEmpty() ? PlatformChoice::X11 : PlatformChoice::X11NotWanted;
}

QByteArray notWantedNotice(const QByteArray &environment, const QByteArray &display)
{
    // Whatever the environment holds must not break the line or speak to the terminal.
    const auto printable = [](const QByteArray &text) {
        return kuvo::printable(QString::fromLocal8Bit(text)).toLocal8Bit();
    };
    return "kuvo: QT_QPA_PLATFORM=" + printable(environment)
           + " is not used: the flash needs X11, so KUVO runs on the X display " + printable(display)
           + " (-platform chooses another platform).\n";
}
