#include "app/frameworkqt/QtUtilities.h"

#include <QDir>
#include <QFileInfo>

QString QtUtilities::FormatURL(QUrl io_file_path)
{
    // Qt turns file://localhost/x into the share path //localhost/x; the host
    // is this machine, so the path alone is the file.
    if (io_file_path.isLocalFile() && io_file_path.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        io_file_path.setHost(QString());
    return io_file_path.toLocalFile();
}

bool QtUtilities::FileExists(QString const& path) const
{
    QFileInfo const info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

QString QtUtilities::FolderOrHome(QString const& path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QDir::homePath();
}
