#pragma once

#include <string>

class MZipArchive;

/// The name (as stored) of the first entry, in archive order, of the archive open for reading whose
/// name an earlier entry has as well, compared as MZipArchive looks names up (without regard to ASCII
/// case); empty when every name is unique or no archive is open. A reader that finds parts by name refuses an
/// archive with a repeated name: which of the entries it would read is not what the writer meant.
std::string FindRepeatedEntryName(MZipArchive& archive);
