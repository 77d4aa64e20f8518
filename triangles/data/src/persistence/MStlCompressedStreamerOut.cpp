#include "triangles/data/persistence/MStlCompressedStreamer.h"

#include "common/progress/ProgressReporters.h"
#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXError.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cstdlib>
#include <limits>

using TrevSDK::Common::IncrementalProgressReporter;
using TrevSDK::FileIO::MSAXError::MGenericWrite;

namespace
{
constexpr std::uint32_t kNotWritten = 0xFFFFFFFFu;
constexpr std::size_t kBufferSize = 65536;

bool FitsInt32(long v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Keeps the mesh's neighbour arrays for the traversal and restores the previous setting.
class KeepNeighbours
{
public:
    explicit KeepNeighbours(MStlBase* mesh) : _mesh(mesh), _previous(mesh->GetKeepNeighbourInfo())
    {
        if (!_previous)
            _mesh->SetKeepNeighbourInfo(true);
    }
    ~KeepNeighbours()
    {
        if (!_previous)
            _mesh->SetKeepNeighbourInfo(false);
    }
    KeepNeighbours(KeepNeighbours const&) = delete;
    KeepNeighbours& operator=(KeepNeighbours const&) = delete;

private:
    MStlBase* _mesh;
    bool _previous;
};
} // namespace

MStlCompressedStreamerOut<MSAXStreamBinaryOut>::MStlCompressedStreamerOut(MStlBase* mesh,
                                                                          MSAXStreamBinaryOut& out)
    : _out(out)
{
    SetStl(mesh);
    mesh->InitStatusOfTriangles(0);
}

MStlCompressedStreamerOut<MSAXStreamBinaryOut>::~MStlCompressedStreamerOut()
{
    DeleteAllContours();
}

unsigned long MStlCompressedStreamerOut<MSAXStreamBinaryOut>::RequiredBytes(unsigned long value)
{
    if (value < 256ul)
        return 1;
    if (value < 65536ul)
        return 2;
    if (value < 16777216ul)
        return 3;
    return 4;
}

unsigned long MStlCompressedStreamerOut<MSAXStreamBinaryOut>::RequiredBytes(long value)
{
    unsigned long const magnitude =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    return RequiredBytes(2ul * magnitude);
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_SaveByte(unsigned char byte)
{
    _buffer.push_back(static_cast<char>(byte));
    if (_buffer.size() >= kBufferSize)
        _Flush();
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_Flush()
{
    if (_buffer.empty())
        return;
    int const size = static_cast<int>(_buffer.size());
    int const written = _out.WriteBuffer(_buffer.data(), size);
    _buffer.clear();
    if (written != size)
        throw MGenericWrite("Compressed mesh stream: the blob refused data", 0);
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_SaveUnsignedLong(unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        _SaveByte(static_cast<unsigned char>(value >> (8 * i)));
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_SaveSignedLong(long value, int bytes)
{
    if (value >= 0)
    {
        _SaveUnsignedLong(static_cast<unsigned long>(value), bytes);
        return;
    }
    unsigned long const magnitude = 0ul - static_cast<unsigned long>(value);
    _SaveUnsignedLong((1ul << (8 * bytes - 1)) + magnitude, bytes);
}

bool MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_IsWritten(MStlPoint const* point) const
{
    return _pointNumbers->GetInfo(*point) != kNotWritten;
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_MarkWritten(MStlPoint* point)
{
    _pointNumbers->SetInfo(*point, _numWritten++);
    point->SetStatus(1, 0, 3);
    if (_pointTable != nullptr)
        _pointTable->push_back(point);
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_SaveCoordinate(long value)
{
    // Save has checked that every coordinate fits 32 bits; its low 32 bits are the two's complement form.
    _SaveUnsignedLong(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 4);
}

unsigned long MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_PointNumber(MStlPoint const* point) const
{
    return _pointNumbers->GetInfo(*point);
}

int MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_ExpansionCorner() const
{
    int const k = _expansionTriangle != nullptr ? _expansionTriangle->GetPointIndex(_expansionPoint) : -1;
    return k < 0 ? 3 : k;
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_SaveStructure()
{
    std::vector<MStlSurface*> surfaces;
    _mesh->GetMainFeature()->_CollectSurfaces(surfaces);
    _SaveUnsignedLong(surfaces.size(), 4);
    std::uint32_t number = 0;
    for (MStlSurface* surface : surfaces)
    {
        _SaveUnsignedLong(surface->GetTriangleList().GetCount(), 4);
        for (auto* node = surface->GetTriangleList().GetHead(); node != nullptr; node = node->next)
        {
            _triangleNumbers->SetInfo(node->element, number++);
            if (_triangleTable != nullptr)
                _triangleTable->push_back(&node->element);
        }
    }
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_SaveCommonTriangleInfo(unsigned char typeByte)
{
    _SaveByte(typeByte);
    if (_parameters.m_withStructure)
    {
        _SaveUnsignedLong(_triangleNumbers->GetInfo(*_expansionTriangle),
                          static_cast<int>(_parameters.m_triangleIndexBytes));
        return;
    }
    if (_triangleTable != nullptr)
        _triangleTable->push_back(_expansionTriangle);
    if (_parameters.m_surfaceIndexBytes != 0)
    {
        MStlSurface* surface = _expansionTriangle->GetSurface();
        unsigned long const number = surface != nullptr ? _surfaceNumbers->GetInfo(*surface) : 0;
        _SaveUnsignedLong(number, static_cast<int>(_parameters.m_surfaceIndexBytes));
    }
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_DetermineExpandType()
{
    if (FindExpansionTriangleAndPoint() && _expansionTriangle->GetStatus() == 0)
        DetermineExpansionType();
    else
        _expansionType = eExpandNone;
}

void MStlCompressedStreamerOut<MSAXStreamBinaryOut>::_SaveExpansion()
{
    bool const positions = _parameters.m_version >= 200;
    unsigned char const pos = positions ? static_cast<unsigned char>(64 * _ExpansionCorner()) : 0;
    switch (_expansionType)
    {
    case eExpandNone:
        _SaveByte(0);
        return;
    case eExpandSeed: {
        static unsigned char const flags[3] = {0x80, 0x10, 0x20};
        unsigned char type = 1;
        for (int k = 0; k < 3; ++k)
            if (_IsWritten(_expansionTriangle->GetPoint(k)))
                type |= flags[k];
        _SaveCommonTriangleInfo(type);
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint* p = _expansionTriangle->GetPoint(k);
            if ((type & flags[k]) != 0)
            {
                _SaveUnsignedLong(_PointNumber(p), static_cast<int>(_parameters.m_pointIndexBytes));
                continue;
            }
            _SaveCoordinate(p->GetX());
            _SaveCoordinate(p->GetY());
            _SaveCoordinate(p->GetZ());
            _MarkWritten(p);
        }
        return;
    }
    case eExpandNewPoint: {
        MStlPoint* x = _expansionPoint;
        if (_IsWritten(x))
        {
            _SaveCommonTriangleInfo(static_cast<unsigned char>(2 + pos + _writtenFlag));
            _SaveUnsignedLong(_PointNumber(x), static_cast<int>(_parameters.m_pointIndexBytes));
            return;
        }
        MStlPoint const* h = _currentPoint->data.meshPoint;
        long const d[3] = {x->GetX() - h->GetX(), x->GetY() - h->GetY(), x->GetZ() - h->GetZ()};
        unsigned long w = 1;
        for (long v : d)
        {
            // Sign and magnitude in four bytes hold magnitudes below 2^31.
            if (v <= -2147483648l || v >= 2147483648l)
                throw MGenericWrite("Compressed mesh stream: a coordinate difference "
                                    "does not fit four bytes",
                                    0);
            w = std::max(w, RequiredBytes(v));
        }
        _SaveCommonTriangleInfo(static_cast<unsigned char>(2 + pos + 8 * (w - 1)));
        for (long v : d)
            _SaveSignedLong(v, static_cast<int>(w));
        _MarkWritten(x);
        return;
    }
    case eExpandNextPoint:
    case eExpandPreviousPoint:
    case eExpandClose:
        _SaveCommonTriangleInfo(static_cast<unsigned char>(_expansionType + pos));
        return;
    case eExpandSplit:
    case eExpandMerge:
        _SaveCommonTriangleInfo(static_cast<unsigned char>(_expansionType + pos));
        _SaveUnsignedLong(_PointNumber(_expansionPoint), static_cast<int>(_parameters.m_pointIndexBytes));
        return;
    }
}

bool MStlCompressedStreamerOut<MSAXStreamBinaryOut>::Save(
    bool withSurfaces, bool withStructure, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    MStlBase* const mesh = _mesh;
    for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
        if (!FitsInt32(it->GetX()) || !FitsInt32(it->GetY()) || !FitsInt32(it->GetZ()))
            throw MGenericWrite("Compressed mesh stream: a vertex coordinate does not fit 32 bits", 0);

    std::vector<MStlSurface*> surfaces;
    mesh->GetMainFeature()->_CollectSurfaces(surfaces);
    unsigned long const numTriangles = mesh->GetMainFeature()->GetNumTriangles();
    _parameters.m_withSurfaces = withSurfaces;
    _parameters.m_withStructure = withStructure;
    _parameters.m_pointIndexBytes = RequiredBytes(mesh->GetPointList().GetNumberOfPoints());
    _parameters.m_triangleIndexBytes = RequiredBytes(numTriangles);
    // Surface numbers are written whenever there is more than one surface to tell apart.
    _parameters.m_surfaceIndexBytes =
        withSurfaces && surfaces.size() > 1 ? RequiredBytes(static_cast<unsigned long>(surfaces.size())) : 0;

    KeepNeighbours neighbours(mesh);
    _pointNumbers = std::make_unique<MDataMask<MStlPoint, std::uint32_t>>(mesh->GetMasks(), kNotWritten);
    _triangleNumbers =
        std::make_unique<MDataMask<MStlTriangle, std::uint32_t>>(mesh->GetMasks(), kNotWritten);
    _surfaceNumbers = std::make_unique<MDataMask<MStlSurface, std::uint32_t>>(mesh->GetMasks(), 0u);
    for (std::size_t s = 0; s < surfaces.size(); ++s)
        _surfaceNumbers->SetInfo(*surfaces[s], static_cast<std::uint32_t>(s));
    _numWritten = 0;
    _triangleTable = mesh->GetIndexed().GetTriangleArray();
    _pointTable = mesh->GetIndexed().GetPointArray();
    for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
        it->SetStatus(0, 0, 3);

    _out << _parameters;
    if (withStructure)
        _SaveStructure();
    _writtenFlag = _parameters.m_version > 199 ? 32 : 64;

    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlCompressedStreamerOut.Save",
                                         numTriangles, false);
    mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle* seed = &node->element;
        if (seed->GetStatus() != 0)
            return;
        DeleteAllContours();
        _SetExpansion(seed, nullptr, eExpandSeed);
        StartWithTriangle(seed);
        _SaveExpansion();
        ++reporter;
        while (_currentPoint != nullptr)
        {
            _DetermineExpandType();
            _SaveExpansion();
            if (_expansionType >= eExpandNewPoint)
            {
                ++reporter;
                Expand();
            }
            else
                ShiftCurrentEdge();
        }
    });
    _SaveByte(0xFF);
    _Flush();
    DeleteAllContours();
    _pointNumbers.reset();
    _triangleNumbers.reset();
    _surfaceNumbers.reset();
    return true;
}
