#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kuvo {

// The program's text files: one record per line, written as UTF-8 with CR LF after every
// line. A line read ends at CR LF, CR or LF; a 0x1A byte ends the file. A line that is not
// valid UTF-8 was written by the old 8-bit program and is read as Windows-1252.
QStringList parseTextLines(const QByteArray &bytes);
QByteArray formatTextLines(const QStringList &lines);

// Both raise an Error naming the file when it cannot be read or written. Writing replaces the
// file only once every byte is on disk, so a failed write leaves the old file whole.
QStringList readTextFile(const QString &path);
void writeTextFile(const QString &path, const QStringList &lines);

} // namespace kuvo
