#pragma once

// One binary vector file per part, named after the part, for the job families that name their files so.

#include "am/jobfile/buildjob/Job.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace TrevAM
{
namespace BuildJob
{

/// A part name made fit for a file name in the job's folder: path separators and control characters
/// become "_"; an empty name, "." and ".." become "PartBinary".
std::string SafeBinaryBaseName(std::string const& partName);

/// Empties `files`, then appends one file per part of the job, made by `make`: name "<base>.bin", or
/// "<base>_(k).bin" with the first free k from 2 up when a name of this run already equals it, ignoring
/// letter case (a case-insensitive file system would take both as one file). Path = folder / name,
/// XmlFile = folder, ID = the part's index. Parts that `skip` names get no file and take no name.
/// Touches no file.
void MakePartNamedBinaryFiles(Job const& job, std::string const& folder,
                              std::function<boost::shared_ptr<BinaryFile>()> const& make,
                              std::vector<boost::shared_ptr<BinaryFile>>& files,
                              std::function<bool(std::size_t)> const& skip = {});

} // namespace BuildJob
} // namespace TrevAM
