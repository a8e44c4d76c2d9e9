#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

namespace kuvo {

void initApplication()
{
    // The application name, not the display name: Qt appends a display name to every
    // window caption, and the captions must stay as they are.
    QCoreApplication::setApplicationName(QStringLiteral("KUVO"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows are laid out in pixels for this Windows face; Liberation Sans is metric
    // compatible with its usual stand-in and ships with every Debian desktop.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace kuvo
