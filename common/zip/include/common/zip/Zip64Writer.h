#pragma once

#include <memory>

namespace TrevSDK::FileIO::Zip
{

/// A write-only zip archive whose entries carry Zip64 extensions, so that
/// entries and archives may exceed 4 GiB. Records use the standard
/// signatures; entry settings are those of MZipArchive otherwise. One archive
/// and one open entry at a time; used by one thread at a time. No call throws.
class Zip64Writer
{
public:
    /// A writer with no archive open.
    Zip64Writer();
    /// Closes an open archive (without comment).
    ~Zip64Writer();
    Zip64Writer(Zip64Writer const&) = delete;
    Zip64Writer& operator=(Zip64Writer const&) = delete;

    /// Closes an open archive, then creates the archive at `path`: the file is
    /// replaced, or with `after` true the archive is written behind its
    /// existing content. Answers true when opened.
    bool OpenArchive(char const* path, bool after);

    /// Writes the central directory and closes the archive. Answers true when
    /// nothing was open or closing succeeded.
    bool CloseArchive();

    /// Starts the Zip64 entry `name` (UTF-8): stored for level 0, deflated at
    /// `level` otherwise (-1 zlib's default, 1 to 9). Answers false when no
    /// archive is open, the name is null or longer than 65535 bytes, the level is
    /// outside -1 to 9, or minizip fails.
    bool FileOpenWrite(char const* name, int level);

    /// Compresses and writes `n` bytes into the open entry, in pieces of at
    /// most 0xFFFFFFFF bytes. Answers false at the first failure.
    bool FileWriteBuffer(signed char const* data, unsigned long n);

    /// Finishes the open entry; answers true when it was closed.
    bool FileCloseWrite();

    /// Adds the file at `sourcePath` as the Zip64 entry `entryName` (used
    /// unchanged) at `level`. Traditional PKWARE encryption is not available
    /// with the minizip of this platform: a non-null `password` answers false
    /// and adds nothing. Answers false when no archive is open, the source
    /// cannot be opened or read, the name is empty or too long, or writing fails.
    bool AddFile(char const* sourcePath, char const* entryName, int level, char const* password);

private:
    struct _Impl;
    std::unique_ptr<_Impl> _impl;
};

} // namespace TrevSDK::FileIO::Zip
