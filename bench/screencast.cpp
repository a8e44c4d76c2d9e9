// Records a GNOME (mutter) session's screen for the benchmark, as a screen-sharing program
// does: through mutter's ScreenCast interface on the session bus, which hands the frames to
// PipeWire. Asks for the area X,Y WIDTHxHEIGHT of the screen (without the pointer), starts the
// cast, prints "node N" (the PipeWire node that carries its frames) once mutter has made it,
// and stays until it is killed: the cast lives as long as this program's bus connection.
//
//   screencast X Y WIDTH HEIGHT
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>

namespace {

const QString service = QStringLiteral("org.gnome.Mutter.ScreenCast");

class Stream : public QObject {
    Q_OBJECT
public slots:
    void added(uint node)
    {
        std::printf("node %u\n", node);
        std::fflush(stdout);
    }
};

int fail(const QDBusError &error)
{
    std::fprintf(stderr, "screencast: %s\n", qPrintable(error.message()));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: screencast X Y WIDTH HEIGHT\n");
        return 2;
    }
    int area[4];
    for (int i = 0; i < 4; ++i)
        area[i] = std::atoi(argv[i + 1]);
    QDBusInterface cast(service, QStringLiteral("/org/gnome/Mutter/ScreenCast"), service);
    const QDBusReply<QDBusObjectPath> created = cast.call(QStringLiteral("CreateSession"), QVariantMap());
    if (!created.isValid())
        return fail(created.error());
    QDBusInterface session(service, created.value().path(), service + QStringLiteral(".Session"));
    // The pointer hidden: it is not what is measured, and it would damage the frames it crosses.
    const QVariantMap properties{{QStringLiteral("cursor-mode"), QVariant::fromValue(uint(0))}};
    const QDBusReply<QDBusObjectPath> recorded =
        session.call(QStringLiteral("RecordArea"), area[0], area[1], area[2], area[3], properties);
    if (!recorded.isValid())
        return fail(recorded.error());
    Stream stream;
    // Connected before the start, which makes the node and announces it once.
    if (!QDBusConnection::sessionBus().connect(
            service, recorded.value().path(), service + QStringLiteral(".Stream"),
            QStringLiteral("PipeWireStreamAdded"), &stream, SLOT(added(uint))))
        return fail(QDBusConnection::sessionBus().lastError());
    const QDBusReply<void> started = session.call(QStringLiteral("Start"));
    if (!started.isValid())
        return fail(started.error());
    return app.exec();
}

#include "screencast.moc"
