#include "platformchoice.h"

QByteArray chosenPlatform(const QByteArrayList &arguments, const QByteArray &environment)
{
    // As Qt reads them: the last -platform given wins over the environment.
    QByteArray chosen = environment;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            chosen = arguments[++i];
    return chosen;
}

bool needsX11(const QByteArray &chosen)
{
    // Qt tries the names of a list in turn; plugin options follow a colon.
    const QByteArray first = chosen.split(';').constFirst().split(':').constFirst().trimmed();
    return first.isEmpty() || first == "xcb";
}

PlatformChoice choosePlatform(const QByteArray &chosen, bool displayReachable)
{
    if (needsX11(chosen) && !displayReachable)
        return PlatformChoice::NoX11;
    return chosen.isEmpty() ? PlatformChoice::X11 : PlatformChoice::AsChosen;
}
