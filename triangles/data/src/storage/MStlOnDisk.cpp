#include "triangles/data/storage/MStlOnDisk.h"

#include "storage/OnDiskLayout.h"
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

// Opening, closing and writing the storage's files; MStlOnDiskRead.cpp reads them back.

using namespace OnDiskLayout;

namespace
{
constexpr unsigned long FileBufferSize = 262144;

// The lock under which every storage of the process makes its file names.
std::recursive_mutex& NamesLock()
{
    static std::recursive_mutex lock;
    return lock;
}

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
