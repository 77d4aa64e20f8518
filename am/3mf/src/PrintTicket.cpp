/*
 * Handles print tickets and thumbnails whose content is a file on disk. Reading one only remembers
 * the path, and the parts report themselves as external together with that path. Writing one
 * copies the remembered file to the requested place.
 */
#include "am/3mf/PrintTicket.h"

#include "am/3mf/Names.h"
#include "am/3mf/PackageOptions.h"

#include <boost/filesystem.hpp>

namespace Format_3MF
{
namespace
{

// Copies an existing source to a target that does not exist yet.
bool CopyExternal(std::string const& source, std::string const& target)
{
    // The error_code overloads report file system errors here instead of throwing, so a failed
    // copy ends as a false result.
    boost::system::error_code error;
    if (source.empty() || !boost::filesystem::is_regular_file(source, error))
        return false;
    // Without an overwrite option copy_file fails when the target exists, so an existing file is
    // never replaced.
    boost::filesystem::copy_file(source, target, error);
    return !error;
}

} // namespace

void PackageWriteOptions::PrintTicket::InitForTrevalisBuildTicket(std::string const& ticketPath)
{
    path = ticketPath;
    extension = Names::ExtensionBuildTicket;
    contentType = Names::ContentBuildTicket;
    relationType = Names::RelationBuildTicket;
}

void PrintTicketExternalFile::SetContentInfo(std::string const& extension, std::string const& contentType)
{
    _extension = extension;
    _contentType = contentType;
}

void PrintTicketExternalFile::GetContentInfo(std::string& extension, std::string& contentType) const
{
    extension = _extension;
    contentType = _contentType;
}

// The copy holds the same path, so both objects refer to one file on disk.
std::unique_ptr<IPrintTicket> PrintTicketExternalFile::CreateInstance() const
{
    return std::make_unique<PrintTicketExternalFile>(*this);
}

bool PrintTicketExternalFile::_OnFileIsExternal(std::string* path) const
{
    // A null pointer is allowed for callers that only want the yes or no.
    if (path != nullptr)
        *path = _path;
    return true;
}

void PrintTicketExternalFile::_OnRead(std::string const& path, PackageReadContext*)
{
    // The content is not loaded, so the file has to stay in place until the ticket has been copied
    // or packed.
    _path = path;
}

bool PrintTicketExternalFile::_OnWrite(std::string const& path, PackageWriteContext*)
{
    return CopyExternal(_path, path);
}

PrintTicketTrevalis::PrintTicketTrevalis(std::string path) : PrintTicketExternalFile(std::move(path))
{
    // The base constructor is given the path alone; the content and relation details that make
    // this a build ticket are added here.
    SetContentInfo(Names::ExtensionBuildTicket, Names::ContentBuildTicket);
    SetRelationInfo(Names::RelationBuildTicket);
}

// Overridden so that a copy made through the interface keeps this type instead of becoming a plain
// PrintTicketExternalFile.
std::unique_ptr<IPrintTicket> PrintTicketTrevalis::CreateInstance() const
{
    return std::make_unique<PrintTicketTrevalis>(*this);
}

bool ThumbnailExternalFile::_OnFileIsExternal(std::string* path) const
{
    if (path != nullptr)
        *path = _path;
    return true;
}

void ThumbnailExternalFile::_OnRead(std::string const& path, PackageReadContext*)
{
    _path = path;
}

bool ThumbnailExternalFile::_OnWrite(std::string const& path, PackageWriteContext*)
{
    return CopyExternal(_path, path);
}

} // namespace Format_3MF
