#pragma once

#include "common/filesystem/MFile.h"

/// An MFile whose data lives in a byte buffer in memory: every MFile operation
/// that goes through the storage operations (typed transfers, strings, line
/// reading, searching, copying) works on it unchanged. The formatted prints
/// need a stream and answer false. The buffer is either owned (allocated and
/// grown by the object) or lent by the caller (never grown, not freed).
/// Invariant: 0 <= TELL() <= SIZE() <= capacity. One thread at a time.
class MFileMemory : public MFile
{
public:
    /// A closed memory file without a buffer.
    MFileMemory();
    /// Frees an owned buffer.
    ~MFileMemory() override;

    using MFile::OPEN_READ;
    using MFile::OPEN_WRITE;

    /// With size 0 and no data: rewinds and switches to reading, keeping the
    /// buffer and its length. Otherwise reads the caller's size bytes at data
    /// (lent, not copied), or, without data, a new owned zeroed buffer of size
    /// bytes that the caller fills through GET_BUFFER(). False (and nothing
    /// changes) for a negative size.
    bool OPEN_READ(long size, unsigned char* data);
    /// Writes into the caller's buffer of size bytes at data (lent; its bytes
    /// count as present, so SIZE() starts at size), or, without data, into a
    /// new owned buffer of size bytes that starts empty and grows as needed.
    /// False (and nothing changes) for a negative size.
    bool OPEN_WRITE(long size, unsigned char* data);
    /// The buffer (owned or lent); null before the first open.
    unsigned char* GET_BUFFER() { return _memory; }
    /// Bytes the buffer can hold.
    unsigned long GET_CAPACITY() const { return _capacity; }

    /// On an open file: true when the capacity is above n, or when an owned
    /// buffer could be grown to n bytes (content kept). Otherwise (closed, or a
    /// lent buffer that is too small) records RESULT_INVALID_FUNCTION and
    /// answers false.
    bool SET_BUFFER_SIZE(unsigned long n) override;
    /// TELL() >= SIZE().
    bool FEOF() override;
    /// origin 0: from the start, 1: from the position, 2: from the end (offset
    /// <= 0); the target must lie in [0, SIZE()], else false and no move. Any
    /// other origin answers true and keeps the position.
    bool SEEK(long long offset, long origin) override;
    long long TELL() override;
    /// Nothing to do; true.
    bool FLUSH() override;
    /// Mode 0; the buffer and its content stay. True.
    bool CLOSE() override;
    /// Rewinds and sets the mode; true.
    bool CHANGE_MODE(unsigned short mode) override;
    /// The number of valid bytes.
    long long SIZE() override;
    /// A buffer exists and the mode is not 0.
    bool IS_OPEN() override;

    unsigned long _READ(unsigned char* data, unsigned long count, unsigned long size) override;
    /// Grows an owned buffer to max(1.5 x capacity, needed) when a write
    /// reaches its end; a write into a lent buffer is cut at its end.
    unsigned long _WRITE(unsigned char const* data, unsigned long count, unsigned long size) override;
    /// Ignores the path, sets the mode, answers true.
    bool _OPEN(char const* path, unsigned short mode) override;

private:
    void _FreeOwned();

    unsigned char* _memory = nullptr;
    unsigned long _capacity = 0;
    long long _position = 0;
    bool _ownsMemory = true;
    long long _size = 0;
};
