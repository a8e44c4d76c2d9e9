#pragma once

#include <QString>

namespace kuvo {

// The program's notice: captioned with the application title, no icon, the text left-aligned
// and word-wrapped to at most half the screen width, one OK button for Enter, Esc and clicks.
// Returns when the user has dismissed it.
void ShowMessage(const QString &text);

} // namespace kuvo
