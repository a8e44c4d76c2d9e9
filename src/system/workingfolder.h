#pragma once

#include <QByteArray>
#include <QString>

namespace kuvo {

// The folder the program keeps its files in: the working directory, which follows the folder
// when it is renamed. Should the folder be removed (and perhaps made again) while the program
// runs, the working directory is gone; the folder of the same name it started in is used then,
// and becomes the working directory again.
class WorkingFolder {
public:
    WorkingFolder();

    // Where a file of this name is now, relative to the working directory where it can be;
    // resolved at every call.
    QString filePath(const QString &name) const;

private:
    QByteArray startPath_;
};

} // namespace kuvo
