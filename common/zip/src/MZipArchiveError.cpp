/*
 * Builds the archive exceptions: each passes a fixed message, or for MRefused the broken rule, to
 * MGeneric, which keeps it beside a detail such as the entry name.
 */
#include "common/zip/MZipArchiveError.h"

namespace MZipArchiveError
{

MGeneric::MGeneric(std::string const& message, std::string const& detail) : _message(message), _detail(detail)
{
}

MFileNotFound::MFileNotFound(std::string const& detail) : MGeneric("File not Found", detail) {}

MFileNotCreated::MFileNotCreated(std::string const& detail) : MGeneric("Error while creating file", detail) {}

// Thrown when reading or extracting an entry fails; MInflate is the one for writing.
MDeflate::MDeflate(std::string const& detail) : MGeneric("Error while decompressing", detail) {}

MInflate::MInflate(std::string const& detail) : MGeneric("Error while compressing", detail) {}

MRefused::MRefused(std::string const& rule, std::string const& detail) : MGeneric(rule, detail) {}

} // namespace MZipArchiveError
