#pragma once

#include "slices/slicedata/M2DSliceTransformation.h"

#include "common/filesystem/MFile.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Reading and writing the 32-bit runs of component records; every short transfer throws
// std::runtime_error.
namespace DiskRecordIO
{
inline bool FitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

inline void WriteInts(MFile& file, int const* values, std::size_t n)
{
    if (n == 0)
        return;
    unsigned long const bytes = static_cast<unsigned long>(n * sizeof(int));
    if (file.WriteInt32(values, static_cast<unsigned long>(n)) != bytes)
        throw std::runtime_error("Could not write to the temporary slice file");
}

inline void WriteInts(MFile& file, std::vector<int> const& values) { WriteInts(file, values.data(), values.size()); }

inline void ReadInts(MFile& file, std::vector<int>& values, std::size_t n)
{
    values.resize(n);
    if (n == 0)
        return;
    unsigned long const bytes = static_cast<unsigned long>(n * sizeof(int));
    if (file.ReadInt32(values.data(), static_cast<unsigned long>(n)) != bytes)
        throw std::runtime_error("Could not read the temporary slice file: the record is short");
}

// Reads n values into data.
inline void ReadRun(MFile& file, int* data, std::size_t n)
{
    if (n == 0)
        return;
    unsigned long const bytes = static_cast<unsigned long>(n * sizeof(int));
    if (file.ReadInt32(data, static_cast<unsigned long>(n)) != bytes)
        throw std::runtime_error("Could not read the temporary slice file: the record is short");
}

// The number of stored values of all elements (see ReadElementsInto).
template <class Records, class Ints> std::size_t CountElementValues(Records const& records, Ints ints)
{
    std::size_t total = 0;
    for (auto const& r : records)
        total += ints(r);
    return total;
}

// Calls read(start, values + at, n) for the runs of the elements first up to, not including, last:
// `ints(record)` is the number of 32-bit values of an element, which start at record.position; elements
// that follow each other in the file (as written by one record) make one run, and their values follow
// each other from values on.
template <class Records, class Ints, class Read>
void ForEachStoredRun(Records const& records, Ints ints, int* values, std::size_t first, std::size_t last, Read&& read)
{
    std::size_t at = 0;
    std::size_t i = first;
    while (i < last)
    {
        std::size_t const n = ints(records[i]);
        if (n == 0)
        {
            ++i;
            continue;
        }
        long long const start = records[i].position;
        long long end = start + static_cast<long long>(n * sizeof(int));
        std::size_t run = n;
        for (++i; i < last; ++i)
        {
            std::size_t const m = ints(records[i]);
            if (m != 0 && records[i].position != end)
                break;
            run += m;
            end += static_cast<long long>(m * sizeof(int));
        }
        read(start, values + at, run);
        at += run;
    }
}

// Reads the stored values of the elements first up to, not including, last into `values` (see
// ForEachStoredRun), in element order.
template <class Records, class Ints>
void ReadElementsInto(MFile& file, Records const& records, Ints ints, int* values, std::size_t first, std::size_t last)
{
    ForEachStoredRun(records, ints, values, first, last, [&file](long long start, int* data, std::size_t run) {
        if (!file.SEEK(start, 0))
            throw std::runtime_error("Could not seek in the temporary slice file");
        ReadRun(file, data, run);
    });
}

// As ReadElementsInto, with reads at their positions that leave the file's position and buffer alone, so
// that several threads may read one flushed file at once. The file keeps the machine's byte order.
template <class Records, class Ints>
void ReadElementsAt(MFile const& file, Records const& records, Ints ints, int* values, std::size_t first, std::size_t last)
{
    ForEachStoredRun(records, ints, values, first, last, [&file](long long start, int* data, std::size_t run) {
        unsigned long const bytes = static_cast<unsigned long>(run * sizeof(int));
        if (file.READ_AT(start, reinterpret_cast<unsigned char*>(data), bytes) != bytes)
            throw std::runtime_error("Could not read the temporary slice file: the record is short");
    });
}

template <class Records, class Ints> void ReadElementsInto(MFile& file, Records const& records, Ints ints, int* values)
{
    ReadElementsInto(file, records, ints, values, 0, records.size());
}

// As ReadElementsInto, into a new array.
template <class Records, class Ints> std::unique_ptr<int[]> ReadElements(MFile& file, Records const& records, Ints ints)
{
    std::unique_ptr<int[]> values(new int[CountElementValues(records, ints)]); // every value is read below
    ReadElementsInto(file, records, ints, values.get());
    return values;
}

// A buffer of stored values that a thread keeps from one record to the next, so that records of the
// same size reuse its memory; one that grew past a few megabytes is given back when a smaller record
// comes. Get hands out room for n values (their content is unspecified).
class ValueBuffer
{
public:
    int* Get(std::size_t n)
    {
        constexpr std::size_t kKept = std::size_t(1) << 20;
        if (n > m_capacity || (m_capacity > kKept && n <= kKept))
        {
            m_values.reset();
            m_capacity = 0;
            m_values.reset(new int[n == 0 ? 1 : n]); // every value is written before it is read
            m_capacity = n;
        }
        return m_values.get();
    }

private:
    std::unique_ptr<int[]> m_values;
    std::size_t m_capacity = 0;
};

// The header: the tag's bytes (no terminator) and the low 32 bits of z.
inline void WriteHeader(MFile& file, std::string const& tag, std::int64_t z)
{
    if (file.WRITE(tag.data(), static_cast<unsigned long>(tag.size())) != tag.size())
        throw std::runtime_error("Could not write to the temporary slice file");
    int const low = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(z) & 0xffffffffu));
    WriteInts(file, &low, 1);
}

// Moves past the header (its content is not needed). A seek rather than a read, so that the buffer
// stays empty and the coordinates that follow go from the file straight into the caller's memory.
inline void SkipHeader(MFile& file, std::string const& tag)
{
    long long const past = file.TELL() + static_cast<long long>(tag.size() + 4);
    if (!file.SEEK(past, 0))
        throw std::runtime_error("Could not read the temporary slice file: the record is short");
}

// A stored pair back to coordinates: through the pending transformations, truncated toward zero.
inline void Restore(M2DSliceUtilities::TransformationVector const& pending, int sx, int sy, std::int64_t& x,
                    std::int64_t& y)
{
    x = sx;
    y = sy;
    if (!pending.GetVector().empty())
        M2DSliceUtilities::TransformPoint(pending, x, y);
}

inline void Seek(MFile& file, long long position)
{
    if (!file.SEEK(position, 0))
        throw std::runtime_error("Could not seek in the temporary slice file");
}
} // namespace DiskRecordIO
