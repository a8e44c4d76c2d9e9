// Types into whatever has the keyboard focus on a GNOME (mutter) session, as a remote desktop
// does: through mutter's RemoteDesktop interface on the session bus, since mutter offers no
// virtual keyboard to Wayland clients. Presses Shift, which types nothing, every 8 ms until the
// file READY exists; then types lower-case letters, one every 8 ms, until the file STOP exists;
// then prints how many letters it typed and stays until it is killed. One session, one
// keyboard, for the whole run: the session lives as long as this program's bus connection, and
// while it lives the seat keeps a keyboard, whose loss would take the focus from every window.
//
// The keyboard is new to the seat when the session starts, and a window can take no key
// before its client has asked the compositor for the new keyboard: a key pressed before that
// is only in the list of keys held that comes with the focus, which is no key press. On a
// busy machine that takes tens of milliseconds, several keys. So the letters wait until the
// caller has seen a Shift reach the window and made READY.
//
//   remotekeys STOP READY
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: remotekeys STOP READY\n");
        return 2;
    }
    const QString stop = QString::fromLocal8Bit(argv[1]);
    const QString ready = QString::fromLocal8Bit(argv[2]);
    const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    QDBusInterface desktop(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service);
    const QDBusReply<QDBusObjectPath> created = desktop.call(QStringLiteral("CreateSession"));
    if (!created.isValid()) {
        std::fprintf(stderr, "remotekeys: %s\n", qPrintable(created.error().message()));
        return 1;
    }
    QDBusInterface session(service, created.value().path(), service + QStringLiteral(".Session"));
    const QDBusReply<void> started = session.call(QStringLiteral("Start"));
    if (!started.isValid()) {
        std::fprintf(stderr, "remotekeys: %s\n", qPrintable(started.error().message()));
        return 1;
    }
    const auto press = [&](uint keysym) {
        const QDBusReply<void> down = session.call(QStringLiteral("NotifyKeyboardKeysym"), keysym, true);
        const QDBusReply<void> up = session.call(QStringLiteral("NotifyKeyboardKeysym"), keysym, false);
        if (!down.isValid() || !up.isValid())
            std::fprintf(stderr, "remotekeys: %s\n",
                         qPrintable((down.isValid() ? up : down).error().message()));
        return down.isValid() && up.isValid();
    };
    const uint shift = 0xffe1;
    const QByteArray letters = "abcdefghijklmnopqrstuvwx";
    long typed = 0;
    bool typing = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QFile::exists(stop)) {
            timer.stop();
            std::printf("%ld\n", typed);
            std::fflush(stdout);
            return;
        }
        typing = typing || QFile::exists(ready);
        if (!typing) {
            if (!press(shift))
                QCoreApplication::exit(1);
            return;
        }
        if (!press(uchar(letters[typed % letters.size()]))) {
            QCoreApplication::exit(1);
            return;
        }
        ++typed;
    });
    timer.start(8);
    return app.exec();
}
