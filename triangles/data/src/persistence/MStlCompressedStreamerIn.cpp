#include "triangles/data/persistence/MStlCompressedStreamer.h"

#include "common/progress/ProgressReporters.h"
#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXError.h"
#include "triangles/data/mesh/MStlBase.h"

#include <string>

using TrevSDK::Common::IncrementalProgressReporter;
using TrevSDK::FileIO::MSAXError::MGenericRead;

namespace
{
// Switches the mesh's point neighbour arrays off for the read and restores the setting afterwards.
class NeighboursOff
{
public:
    explicit NeighboursOff(MStlBase* mesh) : _mesh(mesh), _previous(mesh->GetKeepNeighbourInfo())
    {
        if (_previous)
            _mesh->SetKeepNeighbourInfo(false);
    }
    ~NeighboursOff()
    {
        if (_previous)
            _mesh->SetKeepNeighbourInfo(true);
    }
    NeighboursOff(NeighboursOff const&) = delete;
    NeighboursOff& operator=(NeighboursOff const&) = delete;

private:
    MStlBase* _mesh;
    bool _previous;
};
} // namespace

MStlCompressedStreamerIn<MSAXStreamBinaryIn>::MStlCompressedStreamerIn(MStlBase* mesh, MSAXStreamBinaryIn& in)
    : _in(in)
{
    SetStl(mesh);
    mesh->InitStatusOfTriangles(0);
    int const size = _in.GetBlobSize();
    _blobSize = size > 0 ? static_cast<unsigned long>(size) : 0;
}

MStlCompressedStreamerIn<MSAXStreamBinaryIn>::~MStlCompressedStreamerIn()
{
    DeleteAllContours();
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_Corrupt(char const* what)
{
    throw MGenericRead(std::string("Compressed mesh stream: ") + what, 0);
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::SetReporterDelegate(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    _reporter.reset();
    _delegate = std::move(delegate);
    _reporter = std::make_unique<IncrementalProgressReporter>(_delegate, "", _blobSize, true);
    _lastReported = 0;
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_ReportProgress()
{
    if (_reporter == nullptr)
        return;
    auto const offset = static_cast<std::int32_t>(_consumed > 0x7FFFFFFFul ? 0x7FFFFFFFul : _consumed);
    if (offset > _lastReported)
    {
        *_reporter = static_cast<unsigned long long>(offset);
        _lastReported = offset;
    }
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_Read(void* data, int size)
{
    if (_in.ReadBuffer(static_cast<char*>(data), size) != size)
        _Corrupt("the stream is truncated");
    _consumed += static_cast<unsigned long>(size);
    _ReportProgress();
}

unsigned long MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_Remaining() const
{
    return _blobSize > _consumed ? _blobSize - _consumed : 0;
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_LoadUnsignedLong(unsigned long& value, int bytes)
{
    unsigned char raw[4] = {};
    _Read(raw, bytes);
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<unsigned long>(raw[i]) << (8 * i);
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_LoadSignedLong(long& value, int bytes)
{
    unsigned long u = 0;
    _LoadUnsignedLong(u, bytes);
    unsigned long const sign = 1ul << (8 * bytes - 1);
    value = (u & sign) != 0 ? static_cast<long>(sign) - static_cast<long>(u) : static_cast<long>(u);
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_LoadCoordinate(long& value)
{
    unsigned long u = 0;
    _LoadUnsignedLong(u, 4);
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
}

MStlPoint* MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_TablePoint(unsigned long number) const
{
    if (number >= _points.size())
        _Corrupt("a point number is out of range");
    return _points[number];
}

MStlPoint* MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_NewPoint(long x, long y, long z)
{
    MStlPoint* p = _mesh->AddPoint(x, y, z, true);
    _points.push_back(p);
    if (_pointTable != nullptr)
        _pointTable->push_back(p);
    return p;
}

bool MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_LoadStructure()
{
    unsigned long count = 0;
    _LoadUnsignedLong(count, 4);
    if (count != _surfaces.size())
        return false;
    std::vector<unsigned long> sizes(count);
    unsigned long total = 0;
    for (unsigned long& n : sizes)
    {
        _LoadUnsignedLong(n, 4);
        total += n;
        // Every triangle takes at least one record of two bytes: more than that cannot be in the stream.
        if (total > _Remaining() / 2)
            _Corrupt("the structure block announces more triangles than the stream holds");
    }
    _placeholders.reserve(total);
    _placeholderLists.reserve(total);
    for (unsigned long s = 0; s < count; ++s)
    {
        MStlTriangleList& list = _surfaces[s]->GetTriangleList();
        auto* last = list.GetTail();
        list.AllocateDummyTriangles(list.GetCount() + sizes[s]);
        for (auto* node = last != nullptr ? last->next : list.GetHead(); node != nullptr; node = node->next)
        {
            _placeholders.push_back(node);
            _placeholderLists.push_back(&list);
            if (_triangleTable != nullptr)
                _triangleTable->push_back(&node->element);
        }
    }
    _filled.assign(_placeholders.size(), false);
    _numFilled = 0;
    return true;
}

void MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_LoadCommonTriangleInfo(unsigned char& typeByte,
                                                                           unsigned long& triangleNumber,
                                                                           MStlSurface*& surface)
{
    _Read(&typeByte, 1);
    triangleNumber = 0;
    surface = nullptr;
    unsigned const type = typeByte & 7u;
    if (typeByte == 0xFF || type == 0)
        return;
    if (_parameters.m_withStructure)
    {
        _LoadUnsignedLong(triangleNumber, static_cast<int>(_parameters.m_triangleIndexBytes));
        if (triangleNumber >= _placeholders.size())
            _Corrupt("a triangle number is out of range");
        if (_filled[triangleNumber])
            _Corrupt("a triangle number occurs twice");
        return;
    }
    if (_parameters.m_surfaceIndexBytes != 0)
    {
        unsigned long number = 0;
        _LoadUnsignedLong(number, static_cast<int>(_parameters.m_surfaceIndexBytes));
        if (number >= _surfaces.size())
            _Corrupt("a surface number is out of range");
        surface = _surfaces[number];
    }
}

MStlTriangle* MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_MakeTriangle(MStlPoint* c0, MStlPoint* c1,
                                                                          MStlPoint* c2, unsigned long number,
                                                                          MStlSurface* surface)
{
    if (c0 == c1 || c1 == c2 || c0 == c2)
        _Corrupt("a triangle has two equal corners");
    if (_parameters.m_withStructure)
    {
        DLIST_ELEMENT<MStlTriangle>* node = _placeholders[number];
        _placeholderLists[number]->ValidateDummy(node, c0, c1, c2);
        _filled[number] = true;
        ++_numFilled;
        return &node->element;
    }
    MStlPoint* corners[3] = {c0, c1, c2};
    DLIST_ELEMENT<MStlTriangle>* node = _mesh->AddTriangle(corners, surface);
    if (node == nullptr)
        _Corrupt("a triangle could not be made");
    if (_triangleTable != nullptr)
        _triangleTable->push_back(&node->element);
    return &node->element;
}

bool MStlCompressedStreamerIn<MSAXStreamBinaryIn>::_LoadExpansion()
{
    unsigned char typeByte = 0;
    unsigned long number = 0;
    MStlSurface* surface = nullptr;
    _LoadCommonTriangleInfo(typeByte, number, surface);
    if (typeByte == 0xFF)
        return false;
    auto const type = static_cast<MExpansionType>(typeByte & 7u);
    int const pointBytes = static_cast<int>(_parameters.m_pointIndexBytes);
    if (type == eExpandNone)
    {
        if (_currentPoint == nullptr)
            _Corrupt("an empty step stands where no edge is open");
        ShiftCurrentEdge();
        return true;
    }
    if (type == eExpandSeed)
    {
        static unsigned char const flags[3] = {0x80, 0x10, 0x20};
        MStlPoint* corners[3] = {};
        for (int k = 0; k < 3; ++k)
        {
            if ((typeByte & flags[k]) != 0)
            {
                unsigned long index = 0;
                _LoadUnsignedLong(index, pointBytes);
                corners[k] = _TablePoint(index);
                continue;
            }
            long xyz[3] = {};
            for (long& c : xyz)
                _LoadCoordinate(c);
            corners[k] = _NewPoint(xyz[0], xyz[1], xyz[2]);
        }
        MStlTriangle* t = _MakeTriangle(corners[0], corners[1], corners[2], number, surface);
        StartWithTriangle(t);
        return true;
    }

    // Every other step grows the border at the current edge H -> N.
    if (_currentPoint == nullptr)
        _Corrupt("a growing step stands where no edge is open");
    MStlGrowBorderPoint* const h = _currentPoint;
    MStlGrowBorderPoint* const n = h->next;
    std::uint64_t const contourSize = _currentContour->GetNumPoints();
    MStlPoint* x = nullptr;
    switch (type)
    {
    case eExpandNewPoint:
        if ((typeByte & _writtenFlag) != 0)
        {
            unsigned long index = 0;
            _LoadUnsignedLong(index, pointBytes);
            x = _TablePoint(index);
            if (GetBorderCount(x) != 0)
                _Corrupt("a point comes back while it stands on the border");
        }
        else
        {
            int const w = ((typeByte >> 3) & 3) + 1;
            long d[3] = {};
            for (long& c : d)
                _LoadSignedLong(c, w);
            x = _NewPoint(h->data.meshPoint->GetX() + d[0], h->data.meshPoint->GetY() + d[1], h->data.meshPoint->GetZ() + d[2]);
        }
        break;
    case eExpandNextPoint:
    case eExpandClose:
        if ((type == eExpandClose) != (contourSize == 3))
            _Corrupt("a step does not fit the size of its contour");
        x = n->next->data.meshPoint;
        break;
    case eExpandPreviousPoint:
        if (contourSize < 4)
            _Corrupt("a step does not fit the size of its contour");
        x = h->prev->data.meshPoint;
        break;
    case eExpandSplit:
    case eExpandMerge:
    default: {
        unsigned long index = 0;
        _LoadUnsignedLong(index, pointBytes);
        x = _TablePoint(index);
        _expansionPoint = x;
        if (type == eExpandSplit)
        {
            _FindPointOnContour();
            _foundContour = _currentContour;
            // The split must leave two contours of at least three points each.
            if (_foundPoint == nullptr || _foundPoint == n->next || _foundPoint == h->prev)
                _Corrupt("a split point is not where the stream says");
        }
        else
        {
            _FindPointOnBorder();
            if (_foundPoint == nullptr || _foundContour == _currentContour)
                _Corrupt("a merge point is not where the stream says");
        }
        break;
    }
    }
    unsigned const pos = _parameters.m_version >= 200 ? (typeByte >> 6) : 0u;
    if (pos > 2)
        _Corrupt("a corner position is out of range");
    MStlPoint* corners[3];
    corners[pos] = x;
    corners[(pos + 1) % 3] = n->data.meshPoint;
    corners[(pos + 2) % 3] = h->data.meshPoint;
    MStlGrowBorderPoint* const found = _foundPoint;
    MStlGrowBorderContour* const foundContour = _foundContour;
    MStlTriangle* t = _MakeTriangle(corners[0], corners[1], corners[2], number, surface);
    _SetExpansion(t, x, type);
    _foundPoint = found;
    _foundContour = foundContour;
    Expand();
    return true;
}

bool MStlCompressedStreamerIn<MSAXStreamBinaryIn>::Load()
{
    NeighboursOff neighbours(_mesh);
    _in >> _parameters;
    _consumed += 18;
    _ReportProgress();
    if (_parameters.m_version > MStlCompressedStreamerParameters::m_last_version)
        return false;
    if (_parameters.m_pointIndexBytes < 1 || _parameters.m_pointIndexBytes > 4 ||
        _parameters.m_surfaceIndexBytes > 4 ||
        (_parameters.m_withStructure &&
         (_parameters.m_triangleIndexBytes < 1 || _parameters.m_triangleIndexBytes > 4)))
        _Corrupt("an index width is out of range");

    _points.clear();
    _surfaces.clear();
    _triangleTable = _mesh->GetIndexed().GetTriangleArray();
    _pointTable = _mesh->GetIndexed().GetPointArray();
    unsigned long const tableStart = _triangleTable != nullptr ? _triangleTable->size() : 0;
    _mesh->GetMainFeature()->_CollectSurfaces(_surfaces);
    if (_parameters.m_withStructure && !_LoadStructure())
        return false;
    _writtenFlag = _parameters.m_version > 199 ? 32 : 64;

    try
    {
        while (_LoadExpansion())
        {
        }
        if (_parameters.m_withStructure && _numFilled != _placeholders.size())
            _Corrupt("the stream ends before every triangle of the structure block is given");
    }
    catch (MGenericRead const&)
    {
        // Placeholders without corners must not stay in the mesh.
        DeleteAllContours();
        for (std::size_t i = 0; i < _placeholders.size(); ++i)
            if (!_filled[i])
                _placeholderLists[i]->RemoveTriangle(_placeholders[i]);
        _placeholders.clear();
        _placeholderLists.clear();
        _filled.clear();
        // The table must not keep triangles that went back to the pool.
        if (_triangleTable != nullptr && _parameters.m_withStructure)
            _triangleTable->resize(tableStart, nullptr);
        throw;
    }
    DeleteAllContours();
    return _reporter == nullptr || !_reporter->IsCancelled();
}
