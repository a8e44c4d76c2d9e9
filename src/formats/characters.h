#pragma once

#include <QString>

namespace kuvo {

// Text measured in characters, as the user counts them: a character outside the Basic
// Multilingual Plane counts once and is never split.
qsizetype characterCount(QStringView text);
// The first `limit` characters of `text`.
QString cutToLength(const QString &text, int limit);

} // namespace kuvo
