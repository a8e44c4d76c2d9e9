#include "textfile.h"

#include "failure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace kuvo {

namespace {

constexpr char EndOfFile = 0x1A;

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their C1 code points,
// as Windows itself maps them.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b)));
    }
    return text;
}

QString decodeLine(QByteArrayView bytes)
{
    // A byte-order mark inside the text is kept: only the file's own one is dropped.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

// Opens the file and writes every byte, or says why not. Unbuffered, so that a short write (a
// full disk, a file size limit) shows here: through its buffer Qt reports one as success, and
// a QSaveFile would then put the truncated file in place.
std::optional<QString> writeAll(QFileDevice &file, const QByteArray &bytes)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    errno = 0;
    if (file.write(bytes) == bytes.size())
        return std::nullopt;
    const int error = errno ? errno : EIO;
    return file.error() != QFileDevice::NoError ? file.errorString()
                                                : QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QStringList parseTextLines(const QByteArray &bytes)
{
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    QStringList lines;
    while (!rest.isEmpty() && rest.front() != EndOfFile) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n' && rest[end] != EndOfFile)
            ++end;
        lines.append(decodeLine(rest.first(end)));
        if (end == rest.size() || rest[end] == EndOfFile)
            break;
        const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
        rest = rest.sliced(end + (crlf ? 2 : 1));
    }
    return lines;
}

QByteArray formatTextLines(const QStringList &lines)
{
    QByteArray bytes;
    // Reading drops a byte-order mark that opens the file: one that opens the first line goes
    // behind one, so that it comes back.
    if (!lines.isEmpty() && lines.front().startsWith(QChar(QChar::ByteOrderMark)))
        bytes += "\xEF\xBB\xBF";
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    return parseTextLines(bytes);
}

void writeTextFile(const QString &path, const QStringList &lines)
{
    const QByteArray bytes = formatTextLines(lines);
    const auto failed = [&path](const QString &why) {
        return Error(QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
    };
    const QFileInfo target(path);
    if (target.isDir())
        throw failed(QStringLiteral("it is a folder"));
    // A new file renamed over the old one would replace a device or a pipe (behind a symlink,
    // say) with a plain file: those are written into.
    if (target.exists() && !target.isFile()) {
        QFile file(path);
        if (const auto why = writeAll(file, bytes))
            throw failed(*why);
        return;
    }
    QSaveFile file(path);
    // Only where the folder cannot take a temporary file but the file itself is writable.
    file.setDirectWriteFallback(true);
    if (const auto why = writeAll(file, bytes))
        throw failed(*why);
    if (!file.commit())
        throw failed(file.errorString());
}

} // namespace kuvo
