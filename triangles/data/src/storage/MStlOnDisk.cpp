#include "triangles/data/storage/MStlOnDisk.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlBase.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include <unistd.h>

namespace
{
constexpr unsigned long FileBufferSize = 262144;
constexpr int VertexFile = 0;
constexpr int TriangleFile = 1;
constexpr int ColorFile = 2;
constexpr std::uint64_t VertexBytes = 24;
constexpr std::uint64_t TriangleBytes = 24;
constexpr std::uint64_t EdgeBytes = 16;
constexpr std::uint64_t PointBytes = 8;
constexpr std::uint64_t ColorBytes = 8;

char const* const FileLabels[3] = {"vertex file", "triangle file", "colour file"};

// The lock under which every storage of the process makes its file names.
std::recursive_mutex& NamesLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The record holding element i when the records' blocks are counted one after the other (starts[k]: elements
// before record k), and i's place in it; null when i lies beyond the last block.
template <class Record>
Record const* FindOverall(std::vector<std::unique_ptr<Record>> const& records,
                          std::vector<std::uint64_t> const& starts, std::uint64_t i, std::uint64_t& local)
{
    auto const after = std::upper_bound(starts.begin(), starts.end(), i);
    if (after == starts.begin())
        return nullptr;
    std::size_t const k = static_cast<std::size_t>(after - starts.begin()) - 1;
    // Empty records share their start with the next one; upper_bound lands on the last of them.
    if (i - starts[k] >= records[k]->count)
        return nullptr;
    local = i - starts[k];
    return records[k].get();
}
} // namespace

namespace
{
// Removes the files of one set; whatever else stands at one of the names (a folder) is left alone.
void RemoveFiles(std::string const (&names)[3])
{
    for (std::string const& name : names)
        if (!name.empty())
            ::unlink(name.c_str());
}
} // namespace

MStlOnDisk::Content::Content()
{
    for (int axis = 0; axis < 3; ++axis)
    {
        box[axis] = 2147483647;
        box[axis + 3] = -2147483648LL;
    }
}

void MStlOnDisk::Content::ClearRecords()
{
    surfaces.clear();
    contours.clear();
    graphs.clear();
    surfaceMap.clear();
    graphMap.clear();
    contourMap.clear();
    vertexStart = 0;
    numVertices = 0;
    numTriangles = 0;
    numEdges = 0;
    numColors = 0;
    numMarks = 0;
    inverted = false;
    colorsStored = false;
    marksStored = false;
}

MStlOnDisk::MStlOnDisk(MStlBase* parent, MStlCompactHybrid*) : _parent(parent)
{
    if (parent != nullptr)
        _valid.Register(parent->GetValidity()._IndexToPtr(0), "MStlOnDisk");
}

MStlOnDisk::~MStlOnDisk()
{
    _CloseFiles();
    RemoveFiles(_content.names);
    if (_previous)
        RemoveFiles(_previous->names);
    RemoveFiles(_spare);
}

void MStlOnDisk::_Fail(std::string const& what)
{
    if (_error.empty())
        _error = what;
}

bool MStlOnDisk::_MakeNames(std::string (&names)[3])
{
    std::lock_guard<std::recursive_mutex> guard(NamesLock());
    try
    {
        TrevSDK::FileIO::FileSystem::TemporaryDirectory folder;
        std::string made[3];
        for (std::string& name : made)
            name = folder.GetTemporaryFilePath();
        for (int i = 0; i < 3; ++i)
            names[i] = made[i];
    }
    catch (std::exception const& e)
    {
        _Fail(std::string("on-disk storage: no temporary folder: ") + e.what());
        return false;
    }
    return true;
}

void MStlOnDisk::_CloseFiles()
{
    for (auto& file : _files)
    {
        if (file)
            file->CLOSE();
        file.reset();
    }
    _mode = Closed;
}

void MStlOnDisk::_UpdateStarts()
{
    if (_startsValid)
        return;
    _surfaceStarts.clear();
    std::uint64_t n = 0;
    for (auto const& record : _content.surfaces)
    {
        _surfaceStarts.push_back(n);
        n += record->count;
    }
    _graphStarts.clear();
    n = 0;
    for (auto const& record : _content.graphs)
    {
        _graphStarts.push_back(n);
        n += record->count;
    }
    _startsValid = true;
}

void MStlOnDisk::_ResetReading()
{
    _startsValid = false;
    _currentSurface = nullptr;
    _currentContour = nullptr;
    _currentGraph = nullptr;
    _contourLeft = _colorsLeft = _marksLeft = 0;
    _vertexCursor = 0;
    _triangleCursor = 0;
}

void MStlOnDisk::_Clear()
{
    _ResetReading();
    _content.ClearRecords();
    if (_previous)
        _previous->ClearRecords();
}

void MStlOnDisk::_Commit()
{
    if (!_previous)
        return;
    // The files of the replaced content become the spare set; their data are not needed any more.
    RemoveFiles(_previous->names);
    if (!_previous->names[0].empty())
        for (int i = 0; i < 3; ++i)
            _spare[i] = _previous->names[i];
    _previous.reset();
}

void MStlOnDisk::_Rollback()
{
    if (!_previous)
        return;
    // The files written last are of no use; their names are used again by the next write.
    RemoveFiles(_content.names);
    for (int i = 0; i < 3; ++i)
        _spare[i] = _content.names[i];
    _content = std::move(*_previous);
    _previous.reset();
    _ResetReading();
}

bool MStlOnDisk::OpenWrite(bool verticesShared)
{
    if (_mode == Writing)
        DiscardWrite();
    _CloseFiles();
    _error.clear();
    if (_spare[0].empty())
    {
        // The first write makes both sets: the one it writes and the spare one for the next write.
        if (!_MakeNames(_spare))
            return false;
        if (_content.names[0].empty())
        {
            std::string second[3];
            if (!_MakeNames(second))
                return false;
            for (int i = 0; i < 3; ++i)
                _content.names[i] = second[i];
        }
    }
    // From here on the content written before is kept aside, whatever happens to the new one.
    _previous = std::make_unique<Content>(std::move(_content));
    _content = Content();
    for (int i = 0; i < 3; ++i)
    {
        _content.names[i] = _spare[i];
        _spare[i].clear();
    }
    _content.verticesShared = verticesShared;
    _ResetReading();
    for (int i = 0; i < 3; ++i)
    {
        _files[i] = std::make_unique<MFile>(FileBufferSize);
        if (!_files[i]->OPEN_WRITE(_content.names[i].c_str()))
        {
            _Fail(std::string("on-disk storage: cannot create the ") + FileLabels[i] + " " +
                  _content.names[i]);
            _CloseFiles();
            _Rollback();
            return false;
        }
    }
    _content.vertexStart = _Tell(VertexFile);
    _mode = Writing;
    return true;
}

void MStlOnDisk::DiscardWrite()
{
    if (_mode != Writing)
        return;
    _CloseFiles();
    _Rollback();
}

bool MStlOnDisk::OpenRead()
{
    if (_mode == Writing)
        Close();
    _CloseFiles();
    _error.clear();
    if (_content.names[0].empty())
    {
        _Fail("on-disk storage: nothing was written");
        return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        _files[i] = std::make_unique<MFile>(FileBufferSize);
        if (!_files[i]->OPEN_READ(_content.names[i].c_str()))
        {
            _Fail(std::string("on-disk storage: cannot open the ") + FileLabels[i] + " " + _content.names[i]);
            _CloseFiles();
            return false;
        }
    }
    _vertexCursor = 0;
    _triangleCursor = 0;
    _contourLeft = _colorsLeft = _marksLeft = 0;
    _mode = Reading;
    return true;
}

bool MStlOnDisk::Close()
{
    bool const writing = _mode == Writing;
    for (int i = 0; i < 3; ++i)
    {
        if (!_files[i])
            continue;
        if (!_files[i]->CLOSE())
            _Fail(std::string("on-disk storage: writing the ") + FileLabels[i] + " failed");
        _files[i].reset();
    }
    _mode = Closed;
    if (writing)
    {
        if (IsGood())
            _Commit();
        else
            _Rollback();
    }
    return IsGood();
}

std::uint64_t MStlOnDisk::_Tell(int file)
{
    long long const position = _files[file]->TELL();
    return position > 0 ? static_cast<std::uint64_t>(position) : 0;
}

bool MStlOnDisk::_CanWrite(char const* what)
{
    if (!IsGood())
        return false;
    if (_mode != Writing)
    {
        _Fail(std::string("on-disk storage: ") + what + " while not open for writing");
        return false;
    }
    return true;
}

bool MStlOnDisk::_CanRead()
{
    return IsGood() && _mode == Reading;
}

bool MStlOnDisk::_Write64(int file, std::uint64_t const* values, unsigned long n)
{
    unsigned long long const* data = reinterpret_cast<unsigned long long const*>(values);
    if (_files[file]->WRITE(data, n) != n)
    {
        _Fail(std::string("on-disk storage: cannot write the ") + FileLabels[file] + " (disk full?)");
        return false;
    }
    return true;
}

bool MStlOnDisk::_Read64(int file, std::uint64_t* values, unsigned long n)
{
    unsigned long long* data = reinterpret_cast<unsigned long long*>(values);
    if (_files[file]->READ(data, n) != n)
    {
        _Fail(std::string("on-disk storage: the ") + FileLabels[file] + " is shorter than its records");
        return false;
    }
    return true;
}

bool MStlOnDisk::_Seek(int file, std::uint64_t position)
{
    if (!_files[file]->SEEK(static_cast<long long>(position), 0))
    {
        _Fail(std::string("on-disk storage: cannot seek in the ") + FileLabels[file]);
        return false;
    }
    return true;
}

// --- Writing ---

void MStlOnDisk::StartAddingVertices()
{
    for (int axis = 0; axis < 3; ++axis)
    {
        _content.box[axis] = 2147483647;
        _content.box[axis + 3] = -2147483648LL;
    }
}

unsigned long MStlOnDisk::AddVertex(long x, long y, long z)
{
    if (!_CanWrite("adding a vertex"))
        return static_cast<unsigned long>(_content.numVertices);
    std::uint64_t const record[3] = {static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y),
                                     static_cast<std::uint64_t>(z)};
    if (!_Write64(VertexFile, record, 3))
        return static_cast<unsigned long>(_content.numVertices);
    ++_content.numVertices;
    std::int64_t const v[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis)
    {
        _content.box[axis] = std::min(_content.box[axis], v[axis]);
        _content.box[axis + 3] = std::max(_content.box[axis + 3], v[axis]);
    }
    if (_parent != nullptr)
        _parent->GetMasks()._ForcePointSize(static_cast<unsigned long>(_content.numVertices), true);
    return static_cast<unsigned long>(_content.numVertices - 1);
}

void MStlOnDisk::StartAddingSurfaceTriangles(MStlSurface const* surface)
{
    if (!_CanWrite("starting a surface"))
        return;
    _content.surfaces.push_back(std::make_unique<MSurface>(MSurface{surface, 0, _Tell(TriangleFile)}));
    _currentSurface = _content.surfaces.back().get();
    _content.surfaceMap[surface] = _currentSurface;
}

unsigned long MStlOnDisk::AddSurfaceTriangle(unsigned long a, unsigned long b, unsigned long c)
{
    if (!_CanWrite("adding a triangle"))
        return static_cast<unsigned long>(_content.numTriangles);
    if (_currentSurface == nullptr)
        StartAddingSurfaceTriangles(nullptr);
    std::uint64_t const record[3] = {a, b, c};
    if (!_Write64(TriangleFile, record, 3))
        return static_cast<unsigned long>(_content.numTriangles);
    ++_currentSurface->count;
    ++_content.numTriangles;
    _startsValid = false;
    if (_parent != nullptr)
        _parent->GetMasks()._ForceTriangleSize(static_cast<unsigned long>(_content.numTriangles), true);
    return static_cast<unsigned long>(_content.numTriangles - 1);
}

void MStlOnDisk::StartAddingGraphEdges(MStlGraph const* graph)
{
    if (!_CanWrite("starting a graph"))
        return;
    _content.graphs.push_back(std::make_unique<MGraph>(MGraph{graph, 0, _Tell(TriangleFile)}));
    _currentGraph = _content.graphs.back().get();
    _content.graphMap[graph] = _currentGraph;
}

void MStlOnDisk::AddGraphEdge(unsigned long a, unsigned long b)
{
    if (!_CanWrite("adding an edge"))
        return;
    if (_currentGraph == nullptr)
        StartAddingGraphEdges(nullptr);
    std::uint64_t const record[2] = {a, b};
    if (!_Write64(TriangleFile, record, 2))
        return;
    ++_currentGraph->count;
    ++_content.numEdges;
    _startsValid = false;
}

void MStlOnDisk::StartNewContour(MStlSurfaceBorderContour* contour)
{
    if (!_CanWrite("starting a contour"))
        return;
    _content.contours.push_back(std::make_unique<MContour>(MContour{0, _Tell(TriangleFile)}));
    _currentContour = _content.contours.back().get();
    _content.contourMap[contour] = _currentContour;
}

void MStlOnDisk::AddContourPoint(unsigned long index)
{
    if (!_CanWrite("adding a contour point"))
        return;
    if (_currentContour == nullptr)
        StartNewContour(nullptr);
    std::uint64_t const record = index;
    if (!_Write64(TriangleFile, &record, 1))
        return;
    ++_currentContour->count;
}

void MStlOnDisk::StartAddingTriangleColors()
{
    if (!_CanWrite("starting the colours"))
        return;
    _content.colorStart = _Tell(ColorFile);
    _content.colorsStored = true;
    _content.numColors = 0;
}

void MStlOnDisk::AddColor(MStlColor const& color)
{
    if (!_CanWrite("adding a colour"))
        return;
    std::uint64_t const record = color.GetValue();
    if (_Write64(ColorFile, &record, 1))
        ++_content.numColors;
}

void MStlOnDisk::StartAddingTriangleMarks()
{
    if (!_CanWrite("starting the marks"))
        return;
    _content.markStart = _Tell(TriangleFile);
    _content.marksStored = true;
    _content.numMarks = 0;
}

void MStlOnDisk::AddMark(unsigned char mark)
{
    if (!_CanWrite("adding a mark"))
        return;
    if (_files[TriangleFile]->WRITE(&mark, 1) != 1)
    {
        _Fail("on-disk storage: cannot write the triangle file (disk full?)");
        return;
    }
    ++_content.numMarks;
}

// --- Reading ---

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
