#pragma once

#include "ZipFileFunctions.h"
#include "common/zip/MZipArchive.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <unzip.h>
#include <zip.h>

// The state behind MZipArchive, shared by its reading, writing and directory files.
struct MZipArchive::_Impl
{
    // Index value meaning "no entry made current by us yet".
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

    unzFile read = nullptr;  // open for reading, else null
    bool readEmpty = false;  // open for reading an archive without entries (minizip cannot open those)
    zipFile write = nullptr; // open for writing, else null
    bool alternativeSignatures = false;

    ZipFileFunctions::Context readContext;
    ZipFileFunctions::Context writeContext;
    zlib_filefunc64_def readFunctions{};
    zlib_filefunc64_def writeFunctions{};

    bool directoryBuilt = false;
    std::vector<MZipFileInfo> directory;            // listed entries
    std::vector<unz64_file_pos> directoryPositions; // where each listed entry sits for minizip
    std::unordered_map<std::string, std::vector<std::size_t>>
        byFoldedName;               // ASCII-lowercased name -> indices
    std::size_t current = kNoEntry; // listed index of the current entry

    void ClearDirectory();
};

namespace MZipArchiveDetail
{

// `name` with ASCII letters lowered, for comparisons without regard to case.
std::string FoldCase(std::string const& name);

// Reads name, extra field and sizes of minizip's current entry into `info`,
// with the Unicode Path name when the extra field begins with a valid one.
// Answers false when minizip cannot give the information.
bool ReadCurrentInfo(unzFile file, MZipArchive::MZipFileInfo& info);

// True when the file at `path` is a well-formed archive without entries.
bool IsEmptyArchive(char const* path);

// The name of an Info-ZIP Unicode Path field (tag 0x7075, version 1) that
// begins `extra`, when its name CRC-32 matches `storedName` and the name fits
// in 511 bytes; otherwise empty.
std::string UnicodePathName(std::string const& storedName, unsigned char const* extra,
                            std::size_t extraLength);

} // namespace MZipArchiveDetail
