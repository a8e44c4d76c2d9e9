// Types into whatever has the keyboard focus on a GNOME (mutter) session, as a remote desktop
// does: through mutter's RemoteDesktop interface on the session bus, since mutter offers no
// virtual keyboard to Wayland clients. Types lower-case letters, one every 8 ms, until the
// file STOP exists; then prints how many it typed and stays until it is killed. One session,
// one keyboard, for the whole run: the session lives as long as this program's bus
// connection, and while it lives the seat keeps a keyboard, whose loss would take the focus
// from every window.
//
//   remotekeys STOP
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: remotekeys STOP\n");
        return 2;
    }
    const QString stop = QString::fromLocal8Bit(argv[1]);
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
    // A new keyboard may lose its first key: a Shift, which types nothing.
    if (!press(0xffe1))
        return 1;
    const QByteArray letters = "abcdefghijklmnopqrstuvwx";
    long typed = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QFile::exists(stop)) {
            timer.stop();
            std::printf("%ld\n", typed);
            std::fflush(stdout);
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
