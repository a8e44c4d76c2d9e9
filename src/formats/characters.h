#pragma once

#include <QByteArrayView>
#include <QString>

namespace kuvo {

// Text measured in characters, as the user counts them: a character outside the Basic
// Multilingual Plane counts once and is never split.
qsizetype characterCount(QStringView text);
// The first `limit` characters of `text`.
QString cutToLength(const QString &text, int limit);
// The same for valid UTF-8.
QByteArrayView cutToLength(QByteArrayView utf8, int limit);

} // namespace kuvo
