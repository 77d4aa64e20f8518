/*
 * Wraps Qt's file classes in helpers that take plain string paths. MoveFile builds on CopyFile,
 * which asks FileExists whether it must replace the destination through CopyReplacing or may use
 * QFile::copy. Initialize stores a folder name that GetUserDataFolder appends on request, so it
 * has to run first; both reach the name under one mutex.
 */
#include "app/frameworkqt/PlatformServices.h"

#include "common/filesystem/MFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>

namespace
{
struct SubFolder
{
    std::mutex mutex;
    std::string name;
};

SubFolder& TheSubFolder()
{
    // Built on the first call, so code that runs during static initialisation can use it too.
    static SubFolder sub_folder;
    return sub_folder;
}

QString ToQt(std::string const& path)
{
    return QString::fromStdString(path);
}

// Copies in blocks into a file beside the destination and renames it over the
// destination only once every byte is written.
bool CopyReplacing(QString const& destination, QString const& source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char block[65536];
    // A file of 200000 bytes goes over as three full blocks and one of 3392; the read of 0 bytes
    // after them ends the loop.
    for (;;)
    {
        qint64 const read = in.read(block, sizeof block);
        if (read < 0)
        {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        // A short write counts as a failure, and the destination keeps its old contents because
        // nothing has been renamed yet.
        if (out.write(block, read) != read)
        {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    // By name: a committed QSaveFile names no file any more. Like QFile::copy, the copy takes the source's
    // permissions and a failure to set them does not fail the copy.
    QFile::setPermissions(destination, in.permissions());
    return true;
}
}

namespace PlatformServices
{
void Initialize(std::string const& subFolder)
{
    SubFolder& sub_folder = TheSubFolder();
    std::lock_guard lock(sub_folder.mutex);
    sub_folder.name = subFolder;
}

std::string GetUserDataFolder(bool withSubFolder)
{
    QStringList const locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    std::string folder = locations.isEmpty() ? std::string() : locations.front().toStdString();
    // Trailing slashes go so that the join below adds exactly one: "/data//" becomes "/data". The
    // size check keeps a bare "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (withSubFolder)
    {
        SubFolder& sub_folder = TheSubFolder();
        std::lock_guard lock(sub_folder.mutex);
        folder += "/" + sub_folder.name;
    }
    return folder;
}

bool FileExists(std::string const& path)
{
    // Existence is tested by opening for reading, so a file that is there but cannot be opened
    // counts as absent.
    MFile file(262144);
    bool const open = file.OPEN_READ(path.c_str());
    file.CLOSE();
    return open;
}

bool CreateDirectoryT(std::string const& path)
{
    // mkpath creates missing parents as well and succeeds when the directory already exists.
    return QDir().mkpath(ToQt(path));
}

std::string GetDirectoryPart(std::string const& path)
{
    // Both separators count: "a/b\\c.txt" yields "a/b", while a path without a separator comes
    // back whole.
    std::size_t const last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(0, last);
}

bool DeleteFile(std::string const& path)
{
    return QFile::remove(ToQt(path));
}

bool CopyFile(std::string const& destination, std::string const& source, bool overwrite)
{
    if (FileExists(destination))
    {
        if (!overwrite)
            return false;
        return CopyReplacing(ToQt(destination), ToQt(source));
    }
    // QFile::copy refuses an existing destination, so one that FileExists could not open is still
    // not overwritten.
    return QFile::copy(ToQt(source), ToQt(destination));
}

bool MoveFile(std::string const& destination, std::string const& source, bool overwrite)
{
    // The source is deleted only after a complete copy. If that deletion fails, the result is
    // false although the copy exists.
    if (!CopyFile(destination, source, overwrite))
        return false;
    return DeleteFile(source);
}
}
