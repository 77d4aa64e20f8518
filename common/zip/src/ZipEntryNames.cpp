/*
 * Walks the directory in order and answers the first name that repeats an earlier one after case
 * folding, or an empty string.
 */
#include "common/zip/ZipEntryNames.h"

#include "MZipArchiveImpl.h"
#include "common/zip/MZipArchive.h"

#include <unordered_set>

std::string FindRepeatedEntryName(MZipArchive& archive)
{
    std::unordered_set<std::string> seen;
    for (MZipArchive::MZipFileInfo const& entry : archive.GetDirectory())
        if (!seen.insert(MZipArchiveDetail::FoldCase(entry.name)).second)
            return entry.name;
    return {};
}
