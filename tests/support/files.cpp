/*
 * Writes and reads whole test files in one call, ending the run if a fixture cannot be written
 * completely.
 */
#include "support/files.h"

#include <QFile>

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An empty file gives empty bytes, which keeps it distinct from one that cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
