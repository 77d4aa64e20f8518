/*
 * Reads binary STL data: a header of 80 bytes, a count of 4 bytes and then fixed-size records.
 * StartGeneratingTriangles measures the stream, refuses unusable input and takes colours, flags
 * and the count from the header. Records then come in blocks through _ReadChunk and are converted
 * one at a time by GenerateTriangle or, for a batch, by _ConvertRecords on one or more threads.
 * Both ways share the block, the place in it and the running record index, so calls to them can be
 * mixed. StopGeneratingTriangles releases the block and the threads.
 */
#include "MStlAsciiParser.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/io/MStlRawTriangleSourceStlFile.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

namespace
{
// A thread converts this many records at least, and at most this many threads convert a block.
constexpr std::size_t MinRecordsPerThread = 4096;
constexpr unsigned int MostConvertingThreads = 8;

// The first position at or after from where key lies wholly inside the 80 header bytes; -1 when none.
int _FindInHeader(unsigned char const* header, int from, char const* key)
{
    int const length = static_cast<int>(std::strlen(key));
    for (int i = from; i + length <= static_cast<int>(StlBinaryHeaderSize); ++i)
        if (std::memcmp(header + i, key, static_cast<std::size_t>(length)) == 0)
            return i;
    return -1;
}

// Puts four bytes together lowest first, whatever the byte order of the machine: 01 02 00 00 gives
// 1 + 2 * 256 = 513. Each byte becomes unsigned before its shift, as a value from 128 up shifted
// by 24 would not fit a signed int.
unsigned int _Value32(unsigned char const* bytes)
{
    return static_cast<unsigned int>(bytes[0]) | static_cast<unsigned int>(bytes[1]) << 8 |
           static_cast<unsigned int>(bytes[2]) << 16 | static_cast<unsigned int>(bytes[3]) << 24;
}

} // namespace

bool MStlRawTriangleSourceBinaryBase::GenerateSurface(std::string& /*name*/)
{
    if (_surfaceGenerated)
        return false;
    _surfaceGenerated = true;
    return true;
}

void MStlRawTriangleSourceBinaryBase::_ProcessHeaderData(MStlRawTrianglesContext& context)
{
    // The count in the header is checked against what the size allows. A file of 200 bytes has 116
    // after the offset of 84, room for 2 records of 50 with 16 left over: a mismatch whatever the
    // header says, but an error only if it declares more than 2.
    unsigned long long const declared = _numberOfTriangles;
    unsigned long long const present =
        _size >= static_cast<long long>(StlBinaryDataOffset)
            ? static_cast<unsigned long long>(_size - static_cast<long long>(StlBinaryDataOffset)) /
                  StlBinaryRecordSize
            : 0;
    if (declared != present ||
        (static_cast<unsigned long long>(_size) - StlBinaryDataOffset) % StlBinaryRecordSize != 0)
        _results.countMismatch = true;
    if (declared > present)
        _results.SetError("the binary STL file is truncated: its header declares " +
                          std::to_string(declared) + " triangles, but its " + std::to_string(_size) +
                          " bytes hold only " + std::to_string(present));

    if (_size < static_cast<long long>(StlBinaryDataOffset + StlBinaryRecordSize))
    {
        _numberOfTriangles = 0;
        context.countKnown = true;
        context.numberOfTriangles = 0;
        return;
    }

    // Value bytes that would lie past the header count as zero.
    unsigned char padded[StlBinaryHeaderSize + 32] = {};
    // A key may end right at the header's last byte: with "COLOR=" at 74 the value starts at 80,
    // and ",MATERIAL=" at 70 leads to reads up to byte 95. The 32 extra bytes cover both.
    std::memcpy(padded, _header, StlBinaryHeaderSize);
    MStlMaterial& material = _results.material;
    int tail = 0;
    int const color = _FindInHeader(_header, 0, "COLOR=");
    if (color >= 0)
    {
        int const value = color + 6;
        material.SetColorIsReadFromFile(true);
        _results.colorRead = true;
        material.m_diffuse = _Value32(padded + value);
        tail = value;
        int const mat = _FindInHeader(_header, value, ",MATERIAL=");
        if (mat >= 0)
        {
            int const values = mat + 10;
            material.m_ambient = _Value32(padded + values);
            material.m_specular = _Value32(padded + values + 4);
            material.m_emissive = _Value32(padded + values + 8);
            unsigned int const shininess = _Value32(padded + values + 12);
            std::memcpy(&material.m_shininess, &shininess, 4);
            _results.colorRead = true;
            tail = values + 16;
        }
    }
    else
    {
        material.SetColorIsReadFromFile(false);
        _results.colorRead = false;
    }
    // The text to search ends at the first zero byte and starts behind the material values when
    // there are any, so their bytes are not taken for words.
    std::string text;
    for (int i = tail; i < static_cast<int>(StlBinaryHeaderSize) && _header[i] != 0; ++i)
        text.push_back(static_cast<char>(_header[i]));
    if (text.find("ISSUP") != std::string::npos)
        _results.support = true;
    if (text.find("SOLID") != std::string::npos)
        _results.supposedSolid = true;
    // Looked for after SOLID so that FACES wins when both are there; with neither, the flag keeps
    // its value.
    if (text.find("FACES") != std::string::npos)
        _results.supposedSolid = false;

    // Too high a count is cut to the records present: 100 declared and 60 present gives 60.
    // Records beyond a lower count are not counted.
    _numberOfTriangles = std::min(declared, present);
    context.withColors = material.GetColorIsReadFromFile();
    context.countKnown = true;
    context.numberOfTriangles = _numberOfTriangles;
}

MStlRawTriangleSourceBinaryStlStream::MStlRawTriangleSourceBinaryStlStream(std::istream* in,
                                                                           MStlReadOptions const& options)
    : MStlRawTriangleSourceBinaryBase(options), _in(in)
{
}

MStlRawTriangleSourceBinaryStlStream::MStlRawTriangleSourceBinaryStlStream(std::string const& path,
                                                                           MStlReadOptions const& options)
    : MStlRawTriangleSourceBinaryBase(options),
      _owned(std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary)), _in(_owned.get())
{
}

MStlRawTriangleSourceBinaryStlStream::~MStlRawTriangleSourceBinaryStlStream() = default;

void MStlRawTriangleSourceBinaryStlStream::_GetReadTransformation()
{
    CalculateReadTransformation(_results, *_in, _transformation, _options);
}

bool MStlRawTriangleSourceBinaryStlStream::StartGeneratingTriangles(MStlRawTrianglesContext& context)
{
    if (_in == nullptr || !_in->good())
    {
        _results.SetError("the binary STL input cannot be read");
        return false;
    }
    _GetReadTransformation();
    _ProcessReadTransformation(context);
    std::streampos const here = _in->tellg();
    // The size is the stream's end position, so the sums made with it hold for data that begins at
    // position 0. The read position is put back because the header is read from there.
    _in->seekg(0, std::ios::end);
    std::streampos const end = _in->tellg();
    _in->seekg(here);
    if (here == std::streampos(-1) || end == std::streampos(-1) || !_in->good())
    {
        _results.SetError("the binary STL input cannot be read");
        return false;
    }
    _size = static_cast<long long>(end);
    // Comes before the length check so that a short text file gets this message and not the one
    // about its size.
    if (IsStlAsciiSolidWithoutFacet(*_in))
    {
        _results.SetError("the ASCII STL file holds a solid but no facet");
        return false;
    }
    if (_size < static_cast<long long>(StlBinaryDataOffset + 1))
    {
        _results.SetError("the file is too short for a binary STL file: " + std::to_string(_size) +
                          " bytes, at least 85 are needed");
        return false;
    }
    unsigned char count[4];
    if (!_in->read(reinterpret_cast<char*>(_header), StlBinaryHeaderSize) ||
        !_in->read(reinterpret_cast<char*>(count), 4))
    {
        _results.SetError("the binary STL header cannot be read");
        return false;
    }
    _numberOfTriangles = _Value32(count);
    _ProcessHeaderData(context);
    return true;
}

void MStlRawTriangleSourceBinaryStlStream::StopGeneratingTriangles()
{
    // Swapping with an empty vector lets go of the memory, which clear would keep. _chunkAt has to
    // return to 0 with it, since equality with _chunk.size() marks the block as used up.
    std::vector<unsigned char>().swap(_chunk);
    std::vector<unsigned char>().swap(_status);
    _chunkAt = 0;
    _workers.reset();
}

bool MStlRawTriangleSourceBinaryStlStream::_ReadChunk(unsigned long long index)
{
    // Records are read a block at a time, never past the records this run reads, so the stream ends up
    // where record-by-record reading would leave it.
    unsigned long long const left = index < _numberOfTriangles ? _numberOfTriangles - index : 1;
    // With 10 triangles and index 4, at most 6 records are asked for. An index at or past the
    // count still asks for one record, which at the end of the data ends in an error.
    std::size_t const records = static_cast<std::size_t>(std::min<unsigned long long>(left, _chunkRecords));
    _chunk.resize(records * StlBinaryRecordSize);
    _chunkAt = 0;
    if (!_in->read(reinterpret_cast<char*>(_chunk.data()), static_cast<std::streamsize>(_chunk.size())))
    {
        // A short read keeps its whole records: 120 bytes leave two records of 50, so 100 bytes,
        // in the block. They are still given out although the stream is no longer good, because
        // callers test the stream only once the block is used up.
        _chunk.resize(static_cast<std::size_t>(_in->gcount()) / StlBinaryRecordSize * StlBinaryRecordSize);
        if (_chunk.empty())
        {
            _results.SetError("triangle " + std::to_string(index) + " cannot be read: the file ends early");
            return false;
        }
    }
    return true;
}

// False does not always mean the end: a record with a corner that is not finite is passed over,
// and the next call goes on with the one after it. A corner that only falls outside the internal
// range records an error but still gives a triangle.
bool MStlRawTriangleSourceBinaryStlStream::GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file)
{
    if (_in == nullptr || (_chunkAt == _chunk.size() && !_in->good()))
        return false;
    unsigned long long const index = _recordIndex++;
    if (_chunkAt == _chunk.size() && !_ReadChunk(index))
        return false;
    unsigned char const* record = _chunk.data() + _chunkAt;
    _chunkAt += StlBinaryRecordSize;
    if (!file.FromBinaryRecord(record))
    {
        _results.SetError("triangle " + std::to_string(index) +
                          " has a corner coordinate that is not a finite number");
        return false;
    }
    bool fits = true;
    for (int i = 0; i < 3; ++i)
        fits = _transformation.Transform(file.corners[i], raw.corners[i]) && fits;
    if (!fits)
    {
        _results.overflow = true;
        _results.SetError("triangle " + std::to_string(index) +
                          ": a corner coordinate does not fit the internal coordinate range");
    }
    raw.color = ConvertFrom16BitValue(file.attribute);
    return true;
}

void MStlRawTriangleSourceBinaryStlStream::GenerateTriangles(MStlRawTriangleBatch& batch, std::size_t attempts)
{
    // The batch's vectors keep their size from the call before while the records are converted into
    // them (a batch is mostly as large as the one before): its triangles are overwritten, not cleared
    // and made anew. They are cut to what the call made at its end.
    std::size_t filled = 0;
    std::size_t done = 0;
    while (done < attempts)
    {
        // Each record read is one attempt, as in GenerateTriangle; so is a block that cannot be read.
        if (_in == nullptr || (_chunkAt == _chunk.size() && !_in->good()))
            break;
        if (_chunkAt == _chunk.size() && !_ReadChunk(_recordIndex))
        {
            ++_recordIndex;
            ++done;
            continue;
        }
        std::size_t const n = std::min(attempts - done, (_chunk.size() - _chunkAt) / StlBinaryRecordSize);
        filled = _ConvertRecords(n, batch, filled);
        done += n;
    }
    // The cut has to come before the loop below, which appends and would otherwise add behind
    // leftover entries of an earlier batch.
    batch.raw.resize(filled);
    batch.file.resize(filled);
    // What is left of the attempts finds the stream at its end, each answering false.
    MStlRawTriangle raw;
    MStlFileTriangle file;
    for (; done < attempts; ++done)
        if (GenerateTriangle(raw, file))
        {
            batch.raw.push_back(raw);
            batch.file.push_back(file);
        }
}

// Converts the block's next n records, which it must hold, into the batch from filled on and
// returns the new end of the kept entries. Threads write only to the slots and status entries of
// their own records; errors, flags and the record index are left to the ordered pass at the end.
std::size_t MStlRawTriangleSourceBinaryStlStream::_ConvertRecords(std::size_t n, MStlRawTriangleBatch& batch,
                                                                  std::size_t filled)
{
    enum : unsigned char
    {
        Good = 0,
        NotFinite = 1,
        Outside = 2
    };
    std::size_t const base = filled;
    // Grown before any thread starts, since growing can move the elements, and never shrunk here,
    // as GenerateTriangles makes the cut.
    if (batch.raw.size() < base + n)
        batch.raw.resize(base + n);
    if (batch.file.size() < base + n)
        batch.file.resize(base + n);
    _status.resize(n);
    unsigned char const* const records = _chunk.data() + _chunkAt;
    auto convert = [&](std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j)
        {
            MStlFileTriangle& file = batch.file[base + j];
            MStlRawTriangle& raw = batch.raw[base + j];
            if (!file.FromBinaryRecord(records + j * StlBinaryRecordSize))
            {
                _status[j] = NotFinite;
                continue;
            }
            bool fits = true;
            for (int i = 0; i < 3; ++i)
                fits = _transformation.Transform(file.corners[i], raw.corners[i]) && fits;
            raw.color = ConvertFrom16BitValue(file.attribute);
            _status[j] = fits ? Good : Outside;
        }
    };
    unsigned int const threads = std::min(
        MostConvertingThreads, TrevSDK::Triangles::Data::WorkerThreadCount(n, MinRecordsPerThread));
    // Made when first needed and kept for later batches, until StopGeneratingTriangles drops it.
    if (threads > 1 && !_workers)
        _workers = std::make_unique<TrevSDK::Triangles::Data::MeshWorkerGroup>();
    if (threads > 1)
    {
        // The records go in pieces to whichever thread is free, so that a thread whose core is busy
        // with other work of the read (a target entering an earlier batch) holds up the others little.
        std::size_t const pieces =
            std::max<std::size_t>(1, std::min<std::size_t>(4 * threads, n / (MinRecordsPerThread / 4)));
        std::atomic<std::size_t> next{0};
        _workers->Run(threads, [&](unsigned int) {
            // Each thread takes the next free piece until none is left. For n = 10000 and 2
            // threads there are min(8, 10000 / 1024 = 9) = 8 pieces, and piece 3 covers records
            // 3750 to 4999. The end of one is the start of the next, so no record is missed or
            // done twice.
            for (std::size_t piece = next++; piece < pieces; piece = next++)
                convert(n * piece / pieces, n * (piece + 1) / pieces);
        });
    }
    else
        convert(0, n);
    // The statuses are read from here on, so Run must not return before every piece is done.
    _chunkAt += n * StlBinaryRecordSize;
    // The records' findings in order, as one by one: errors name the first bad record, and a record with
    // a coordinate that is not finite makes no triangle.
    std::size_t kept = base;
    for (std::size_t j = 0; j < n; ++j)
    {
        unsigned long long const index = _recordIndex++;
        if (_status[j] == NotFinite)
        {
            _results.SetError("triangle " + std::to_string(index) +
                              " has a corner coordinate that is not a finite number");
            continue;
        }
        if (_status[j] == Outside)
        {
            _results.overflow = true;
            _results.SetError("triangle " + std::to_string(index) +
                              ": a corner coordinate does not fit the internal coordinate range");
        }
        // Closes the gaps left by dropped records. With base 0 and record 1 of 4 not finite,
        // record 2 moves to slot 1, record 3 to slot 2, and kept ends at 3. Nothing is copied
        // while there is no gap.
        if (kept != base + j)
        {
            batch.raw[kept] = batch.raw[base + j];
            batch.file[kept] = batch.file[base + j];
        }
        ++kept;
    }
    return kept;
}
