#pragma once

// Names of package parts as the package writer and reader turn them into entries and files.

#include <string>

namespace Format_3MF
{

/// The name with one leading "/" removed.
std::string EntryName(std::string const& partName);
/// The last path component of the name.
std::string FileNamePart(std::string const& partName);
/// A new temporary path of the process's temporary folder that ends in the part's file name.
std::string TemporaryPathFor(std::string const& partName);
/// Throws Exception when the entry name (a part name with one leading "/" removed) is empty,
/// absolute, or holds "..", a backslash or a drive letter.
void CheckEntryName(std::string const& entryName);
/// Removes the file when it exists; errors are ignored.
void RemoveFile(std::string const& path);

} // namespace Format_3MF
