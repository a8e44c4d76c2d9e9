#pragma once

#include <QByteArrayView>
#include <QString>

namespace kuvo {

// Text measured in characters, as the user counts them: a character outside the Basic
// Multilingual Plane counts once and is never split.
qsizetype characterCount(QStringView text);
// The first `limit` characters of `text`.
QString cutToLength(const QString &text, int limit);
// Text from outside the program (a file's name, the environment) as it may be printed or shown:
// every control character and line or paragraph separator replaced by "?", so that it can
// neither break the line it stands in nor speak to a terminal.
QString printable(QStringView text);
// The same for valid UTF-8.
QByteArrayView cutToLength(QByteArrayView utf8, int limit);

} // namespace kuvo
