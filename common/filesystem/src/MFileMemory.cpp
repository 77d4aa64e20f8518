/*
 * Serves the MFile interface from a block of memory, which is either owned and grows on demand or
 * lent by the caller with a fixed capacity. Reads and writes share one position, and 0 <=
 * _position <= _size <= _capacity holds throughout; the unsigned subtractions in _READ and _WRITE
 * rely on it. CLOSE only changes the mode, so the content survives until an open replaces the
 * block or the object is destroyed.
 */
#include "common/filesystem/MFileMemory.h"

#include "MFileModes.h"

#include <algorithm>
#include <cstring>

MFileMemory::MFileMemory() : MFile(DefaultBufferSize) {}

MFileMemory::~MFileMemory()
{
    _SetMode(MODE_CLOSED);
    _FreeOwned();
}

// A lent block is merely forgotten, never deleted. Ownership goes back to true so that a later
// _WRITE may allocate a block from nothing.
void MFileMemory::_FreeOwned()
{
    if (_ownsMemory)
        delete[] _memory;
    _memory = nullptr;
    _capacity = 0;
    _size = 0;
    _position = 0;
    _ownsMemory = true;
}

// Size 0 without data rewinds and keeps the present content: after writing 10 bytes and CLOSE,
// OPEN_READ(0, nullptr) reads those 10 bytes. A size without data gives a block of zeros.
bool MFileMemory::OPEN_READ(long size, unsigned char* data)
{
    if (size < 0)
        return false;
    RESET_RESULT();
    if (size == 0 && data == nullptr)
    {
        _position = 0;
        _SetMode(MODE_READ);
        return true;
    }
    _FreeOwned();
    if (data != nullptr)
    {
        _memory = data;
        _ownsMemory = false;
    }
    else
    {
        _memory = new unsigned char[static_cast<unsigned long>(size)]();
        _ownsMemory = true;
    }
    _capacity = static_cast<unsigned long>(size);
    _size = size;
    _position = 0;
    _SetMode(MODE_READ);
    return true;
}

// A lent block counts as content from the start, an own one only as capacity: with size 64, SIZE
// answers 64 for the first and 0 for the second.
bool MFileMemory::OPEN_WRITE(long size, unsigned char* data)
{
    if (size < 0)
        return false;
    RESET_RESULT();
    _FreeOwned();
    if (data != nullptr)
    {
        _memory = data;
        _ownsMemory = false;
        _size = size;
    }
    else
    {
        _memory = new unsigned char[static_cast<unsigned long>(size)]();
        _ownsMemory = true;
        _size = 0;
    }
    _capacity = static_cast<unsigned long>(size);
    _position = 0;
    _SetMode(MODE_WRITE);
    return true;
}

bool MFileMemory::SET_BUFFER_SIZE(unsigned long n)
{
    if (IS_OPEN())
    {
        if (_capacity > n)
            return true;
        if (_ownsMemory)
        {
            unsigned char* grown = new unsigned char[n]();
            // Fits, since _size <= _capacity <= n at this point.
            std::memcpy(grown, _memory, static_cast<unsigned long>(_size));
            delete[] _memory;
            _memory = grown;
            _capacity = n;
            return true;
        }
    }
    _SetResult(RESULT_INVALID_FUNCTION);
    return false;
}

bool MFileMemory::FEOF()
{
    return _position >= _size;
}

bool MFileMemory::SEEK(long long offset, long origin)
{
    if (origin < 0 || origin > 2)
        return true;
    // Targets outside the content are refused, which keeps _position within _size. With 10 bytes
    // and position 4, SEEK(-3, 2) goes to 7, while SEEK(7, 1) would reach 11 and fails.
    std::optional<long long> const target =
        MFileModes::SeekTarget(offset, origin, _position, _size, [this] { return _size; });
    if (!target)
        return false;
    _position = *target;
    return true;
}

long long MFileMemory::TELL()
{
    return _position;
}

bool MFileMemory::FLUSH()
{
    return true;
}

bool MFileMemory::CLOSE()
{
    _SetMode(MODE_CLOSED);
    return true;
}

bool MFileMemory::CHANGE_MODE(unsigned short mode)
{
    _position = 0;
    _SetMode(mode);
    return true;
}

long long MFileMemory::SIZE()
{
    return _size;
}

bool MFileMemory::IS_OPEN()
{
    return _memory != nullptr && _GetMode() != MODE_CLOSED;
}

// Returns whole elements but consumes loose bytes too: with 10 bytes left, 3 elements of 4 bytes
// copy 10 bytes and return 2.
unsigned long MFileMemory::_READ(unsigned char* data, unsigned long count, unsigned long size)
{
    unsigned long total = 0;
    if (_memory == nullptr || data == nullptr || size == 0 || __builtin_mul_overflow(count, size, &total))
        return 0;
    unsigned long const available = static_cast<unsigned long>(_size - _position);
    unsigned long const step = std::min(total, available);
    std::memcpy(data, _memory + _position, step);
    _position += static_cast<long long>(step);
    return step / size;
}

unsigned long MFileMemory::_WRITE(unsigned char const* data, unsigned long count, unsigned long size)
{
    unsigned long bytes = 0;
    if (data == nullptr || size == 0 || __builtin_mul_overflow(count, size, &bytes))
        return 0;
    unsigned long const position = static_cast<unsigned long>(_position);
    unsigned long needed = 0;
    if (__builtin_add_overflow(position, bytes, &needed))
        return 0;
    if (needed >= _capacity)
    {
        if (_ownsMemory)
        {
            // Growing by at least half keeps many small writes from copying the block each time:
            // capacity 100 and needed 101 give 150.
            unsigned long const grownCapacity = std::max(_capacity + _capacity / 2, needed);
            unsigned char* grown = new unsigned char[grownCapacity]();
            if (_memory != nullptr)
                std::memcpy(grown, _memory, static_cast<unsigned long>(_size));
            delete[] _memory;
            _memory = grown;
            _capacity = grownCapacity;
        }
        else
            bytes = _capacity - position;
    }
    if (bytes > 0)
        std::memcpy(_memory + position, data, bytes);
    _position += static_cast<long long>(bytes);
    _size = std::max(_size, _position);
    return bytes / size;
}

// The path is ignored and the content stays; only mode, position and result are reset.
bool MFileMemory::_OPEN(char const*, unsigned short mode)
{
    RESET_RESULT();
    _position = 0;
    _SetMode(mode);
    return true;
}
