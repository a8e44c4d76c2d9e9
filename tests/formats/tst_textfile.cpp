#include "error.h"
#include "support/files.h"
#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("cr alone") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("lf alone") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("two final line ends") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("eof mark ends the file") << QByteArray("a\r\nb\x1A"
                                                              "c\r\nd")
                                                << QStringList{"a", "b"};
        QTest::newRow("eof mark first") << QByteArray("\x1A"
                                                      "a")
                                        << QStringList();
        QTest::newRow("eof mark after line end") << QByteArray("a\r\n\x1A") << QStringList{"a"};
        QTest::newRow("blanks kept") << QByteArray("  a b  \r\n") << QStringList{"  a b  "};
        QTest::newRow("utf-8") << QByteArray("gr\xC3\xBC\xC3\x9F"
                                             "e\r\n")
                               << QStringList{QString::fromUtf8("grüße")};
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFok\r\n") << QStringList{"ok"};
        QTest::newRow("only the file's byte-order mark dropped")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFok\r\n\xEF\xBB\xBFtoo\r\n")
            << QStringList{QChar(QChar::ByteOrderMark) + QStringLiteral("ok"),
                           QChar(QChar::ByteOrderMark) + QStringLiteral("too")};
        QTest::newRow("windows-1252 line") << QByteArray("caf\xE9 \x80 \x93x\x94\r\nok\r\n")
                                           << QStringList{QString::fromUtf8("café € “x”"), "ok"};
        QTest::newRow("only the bad line falls back")
            << QByteArray("\xC3\xA9\r\n\xE9\r\n")
            << QStringList{QString::fromUtf8("é"), QString::fromUtf8("é")};
        QTest::newRow("truncated utf-8 sequence")
            << QByteArray("a\xC3") << QStringList{QString::fromUtf8("aÃ")};
        QTest::newRow("utf-8 and windows-1252 in one line")
            << QByteArray("mix\xE2\x82\xAC and \xE9") << QStringList{QString::fromUtf8("mix€ and é")};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(kuvo::parseTextLines(bytes), lines);
        // As UTF-8, viewing the bytes read.
        QByteArray held = bytes;
        QStringList fromUtf8;
        for (const QByteArrayView line : kuvo::parseTextLinesUtf8(held)) {
            QVERIFY(line.empty() || (line.data() >= held.constData() && line.end() <= held.constEnd()));
            fromUtf8 << QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom)
                            .decode(line);
        }
        QCOMPARE(fromUtf8, lines);
    }

    void formatEndsEveryLineWithCrLf()
    {
        QCOMPARE(kuvo::formatTextLines({}), QByteArray());
        // Found by fuzzing: a file of two byte-order marks lost its line on the way back.
        const QStringList bomLine = kuvo::parseTextLines("\xEF\xBB\xBF\xEF\xBB\xBF");
        QCOMPARE(bomLine, QStringList{QString(QChar(QChar::ByteOrderMark))});
        QCOMPARE(kuvo::parseTextLines(kuvo::formatTextLines(bomLine)), bomLine);
        QCOMPARE(kuvo::formatTextLines({"a", "", QString::fromUtf8("é")}),
                 QByteArray("a\r\n\r\n\xC3\xA9\r\n"));
        // The same for lines held as UTF-8.
        QCOMPARE(kuvo::formatTextLinesUtf8({}), QByteArray());
        const QByteArray bom = QString(QChar(QChar::ByteOrderMark)).toUtf8();
        QCOMPARE(kuvo::parseTextLines(kuvo::formatTextLinesUtf8({bom})), bomLine);
        QCOMPARE(kuvo::formatTextLinesUtf8({"a", "", "\xC3\xA9"}), QByteArray("a\r\n\r\n\xC3\xA9\r\n"));
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        const QStringList lines{"one", "", QString::fromUtf8("drei ✓"), "  four  "};
        kuvo::writeTextFile(path, lines);
        QCOMPARE(kuvo::readTextFile(path), lines);
        kuvo::writeTextFile(path, {});
        QCOMPARE(QFile(path).size(), 0);
    }

    void failedWriteRaisesNamingTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        // A folder where the file should be makes the write fail even for root.
        QVERIFY(QDir(dir.path()).mkdir("list.txt"));
        try {
            kuvo::writeTextFile(path, {"new"});
            QFAIL("writing over a folder succeeded");
        } catch (const kuvo::Error &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
        QVERIFY(QFileInfo(path).isDir());
    }

    // The new text goes to a temporary file first: a write that fails half-way leaves the old
    // file as it was. A file size limit makes it fail even for root.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        kuvo::writeTextFile(path, {"old", "list"});
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // SIGXFSZ as it comes, which ends the process unless the save holds it back.
        const auto oldHandler = signal(SIGXFSZ, SIG_DFL);
        rlimit small = before;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        QString failure;
        try {
            kuvo::writeTextFile(path, {QString(200, 'n')});
        } catch (const kuvo::Error &e) {
            failure = e.message();
        }
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, oldHandler);
        QVERIFY2(failure.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(failure));
        QCOMPARE(kuvo::readTextFile(path), (QStringList{"old", "list"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
    }

    // In a folder that takes no new file the file itself is written: whole, and when a write
    // fails half-way (a file size limit), with the old content put back. Run by a child process
    // that the folder refuses (nobody, for root), which reports by its exit status. The writer
    // the save starts is waited for also where SIGCHLD is ignored, which makes the system reap
    // it unasked.
    void writesInPlaceWhereTheFolderTakesNoFile_data()
    {
        QTest::addColumn<bool>("childSignalIgnored");
        QTest::newRow("SIGCHLD as it comes") << false;
        QTest::newRow("SIGCHLD ignored") << true;
    }
    void writesInPlaceWhereTheFolderTakesNoFile()
    {
        QFETCH(bool, childSignalIgnored);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        writeBytes(path, "caf\xE9\r\nold\r\n");
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther);
        QCOMPARE(chown(QFile::encodeName(path).constData(), 65534, 65534) == 0, getuid() == 0);
        const pid_t child = fork();
        if (child == 0) {
            // Whatever happens in here ends here: a failure that escaped would run the rest of
            // the tests a second time, in this process, while the first waits for it.
            try {
                if (getuid() == 0
                        ? setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0
                              || setresuid(65534, 65534, 65534) != 0
                        : !QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner))
                    _exit(10);
                signal(SIGCHLD, childSignalIgnored ? SIG_IGN : SIG_DFL);
                signal(SIGXFSZ, SIG_DFL);
                kuvo::writeTextFile(path, {QString::fromUtf8("café"), "new", "lines"});
                if (readBytes(path) != "caf\xE9\r\nnew\r\nlines\r\n")
                    _exit(11);
                rlimit small{};
                getrlimit(RLIMIT_FSIZE, &small);
                small.rlim_cur = 64;
                setrlimit(RLIMIT_FSIZE, &small);
                try {
                    kuvo::writeTextFile(path, {QString(200, 'n')});
                    _exit(12);
                } catch (const kuvo::Error &e) {
                    if (!e.message().endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))))
                        _exit(13);
                }
                _exit(readBytes(path) == "caf\xE9\r\nnew\r\nlines\r\n" ? 0 : 14);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s\n", e.what());
            } catch (...) {
            }
            _exit(15);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
    }

    // Each line nobody changed is written with the bytes it was read from, whatever they were;
    // a changed or new one as UTF-8. Line ends are the program's own.
    void unchangedLinesComeBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("after");

        const QString none;
        QTest::newRow("utf-8") << QByteArray("gr\xC3\xBC\xC3\x9F"
                                             "e \xE2\x9C\x93\r\n")
                               << -1 << none
                               << QByteArray("gr\xC3\xBC\xC3\x9F"
                                             "e \xE2\x9C\x93\r\n");
        QTest::newRow("windows-1252") << QByteArray("caf\xE9\r\n\x93x\x94 \x80\r\n") << -1 << none
                                      << QByteArray("caf\xE9\r\n\x93x\x94 \x80\r\n");
        QTest::newRow("mixture") << QByteArray("mix\xE2\x82\xAC and \xE9\r\n") << -1 << none
                                 << QByteArray("mix\xE2\x82\xAC and \xE9\r\n");
        QTest::newRow("bytes windows-1252 leaves undefined, broken sequences")
            << QByteArray("\x81\x8D\x8F\x90\x9D\r\n\xBF\xC3\r\n\xED\xA0\x80\xF4\x90\x80\x80\r\n") << -1
            << none << QByteArray("\x81\x8D\x8F\x90\x9D\r\n\xBF\xC3\r\n\xED\xA0\x80\xF4\x90\x80\x80\r\n");
        QTest::newRow("one text in two encodings") << QByteArray("\xE9\r\n\xC3\xA9\r\n\xE9\r\n") << -1 << none
                                                   << QByteArray("\xE9\r\n\xC3\xA9\r\n\xE9\r\n");
        QTest::newRow("lf line ends")
            << QByteArray("caf\xE9\nok\n") << -1 << none << QByteArray("caf\xE9\r\nok\r\n");
        QTest::newRow("the file's byte-order mark stays with its first line")
            << QByteArray("\xEF\xBB\xBF"
                          "caf\xE9\r\nok\r\n")
            << 1 << "new"
            << QByteArray("\xEF\xBB\xBF"
                          "caf\xE9\r\nnew\r\n");
        QTest::newRow("the byte-order mark of a utf-8 file too")
            << QByteArray("\xEF\xBB\xBFok\r\n") << -1 << none << QByteArray("\xEF\xBB\xBFok\r\n");
        QTest::newRow("the byte-order mark goes with its first line")
            << QByteArray("\xEF\xBB\xBFok\r\n") << 0 << "new" << QByteArray("new\r\n");
        QTest::newRow("a mark that opens the first line as well")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFok\r\n") << -1 << none
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFok\r\n");
        QTest::newRow("changed line as utf-8")
            << QByteArray("caf\xE9\r\nold \xE9\r\n") << 1 << QString::fromUtf8("new é")
            << QByteArray("caf\xE9\r\nnew \xC3\xA9\r\n");
        QTest::newRow("new line as utf-8, though an old one had its text")
            << QByteArray("\xE9\r\n") << 1 << QString::fromUtf8("é") << QByteArray("\xE9\r\n\xC3\xA9\r\n");
    }
    void unchangedLinesComeBackByteForByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, changed);
        QFETCH(QString, text);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        writeBytes(path, before);
        QStringList lines = kuvo::readTextFile(path);
        if (changed >= 0) {
            lines.resize(std::max<qsizetype>(lines.size(), changed + 1));
            lines[changed] = text;
        }
        kuvo::writeTextFile(path, lines);
        QCOMPARE(readBytes(path), after);
        QCOMPARE(kuvo::readTextFile(path), lines);

        // The same with the lines held as UTF-8, as the long list holds them.
        writeBytes(path, before);
        QByteArray held;
        QList<QByteArrayView> utf8Lines = kuvo::readTextFileUtf8(path, held);
        const QByteArray changedUtf8 = text.toUtf8();
        if (changed >= 0) {
            utf8Lines.resize(std::max<qsizetype>(utf8Lines.size(), changed + 1));
            utf8Lines[changed] = changedUtf8;
        }
        kuvo::writeTextFileUtf8(path, utf8Lines);
        QCOMPARE(readBytes(path), after);
        QCOMPARE(kuvo::readTextFile(path), lines);
    }

    // Opening a pipe or a device to read or write it would block or do what the device does;
    // neither is done, and nothing is put in its place. A hang fails by the alarm.
    void onlyRegularFilesAreReadOrWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("link to a named pipe") << "link to fifo";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("socket") << "socket";
    }
    void onlyRegularFilesAreReadOrWritten()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString path = dir.filePath("list.txt");
        const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto closeSocket = qScopeGuard([listening] { close(listening); });
        if (kind == "fifo") {
            QVERIFY(QFile::rename(fifo, path));
        } else if (kind == "socket") {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            QVERIFY(std::size_t(name.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
            QCOMPARE(bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        } else {
            QVERIFY(QFile::link(kind == "device" ? "/dev/zero" : fifo, path));
        }
        alarm(10);
        for (const bool writing : {false, true}) {
            try {
                if (writing)
                    kuvo::writeTextFile(path, {"gone"});
                else
                    kuvo::readTextFile(path);
                QFAIL("a file that is not a regular one was used");
            } catch (const kuvo::Error &e) {
                QVERIFY2(e.message().endsWith("\": it is not a regular file"), qPrintable(e.message()));
                QVERIFY(e.message().contains(path));
            }
        }
        alarm(0);
        QVERIFY(!QFileInfo(path).isFile() && QFileInfo(path).exists());
        QVERIFY_THROWS_EXCEPTION(kuvo::Error, kuvo::writeTextFile(dir.path(), {"x"}));
    }

    // Another copy of the program, or any program that locks the file as it does: while it
    // writes the file (holding it locked exclusively) no read gets through, and while it reads
    // (shared) no write. Each waits and then does its work whole. On a failure the other side
    // got through at once, which the short wait before letting go shows.
    void readsAndWritesWaitForTheLock_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("a read waits for a write") << false;
        QTest::newRow("a write waits for a read") << true;
    }
    void readsAndWritesWaitForTheLock()
    {
        QFETCH(bool, writing);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        writeBytes(path, "old\r\nlist\r\n");
        QFile held(path);
        QVERIFY(held.open(QIODevice::ReadWrite));
        QCOMPARE(flock(held.handle(), writing ? LOCK_SH : LOCK_EX), 0);
        // Half written, as the other copy leaves it for a moment.
        if (!writing)
            QVERIFY(held.resize(0) && held.write("ne") == 2 && held.flush());
        auto other = std::async(std::launch::async, [&] {
            if (writing)
                kuvo::writeTextFile(path, {"new"});
            return kuvo::readTextFile(path);
        });
        QCOMPARE(other.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        QCOMPARE(readBytes(path), writing ? QByteArray("old\r\nlist\r\n") : QByteArray("ne"));
        if (!writing)
            QVERIFY(held.seek(0) && held.write("new\r\n") == 5 && held.flush());
        QCOMPARE(flock(held.handle(), LOCK_UN), 0);
        QCOMPARE(other.get(), QStringList{"new"});
    }

    // A name from outside can hold anything: a message never carries its control characters to
    // the terminal or the error box.
    void messagesNameTheFilePrintably()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("a\x1b]0;title\x07\nkuvo: all saved\x1b[2J");
        QVERIFY(QDir().mkdir(folder));
        const QString shown = dir.filePath("a?]0;title??kuvo: all saved?[2J/missing.txt");
        for (const bool writing : {false, true}) {
            try {
                if (writing)
                    kuvo::writeTextFile(folder + "/missing/list.txt", {"x"});
                else
                    kuvo::readTextFile(folder + "/missing.txt");
                QFAIL("a missing file was read or written");
            } catch (const kuvo::Error &e) {
                QVERIFY2(e.message().contains(writing ? QString(shown).replace(".txt", "/list.txt") : shown),
                         qPrintable(e.message()));
            }
        }
    }

    void failedReadNamesTheFile()
    {
        QTemporaryDir dir;
        try {
            kuvo::readTextFile(dir.filePath("missing.txt"));
            QFAIL("reading a missing file succeeded");
        } catch (const kuvo::Error &e) {
            QVERIFY(e.message().contains("missing.txt"));
        }
    }
};

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
