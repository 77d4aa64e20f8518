#pragma once

// One binary vector file of a build job: a tree of tags (id and size, both unsigned 32-bit
// little-endian, then the content) holding a header, then the layers with their data blocks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MFile;

namespace TrevAM
{
namespace BuildJob
{

class BinaryFile;

/// Tag ids of the binary vector file.
enum EBinaryTag : std::uint32_t
{
    eTagHeader = 1,
    eTagLayers = 2,
    eTagHeaderText = 10,
    eTagVersion = 11,
    eTagXmlFile = 12,
    eTagLayer = 21,
    eTagLayerZ = 210,
    eTagDataBlock = 212,
    eTagBinaryType = 2120,
    eTagPart = 2121,
    eTagComponent = 2122,
    eTagProcess = 2123,
    eTagGeometry = 2124,
};

/// Scoped writer of one tag: writes the id and a size of 0 at the file's position; Close (or the
/// destructor) patches the size to the bytes written since. A content over 2^32 - 1 bytes, or a failed
/// seek or write, marks the file failed.
class BinaryFileTagWrite
{
public:
    BinaryFileTagWrite(BinaryFile* file, std::uint32_t id);
    ~BinaryFileTagWrite();
    BinaryFileTagWrite(BinaryFileTagWrite const&) = delete;
    BinaryFileTagWrite& operator=(BinaryFileTagWrite const&) = delete;
    /// Patches the size once; false when the file failed.
    bool Close();

private:
    BinaryFile* m_file;
    std::uint32_t m_id;
    long long m_sizePosition = -1;
    long long m_contentStart = -1;
};

/// One tag read at the file's position. Its header must fit into `limit` (the end of the parent's
/// content, or of the file); otherwise IsValid is false. The destructor moves the file after the tag.
class BinaryFileTagRead
{
public:
    /// Reads the header at the current position; `limit` is the end offset the tag must stay within.
    BinaryFileTagRead(BinaryFile* file, long long limit);
    ~BinaryFileTagRead();
    BinaryFileTagRead(BinaryFileTagRead const&) = delete;
    BinaryFileTagRead& operator=(BinaryFileTagRead const&) = delete;

    bool IsValid() const { return m_valid; }
    std::uint32_t GetID() const { return m_id; }
    std::uint32_t GetSize() const { return m_size; }
    long long GetContentStart() const { return m_contentStart; }
    long long GetContentEnd() const { return m_contentStart + m_size; }
    BinaryFile* GetFile() const { return m_file; }

    /// Walks the children of this tag, giving each to `handler` with the ids of the enclosing tags
    /// (outermost first, this tag last). False when a child does not fit into this tag or a handler
    /// answers false.
    bool ParseData(class IBinaryFileTagHandler* handler, std::vector<unsigned int> const& path) const;

private:
    BinaryFile* m_file;
    std::uint32_t m_id = 0;
    std::uint32_t m_size = 0;
    long long m_contentStart = 0;
    bool m_valid = false;
};

/// Receives child tags during BinaryFileTagRead::ParseData.
class IBinaryFileTagHandler
{
public:
    virtual ~IBinaryFileTagHandler() = default;
    /// One child; false stops the walk as a failure.
    virtual bool HandleTag(BinaryFileTagRead const& tag, std::vector<unsigned int> const& path) = 0;
};

/// A binary vector file of a job. Families derive it only to change the header text. Write operations
/// need OpenWrite first. Failures never throw: the first one is kept (HasFailed, GetError) and every
/// later operation answers false.
class BinaryFile
{
public:
    struct Version
    {
        std::uint64_t Major = 1;
        std::uint64_t Minor = 0;
    };
    /// The size the file system reports when the file was last closed; -1 before.
    struct CRC
    {
        std::int64_t FileSize = -1;
    };

    BinaryFile();
    virtual ~BinaryFile();
    BinaryFile(BinaryFile const&) = delete;
    BinaryFile& operator=(BinaryFile const&) = delete;

    std::string Name;    ///< file name without folder ("Name" in the description)
    std::string Path;    ///< full path the file is opened under
    std::string XmlFile; ///< text of tag 12 (the writers put the description's folder there)
    TrevAM::BuildJob::BinaryFile::Version FileVersion;
    std::int64_t ID = 0; ///< position in the job's list of binary files
    TrevAM::BuildJob::BinaryFile::CRC FileCRC;

    /// Opens for writing unless open. The first opening since StartWriteRun creates the file empty; later
    /// ones continue at its end. At most 100 other files stay open for writing in the process: the
    /// earliest-opened ones are closed first. False when the file cannot be opened.
    bool OpenWrite();
    /// True from OpenWrite until Close, also while the file is closed to make room for others: writes then
    /// wait in memory until the next opening, which only a full write-behind buffer or Close asks for.
    bool IsOpenForWriting() const { return m_writing; }
    /// Forgets earlier openings, so the next OpenWrite creates the file anew.
    void StartWriteRun();
    /// Closes and records the size; false when nothing was open or the close failed.
    bool Close();
    /// Records the file's size on disk in FileCRC when the path exists.
    void UpdateCRC();

    bool WriteHeader();
    bool WriteFixedHeader();
    bool WriteVersion();
    /// Tag 12; false (nothing written) when XmlFile is empty.
    bool WriteXmlFile();
    bool StartLayers();
    bool EndLayers();
    bool StartLayer();
    bool EndLayer();
    bool WriteLayerZ(float z);

    /// Opens the path for reading (not counted against the write limit).
    bool OpenRead();
    /// True when the file begins with a header tag (1) that fits into the file; leaves the position after it.
    bool ReadHeader();
    /// Reads the `size` bytes at `data` (lent, not copied; they must outlive the opening) as the file's
    /// content, for parsing a record taken from a file apart from it.
    bool OpenReadInMemory(unsigned char* data, std::size_t size);
    /// The size of a file open for reading from the file system, which other threads may read from at the
    /// same time through _ReadAt; -1 for any other state.
    long long _SharedReadSize() const;
    /// Up to n bytes at `offset` of a file for which _SharedReadSize is known, straight from the file system,
    /// without moving the position; safe beside other reads of the file on other threads. Returns the
    /// bytes read.
    std::size_t _ReadAt(long long offset, void* data, std::size_t n) const;

    bool IsOpen() const;
    bool HasFailed() const { return m_failed; }
    std::string const& GetError() const { return m_error; }
    /// Marks the file failed with a reason (the first reason is kept).
    void SetFailed(std::string const& reason);

    // Raw access for tags and blocks; each marks the file failed on a short transfer.
    bool _Write(void const* data, std::size_t size);
    bool _WriteU32(std::uint32_t value) { return _Write(&value, 4); }
    bool _WriteF32(float value) { return _Write(&value, 4); }
    bool _Read(void* data, std::size_t size);
    bool _Seek(long long position);
    long long _Tell();
    /// The file's size; -1 when not open.
    long long _Size();

protected:
    /// The header text of tag 10.
    virtual std::string _GetFixedHeader() const;

private:
    /// Closes; a close that only makes room for another file leaves the recorded size to the last close
    /// and keeps the file open for writing.
    bool _Close(bool recordSize);
    /// Opens the path for writing through the process-wide limit.
    bool _OpenStream();
    /// Hands the write-behind bytes to the stream, opening it when closed for room: all of them, or
    /// (whole false) those up to the last page boundary they reach, the rest waiting for more.
    bool _WritePending(bool whole);
    /// The end of what was written: the bytes handed to the stream and those still waiting.
    long long _WrittenEnd() const { return m_handed + static_cast<long long>(m_pending.size()); }

    std::unique_ptr<MFile> m_file;
    // Writing goes through a write-behind buffer: the bytes from m_handed on wait in m_pending, so a file
    // closed to make room for others takes its next layers without being opened again for each.
    std::vector<unsigned char> m_pending;
    long long m_handed = 0;   ///< bytes already handed to the stream (the file's length for it)
    long long m_position = 0; ///< the write position, over the stream and the waiting bytes
    bool m_writing = false;
    std::unique_ptr<BinaryFileTagWrite> m_layersTag;
    std::unique_ptr<BinaryFileTagWrite> m_layerTag;
    std::uint64_t m_openIndex = 0;
    long long m_readSize = -1; ///< the size of a file open for reading, which does not change
    bool m_inMemory = false;   ///< open for reading over bytes in memory
    bool m_createdInRun = false;
    bool m_failed = false;
    std::string m_error;
};

/// The most files kept open for writing besides the one being opened.
constexpr std::size_t g_max_open_files = 100;
/// Files open for writing right now, process-wide (for tests and diagnostics).
std::size_t GetNumOpenWriteFiles();

} // namespace BuildJob
} // namespace TrevAM
