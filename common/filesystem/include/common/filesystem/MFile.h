#pragma once

#include "common/filesystem/MSwap.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class ITrevFileAccess;
class MFilePart;

/// Buffered binary file over one C stream with a buffer of its own.
///
/// MFile never throws (memory exhaustion excepted): reads and writes answer
/// with counts, other operations with flags, and the first operating-system
/// failure since the last open is kept as a result code (GET_RESULT), in the
/// numbering of the Windows system error codes (see the Result constants).
/// Values are written in the machine's little-endian order unless the file
/// order of MSwap says otherwise. One thread at a time.
///
/// All transfers go through the virtual storage operations (_READ, _WRITE,
/// _OPEN and the queries) so that MFileMemory can keep the data in memory.
class MFile
{
public:
    /// Result codes kept by GET_RESULT().
    enum Result : long long
    {
        RESULT_OK = 0,
        RESULT_INVALID_FUNCTION = 1,
        RESULT_FILE_NOT_FOUND = 2,
        RESULT_TOO_MANY_OPEN_FILES = 4,
        RESULT_ACCESS_DENIED = 5,
        RESULT_INVALID_HANDLE = 6,
        RESULT_WRITE_FAULT = 29,
        RESULT_GENERAL_FAILURE = 31,
        RESULT_INVALID_PARAMETER = 87, ///< a value too long for its length field
        RESULT_UNKNOWN = -1,
    };

    /// Open modes; MODE_TEXT is or-ed into a mode opened as text.
    enum Mode : unsigned short
    {
        MODE_CLOSED = 0,
        MODE_READ = 1,
        MODE_WRITE = 2,
        MODE_UPDATE = 3,
        MODE_APPEND = 4,
        MODE_TEXT = 0x1000,
    };

    /// The buffer size used throughout the system (256 KiB).
    static constexpr unsigned long DefaultBufferSize = 262144;

    /// A closed file whose buffer (allocated at open) will hold bufferSize
    /// bytes; 0 means DefaultBufferSize.
    explicit MFile(unsigned long bufferSize = DefaultBufferSize);
    /// Closes the file (see CLOSE).
    virtual ~MFile();
    MFile(MFile const&) = delete;
    MFile& operator=(MFile const&) = delete;

    /// Installs the process-wide access hook (not owned; null removes it).
    /// Set it before files are opened.
    static void SetFileAccessReporter(ITrevFileAccess* reporter);
    /// The installed access hook, or null.
    static ITrevFileAccess* GetFileAccessReporter();

    /// True for '/' and '\\'.
    static bool IsFolderSeparator(int c);

    // --- Opening: each returns true when the file is open. A failed open keeps
    // the file closed, with the result code of the failure. ---

    /// Reads an existing file ("rb").
    bool OPEN_READ(char const* path);
    /// Creates or truncates a file for writing ("wb").
    bool OPEN_WRITE(char const* path);
    /// Reads and writes an existing file ("rb+"); a missing file is created ("wb+").
    bool OPEN_UPDATE(char const* path);
    /// Writes at the end of a file, creating it when missing ("ab"). Positions
    /// count from the start of the file.
    bool OPEN_APPEND(char const* path);
    /// The same four in text mode.
    bool OPEN_ASCII_READ(char const* path);
    bool OPEN_ASCII_WRITE(char const* path);
    bool OPEN_ASCII_UPDATE(char const* path);
    bool OPEN_ASCII_APPEND(char const* path);

    // --- State ---

    /// Replaces the buffer by one of `size` bytes at the same logical position,
    /// writing out what is pending first; on a closed file only records the size
    /// for the next open. False (and nothing changes) for a size of 0.
    virtual bool SET_BUFFER_SIZE(unsigned long size);
    /// False for files open for writing, update or append; true when closed;
    /// otherwise true exactly when no byte can be read at the logical position.
    virtual bool FEOF();
    /// Moves the logical position. origin 0: from the start, 1: from the logical
    /// position, 2: from the end (offset <= 0); any other origin targets 0. The
    /// target must lie between 0 and the file length; otherwise, and on a closed
    /// file, false is returned and nothing changes.
    virtual bool SEEK(long long offset, long origin);
    /// The logical position in bytes from the start of the file.
    virtual long long TELL();
    /// Writes out the buffer of a file open for writing, update or append and
    /// flushes the stream; the position does not change. False when this flush
    /// failed or an earlier failure is recorded (the result code says which).
    virtual bool FLUSH();
    /// Writes out what is pending, closes the stream and frees the buffer. The
    /// result code survives; CLOSE returns true when no failure is recorded,
    /// so a writer learns here whether everything reached the file.
    virtual bool CLOSE();
    /// Closes and reopens the same path with another mode; true at once when
    /// the mode is unchanged, false for a closed file.
    virtual bool CHANGE_MODE(unsigned short mode);
    /// The length of the stream as the operating system reports it (bytes still
    /// in the buffer are not counted); 0 when closed.
    virtual long long SIZE();
    /// A stream is held.
    virtual bool IS_OPEN();
    /// Open for reading or update.
    virtual bool IS_OPEN_READ();
    /// Open for writing, update or append.
    virtual bool IS_OPEN_WRITE();
    /// Open for update (read and write an existing file).
    virtual bool IS_OPEN_UPDATE();
    /// The path given to the open call; null while closed.
    virtual char const* GET_FILENAME();
    /// The first failure since the last open or reset (0 when none).
    virtual long long GET_RESULT();
    /// Forgets the recorded failure (the result code becomes 0).
    virtual void RESET_RESULT();

    /// The byte order of the file's values (see MSwap); set it before transferring.
    void SET_FILESWAP(MSwap::SWAP_TYPES fileOrder) { _swap.SET_FILESWAP(fileOrder); }
    MSwap::SWAP_TYPES GET_FILESWAP() const { return _swap.GET_FILESWAP(); }

    // --- Single-byte transfers; return elements moved. ---
    unsigned long READ(unsigned char* data, unsigned long n);
    unsigned long READ(char* data, unsigned long n);
    unsigned long READ(signed char* data, unsigned long n);
    /// Every byte read becomes false (0) or true (any other value).
    unsigned long READ(bool* data, unsigned long n);
    unsigned long WRITE(unsigned char const* data, unsigned long n);
    unsigned long WRITE(char const* data, unsigned long n);
    unsigned long WRITE(signed char const* data, unsigned long n);
    unsigned long WRITE(bool const* data, unsigned long n);

    // --- Fixed-width integers; return BYTES moved (elements times width). The
    // caller's array is never changed by a write, also when swapping. ---
    unsigned long ReadInt16(short* data, unsigned long n);
    unsigned long ReadInt16(unsigned short* data, unsigned long n);
    unsigned long WriteInt16(short const* data, unsigned long n);
    unsigned long WriteInt16(unsigned short const* data, unsigned long n);
    unsigned long ReadInt32(int* data, unsigned long n);
    unsigned long ReadInt32(unsigned int* data, unsigned long n);
    unsigned long WriteInt32(int const* data, unsigned long n);
    unsigned long WriteInt32(unsigned int const* data, unsigned long n);
    unsigned long ReadInt64(long long* data, unsigned long n);
    unsigned long ReadInt64(unsigned long long* data, unsigned long n);
    unsigned long WriteInt64(long long const* data, unsigned long n);
    unsigned long WriteInt64(unsigned long long const* data, unsigned long n);

    // --- 8-byte integers and floating point; return ELEMENTS moved. ---
    unsigned long READ(unsigned long* data, unsigned long n);
    unsigned long READ(long* data, unsigned long n);
    unsigned long READ(unsigned long long* data, unsigned long n);
    unsigned long READ(long long* data, unsigned long n);
    unsigned long WRITE(unsigned long const* data, unsigned long n);
    unsigned long WRITE(long const* data, unsigned long n);
    unsigned long WRITE(unsigned long long const* data, unsigned long n);
    unsigned long WRITE(long long const* data, unsigned long n);
    unsigned long READ(float* data, unsigned long n);
    unsigned long WRITE(float const* data, unsigned long n);
    unsigned long READ(double* data, unsigned long n);
    unsigned long WRITE(double const* data, unsigned long n);

    /// Reads n bytes at offset (from the start of the file) straight from the
    /// operating system, without moving the logical position or touching the
    /// buffer, so that several threads may read one open file at once. Bytes
    /// not flushed yet are not seen, nor are the bytes of a file held in memory
    /// (0 is read). Returns the bytes read: fewer at the end of the file or on
    /// a failure, which is not recorded (the result code is not shared safely).
    unsigned long READ_AT(long long offset, unsigned char* data, unsigned long n) const;

    /// Asks the file system to set room aside for bytes [offset, offset + n) without changing the file's
    /// size, so that writes there later need not find it piece by piece. Only a hint: false where the file
    /// system cannot, or for a file held in memory, and nothing else changes.
    bool RESERVE(long long offset, long long n);
    /// The file system's page. A write that ends inside a page costs a file growing at its end more than
    /// the copying of a page does, so writers of large pieces end their writes on a multiple of this.
    static constexpr std::size_t PageBytes = 4096;

    /// Which file is open: its device and node. Two handles on one file answer the same, a handle opened
    /// on the path after another file was renamed over it answers otherwise; both 0 while closed and for a
    /// file held in memory.
    struct FileIdentity
    {
        unsigned long long device = 0;
        unsigned long long node = 0;
        bool operator==(FileIdentity const&) const = default;
    };
    FileIdentity GET_IDENTITY() const;

    /// Clears *value and reads n (at most 8) bytes into its low bytes: an
    /// n-byte unsigned integer in the file's order. Returns the bytes read.
    unsigned long READ_AS_BYTE_ARRAY(unsigned long* value, unsigned long n);
    /// Writes the low n (at most 8) bytes of *value as an n-byte unsigned
    /// integer in the file's order. Returns the bytes written.
    unsigned long WRITE_AS_BYTE_ARRAY(unsigned long const* value, unsigned long n);

    // --- Records: see MFilePart. Return records moved. ---
    unsigned long READ(MFilePart* parts, unsigned long n);
    unsigned long WRITE(MFilePart* parts, unsigned long n);

    // --- Strings ---

    /// The characters only (no length, no terminator); returns characters written.
    unsigned long WRITE_STRING(char const* text);
    unsigned long WRITE_STRING(std::string const& text);
    /// text, then ending when the file was opened in text mode; returns the
    /// characters of text written.
    unsigned long WRITE_STRING_COMPLETED(char const* text, char const* ending);
    /// An unsigned 16-bit length, then the characters up to the first zero byte.
    /// A text longer than 65535 characters is not written: the call returns 0
    /// and records RESULT_INVALID_PARAMETER. Returns the characters written.
    unsigned long WRITE_STRING_DATA(std::string const& text);
    unsigned long WRITE_STRING_DATA(char const* text);
    /// Reads the 16-bit form. The string is replaced only when the length and
    /// all characters were read; returns the characters read (0 when the length
    /// could not be read).
    unsigned long READ_STRING_DATA(std::string& text);
    /// An unsigned 64-bit length, then the characters; returns the length
    /// written (0 when the length could not be written).
    unsigned long WRITE_STRING_RAW(char const* text);
    /// Reads the 64-bit form; as READ_STRING_DATA. A length beyond the data
    /// reads what there is and leaves the string unchanged (memory use is
    /// bounded by the data actually present).
    unsigned long READ_STRING_RAW(std::string& text);

    // --- Text helpers ---

    /// Reads up to n - 1 bytes without stopping at line ends, keeps the bytes
    /// below 0x80, terminates buffer and returns a pointer to the terminator.
    /// buffer must hold n bytes; n <= 1 gives an empty string.
    char* FGETS(char* buffer, int n);
    /// Reads one line (up to CR or LF; CR LF, LF CR and LF LF count as one end)
    /// of at most n - 1 bytes into buffer (n bytes) and terminates it; unless
    /// stripEnd, a line end met is stored as a single LF when room is left.
    /// Returns a pointer to the terminator.
    char* FGETS_STOP_ENDL(char* buffer, int const& n, bool const& stripEnd);
    /// Stores bytes until one of delimiters (or a zero byte) or until max bytes
    /// are stored; the delimiter is consumed, not stored. Returns the count
    /// stored, or -1 when the data ended first (then the text is empty and the
    /// position is back where the call began). buffer must hold max + 1 bytes.
    long READ_STRING_UNTIL(char* buffer, char const* delimiters, unsigned long max);
    long READ_STRING_UNTIL(std::string& text, char const* delimiters, unsigned long max);
    /// Searches forward for pattern, reading at most limit - length(pattern)
    /// bytes (limit -1: no limit). True with the position behind the match;
    /// false with the position behind the last byte read. Without exactCase
    /// letters are compared in lower case.
    bool SEARCH_STRING(char const* pattern, long long limit, bool exactCase);
    /// Formatted print at the logical position (writing, update or append
    /// only). True when more than 0 characters were printed; a failure of the
    /// print records the result code.
    bool FPRINTF(char const* format, ...) __attribute__((format(printf, 2, 3)));
    bool VFPRINTF(char const* format, va_list args) __attribute__((format(printf, 2, 0)));

    // --- Copying ---

    /// Copies the rest of source in chunks of 64 KiB until a chunk comes back
    /// short. False as soon as a write moves fewer bytes than were read.
    bool COPY(MFile& source);
    /// Copies up to n bytes in chunks of min(this buffer size, n); returns the
    /// bytes copied, or -1 when a write fell short (also for a negative n).
    long long COPY(MFile& source, long long n);

    // --- Storage, replaced by MFileMemory ---

    /// Moves count * size bytes into data; returns whole elements moved.
    virtual unsigned long _READ(unsigned char* data, unsigned long count, unsigned long size);
    /// Moves count * size bytes from data; returns whole elements accepted.
    virtual unsigned long _WRITE(unsigned char const* data, unsigned long count, unsigned long size);
    /// Opens path with a mode (1 to 4, optionally | MODE_TEXT).
    virtual bool _OPEN(char const* path, unsigned short mode);

protected:
    unsigned short _GetMode() const { return _mode; }
    void _SetMode(unsigned short mode) { _mode = mode; }
    /// Records a result code unless one is recorded already.
    void _SetResult(long long result);
    /// Records the code that matches errno (see Result).
    void _SetResultFromErrno(int error);
    unsigned long _GetBufferSize() const { return _bufferSize; }
    bool _IsSwapping() const { return _swap.IsSwapping(); }

private:
    /// Puts the stream at offset before a transfer (append mode needs no
    /// positioning); a failure is recorded in the result code.
    bool _PositionStream(long long offset);
    /// Reads n bytes from the stream; a read error (not the end of the data)
    /// is recorded in the result code. Returns the bytes read.
    std::size_t _ReadStream(unsigned char* data, std::size_t n);
    /// Writes n bytes to the stream; a short write is recorded in the result
    /// code. Returns the bytes written.
    std::size_t _WriteStream(unsigned char const* data, std::size_t n);
    bool _WriteBack();
    bool _FillMore();
    bool _FlushBuffer();
    void _RestartBufferAt(long long offset);
    long long _KnownLength();
    template <typename T> unsigned long _ReadSwapped(T* data, unsigned long n);
    template <typename T> unsigned long _WriteSwapped(T const* data, unsigned long n);
    bool _ReadByte(unsigned char& byte);

    /// The buffer starts on a page boundary: the kernel copies file pages into memory that lies a few
    /// bytes past a page boundary several times slower, which is where a large allocation of its own
    /// would put it.
    static constexpr std::size_t BufferAlignment = 4096;
    struct BufferRelease
    {
        void operator()(unsigned char* p) const noexcept;
    };
    static std::unique_ptr<unsigned char[], BufferRelease> _AllocateBuffer(unsigned long size);

    std::FILE* _stream = nullptr;
    std::unique_ptr<unsigned char[], BufferRelease> _buffer;
    unsigned long _position = 0; // logical position inside the buffer
    unsigned long _bufferSize;   // bytes of the buffer
    long long _bufferStart = 0;  // file offset of the buffer's first byte
    std::string _fileName;       // valid while open
    unsigned long _fill = 0;     // valid bytes in the buffer
    unsigned short _mode = MODE_CLOSED;
    long long _result = RESULT_OK;
    MSwap _swap;
    bool _dirty = false; // buffer holds bytes not yet in the file
    unsigned long _dirtyFrom = 0; // while dirty: the first buffer byte that may not be in the file yet
};
