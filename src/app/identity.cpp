#include "identity.h"

#include <QApplication>
#include <QIcon>

void setDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kuvo.KUVO"));
    // A PNG, not the installed SVG, so that no image plug-in is loaded at start-up.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/io.github.kuvo.KUVO.png")));
}
