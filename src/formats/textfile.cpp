#include "textfile.h"

#include "characters.h"
#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace kuvo {

namespace {

constexpr char EndOfFile = 0x1A;
constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their C1 code points,
// as Windows itself maps them.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar fromWindows1252(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
}

// The length of the well-formed UTF-8 sequence that `bytes` starts with, or 0: no overlong
// forms, no surrogates, nothing above U+10FFFF.
qsizetype utf8Sequence(QByteArrayView bytes)
{
    const auto lead = static_cast<unsigned char>(bytes.front());
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// Whether eight bytes from `from` on are all ASCII.
bool asciiWord(const char *from)
{
    quint64 word = 0;
    std::memcpy(&word, from, sizeof word);
    return (word & 0x8080808080808080) == 0;
}

bool isUtf8(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        if (i + 8 <= bytes.size() && asciiWord(bytes.data() + i)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8Sequence(bytes.sliced(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QStringDecoder utf8Decoder()
{
    // A byte-order mark inside the text is kept: only the file's own one is dropped.
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

// Runs of valid UTF-8 as UTF-8, every other byte as Windows-1252: a line typed in UTF-8 into a
// file of the old program's reads right, and so does the old text around it.
QString decodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8 = utf8Decoder();
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    qsizetype run = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (const qsizetype length = utf8Sequence(bytes.sliced(i))) {
            i += length;
            continue;
        }
        text += utf8Decoder().decode(bytes.sliced(run, i - run));
        text += fromWindows1252(bytes[i]);
        run = ++i;
    }
    return text + utf8Decoder().decode(bytes.sliced(run));
}

template <class Lines, class Encode> QByteArray joinLines(const Lines &lines, Encode encode)
{
    QByteArray bytes;
    for (const auto &line : lines) {
        bytes += encode(line);
        bytes += "\r\n";
    }
    // Reading drops a byte-order mark that opens the file: one that opens the first line goes
    // behind one, so that it comes back.
    if (bytes.startsWith(ByteOrderMark))
        bytes.prepend(ByteOrderMark);
    return bytes;
}

// Lines that are UTF-8 already, copied once into a block of the right size.
QByteArray joinUtf8Lines(const QList<QByteArrayView> &lines)
{
    qsizetype size = 0;
    for (const QByteArrayView line : lines)
        size += line.size() + 2;
    const bool byteOrderMark = !lines.isEmpty() && lines.front().startsWith(ByteOrderMark);
    QByteArray bytes(size + (byteOrderMark ? ByteOrderMark.size() : 0), Qt::Uninitialized);
    char *out = bytes.data();
    if (byteOrderMark)
        out = std::copy(ByteOrderMark.begin(), ByteOrderMark.end(), out);
    for (const QByteArrayView line : lines) {
        out = std::copy(line.begin(), line.end(), out);
        *out++ = '\r';
        *out++ = '\n';
    }
    return bytes;
}

// The lines of the file as it was that are not UTF-8 (the old program's 8-bit text), each by
// the text it was read as, with its bytes in the order of the file. A file that is UTF-8
// throughout has none: no sequence spans a line's end.
template <class Text> QHash<Text, QList<QByteArrayView>> eightBitSources(QByteArrayView previous)
{
    QHash<Text, QList<QByteArrayView>> sources;
    if (isUtf8(previous))
        return sources;
    const auto text = [](QByteArrayView line) {
        if constexpr (std::is_same_v<Text, QString>)
            return decodeLine(line);
        else
            return decodeLine(line).toUtf8();
    };
    const QList<QByteArrayView> old = splitTextLines(previous);
    QSet<Text> eightBit;
    for (const QByteArrayView line : old) {
        if (!isUtf8(line))
            eightBit.insert(text(line));
    }
    // A line of valid UTF-8 is its text's UTF-8 anyway; only texts that some other line was
    // read as need the bytes of each line they came from.
    for (const QByteArrayView line : old) {
        if (Text t = text(line); eightBit.contains(t))
            sources[t].append(line);
    }
    return sources;
}

// Each line that has bytes of its own in `sources` takes the first of them.
template <class Lines, class Text>
QByteArray joinWithSources(const Lines &lines, QHash<Text, QList<QByteArrayView>> &sources)
{
    return joinLines(lines, [&sources](const auto &line) {
        QByteArray bytes;
        Text text;
        if constexpr (std::is_same_v<Text, QString>) {
            text = line;
            bytes = line.toUtf8();
        } else {
            bytes = line.toByteArray();
            text = bytes;
        }
        const auto source = sources.find(text);
        if (source == sources.end() || source->isEmpty())
            return bytes;
        bytes = source->front().toByteArray();
        source->removeFirst();
        return bytes;
    });
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the file with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Never blocks: opening a pipe that no one writes into, or some devices, would wait for good.
// Whether it is a file to read or write is known only from the open descriptor.
int openFile(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// What stands at the path, opened only to be looked at, without any permission to read or
// write it: a socket, for one, cannot be opened otherwise.
int openToLookAt(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
}

// The name the user knows the file by: a relative one in its folder, the folder's name decoded
// only to be read, and nothing in it that could break the line it is shown in.
QString shownPath(const QString &path)
{
    if (!QDir::isRelativePath(path))
        return printable(path);
    const std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
    return printable(folder ? QFile::decodeName(folder.get()) + QLatin1Char('/') + path : path);
}

// How long a read or write waits for another copy of the program to let go of the file: a
// save of the longest list takes well under a second.
constexpr std::chrono::seconds LockPatience{10};

const QString LockedByAnother = QStringLiteral("it is locked by another program");

// The program's reads take the file's advisory lock shared, its writes exclusive, so that a
// second copy of the program never reads a file half written, nor writes it at the same time.
// False, with errno EWOULDBLOCK, when another holds it for too long. Where the file system
// has no such locks, the file is used without.
bool lockFile(int fd, int operation)
{
    const auto deadline = std::chrono::steady_clock::now() + LockPatience;
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// While it lives, a write past the file size limit fails with EFBIG in this thread instead of
// ending the program with SIGXFSZ; a writer forked meanwhile inherits that.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld()
    {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &signal_, &before_);
    }
    ~FileSizeSignalHeld()
    {
        if (!sigismember(&before_, SIGXFSZ)) {
            const timespec now{};
            while (sigtimedwait(&signal_, nullptr, &now) == SIGXFSZ) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld &) = delete;
    FileSizeSignalHeld &operator=(const FileSizeSignalHeld &) = delete;

private:
    sigset_t signal_{};
    sigset_t before_{};
};

// Why the program neither reads nor writes what the descriptor refers to, if it does not.
std::optional<QString> refusal(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return systemError(errno);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    return std::nullopt;
}

// The whole file from its start; errno tells why not.
std::optional<QByteArray> readAll(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return std::nullopt;
    QByteArray bytes(std::max<qsizetype>(qsizetype(info.st_size) + 1, 4096), Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(size * 2);
        const ssize_t n = pread(fd, bytes.data() + size, std::size_t(bytes.size() - size), off_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        size += n;
    }
    bytes.truncate(size);
    return bytes;
}

// Opens the file and writes every byte, or says why not. Unbuffered, so that a short write (a
// full disk, a file size limit) shows here: through its buffer Qt reports one as success, and
// a QSaveFile would then put the truncated file in place.
std::optional<QString> writeAll(QFileDevice &file, const QByteArray &bytes)
{
    errno = 0;
    if (file.write(bytes) == bytes.size())
        return std::nullopt;
    const int error = errno ? errno : EIO;
    return file.error() != QFileDevice::NoError ? file.errorString() : systemError(error);
}

// Makes `bytes` the file's whole content; 0 or an errno. Safe to run in a child forked from a
// threaded process: system calls only.
int overwrite(int fd, QByteArrayView bytes) noexcept
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.data() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    if (ftruncate(fd, off_t(bytes.size())) != 0)
        return errno;
    return fdatasync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// How a detached write ended, with its errno: written; failed, so that the file may be half
// written; never started, with the file as it was; or not known.
struct Written {
    enum Outcome { Done, Failed, NotStarted, Unknown } outcome;
    int error;
};

// overwrite() in a process of its own, which carries on when this one is killed (by kill -9
// too) in the middle of it: the file is never left half old, half new. It leaves the session
// too, so that a signal to this one's process group does not reach it. It tells how it went
// through a pipe, not by its exit status: where SIGCHLD is ignored, as some launchers leave it,
// the system reaps the writer itself and no wait could tell.
Written overwriteDetached(int fd, QByteArrayView bytes)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return {Written::NotStarted, errno};
    const Descriptor reading(report[0]);
    Descriptor writing(report[1]);
    const pid_t writer = fork();
    if (writer < 0)
        return {Written::NotStarted, errno};
    if (writer == 0) {
        setsid();
        const int error = overwrite(fd, bytes);
        _exit(write(writing.get(), &error, sizeof error) == sizeof error ? 0 : 1);
    }
    ::close(writing.release());
    int error = 0;
    ssize_t n = 0;
    do
        n = read(reading.get(), &error, sizeof error);
    while (n < 0 && errno == EINTR);
    const int readError = errno;
    while (waitpid(writer, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (n == sizeof error)
        return {error == 0 ? Written::Done : Written::Failed, error};
    // The pipe closes without a word only when the writer has ended before it was done.
    if (n == 0)
        return {Written::Failed, EIO};
    return {Written::Unknown, n < 0 ? readError : EIO};
}

// Why a file could not be opened, with the errno its opening left: one that is not a regular
// file is refused for that.
QString openFailure(const QString &path, int error)
{
    const Descriptor existing(openToLookAt(path));
    std::optional<QString> why = existing ? refusal(existing.get()) : std::nullopt;
    return why.value_or(systemError(error));
}

// Opens the file at the path and takes the lock; once it is held, the file is still the one at
// the path: one that a save put another in place of meanwhile is let go, and the new one taken.
// What is not a regular file is opened without a lock, for the caller to refuse. -1 with errno
// when it cannot be opened, EWOULDBLOCK when another keeps it locked.
int openLocked(const QString &path, int flags, int operation)
{
    for (;;) {
        Descriptor file(openFile(path, flags));
        if (!file || refusal(file.get()))
            return file.release();
        if (!lockFile(file.get(), operation))
            return -1;
        struct stat held {};
        struct stat now {};
        if (fstat(file.get(), &held) == 0 && ::stat(QFile::encodeName(path).constData(), &now) == 0
            && (held.st_dev != now.st_dev || held.st_ino != now.st_ino))
            continue;
        return file.release();
    }
}

// What stands at the path, locked for writing: open for reading and writing where it may be,
// else as far as it may be, else only looked at. `inPlaceError` is why it may not be written
// in place, if it may not.
int openToWrite(const QString &path, int &inPlaceError)
{
    for (const int mode : {O_RDWR, O_RDONLY, O_WRONLY}) {
        const int fd = openLocked(path, mode, LOCK_EX);
        if (fd >= 0 || errno == ENOENT || errno == EWOULDBLOCK)
            return fd;
        if (mode == O_RDWR)
            inPlaceError = errno;
    }
    return openToLookAt(path);
}

// Where the folder takes no new file to put in place of the old one, the file itself is
// written, as a whole or not at all.
std::optional<QString> writeInPlace(int fd, const QByteArray &bytes, const QByteArray &old)
{
    // The space is taken before a byte changes, so a full disk fails here with the file as it
    // was. Where the file system cannot reserve space, a write that fails puts the old bytes
    // back, which need none beyond what they had.
    if (bytes.size() > old.size() && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS)
        return systemError(errno);
    const Written written = overwriteDetached(fd, bytes);
    switch (written.outcome) {
    case Written::Done:
        return std::nullopt;
    case Written::NotStarted:
        return systemError(written.error);
    case Written::Unknown:
        // Putting the old bytes back over a file that may be whole would undo the save.
        return systemError(written.error) + QStringLiteral(", and whether the file was written is not known");
    case Written::Failed:
        break;
    }
    Written restored = overwriteDetached(fd, old);
    if (restored.outcome == Written::NotStarted)
        restored.outcome = overwrite(fd, old) == 0 ? Written::Done : Written::Failed;
    if (restored.outcome != Written::Done)
        return systemError(written.error) + QStringLiteral(", and the old content could not be put back");
    return systemError(written.error);
}

// The text of the file's first line when it opens with a byte-order mark.
std::optional<QString> lineAfterByteOrderMark(QByteArrayView bytes)
{
    if (!bytes.startsWith(ByteOrderMark))
        return std::nullopt;
    const QByteArrayView rest = bytes.sliced(ByteOrderMark.size());
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n' && rest[end] != EndOfFile)
        ++end;
    return decodeLine(rest.first(end));
}

// The file's own byte-order mark, which reading dropped, stays while its first line does. A
// mark there already is that one: a first line that starts with one gets it anyway.
QByteArray keepByteOrderMark(QByteArray bytes, bool firstLineKept)
{
    if (firstLineKept && !bytes.startsWith(ByteOrderMark))
        bytes.prepend(ByteOrderMark);
    return bytes;
}

} // namespace

QList<QByteArrayView> splitTextLines(QByteArrayView bytes)
{
    if (bytes.startsWith(ByteOrderMark))
        bytes = bytes.sliced(ByteOrderMark.size());
    QList<QByteArrayView> lines;
    const char *line = bytes.data();
    const char *const end = line + bytes.size();
    while (line != end && *line != EndOfFile) {
        const char *stop = line;
        while (stop != end && *stop != '\r' && *stop != '\n' && *stop != EndOfFile)
            ++stop;
        lines.append(QByteArrayView(line, stop));
        if (stop == end || *stop == EndOfFile)
            break;
        const bool crlf = *stop == '\r' && stop + 1 != end && stop[1] == '\n';
        line = stop + (crlf ? 2 : 1);
    }
    return lines;
}

QStringList parseTextLines(const QByteArray &bytes)
{
    QStringList lines;
    for (const QByteArrayView line : splitTextLines(bytes))
        lines.append(decodeLine(line));
    return lines;
}

QList<QByteArrayView> parseTextLinesUtf8(QByteArray &bytes)
{
    const QList<QByteArrayView> split = splitTextLines(bytes);
    if (isUtf8(bytes))
        return split;
    // Places in `bytes` and in what is added to it, as appending may move it.
    QList<std::pair<qsizetype, qsizetype>> places;
    places.reserve(split.size());
    QByteArray added;
    for (const QByteArrayView line : split) {
        if (isUtf8(line)) {
            places.append({line.data() - bytes.constData(), line.size()});
        } else {
            const QByteArray utf8 = decodeLine(line).toUtf8();
            places.append({bytes.size() + added.size(), utf8.size()});
            added += utf8;
        }
    }
    if (!added.isEmpty())
        bytes += added;
    QList<QByteArrayView> lines;
    lines.reserve(places.size());
    for (const auto &[offset, size] : std::as_const(places))
        lines.append(QByteArrayView(bytes).sliced(offset, size));
    return lines;
}

QByteArray formatTextLines(const QStringList &lines)
{
    return joinLines(lines, [](const QString &line) { return line.toUtf8(); });
}

QByteArray formatTextLines(const QStringList &lines, QByteArrayView previous)
{
    QHash<QString, QList<QByteArrayView>> sources = eightBitSources<QString>(previous);
    const std::optional<QString> first = lineAfterByteOrderMark(previous);
    return keepByteOrderMark(sources.isEmpty() ? formatTextLines(lines) : joinWithSources(lines, sources),
                             first && !lines.isEmpty() && lines.front() == *first);
}

QByteArray formatTextLinesUtf8(const QList<QByteArrayView> &lines)
{
    return joinUtf8Lines(lines);
}

QByteArray formatTextLinesUtf8(const QList<QByteArrayView> &lines, QByteArrayView previous)
{
    QHash<QByteArray, QList<QByteArrayView>> sources = eightBitSources<QByteArray>(previous);
    const std::optional<QString> first = lineAfterByteOrderMark(previous);
    return keepByteOrderMark(sources.isEmpty() ? joinUtf8Lines(lines) : joinWithSources(lines, sources),
                             first && !lines.isEmpty() && lines.front() == QByteArrayView(first->toUtf8()));
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

namespace {

template <class Parse> auto readLines(const QString &path, Parse parse)
{
    const auto failed = [&path](const QString &why) {
        return Error(QStringLiteral("Cannot read \"%1\": %2").arg(shownPath(path), why));
    };
    const Descriptor file(openLocked(path, O_RDONLY, LOCK_SH));
    if (!file)
        throw failed(errno == EWOULDBLOCK ? LockedByAnother : openFailure(path, errno));
    if (const auto why = refusal(file.get()))
        throw failed(*why);
    const std::optional<QByteArray> bytes = readAll(file.get());
    if (!bytes)
        throw failed(systemError(errno));
    return parse(*bytes);
}

} // namespace

QStringList readTextFile(const QString &path)
{
    return readLines(path, [](const QByteArray &bytes) { return parseTextLines(bytes); });
}

QList<QByteArrayView> readTextFileUtf8(const QString &path, QByteArray &bytes)
{
    return readLines(path, [&bytes](const QByteArray &read) {
        bytes = read;
        return parseTextLinesUtf8(bytes);
    });
}

namespace {

// `format` makes the bytes from the file as it was, if there is one.
template <class Format> void writeLines(const QString &path, Format format)
{
    const auto failed = [&path](const QString &why) {
        return Error(QStringLiteral("Cannot write \"%1\": %2").arg(shownPath(path), why));
    };
    const FileSizeSignalHeld sizeLimitFails;
    // What stands at the path decides whether it may be written at all, and its lines how the
    // unchanged ones are written. Looked at before it is opened: opening a device to write it
    // may do what the device does. It stays locked until the new file is in place.
    if (const Descriptor lookedAt(openToLookAt(path)); lookedAt) {
        if (const auto why = refusal(lookedAt.get()))
            throw failed(*why);
    }
    int inPlaceError = 0;
    const Descriptor existing(openToWrite(path, inPlaceError));
    if (!existing && errno == EWOULDBLOCK)
        throw failed(LockedByAnother);
    std::optional<QByteArray> previous;
    if (existing) {
        if (const auto why = refusal(existing.get()))
            throw failed(*why);
        previous = readAll(existing.get());
    }
    const int readError = previous ? 0 : errno;
    const QByteArray bytes = format(previous);

    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (const auto why = writeAll(file, bytes))
            throw failed(*why);
        if (!file.commit())
            throw failed(file.errorString());
        return;
    }
    if (!existing)
        throw failed(file.errorString());
    if (inPlaceError != 0)
        throw failed(systemError(inPlaceError));
    if (!previous)
        throw failed(systemError(readError));
    if (const auto why = writeInPlace(existing.get(), bytes, *previous))
        throw failed(*why);
}

} // namespace

void writeTextFile(const QString &path, const QStringList &lines)
{
    writeLines(path, [&lines](const std::optional<QByteArray> &previous) {
        return previous ? formatTextLines(lines, *previous) : formatTextLines(lines);
    });
}

void writeTextFileUtf8(const QString &path, const QList<QByteArrayView> &lines)
{
    writeLines(path, [&lines](const std::optional<QByteArray> &previous) {
        return previous ? formatTextLinesUtf8(lines, *previous) : formatTextLinesUtf8(lines);
    });
}

QString keptBesidePath(const QString &path)
{
    return path + QStringLiteral(".new");
}

void keepBeside(const QString &path, const QStringList &lines)
{
    const QString beside = keptBesidePath(path);
    if (lines.isEmpty() && !fileExists(beside)) {
        std::fprintf(stderr, "kuvo: \"%s\" was not written, as it could not be read.\n",
                     qPrintable(shownPath(path)));
        return;
    }
    writeTextFile(beside, lines);
    std::fprintf(stderr,
                 "kuvo: \"%s\" was not written, as it could not be read: what it would hold is in \"%s\".\n",
                 qPrintable(shownPath(path)), qPrintable(shownPath(beside)));
}

} // namespace kuvo
