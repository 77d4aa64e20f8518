#pragma once

#include "fileio/sax/MSAXBinaryStream.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace TrevSAX
{

/// A blob input stream over a plain file (used to stage blobs of the XML
/// container). The file is closed by Close or the destructor.
class MFileStreamBinaryIn : public MSAXStreamBinaryIn
{
public:
    /// Opens `path` for reading; throws MSAXError::MFileOpenRead with the path
    /// when it cannot.
    explicit MFileStreamBinaryIn(std::string const& path);
    ~MFileStreamBinaryIn() override;
    MFileStreamBinaryIn(MFileStreamBinaryIn const&) = delete;
    MFileStreamBinaryIn& operator=(MFileStreamBinaryIn const&) = delete;

    using MSAXStreamBinaryIn::ReadBuffer;
    int ReadBuffer(char* data, int size) override;
    void StartReadingBits() override;
    void StopReadingBits() override;
    bool ReadBit() override;
    /// The file size taken at opening (clamped to the int range).
    int GetBlobSize() override;
    /// The current file position.
    int GetBlobOffset() override;
    /// Closes the file.
    void Close();

private:
    std::FILE* m_file = nullptr;
    MSAXReaderBitSet m_bits;
    std::int64_t m_size = 0;
};

/// A blob output stream onto a plain file, created (or truncated) at
/// construction. When the file cannot be created every write fails with
/// count 0 and Close reports false.
class MFileStreamBinaryOut : public MSAXStreamBinaryOut
{
public:
    explicit MFileStreamBinaryOut(std::string const& path);
    ~MFileStreamBinaryOut() override;
    MFileStreamBinaryOut(MFileStreamBinaryOut const&) = delete;
    MFileStreamBinaryOut& operator=(MFileStreamBinaryOut const&) = delete;

    using MSAXStreamBinaryOut::WriteBuffer;
    int WriteBuffer(char const* data, int size) override;
    void StartWritingBits() override;
    void StopWritingBits() override;
    void WriteBit(bool bit) override;

    /// True while the file is open.
    bool IsOpen() const { return m_file != nullptr; }
    /// The current position while open, else the size noted at closing (-1
    /// when never opened).
    std::int64_t GetPosition() const;
    std::int64_t GetSize() const;
    /// Notes the size and closes the file; false when the file could not be
    /// created, a write came up short, or flushing and closing failed.
    bool Close();

protected:
    /// Stores a completed bit group that is still pending.
    void _FlushBitsIfNecessary();

private:
    std::FILE* m_file = nullptr;
    MSAXWriterBitSet m_bits;
    std::int64_t m_size_at_close = -1;
    bool m_failed = false;
};

} // namespace TrevSAX
