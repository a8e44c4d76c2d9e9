#include "identity.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

void setDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kuvo.KUVO"));
    // A PNG, not the installed SVG, read as PNG by name: a reader left to find the format
    // loads every image plug-in to ask it.
    QImageReader reader(QStringLiteral(":/io.github.kuvo.KUVO.png"), "png");
    reader.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
}
