#pragma once

#include "common/zip/MZipArchiveError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Handle of one open entry of an MZipArchive, for reading or for writing.
/// It does not own anything: the archive it came from must stay open while
/// the handle is used.
struct MZipFile
{
    /// A closed handle.
    MZipFile() = default;
    /// A handle of the entry `name` in the archive whose minizip handle is `handle`.
    MZipFile(std::string const& name, void* handle) : handle(handle), name(name) {}

    /// minizip handle of the archive the entry belongs to; null when closed.
    void* handle = nullptr;
    /// The entry name, as used for error details.
    std::string name;
};

/// A zip archive opened either for reading or for writing, one archive and
/// one open entry at a time. Archives are written in the standard form or,
/// when the object is made with alternativeSignatures = true, with the local,
/// central and end record signatures beginning with "QX" instead of "PK";
/// both forms are read by every object. Archive-level calls answer a bool;
/// entry-level calls throw the MZipArchiveError family with the entry name as
/// detail. An object is used by one thread at a time.
class MZipArchive
{
public:
    /// What the directory tells about one entry.
    struct MZipFileInfo
    {
        /// The entry name as stored in the archive.
        std::string name;
        /// Size of the entry's data after decompression, in bytes.
        std::uint64_t uncompressedSize = 0;
        /// Size of the entry's stored (compressed) data, in bytes.
        std::uint64_t compressedSize = 0;
        /// The name from an Info-ZIP Unicode Path extra field (UTF-8); empty when the entry has none.
        std::string unicodeName;
    };

    /// A closed archive object; `alternativeSignatures` selects the form of archives it writes.
    explicit MZipArchive(bool alternativeSignatures);
    /// Closes an archive still open (for writing this writes its central directory).
    virtual ~MZipArchive();
    MZipArchive(MZipArchive const&) = delete;
    MZipArchive& operator=(MZipArchive const&) = delete;

    // --- Archive ------------------------------------------------------------

    /// Opens the archive at `path` (UTF-8) for reading, closing any archive
    /// open on this object first. Either signature form is accepted, and so
    /// are Zip64 records (local, central and end). Answers false when the file
    /// cannot be opened or is not a zip archive, when its Zip64 records are
    /// damaged (a value missing or truncated, an offset or stored size outside
    /// the file), and when an entry's sizes or offset reach 4 GiB, which the
    /// minizip of this platform cannot carry.
    bool OpenArchiveRead(char const* path);

    /// Creates the archive at `path` for writing, closing any archive open on
    /// this object first. With `after` false an existing file is replaced; with
    /// true the archive is written behind the existing content of the file.
    /// Answers false when the file cannot be created.
    bool OpenArchiveWrite(char const* path, bool after);

    /// Closes the archive open for writing (writing its central directory and
    /// end record in this object's signature form) or else the one open for
    /// reading. Answers true when closing succeeded, false when it failed or
    /// nothing was open.
    bool CloseArchive();

    // --- Directory and lookup ---------------------------------------------

    /// Number of entries listed by GetDirectory(); 0 when no archive is open for reading.
    unsigned long GetNumFiles();

    /// The entries of the archive open for reading, in archive order, built on
    /// first use and cached until another archive is opened. Entries whose
    /// information cannot be read are left out.
    std::vector<MZipFileInfo> const& GetDirectory();

    /// Makes the entry named `name` (compared without regard to ASCII case)
    /// current and fills `info`. Answers false when there is no such entry.
    bool GetFileInfo(char const* name, MZipFileInfo& info);

    /// Makes the index-th entry of GetDirectory() current and fills `info`.
    /// Answers false when the index is beyond the list.
    bool GetFileInfo(unsigned long index, MZipFileInfo& info);

    // --- Reading entries -------------------------------------------------

    /// Opens the entry `name` for reading. Throws MZipArchiveError::MFileNotFound
    /// with the name when it is missing or cannot be opened. Opening another
    /// entry closes this one.
    MZipFile FileOpenRead(char const* name);

    /// Reads up to `n` decompressed bytes of the open entry into `buffer` and
    /// answers how many were read (0 at the end of the entry). Throws
    /// MZipArchiveError::MDeflate when the data cannot be read or the handle is closed.
    unsigned long FileExtractBuffer(MZipFile& file, unsigned char* buffer, unsigned long n);

    /// True when all data of the open entry has been read (or the handle is closed).
    bool FileIsEndOfFile(MZipFile const& file) const;

    /// Closes the entry and clears the handle. Answers minizip's result: 0, or
    /// -105 when the CRC-32 of the data read does not match the stored one.
    int FileCloseRead(MZipFile& file);

    /// Extracts the entry `name` to `targetPath`, creating missing parent
    /// folders. A target ending in '/' or '\\' names a folder, which is
    /// created (with its parents) instead; the answer is whether it exists.
    /// The minizip of this platform cannot decrypt: `password` is not used and
    /// an encrypted entry throws MFileNotFound. Throws MZipArchiveError::MFileNotFound
    /// when the entry is missing or cannot be opened, MZipArchiveError::MDeflate
    /// when its data cannot be read, checked or written, MZipArchiveError::MRefused
    /// when it breaks one of the size rules of ExtractFiles; an existing target is
    /// only replaced once the new content is complete, and parent folders made
    /// for a target that fails are removed again. `password` may be null.
    bool ExtractFile(char const* name, char const* targetPath, char const* password);

    /// Extracts every entry below `targetFolder`: the target is the folder, a
    /// '/' unless `plainJoin` is true, then the entry name (the Unicode Path
    /// name when the entry carries a valid one). The call lands whole or not at
    /// all: every directory record is read and checked before anything is
    /// written, and on any failure the files and folders it made are removed and
    /// the files it replaced put back. Refused before writing:
    /// - a name that is empty, absolute, holds a backslash, a drive letter or a
    ///   ".." component, or would land outside the folder: MZipArchiveError::MGeneric
    ///   with the message "Entry path leaves the target folder";
    /// - two entries with the same target, stored data of two entries that
    ///   overlap, an entry past 1 MiB that expands to more than 100 times its
    ///   compressed size, entries that together pass GetExtractionLimit() or do
    ///   not fit the free space of the target: MZipArchiveError::MRefused.
    /// While writing, an entry whose data runs past or ends before its declared
    /// size throws MZipArchiveError::MRefused. Every exception names the entry
    /// as detail; other failures throw as ExtractFile does. On success every
    /// target is appended to `extracted` (left alone on failure). Answers false
    /// when an entry's information cannot be read or a folder cannot be made.
    bool ExtractFiles(std::vector<std::string>& extracted, char const* targetFolder, bool plainJoin);

    /// The most bytes one ExtractFile or ExtractFiles call writes (4 GiB unless
    /// set); a process-wide setting, safe to change from any thread.
    static std::uint64_t GetExtractionLimit();
    static void SetExtractionLimit(std::uint64_t bytes);

    // --- Writing entries -------------------------------------------------

    /// Starts the entry `name` (UTF-8) in the archive open for writing: stored
    /// for level 0, deflated at `level` otherwise (-1 zlib's default, 1 to 9).
    /// Throws MZipArchiveError::MFileNotCreated with the name when the entry
    /// cannot be started (no archive open for writing, a name longer than
    /// 65535 bytes, a level outside -1 to 9, or a minizip failure).
    MZipFile FileOpenWrite(char const* name, int level);

    /// Compresses and writes `n` bytes of `data` into the open entry; answers 0.
    /// Throws MZipArchiveError::MInflate when writing fails or the handle is closed.
    int FileWriteBuffer(MZipFile& file, unsigned char* data, unsigned long n);

    /// Finishes the entry (sizes and CRC-32) and clears the handle; answers
    /// minizip's result (0 on success, negative on failure).
    int FileCloseWrite(MZipFile& file);

    /// Adds the file at `sourcePath` as entry `entryName` at `level` (as for
    /// FileOpenWrite), Traditional PKWARE encryption is
    /// not available with the minizip of this platform: a non-null `password`
    /// answers false and adds nothing.
    /// Answers false when no archive is open for writing, the source cannot be
    /// opened or read, the name is empty or too long, or writing fails.
    bool AddFile(char const* sourcePath, char const* entryName, int level, char const* password);

private:
    // Streams find their entry and the archive file through the archive.
    friend class MZipEntryStream;

    bool _MakeFileCurrent(char const* name);
    bool _GetCurrentFileInfo(MZipFileInfo& info);
    bool _BuildDirectory();

    struct _Impl;
    std::unique_ptr<_Impl> _impl;
};
