#include "workingfolder.h"

#include <QFile>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvo {

namespace {

// A removed directory has no links left, even while it is still some process's working
// directory; getcwd() then fails.
bool workingDirectoryExists()
{
    struct stat info {};
    return ::stat(".", &info) == 0 && info.st_nlink > 0;
}

QByteArray currentDirectory()
{
    const std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
    return path ? QByteArray(path.get()) : QByteArray();
}

} // namespace

WorkingFolder::WorkingFolder() : startPath_(currentDirectory()) {}

QString WorkingFolder::filePath(const QString &name) const
{
    // Relative to the working directory, the folder's name is never decoded: one that is not
    // UTF-8 would not come back as it is.
    if (workingDirectoryExists() || (!startPath_.isEmpty() && ::chdir(startPath_.constData()) == 0))
        return name;
    return QFile::decodeName(startPath_) + QLatin1Char('/') + name;
}

} // namespace kuvo
