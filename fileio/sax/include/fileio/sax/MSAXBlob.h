#pragma once

#include "fileio/sax/MSAXBinaryStream.h"

#include <cstdint>
#include <memory>
#include <string>

/// A container's storage of one blob being read. Implemented by the containers.
class ISAXBlobInfoReadImp
{
public:
    virtual ~ISAXBlobInfoReadImp() = default;
    /// Positions on the blob at `offset` with `size` bytes; false when impossible.
    virtual bool Initialise(int offset, int size) = 0;
    virtual bool IsEndOfFile() = 0;
    virtual int GetBlobOffset() = 0;
    virtual int GetBlobSize() = 0;
    virtual std::string const& GetFileName() = 0;
    virtual int GetFileOffset() = 0;
    /// Reads up to `size` bytes of the blob; returns the count read.
    virtual int ReadBuffer(void* data, int size) = 0;
};

namespace TrevSAX
{

/// A container's storage of one blob being written. Implemented by the containers.
class ISAXBlobInfoWriteImp
{
public:
    virtual ~ISAXBlobInfoWriteImp() = default;
    /// A new blob begins at the current position; false when impossible.
    virtual bool Initialise() = 0;
    virtual bool IsEndOfFile() = 0;
    virtual int GetBlobOffset() = 0;
    virtual int GetBlobSize() = 0;
    virtual std::string const& GetFileName() = 0;
    virtual int GetFileOffset() = 0;
    /// Appends `size` bytes; returns the count written (fewer on failure).
    virtual int WriteBuffer(void const* data, int size) = 0;
};

/// A blob input stream over a container's storage (not owned).
class MSAXStreamBinaryInImp : public MSAXStreamBinaryIn
{
public:
    explicit MSAXStreamBinaryInImp(ISAXBlobInfoReadImp* storage);
    using MSAXStreamBinaryIn::ReadBuffer;
    int ReadBuffer(char* data, int size) override;
    void StartReadingBits() override;
    void StopReadingBits() override;
    bool ReadBit() override;
    int GetBlobSize() override;
    int GetBlobOffset() override;

private:
    ISAXBlobInfoReadImp* m_storage;
    MSAXReaderBitSet m_bits;
};

} // namespace TrevSAX

/// A blob output stream over a container's storage (not owned). It remembers
/// whether any write came up short, so that closing the blob can report it.
class MSAXStreamBinaryOutImp : public MSAXStreamBinaryOut
{
public:
    explicit MSAXStreamBinaryOutImp(TrevSAX::ISAXBlobInfoWriteImp* storage);
    using MSAXStreamBinaryOut::WriteBuffer;
    int WriteBuffer(char const* data, int size) override;
    void StartWritingBits() override;
    void StopWritingBits() override;
    void WriteBit(bool bit) override;
    /// True when a write stored fewer bytes than asked.
    bool HasFailed() const { return m_failed; }

private:
    TrevSAX::ISAXBlobInfoWriteImp* m_storage;
    TrevSAX::MSAXWriterBitSet m_bits;
    bool m_failed = false;
};

/// The handle of a blob being written, handed out by a writer's GetBlob. The
/// object writes through GetOutputStream; the writer's WriteValue(tag, blob)
/// closes and destroys the handle.
class ISAXBlobWrite
{
public:
    /// Fixes name, position and size and ends writing; false when data was lost.
    virtual bool Close() = 0;
    virtual ~ISAXBlobWrite() = default;
    /// The stream to write to; null after Close.
    virtual MSAXStreamBinaryOut* GetOutputStream() = 0;
    /// Storage name, position and size as noted by Close (empty and 0 before).
    virtual std::string const& GetFileName() = 0;
    virtual int GetBlobPosition() = 0;
    virtual int GetBlobSize() = 0;
};

/// The handle of a blob being read; owned by the reader that handed it out.
class ISAXBlobRead
{
public:
    virtual ~ISAXBlobRead() = default;
    virtual MSAXStreamBinaryIn* GetInputStream() = 0;
};

/// The blob handle of a container storage (not owned).
class MSAXBlobWrite : public ISAXBlobWrite
{
public:
    explicit MSAXBlobWrite(TrevSAX::ISAXBlobInfoWriteImp* storage);
    /// Notes the storage's file name, offset and size, destroys the stream and
    /// returns false when any write came up short (true otherwise).
    bool Close() override;
    MSAXStreamBinaryOut* GetOutputStream() override;
    std::string const& GetFileName() override { return m_name; }
    int GetBlobPosition() override { return static_cast<int>(m_position); }
    int GetBlobSize() override { return static_cast<int>(m_size); }

private:
    TrevSAX::ISAXBlobInfoWriteImp* m_storage;
    std::string m_name;
    std::int64_t m_position = 0;
    std::int64_t m_size = 0;
    std::unique_ptr<MSAXStreamBinaryOutImp> m_stream;
};

/// The blob read handle of a container storage (not owned).
class MSAXBlobRead : public ISAXBlobRead
{
public:
    explicit MSAXBlobRead(ISAXBlobInfoReadImp* storage);
    MSAXStreamBinaryIn* GetInputStream() override { return &m_stream; }

private:
    TrevSAX::MSAXStreamBinaryInImp m_stream;
};
