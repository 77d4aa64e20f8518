#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

class MFile;

// An append-only temporary file of slice component records. It is made under the disk cache location
// (default: the process's temporary folder) and removed from disk when the object goes. At most 20
// temporary files are open at once in the process; the least recently used is closed (it stays on disk)
// and reopened on its next use. The open-file set and the shared file take a process-wide lock; one
// file object must still be used by one thread at a time.
class M2DSliceTempFile
{
public:
    // Shared state of the single-file use: the current file and its maximum size.
    struct StaticData
    {
        boost::shared_ptr<M2DSliceTempFile> current; // the current shared temporary file
        std::uint64_t maxFileSize = 200000000;        // bytes; past this a new file is started
    };
    static StaticData m_static_data;
    // Orders open files by use stamp (oldest first), then by address.
    struct FileCompare
    {
        bool operator()(M2DSliceTempFile const* a, M2DSliceTempFile const* b) const;
    };

    // Makes a new path and opens the file. Throws std::runtime_error when it cannot be opened.
    M2DSliceTempFile();
    // Closes the file and removes it from disk (a failure to remove is ignored).
    ~M2DSliceTempFile();
    M2DSliceTempFile(M2DSliceTempFile const&) = delete;
    M2DSliceTempFile& operator=(M2DSliceTempFile const&) = delete;

    // Makes the file open and the most recently used. Throws std::runtime_error when it cannot be opened.
    void Open();
    // Open, flush, then seek to the offset from the start. Throws std::runtime_error on failure.
    void InitForReading(long long offset);
    // Open, seek to the end; returns the position where the next record starts. Throws std::runtime_error.
    long long InitForWriting();
    // The open file (valid after Open, InitForReading or InitForWriting until another temporary file is
    // opened).
    MFile& GetFile();
    std::string const& GetPath() const { return m_path; }
    bool IsOpen() const { return m_file != nullptr; }

    // The current process-wide file, replaced by a new one when it grew past the maximum size.
    static boost::shared_ptr<M2DSliceTempFile>& GetInstance();
    static void SetMaxFileSize(unsigned long size);
    // Number of temporary files open at the moment (at most 20).
    static std::size_t GetNumOpenFiles();

private:
    void _Init();
    void _OnAccess();
    void _CloseAndErase();
    void _ReserveAfter(long long end);

    std::unique_ptr<MFile> m_file;
    std::string m_path;
    std::uint64_t m_stamp = 0;
    // How far the file system has set room aside for the records to come (-1: it cannot).
    long long m_reserved = 0;
};

namespace M2DSliceUtilities
{
// The folder under which temporary slice files are made (empty: the default temporary root).
std::string GetDiskCacheLocation();
// Stores the folder; false and nothing changed when the path does not exist.
bool SetDiskCacheLocation(std::string const& path);
} // namespace M2DSliceUtilities
