#include "triangles/data/storage/MStlOnDisk.h"

#include "storage/OnDiskLayout.h"
#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/mesh/MStlBase.h"

#include "common/filesystem/MFile.h"

#include <algorithm>
#include <functional>

// Reading the storage's files back: vertices, triangles, edges, contour points, colours and marks, and the
// queries over them.

using namespace OnDiskLayout;

bool MStlOnDisk::GetVertex(unsigned long index, long& x, long& y, long& z, bool transform)
{
    x = y = z = 0;
    if (!_CanRead() || index >= _content.numVertices)
        return false;
    if (index != _vertexCursor && !_Seek(VertexFile, _content.vertexStart + VertexBytes * index))
        return false;
    std::uint64_t record[3];
    // A failed read leaves the cursor unknown.
    _vertexCursor = _content.numVertices;
    if (!_Read64(VertexFile, record, 3))
        return false;
    _vertexCursor = index + 1;
    x = static_cast<long>(record[0]);
    y = static_cast<long>(record[1]);
    z = static_cast<long>(record[2]);
    if (transform && _parent != nullptr)
    {
        MMTransformMatrix const& toWorld = _parent->GetPosition().GetTransformationToWorld();
        if (!toWorld.IsIdentity())
        {
            double p[3] = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
            toWorld.Transform(p, false);
            x = static_cast<long>(p[0]);
            y = static_cast<long>(p[1]);
            z = static_cast<long>(p[2]);
        }
    }
    return true;
}

bool MStlOnDisk::_ReadIndicesAt(std::uint64_t position, std::uint64_t* values, unsigned long n)
{
    if (position != _triangleCursor && !_Seek(TriangleFile, position))
        return false;
    _triangleCursor = ~std::uint64_t(0);
    if (!_Read64(TriangleFile, values, n))
        return false;
    _triangleCursor = position + 8 * n;
    return true;
}

bool MStlOnDisk::_ReadTriangleAt(std::uint64_t position, unsigned long& a, unsigned long& b, unsigned long& c)
{
    std::uint64_t record[3];
    if (!_ReadIndicesAt(position, record, 3))
        return false;
    if (record[0] >= _content.numVertices || record[1] >= _content.numVertices ||
        record[2] >= _content.numVertices)
    {
        _Fail("on-disk storage: the triangle file holds a vertex index beyond the "
              "vertices");
        return false;
    }
    a = static_cast<unsigned long>(_content.inverted ? record[1] : record[0]);
    b = static_cast<unsigned long>(_content.inverted ? record[0] : record[1]);
    c = static_cast<unsigned long>(record[2]);
    return true;
}

unsigned long MStlOnDisk::StartGettingSurfaceTriangles(MStlSurface const* surface)
{
    auto found = _content.surfaceMap.find(surface);
    if (found == _content.surfaceMap.end())
        return 0;
    _currentSurface = found->second;
    return static_cast<unsigned long>(_currentSurface->count);
}

bool MStlOnDisk::GetSurfaceTriangle(unsigned long i, MStlSurface const*, unsigned long& a, unsigned long& b,
                                    unsigned long& c)
{
    a = b = c = 0;
    if (!_CanRead() || _currentSurface == nullptr || i >= _currentSurface->count)
        return false;
    return _ReadTriangleAt(_currentSurface->position + TriangleBytes * i, a, b, c);
}

bool MStlOnDisk::GetTriangle(unsigned long i, unsigned long& a, unsigned long& b, unsigned long& c)
{
    a = b = c = 0;
    if (!_CanRead() || i >= _content.numTriangles)
        return false;
    std::uint64_t local = 0;
    _UpdateStarts();
    MSurface const* record = FindOverall(_content.surfaces, _surfaceStarts, i, local);
    if (record == nullptr)
        return false;
    return _ReadTriangleAt(record->position + TriangleBytes * local, a, b, c);
}

unsigned long MStlOnDisk::StartGettingGraphEdges(MStlGraph const* graph)
{
    auto found = _content.graphMap.find(graph);
    if (found == _content.graphMap.end())
        return 0;
    _currentGraph = found->second;
    return static_cast<unsigned long>(_currentGraph->count);
}

namespace
{
bool EdgeInRange(std::uint64_t const* record, std::uint64_t numVertices)
{
    return record[0] < numVertices && record[1] < numVertices;
}
} // namespace

bool MStlOnDisk::GetGraphEdge(unsigned long i, MStlGraph const*, unsigned long& a, unsigned long& b)
{
    a = b = 0;
    if (!_CanRead() || _currentGraph == nullptr || i >= _currentGraph->count)
        return false;
    std::uint64_t record[2];
    if (!_ReadIndicesAt(_currentGraph->position + EdgeBytes * i, record, 2))
        return false;
    if (!EdgeInRange(record, _content.numVertices))
    {
        _Fail("on-disk storage: the triangle file holds an edge beyond the vertices");
        return false;
    }
    a = static_cast<unsigned long>(record[0]);
    b = static_cast<unsigned long>(record[1]);
    return true;
}

bool MStlOnDisk::GetEdge(unsigned long i, unsigned long& a, unsigned long& b)
{
    a = b = 0;
    if (!_CanRead() || i >= _content.numEdges)
        return false;
    std::uint64_t local = 0;
    _UpdateStarts();
    MGraph const* record = FindOverall(_content.graphs, _graphStarts, i, local);
    if (record == nullptr)
        return false;
    std::uint64_t values[2];
    if (!_ReadIndicesAt(record->position + EdgeBytes * local, values, 2))
        return false;
    if (!EdgeInRange(values, _content.numVertices))
    {
        _Fail("on-disk storage: the triangle file holds an edge beyond the vertices");
        return false;
    }
    a = static_cast<unsigned long>(values[0]);
    b = static_cast<unsigned long>(values[1]);
    return true;
}

unsigned long MStlOnDisk::StartGettingContourPoints(MStlSurfaceBorderContour* contour)
{
    auto found = _content.contourMap.find(contour);
    if (found == _content.contourMap.end())
    {
        _contourLeft = 0;
        return 0;
    }
    _currentContour = found->second;
    _contourLeft = _currentContour->count;
    return static_cast<unsigned long>(_currentContour->count);
}

bool MStlOnDisk::GetContourPoint(unsigned long& index)
{
    index = 0;
    if (!_CanRead() || _currentContour == nullptr || _contourLeft == 0)
        return false;
    std::uint64_t const done = _currentContour->count - _contourLeft;
    std::uint64_t value = 0;
    if (!_ReadIndicesAt(_currentContour->position + PointBytes * done, &value, 1))
        return false;
    --_contourLeft;
    index = static_cast<unsigned long>(value);
    return true;
}

bool MStlOnDisk::StartGettingTriangleColors()
{
    if (!_content.colorsStored || !_CanRead())
        return false;
    if (!_Seek(ColorFile, _content.colorStart))
        return false;
    _colorsLeft = _content.numColors;
    return true;
}

bool MStlOnDisk::GetColor(MStlColor& color)
{
    if (!_CanRead() || _colorsLeft == 0)
        return false;
    std::uint64_t value = 0;
    if (!_Read64(ColorFile, &value, 1))
        return false;
    --_colorsLeft;
    color.SetValue(static_cast<unsigned int>(value & 0xFFFFFFFFu));
    return true;
}

bool MStlOnDisk::StartGettingTriangleMarks()
{
    if (!_content.marksStored || !_CanRead())
        return false;
    _marksLeft = _content.numMarks;
    return true;
}

bool MStlOnDisk::GetMark(unsigned char& mark)
{
    mark = 0;
    if (!_CanRead() || _marksLeft == 0)
        return false;
    std::uint64_t const position = _content.markStart + (_content.numMarks - _marksLeft);
    if (position != _triangleCursor && !_Seek(TriangleFile, position))
        return false;
    _triangleCursor = ~std::uint64_t(0);
    if (_files[TriangleFile]->READ(&mark, 1) != 1)
    {
        mark = 0;
        _Fail("on-disk storage: the triangle file is shorter than its marks");
        return false;
    }
    _triangleCursor = position + 1;
    --_marksLeft;
    return true;
}

void MStlOnDisk::UpdateParentBoundingBox()
{
    if (_parent == nullptr || _content.numVertices == 0)
        return;
    _parent->_WidenExtremes(static_cast<long>(_content.box[0]), static_cast<long>(_content.box[1]),
                            static_cast<long>(_content.box[2]));
    _parent->_WidenExtremes(static_cast<long>(_content.box[3]), static_cast<long>(_content.box[4]),
                            static_cast<long>(_content.box[5]));
}

MStlOnDisk::MSurface const* MStlOnDisk::FindSurface(MStlSurface const* surface) const
{
    auto found = _content.surfaceMap.find(surface);
    return found != _content.surfaceMap.end() ? found->second : nullptr;
}

MStlOnDisk::MGraph const* MStlOnDisk::FindGraph(MStlGraph const* graph) const
{
    auto found = _content.graphMap.find(graph);
    return found != _content.graphMap.end() ? found->second : nullptr;
}

MStlOnDisk::MContour const* MStlOnDisk::FindContour(MStlSurfaceBorderContour* contour) const
{
    auto found = _content.contourMap.find(contour);
    return found != _content.contourMap.end() ? found->second : nullptr;
}

bool MStlOnDisk::ForEachVertex(std::function<void(long, long, long)> const& visit)
{
    if (_mode == Writing)
        return false;
    if (_content.numVertices == 0)
        return true;
    bool const opened = _mode == Closed;
    if (opened && !OpenRead())
        return false;
    bool ok = true;
    long x = 0, y = 0, z = 0;
    for (std::uint64_t i = 0; ok && i < _content.numVertices; ++i)
    {
        ok = GetVertex(static_cast<unsigned long>(i), x, y, z, true);
        if (ok)
            visit(x, y, z);
    }
    if (opened)
        ok = Close() && ok;
    return ok;
}

bool MStlOnDisk::GetWorldBox(std::int64_t box[6])
{
    if (_content.numVertices == 0)
        return false;
    bool const moved = _parent != nullptr && !_parent->GetPosition().GetTransformationToWorld().IsIdentity();
    if (!moved || _mode == Writing)
    {
        std::copy(_content.box, _content.box + 6, box);
        return true;
    }
    Content const empty;
    std::int64_t found[6];
    std::copy(empty.box, empty.box + 6, found);
    bool const read = ForEachVertex([&found](long x, long y, long z) {
        std::int64_t const v[3] = {x, y, z};
        for (int axis = 0; axis < 3; ++axis)
        {
            found[axis] = std::min(found[axis], v[axis]);
            found[axis + 3] = std::max(found[axis + 3], v[axis]);
        }
    });
    if (!read)
        return false;
    std::copy(found, found + 6, box);
    return true;
}
