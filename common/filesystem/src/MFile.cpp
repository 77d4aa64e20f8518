/*
 * Opens and closes a disk file through a C stream and keeps the state that describes it. The OPEN_
 * calls all end in _OPEN, which closes the previous file, consults the access reporter, opens the
 * stream and sets up an empty buffer; CLOSE flushes and releases it. The current position is
 * _bufferStart plus _position, so code that replaces the buffer must save that sum first. Errors
 * collect in _result, and CLOSE and FLUSH return true only while it is RESULT_OK.
 */
#include "common/filesystem/MFile.h"

#include "common/filesystem/ITrevFileAccess.h"

#include "MFileModes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using MFileModes::BaseMode;

// Opening, closing and the state queries of MFile; the buffer itself is in
// MFileBuffer.cpp.

namespace
{

// One reporter serves all MFile objects of the process. The pointer is stored but not owned, so
// the reporter must stay alive while it is set.
std::atomic<ITrevFileAccess*> g_fileAccessReporter{nullptr};

// Expects the mode without its text flag. "r+" does not create a file, so _OPEN makes a second
// attempt for update; an unknown mode gives nullptr, which _OPEN refuses.
char const* StreamMode(unsigned short baseMode, bool text)
{
    // "e" makes the descriptor close-on-exec so that child processes do not inherit it.
    switch (baseMode)
    {
    case MFile::MODE_READ:
        return text ? "re" : "rbe";
    case MFile::MODE_WRITE:
        return text ? "we" : "wbe";
    case MFile::MODE_UPDATE:
        return text ? "r+e" : "rb+e";
    case MFile::MODE_APPEND:
        return text ? "ae" : "abe";
    default:
        return nullptr;
    }
}

} // namespace

// Only the size is settled here, 0 standing for DefaultBufferSize; _OPEN allocates the buffer.
MFile::MFile(unsigned long bufferSize) : _bufferSize(bufferSize == 0 ? DefaultBufferSize : bufferSize)
{
    RESET_RESULT();
}

MFile::~MFile()
{
    // Not virtual dispatch: a derived part is already gone here.
    MFile::CLOSE();
}

void MFile::SetFileAccessReporter(ITrevFileAccess* reporter)
{
    g_fileAccessReporter.store(reporter);
}

ITrevFileAccess* MFile::GetFileAccessReporter()
{
    return g_fileAccessReporter.load();
}

bool MFile::IsFolderSeparator(int c)
{
    return c == '/' || c == '\\';
}

bool MFile::OPEN_READ(char const* path)
{
    return _OPEN(path, MODE_READ);
}

bool MFile::OPEN_WRITE(char const* path)
{
    return _OPEN(path, MODE_WRITE);
}

bool MFile::OPEN_UPDATE(char const* path)
{
    return _OPEN(path, MODE_UPDATE);
}

bool MFile::OPEN_APPEND(char const* path)
{
    return _OPEN(path, MODE_APPEND);
}

bool MFile::OPEN_ASCII_READ(char const* path)
{
    return _OPEN(path, MODE_READ | MODE_TEXT);
}

bool MFile::OPEN_ASCII_WRITE(char const* path)
{
    return _OPEN(path, MODE_WRITE | MODE_TEXT);
}

bool MFile::OPEN_ASCII_UPDATE(char const* path)
{
    return _OPEN(path, MODE_UPDATE | MODE_TEXT);
}

bool MFile::OPEN_ASCII_APPEND(char const* path)
{
    return _OPEN(path, MODE_APPEND | MODE_TEXT);
}

// The first error wins until RESET_RESULT: if a write fails with ENOSPC and fclose then fails with
// EBADF, the result stays RESULT_WRITE_FAULT.
void MFile::_SetResult(long long result)
{
    if (_result == RESULT_OK)
        _result = result;
}

void MFile::_SetResultFromErrno(int error)
{
    switch (error)
    {
    case ENOENT:
        _SetResult(RESULT_FILE_NOT_FOUND);
        break;
    case EBADF:
        _SetResult(RESULT_INVALID_HANDLE);
        break;
    case EACCES:
        _SetResult(RESULT_ACCESS_DENIED);
        break;
    case EEXIST:
        _SetResult(RESULT_GENERAL_FAILURE);
        break;
    case EMFILE:
        _SetResult(RESULT_TOO_MANY_OPEN_FILES);
        break;
    case ENOSPC:
        _SetResult(RESULT_WRITE_FAULT);
        break;
    default:
        _SetResult(RESULT_UNKNOWN);
        break;
    }
}

bool MFile::_OPEN(char const* path, unsigned short mode)
{
    // The old file is closed even if the new open then fails. The first reset makes CLOSE judge
    // only its own work; the second keeps its errors out of the new file's result.
    RESET_RESULT();
    CLOSE();
    RESET_RESULT();
    if (path == nullptr || *path == '\0')
        return false;
    unsigned short const baseMode = BaseMode(mode);
    char const* streamMode = StreamMode(baseMode, (mode & MODE_TEXT) != 0);
    if (streamMode == nullptr)
        return false;

    // Asked before fopen, because opening with MODE_WRITE already truncates the file.
    // RequestAccess permits with true, CheckAccess with 0.
    if (ITrevFileAccess* reporter = GetFileAccessReporter())
    {
        bool const forReading = baseMode == MODE_READ;
        if (reporter->UsesRequestAccess())
        {
            if (!reporter->RequestAccess(path, forReading))
                return false;
        }
        else if (reporter->CheckAccess(path, forReading) != 0)
            return false;
    }

    errno = 0;
    std::FILE* stream = std::fopen(path, streamMode);
    // Only a missing file is created for update: retrying after any other
    // failure (a file we may write but not read, say) would truncate it.
    if (stream == nullptr && baseMode == MODE_UPDATE && errno == ENOENT)
        stream = std::fopen(path, (mode & MODE_TEXT) != 0 ? "w+e" : "wb+e");
    if (stream == nullptr)
    {
        _SetResultFromErrno(errno);
        return false;
    }
    struct stat status
    {
    };
    // On Linux fopen can open a directory for reading, so success alone does not prove a usable
    // file.
    if (fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode))
    {
        std::fclose(stream);
        _SetResultFromErrno(EISDIR);
        return false;
    }
    // MFile buffers on its own; a second buffer inside the stream would only copy.
    std::setvbuf(stream, nullptr, _IONBF, 0);

    // Stored before the allocation, so that CLOSE still finds and closes the stream if the
    // allocation throws.
    _stream = stream;
    _buffer = _AllocateBuffer(_bufferSize);
    _position = 0;
    _fill = 0;
    _dirty = false;
    _bufferStart = 0;
    _mode = mode;
    // Appending starts at the end: for a file of 100 bytes TELL answers 100 at once. SIZE needs
    // _stream, which is set above.
    if (baseMode == MODE_APPEND)
        _bufferStart = SIZE();
    _fileName = path;
    _result = RESULT_OK;
    return true;
}

bool MFile::CLOSE()
{
    // The flush has to come first, while stream, buffer and mode are still in place; the report
    // needs _fileName, which is cleared below.
    bool const writing = _stream != nullptr && IS_OPEN_WRITE();
    if (writing)
    {
        _FlushBuffer();
        ITrevFileAccess* reporter = GetFileAccessReporter();
        if (reporter != nullptr && _result == RESULT_WRITE_FAULT)
            reporter->ReportWriteFailure(_fileName.c_str(), 0);
    }
    _buffer.reset();
    _position = 0;
    _fill = 0;
    _bufferStart = 0;
    _dirty = false;
    if (_stream != nullptr)
    {
        if (std::fclose(_stream) != 0)
            _SetResultFromErrno(errno);
        _stream = nullptr;
    }
    _mode = MODE_CLOSED;
    _fileName.clear();
    return _result == RESULT_OK;
}

bool MFile::CHANGE_MODE(unsigned short mode)
{
    if (!IS_OPEN())
        return false;
    if (mode == _mode)
        return true;
    // A copy, because CLOSE clears _fileName. Reopening puts the position at the start, or at the
    // end for append, and MODE_WRITE empties the file.
    std::string const path = _fileName;
    CLOSE();
    return _OPEN(path.c_str(), mode);
}

bool MFile::SET_BUFFER_SIZE(unsigned long size)
{
    // A buffer of no bytes could never move anything; refuse it.
    if (size == 0)
        return false;
    if (_stream == nullptr)
    {
        _bufferSize = size;
        return true;
    }
    // Pending bytes must be written before the buffer holding them is replaced. A _bufferStart of
    // 4096 with _position 100 becomes 4196 with 0, so TELL is unchanged. The new size takes effect
    // even if the write-back fails.
    long long const logical = _bufferStart + static_cast<long long>(_position);
    bool const written = !IS_OPEN_WRITE() || _WriteBack();
    _buffer = _AllocateBuffer(size);
    _bufferSize = size;
    _RestartBufferAt(logical);
    return written;
}

long long MFile::TELL()
{
    return _bufferStart + static_cast<long long>(_position);
}

bool MFile::FLUSH()
{
    if (_stream == nullptr)
        return false;
    if (!IS_OPEN_WRITE())
        return true;
    bool ok = _FlushBuffer();
    if (std::fflush(_stream) != 0)
    {
        _SetResultFromErrno(errno);
        ok = false;
    }
    return ok && _result == RESULT_OK;
}

// Counts only what has reached the file: with 100 bytes on disk and 20 more waiting in the buffer
// it answers 100. _KnownLength takes the buffer into account for SEEK.
long long MFile::SIZE()
{
    if (_stream == nullptr)
        return 0;
    struct stat status
    {
    };
    if (fstat(fileno(_stream), &status) == 0 && S_ISREG(status.st_mode))
        return static_cast<long long>(status.st_size);
    // Devices and the like: ask the stream for its end. Every transfer positions
    // the stream first, so its position need not be restored.
    if (fseeko(_stream, 0, SEEK_END) != 0)
        return 0;
    long long const end = ftello(_stream);
    return end < 0 ? 0 : end;
}

// Needs no failed read first: once 10 of 10 bytes are consumed, the probe at offset 10 finds EOF.
// An open file in another mode than read answers false.
bool MFile::FEOF()
{
    if (_stream == nullptr)
        return true;
    if (BaseMode(_mode) != MODE_READ)
        return false;
    if (_position < _fill)
        return false;
    // Probe one byte behind the buffered data; the buffer stays as it is.
    if (fseeko(_stream, _bufferStart + static_cast<long long>(_fill), SEEK_SET) != 0)
        return true;
    int const c = std::fgetc(_stream);
    std::clearerr(_stream);
    return c == EOF;
}

bool MFile::IS_OPEN()
{
    return _stream != nullptr;
}

bool MFile::IS_OPEN_READ()
{
    unsigned short const baseMode = BaseMode(_mode);
    return baseMode == MODE_READ || baseMode == MODE_UPDATE;
}

bool MFile::IS_OPEN_WRITE()
{
    unsigned short const baseMode = BaseMode(_mode);
    return baseMode == MODE_WRITE || baseMode == MODE_UPDATE || baseMode == MODE_APPEND;
}

bool MFile::IS_OPEN_UPDATE()
{
    return BaseMode(_mode) == MODE_UPDATE;
}

// The pointer leads into _fileName, so it must not be kept beyond the next close or reopen.
char const* MFile::GET_FILENAME()
{
    return _mode == MODE_CLOSED ? nullptr : _fileName.c_str();
}

long long MFile::GET_RESULT()
{
    return _result;
}

void MFile::RESET_RESULT()
{
    _result = RESULT_OK;
}
