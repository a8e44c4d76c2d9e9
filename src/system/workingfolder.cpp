#include "workingfolder.h"

#include <QDir>

#include <sys/stat.h>

namespace kuvo {

namespace {

// A removed directory has no links left, even while it is still some process's working
// directory; getcwd() then fails.
bool workingDirectoryExists()
{
    struct stat info {};
    return ::stat(".", &info) == 0 && info.st_nlink > 0;
}

} // namespace

WorkingFolder::WorkingFolder() : startPath_(QDir::currentPath()) {}

QString WorkingFolder::filePath(const QString &name) const
{
    return QDir(workingDirectoryExists() ? QDir::currentPath() : startPath_).absoluteFilePath(name);
}

} // namespace kuvo
