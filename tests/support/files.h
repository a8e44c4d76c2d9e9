#pragma once

#include <QByteArray>
#include <QString>

void writeBytes(const QString &path, const QByteArray &bytes);
// The file's bytes, or "<missing>".
QByteArray readBytes(const QString &path);
