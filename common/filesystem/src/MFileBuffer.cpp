#include "common/filesystem/MFile.h"

#include "MFileModes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

using MFileModes::BaseMode;

// The buffer engine of MFile: the one buffer, transfers and seeking.
//
// The buffer always stands for the file bytes [_bufferStart, _bufferStart + _fill),
// and 0 <= _position <= _fill <= _bufferSize. In read mode it is a read cache; in
// write and append mode it holds bytes written by us that are not in the file yet;
// in update mode it is a cache that may be dirty. Bytes past the buffer are the
// file's own, so a read that reaches the end of the buffer tops it up from the
// file, which keeps update mode right after any mix of writes, reads and seeks.
// Every stream read or write is preceded by a positioning, as the C library
// requires when a stream switches between reading and writing.

void MFile::BufferRelease::operator()(unsigned char* p) const noexcept
{
    ::operator delete[](p, std::align_val_t{BufferAlignment});
}

std::unique_ptr<unsigned char[], MFile::BufferRelease> MFile::_AllocateBuffer(unsigned long size)
{
    // Raw bytes, as make_unique_for_overwrite gives them: every byte is written before it is read.
    return std::unique_ptr<unsigned char[], BufferRelease>(
        static_cast<unsigned char*>(::operator new[](size, std::align_val_t{BufferAlignment})));
}

void MFile::_RestartBufferAt(long long offset)
{
    _bufferStart = offset;
    _position = 0;
    _fill = 0;
    _dirty = false;
}

bool MFile::_PositionStream(long long offset)
{
    // In append mode the stream puts every write at the end by itself.
    if (BaseMode(_mode) == MODE_APPEND || fseeko(_stream, offset, SEEK_SET) == 0)
        return true;
    _SetResultFromErrno(errno);
    return false;
}

std::size_t MFile::_ReadStream(unsigned char* data, std::size_t n)
{
    std::size_t const got = std::fread(data, 1, n, _stream);
    if (got < n && std::ferror(_stream))
        _SetResultFromErrno(errno);
    std::clearerr(_stream);
    return got;
}

unsigned long MFile::READ_AT(long long offset, unsigned char* data, unsigned long n) const
{
    if (_stream == nullptr || offset < 0)
        return 0;
    int const fd = fileno(_stream);
    unsigned long done = 0;
    while (done < n)
    {
        ssize_t const got = ::pread(fd, data + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got > 0)
            done += static_cast<unsigned long>(got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    return done;
}

bool MFile::RESERVE(long long offset, long long n)
{
    if (_stream == nullptr || offset < 0 || n <= 0)
        return false;
    return ::fallocate(fileno(_stream), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                       static_cast<off_t>(n)) == 0;
}

MFile::FileIdentity MFile::GET_IDENTITY() const
{
    FileIdentity identity;
    struct stat status
    {
    };
    if (_stream != nullptr && fstat(fileno(_stream), &status) == 0)
    {
        identity.device = static_cast<unsigned long long>(status.st_dev);
        identity.node = static_cast<unsigned long long>(status.st_ino);
    }
    return identity;
}

std::size_t MFile::_WriteStream(unsigned char const* data, std::size_t n)
{
    std::size_t const written = std::fwrite(data, 1, n, _stream);
    if (written < n)
    {
        _SetResultFromErrno(errno);
        std::clearerr(_stream);
    }
    return written;
}

bool MFile::_WriteBack()
{
    if (!_dirty || _fill == 0)
    {
        _dirty = false;
        return true;
    }
    _dirty = false;
    // Bytes before the first one written since the last write-back are in the file already; those
    // after it that were not written are a clean copy of the file, so the run up to _fill is exact.
    unsigned long const from = std::min(_dirtyFrom, _fill);
    if (!_PositionStream(_bufferStart + static_cast<long long>(from)))
        return false;
    return _WriteStream(_buffer.get() + from, _fill - from) == _fill - from;
}

bool MFile::_FlushBuffer()
{
    bool const written = _WriteBack();
    // Write and append buffers hold only what we wrote; they restart empty. An
    // update buffer stays as a clean cache of the file.
    if (BaseMode(_mode) != MODE_UPDATE)
        _RestartBufferAt(_bufferStart + static_cast<long long>(_position));
    return written;
}

bool MFile::_FillMore()
{
    if (_fill == _bufferSize)
    {
        bool const written = _WriteBack();
        _RestartBufferAt(_bufferStart + static_cast<long long>(_fill));
        if (!written)
            return false;
    }
    if (!_PositionStream(_bufferStart + static_cast<long long>(_fill)))
        return false;
    std::size_t const wanted = _bufferSize - _fill;
    std::size_t const got = _ReadStream(_buffer.get() + _fill, wanted);
    _fill += got;
    return got > 0;
}

unsigned long MFile::_READ(unsigned char* data, unsigned long count, unsigned long size)
{
    unsigned short const baseMode = BaseMode(_mode);
    if (_stream == nullptr || (baseMode != MODE_READ && baseMode != MODE_UPDATE))
        return 0;
    unsigned long total = 0;
    if (data == nullptr || size == 0 || __builtin_mul_overflow(count, size, &total))
        return 0;
    unsigned long done = 0;
    while (done < total)
    {
        if (_position < _fill)
        {
            unsigned long const step = std::min(_fill - _position, total - done);
            std::memcpy(data + done, _buffer.get() + _position, step);
            _position += step;
            done += step;
            continue;
        }
        unsigned long const remaining = total - done;
        if (remaining >= _bufferSize)
        {
            // A large request bypasses the buffer and lands in the caller's memory.
            if (!_WriteBack())
                break;
            long long const offset = _bufferStart + static_cast<long long>(_fill);
            _RestartBufferAt(offset);
            if (!_PositionStream(offset))
                break;
            std::size_t const got = _ReadStream(data + done, remaining);
            _RestartBufferAt(offset + static_cast<long long>(got));
            done += got;
            if (got < remaining)
                break;
            continue;
        }
        if (!_FillMore())
            break;
    }
    return done / size;
}

unsigned long MFile::_WRITE(unsigned char const* data, unsigned long count, unsigned long size)
{
    if (_stream == nullptr || !IS_OPEN_WRITE())
        return 0;
    unsigned long total = 0;
    if (data == nullptr || size == 0 || __builtin_mul_overflow(count, size, &total))
        return 0;
    unsigned long done = 0;
    while (done < total)
    {
        if (_position == _bufferSize)
        {
            // A failed write-back is recorded in the result code; the bytes
            // taken so far still count as accepted.
            _WriteBack();
            _RestartBufferAt(_bufferStart + static_cast<long long>(_position));
        }
        unsigned long const remaining = total - done;
        if (_fill == 0 && remaining >= _bufferSize)
        {
            // A large request goes straight to the stream.
            if (!_PositionStream(_bufferStart))
                break;
            std::size_t const written = _WriteStream(data + done, remaining);
            _RestartBufferAt(_bufferStart + static_cast<long long>(written));
            done += written;
            if (written < remaining)
                break;
            continue;
        }
        unsigned long const step = std::min(_bufferSize - _position, remaining);
        if (!_dirty || _position < _dirtyFrom)
            _dirtyFrom = _position;
        std::memcpy(_buffer.get() + _position, data + done, step);
        _position += step;
        _fill = std::max(_fill, _position);
        _dirty = true;
        done += step;
    }
    return done / size;
}

long long MFile::_KnownLength()
{
    return std::max(SIZE(), _bufferStart + static_cast<long long>(_fill));
}

bool MFile::SEEK(long long offset, long origin)
{
    if (_stream == nullptr)
        return false;
    long long const bufferedEnd = _bufferStart + static_cast<long long>(_fill);
    long long target = 0;
    if (origin >= 0 && origin <= 2)
    {
        // Targets inside the buffered data need no length query.
        std::optional<long long> const resolved =
            MFileModes::SeekTarget(offset, origin, _bufferStart + static_cast<long long>(_position),
                                   bufferedEnd, [this] { return _KnownLength(); });
        if (!resolved)
            return false;
        target = *resolved;
    }

    unsigned short const baseMode = BaseMode(_mode);
    if ((baseMode == MODE_READ || baseMode == MODE_UPDATE) && target >= _bufferStart && target <= bufferedEnd)
    {
        _position = static_cast<unsigned long>(target - _bufferStart);
        return true;
    }
    bool const written = _WriteBack();
    _RestartBufferAt(target);
    return written;
}
