/*
 * Writes triangles as binary STL records, either to a path it opens itself or to an MFile handed
 * in by the caller. With a path, the start writes the header and a zero count, and the stop
 * patches in the real count and commits the output only if nothing failed. A caller's file gets no
 * header here, so it must already stand behind its header and count field when the first triangle
 * comes.
 */
#include "triangles/io/MStlRawTriangleTargetBinaryStlFile.h"

#include "MStlAtomicOutputFile.h"
#include "common/shared/MUnit.h"

#include <cstring>
#include <limits>

MStlRawTriangleTargetBinaryStlFile::MStlRawTriangleTargetBinaryStlFile(std::string const& path)
    : _fileName(path)
{
    std::memset(_header, ' ', sizeof(_header));
}

MStlRawTriangleTargetBinaryStlFile::MStlRawTriangleTargetBinaryStlFile(MFile* file) : _file(file)
{
    std::memset(_header, ' ', sizeof(_header));
}

MStlRawTriangleTargetBinaryStlFile::~MStlRawTriangleTargetBinaryStlFile() = default;

void MStlRawTriangleTargetBinaryStlFile::SetHeader(char const* header)
{
    // Copies the full header size without stopping at a terminator, so the caller must pass at
    // least that many readable bytes.
    std::memcpy(_header, header, sizeof(_header));
}

void MStlRawTriangleTargetBinaryStlFile::SetMm()
{
    _scale = static_cast<float>(MUnit::GetIE());
}

void MStlRawTriangleTargetBinaryStlFile::SetInch()
{
    // Coordinates are divided by this: if GetIE() gave 10000, a raw 254000 would be written as 1
    // inch.
    _scale = static_cast<float>(MUnit::GetIE()) * 25.4f;
}

void MStlRawTriangleTargetBinaryStlFile::StartAddingTriangles(MStlRawTrianglesContext const& /*context*/)
{
    _numTriangles = 0;
    _failed = false;
    if (_fileName.empty())
    {
        _failed = _file == nullptr;
        return;
    }
    _owned = std::make_unique<MStlAtomicOutputFile>(_fileName);
    if (!_owned->Open(false))
    {
        _owned.reset();
        _file = nullptr;
        _failed = true;
        return;
    }
    _file = &_owned->File();
    unsigned int const zero = 0;
    if (_file->WRITE(_header, sizeof(_header)) != sizeof(_header) || _file->WriteInt32(&zero, 1) != 4)
        _failed = true;
}

bool MStlRawTriangleTargetBinaryStlFile::AddTriangle(MStlRawTriangle const& raw,
                                                     MStlFileTriangle const& /*file*/)
{
    // The count field has 32 bits; refusing here keeps the cast in StopAddingTriangles lossless.
    if (_file == nullptr || _numTriangles >= std::numeric_limits<unsigned int>::max())
    {
        _failed = true;
        return false;
    }
    MStlFileTriangle triangle;
    for (int i = 0; i < 3; ++i)
        triangle.corners[i].Set(static_cast<float>(raw.corners[i].x) / _scale,
                                static_cast<float>(raw.corners[i].y) / _scale,
                                static_cast<float>(raw.corners[i].z) / _scale);
    if (!triangle.Write(*_file, true))
    {
        _failed = true;
        return false;
    }
    ++_numTriangles;
    return true;
}

void MStlRawTriangleTargetBinaryStlFile::StopAddingTriangles()
{
    if (_file == nullptr)
        return;
    if (!_failed && _file->GET_RESULT() == 0)
    {
        unsigned int const count = static_cast<unsigned int>(_numTriangles);
        if (!_file->SEEK(80, 0) || _file->WriteInt32(&count, 1) != 4)
            _failed = true;
    }
    if (_owned)
    {
        // After a failure Commit is not called at all.
        if (_failed || !_owned->Commit())
            _failed = true;
        _owned.reset();
        // The pointer led into the output just destroyed; a caller's file stays set.
        _file = nullptr;
    }
}
