// Kills a process with SIGKILL at random moments while it saves a text file, a few hundred
// times, and counts how often the file was left as the old one, as the new one, or as
// something else. The save is writeTextFile, in a folder that takes no new file (so the file
// is written in place) and in one that does; beside it, for comparison, the plain in-place
// write that empties the file first. Fails when writeTextFile left anything else, or when
// the plain write never did (the kills then missed the saves). First, without chance: the
// saving process killed the moment it has started its writer in the read-only folder, which
// must then save the whole file on its own.
//
//     killedsave [ROUNDS]     (default 300; a third of it for each of the other two)

#include "textfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Save { InPlace, Replaced, Plain, KilledAtFork };

// Two lists of different sizes, and the bytes each is saved as. Both start with the same 8-bit
// line, which comes back as it was.
struct Content {
    QStringList lines;
    QByteArray bytes;
};

Content content(int count, char fill)
{
    QByteArray bytes("caf\xE9 8-bit\r\n");
    for (int i = 0; i < count; ++i)
        bytes += QByteArray(60, fill) + QByteArray::number(i) + "\r\n";
    return {kuvo::parseTextLines(bytes), bytes};
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void plainWrite(const QString &path, const QByteArray &bytes)
{
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
    if (fd < 0 || write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
        _exit(1);
    close(fd);
}

// The saving process, as the user the folder does not let make files (nobody, for root). It
// writes a byte to `ready` as it starts the save, and another once it has saved.
pid_t startSave(Save save, const QString &path, const Content &next, int ready)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    if (save == Save::KilledAtFork)
        pthread_atfork(
            nullptr, [] { raise(SIGKILL); }, nullptr);
    if (getuid() == 0 && save != Save::Replaced
        && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0
            || setresuid(65534, 65534, 65534) != 0))
        _exit(2);
    const char go = 1;
    if (write(ready, &go, 1) != 1)
        _exit(3);
    try {
        if (save == Save::Plain)
            plainWrite(path, next.bytes);
        else
            kuvo::writeTextFile(path, next.lines);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        _exit(4);
    } catch (...) {
        // Never back into the caller's loop, as a second copy of the test.
        _exit(4);
    }
    // The save is over here: what follows, the end of the process, is no part of it (under
    // AddressSanitizer it takes many times as long as the save).
    const char done = 2;
    if (write(ready, &done, 1) != 1)
        _exit(3);
    _exit(0);
}

// Waits for every process below this one, writers left behind by a killed save included.
void waitForAll()
{
    while (wait(nullptr) >= 0 || errno == EINTR) {
    }
}

struct Tally {
    int old = 0;
    int fresh = 0;
    int damaged = 0;
    int failed = 0;
};

// One save with `killAfter` from the moment it starts, or none; `took` is set to how long the
// save took, from its start until it said it had saved.
bool runOnce(Save save, const QString &path, const Content &next, std::optional<Clock::duration> killAfter,
             Clock::duration *took)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        std::exit(2);
    const pid_t child = startSave(save, path, next, pipe[1]);
    if (child < 0)
        std::exit(2);
    close(pipe[1]);
    char go = 0;
    const bool started = read(pipe[0], &go, 1) == 1;
    const auto start = Clock::now();
    bool saved = true;
    if (killAfter) {
        // The moment of the kill is what is tested: a random one, not a wait for anything.
        std::this_thread::sleep_for(*killAfter);
        kill(child, SIGKILL);
    } else {
        char done = 0;
        saved = read(pipe[0], &done, 1) == 1;
        if (took)
            *took = Clock::now() - start;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::fprintf(stderr, "the save could not be waited for: %s\n", std::strerror(errno));
        status = -1;
    }
    // Open until the saving process has ended: its last byte is never written into a pipe
    // without a reader.
    close(pipe[0]);
    waitForAll();
    if (!killAfter && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        std::fprintf(stderr, "the save ended with status %d\n", status);
    return started && (killAfter || (saved && WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

// Puts the bytes in the file as they are, keeping its owner.
void reset(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::exit(2);
}

// The folder with the file holding `bytes`, as the save is to find it.
void prepare(const QTemporaryDir &dir, const QString &path, Save save, const QByteArray &bytes)
{
    reset(path, bytes);
    if (getuid() == 0) {
        // The saving process runs as nobody: it may write the file, but not make one here.
        if (chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            std::exit(2);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther);
    } else if (save != Save::Replaced) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
}

// Saves in the read-only folder whose process is killed right after its writer is forked;
// false unless every one left the new file.
bool killedAtTheFork(int rounds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("messages.txt");
    const Content old = content(8000, 'a');
    const Content next = content(2500, 'b');
    prepare(dir, path, Save::KilledAtFork, old.bytes);
    int saved = 0;
    for (int i = 0; i < rounds; ++i) {
        reset(path, old.bytes);
        int pipe[2];
        if (::pipe(pipe) != 0)
            std::exit(2);
        const pid_t child = startSave(Save::KilledAtFork, path, next, pipe[1]);
        close(pipe[1]);
        char go = 0;
        const bool started = read(pipe[0], &go, 1) == 1;
        close(pipe[0]);
        int status = 0;
        waitpid(child, &status, 0);
        waitForAll();
        if (started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && fileBytes(path) == next.bytes)
            ++saved;
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::printf("%-34s %4d kills right after the fork: %4d new\n", "writeTextFile, folder read-only:", rounds,
                saved);
    return saved == rounds;
}

Tally run(Save save, int rounds, std::mt19937 &random, const char *name)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("messages.txt");
    const Content contents[] = {content(8000, 'a'), content(2500, 'b')};
    prepare(dir, path, save, contents[0].bytes);

    // How long an uncontested save takes, both ways; the kills fall anywhere in 1.5 times that.
    std::vector<Clock::duration> times;
    for (int i = 0; i < 4; ++i) {
        const Content &next = contents[(i + 1) % 2];
        Clock::duration took{};
        if (!runOnce(save, path, next, std::nullopt, &took) || fileBytes(path) != next.bytes) {
            std::printf("%s a save without a kill failed\n", name);
            std::exit(1);
        }
        times.push_back(took);
    }
    std::sort(times.begin(), times.end());
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(times[2] * 3 / 2);
    std::uniform_int_distribution<long> moment(0, long(window.count()));

    Tally tally;
    for (int i = 0; i < rounds; ++i) {
        const Content &old = contents[i % 2];
        const Content &next = contents[(i + 1) % 2];
        if (!runOnce(save, path, next, std::chrono::microseconds(moment(random)), nullptr))
            ++tally.failed;
        const QByteArray now = fileBytes(path);
        if (now == old.bytes)
            ++tally.old;
        else if (now == next.bytes)
            ++tally.fresh;
        else
            ++tally.damaged;
        if (now != next.bytes)
            reset(path, next.bytes);
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto strays = QDir(dir.path()).entryList(QDir::Files).size() - 1;
    std::printf("%-34s %4d kills within %6.2f ms of the start: %4d old, %4d new, %4d damaged; "
                "%lld temporary files left\n",
                name, rounds, double(window.count()) / 1000, tally.old, tally.fresh, tally.damaged,
                static_cast<long long>(strays));
    return tally;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    // Writers that outlive a killed save come back to this process, which waits for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::printf("seed %u; each save is of about 0.55 or 0.17 MB\n", seed);
    if (!killedAtTheFork(10)) {
        std::puts("FAIL: a save killed right after its writer was forked did not leave the new file");
        return 1;
    }
    const Tally inPlace = run(Save::InPlace, rounds, random, "writeTextFile, folder read-only:");
    const Tally replaced =
        run(Save::Replaced, std::max(1, rounds / 3), random, "writeTextFile, folder writable:");
    const Tally plain = run(Save::Plain, std::max(1, rounds / 3), random, "emptied and written in place:");
    if (inPlace.damaged + replaced.damaged > 0) {
        std::puts("FAIL: writeTextFile left a damaged file");
        return 1;
    }
    if (plain.damaged == 0) {
        std::puts("FAIL: no kill landed inside a save");
        return 1;
    }
    std::puts("PASS");
    return 0;
}
