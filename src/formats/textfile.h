#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace kuvo {

// The program's text files: one record per line, written with CR LF after every line. A line
// read ends at CR LF, CR or LF; a 0x1A byte ends the file. Lines are UTF-8; a byte that is not
// part of valid UTF-8 was written by the old 8-bit program and is read as Windows-1252, so a
// line may mix both.
QList<QByteArrayView> splitTextLines(QByteArrayView bytes);
QStringList parseTextLines(const QByteArray &bytes);
// The same lines as UTF-8, viewing `bytes`: a line of valid UTF-8 as it is there, any other
// as parseTextLines reads it, made UTF-8 and added at the end of `bytes`.
QList<QByteArrayView> parseTextLinesUtf8(QByteArray &bytes);
// Every line as UTF-8.
QByteArray formatTextLines(const QStringList &lines);
// A line whose text is that of a line of `previous` (the file as it was) comes back as the
// bytes it had there, so that a line nobody changed is written as it was read, 8-bit bytes and
// all; any other line is written as UTF-8.
QByteArray formatTextLines(const QStringList &lines, QByteArrayView previous);
// The same for lines held as valid UTF-8.
QByteArray formatTextLinesUtf8(const QList<QByteArrayView> &lines);
QByteArray formatTextLinesUtf8(const QList<QByteArrayView> &lines, QByteArrayView previous);

// Whether something other than a folder stands at `path` (a link is followed): a file to read,
// or one that reading refuses.
bool fileExists(const QString &path);

// Both raise an Error naming the file when it cannot be read or written; only regular files
// (and links to them) are, never a pipe or a device. Writing keeps the old file whole until
// every byte of the new one is on disk, also in a folder that takes no new file, where the file
// is written in place; a failed write, a file size limit's too, leaves the old file as it was.
// Reading takes the file's advisory lock (flock) shared, writing exclusive, and each waits a
// while for the other: two copies of the program never read a file half written nor write
// it at once. A program that reads without the lock may see a file written in place half old,
// half new while it is written; one that replaces it meanwhile has its file replaced in turn.
QStringList readTextFile(const QString &path);
// The lines as parseTextLinesUtf8() gives them, viewing `bytes`, which holds the file.
QList<QByteArrayView> readTextFileUtf8(const QString &path, QByteArray &bytes);
void writeTextFile(const QString &path, const QStringList &lines);
void writeTextFileUtf8(const QString &path, const QList<QByteArrayView> &lines);

// Where the lines for a file that could not be read whole go: a save must not replace a file
// whose content it does not know.
QString keptBesidePath(const QString &path);
// Writes the lines to keptBesidePath() and says on standard error that `path` was left as it
// is, and where they are. With no lines, and none kept there before, nothing is written.
void keepBeside(const QString &path, const QStringList &lines);

} // namespace kuvo
