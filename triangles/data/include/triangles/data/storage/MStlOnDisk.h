#pragma once

#include "triangles/data/mesh/MValidity.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MFile;
class MStlBase;
class MStlColor;
class MStlCompactHybrid;
class MStlGraph;
class MStlSurface;
class MStlSurfaceBorderContour;

// A mesh's geometry in three temporary files, so that a large mesh can leave memory while its feature tree
// stays behind as keys: the vertex file (24 bytes per vertex: x, y, z as signed 64-bit internal units), the
// triangle file (blocks of triangles, 3 x 8 bytes of vertex indices each; blocks of graph edges, 2 x 8 bytes;
// blocks of contour points, 8 bytes; a mark block of one byte per triangle) and the colour file (8 bytes per
// triangle, the colour value in the low 32 bits). Values are in the machine's byte order; the files have no
// header. Blocks are filed by surface, graph and contour in records of count and position.
//
// Every result of the file layer is checked. The first failure since the last OpenWrite or OpenRead is kept
// (IsGood, GetError); after it, writes do nothing, reads answer false and leave their outputs at 0, and Close
// reports false. Counts and indices read back are checked against the counts written, so a damaged file gives
// an error, never an out-of-range index.
//
// A write never harms the content it replaces: it goes into a second set of files, and only a Close after
// which every write succeeded swaps the new content in (and removes the old files). A failed write, or one
// given up with DiscardWrite, leaves the records, counts, flags, box and files that were there before. The
// two sets of temporary files live in the process's temporary folder under names made on the first OpenWrite;
// writes alternate between them. The storage removes its files when it is destroyed. One thread per storage;
// only the making of the names takes a process-wide lock.
class MStlOnDisk
{
public:
    // The triangles written for one surface.
    struct MSurface
    {
        MStlSurface const* surface = nullptr;
        std::uint64_t count = 0;    // triangles in the block
        std::uint64_t position = 0; // byte position of the first triangle in the triangle file
    };
    // The edges written for one graph.
    struct MGraph
    {
        MStlGraph const* graph = nullptr;
        std::uint64_t count = 0;    // edges in the block
        std::uint64_t position = 0; // byte position of the first edge in the triangle file
    };
    // The point indices written for one contour (the contour is the key of the record).
    struct MContour
    {
        std::uint64_t count = 0;    // points in the block
        std::uint64_t position = 0; // byte position of the first point in the triangle file
    };
    enum MOpenMode : std::uint32_t
    {
        Closed = 0,
        Reading = 1,
        Writing = 2
    };

    // An empty, closed storage of `parent` (not owned; may be null for a storage of its own, which then has
    // no masks to size and no transform to world). `compact` is not kept. With a parent, the storage's
    // validity bit is registered as "MStlOnDisk" on the parent's validity field 0.
    MStlOnDisk(MStlBase* parent, MStlCompactHybrid* compact);
    // Closes the files and removes them.
    ~MStlOnDisk();
    MStlOnDisk(MStlOnDisk const&) = delete;
    MStlOnDisk& operator=(MStlOnDisk const&) = delete;

    // --- Opening and closing ---

    // Starts a new content: creates or truncates the three spare files for writing and starts with no
    // records, counts or flags, an empty box and the given vertices-shared flag. While it is written the
    // accessors answer for the new content; the content written before is kept aside, files included, until
    // Close decides (a write already in progress is discarded first). False (storage closed, old content
    // kept, error kept) when the temporary folder or a file cannot be made.
    bool OpenWrite(bool verticesShared);
    // Opens the three files of the current content for reading; records and counts stay valid. A write in
    // progress is closed first (as by Close). False (closed, error kept) when a file cannot be opened.
    bool OpenRead();
    // Flushes and closes the open files. After writing: when every write, flush and close succeeded the new
    // content replaces the old one, whose files are removed; otherwise the new files are removed and the old
    // content comes back (the parent's masks keep the size the write gave them). False when any failure was
    // recorded since the last open; the error stays readable until the next open.
    bool Close();
    // Gives up a write in progress: closes and removes the new files and brings back the content written
    // before, as a failed Close does (the error, if any, is kept). Nothing when not writing.
    void DiscardWrite();
    // Deletes every record, of the content being written and of the one it replaces; vertex start, vertex,
    // triangle and edge counts become 0; the inverted, colours-stored and marks-stored flags are cleared.
    // Names, files, box and vertices-shared flag stay.
    void _Clear();

    // True when no failure was recorded since the last open.
    bool IsGood() const { return _error.empty(); }
    // The first failure since the last open (empty when none).
    std::string const& GetError() const { return _error; }
    MOpenMode GetOpenMode() const { return _mode; }

    // --- Writing (storage open for writing; indices count from 0) ---

    // Resets the box to minimum 2147483647 and maximum -2147483648 on every axis.
    void StartAddingVertices();
    // Appends a vertex (internal units), widens the box and sizes the parent's point masks; returns its
    // index.
    unsigned long AddVertex(long x, long y, long z);
    // Starts a triangle block for the surface (a later block of the same surface replaces it in lookups; both
    // stay in the file and the record list).
    void StartAddingSurfaceTriangles(MStlSurface const* surface);
    // Appends a triangle of three vertex indices to the current surface block (one of no surface is started
    // when there is none) and sizes the parent's triangle masks; returns the overall index.
    unsigned long AddSurfaceTriangle(unsigned long a, unsigned long b, unsigned long c);
    // The same for graphs and their edges.
    void StartAddingGraphEdges(MStlGraph const* graph);
    void AddGraphEdge(unsigned long a, unsigned long b);
    // The same for contours and their point indices.
    void StartNewContour(MStlSurfaceBorderContour* contour);
    void AddContourPoint(unsigned long index);
    // Colours: one AddColor per triangle in triangle order.
    void StartAddingTriangleColors();
    void AddColor(MStlColor const& color);
    // Marks: one AddMark per triangle in triangle order (a block of the triangle file).
    void StartAddingTriangleMarks();
    void AddMark(unsigned char mark);
    // Toggles the inverted flag: reading swaps the first two indices of every triangle.
    void _Invert() { _content.inverted = !_content.inverted; }

    // --- Reading (storage open for reading). Each Get answers false, with 0 in its outputs, when the element
    // is out of range, the file cannot be read or a failure is already recorded. ---

    unsigned long GetNumVertices() const { return _content.numVertices; }
    unsigned long GetNumTriangles() const { return _content.numTriangles; }
    unsigned long GetNumEdges() const { return _content.numEdges; }
    unsigned long GetNumSurfaces() const { return static_cast<unsigned long>(_content.surfaces.size()); }
    bool GetVerticesShared() const { return _content.verticesShared; }
    void _SetVerticesShared(bool shared) { _content.verticesShared = shared; }
    bool IsInverted() const { return _content.inverted; }
    bool AreColorsStored() const { return _content.colorsStored; }
    bool AreMarksStored() const { return _content.marksStored; }

    // Vertex `index` (internal units); with `transform` the parent's transformation to world is applied in
    // double precision and each coordinate truncated toward zero. Sequential reads do not seek.
    bool GetVertex(unsigned long index, long& x, long& y, long& z, bool transform);
    // Makes the surface's latest block current and returns its triangle count (0 without a block; the current
    // block is then unchanged).
    unsigned long StartGettingSurfaceTriangles(MStlSurface const* surface);
    // Triangle i of the current surface block (the surface argument is not used), as vertex indices.
    bool GetSurfaceTriangle(unsigned long i, MStlSurface const* surface, unsigned long& a, unsigned long& b,
                            unsigned long& c);
    // Triangle i overall (blocks in the order in which they were written).
    bool GetTriangle(unsigned long i, unsigned long& a, unsigned long& b, unsigned long& c);
    // Makes the graph's latest block current and returns its edge count (0 without a block).
    unsigned long StartGettingGraphEdges(MStlGraph const* graph);
    // Edge i of the current graph block (the graph argument is not used).
    bool GetGraphEdge(unsigned long i, MStlGraph const* graph, unsigned long& a, unsigned long& b);
    // Edge i overall (blocks in the order in which they were written), whatever precedes them in the file.
    bool GetEdge(unsigned long i, unsigned long& a, unsigned long& b);
    // Makes the contour's latest block current and returns its point count (0 without a block).
    unsigned long StartGettingContourPoints(MStlSurfaceBorderContour* contour);
    // The next point index of the current contour block.
    bool GetContourPoint(unsigned long& index);
    // True when colours are stored (the colour file is then put at their start); GetColor reads the next.
    bool StartGettingTriangleColors();
    bool GetColor(MStlColor& color);
    // True when marks are stored (the triangle file is then put at their start); GetMark reads the next.
    bool StartGettingTriangleMarks();
    bool GetMark(unsigned char& mark);

    // Widens both sets of the parent's cached extremes by the box of the written vertices (nothing when no
    // vertex was written or without a parent).
    void UpdateParentBoundingBox();
    // The box of the written vertices: minimum x, y, z, then maximum x, y, z.
    std::int64_t const* GetBoundingBox() const { return _content.box; }

    // The latest record of a surface, graph or contour, or null.
    MSurface const* FindSurface(MStlSurface const* surface) const;
    MGraph const* FindGraph(MStlGraph const* graph) const;
    MContour const* FindContour(MStlSurfaceBorderContour* contour) const;
    // The records in the order in which they were started.
    std::vector<std::unique_ptr<MSurface>> const& GetSurfaceRecords() const { return _content.surfaces; }
    std::vector<std::unique_ptr<MGraph>> const& GetGraphRecords() const { return _content.graphs; }
    std::vector<std::unique_ptr<MContour>> const& GetContourRecords() const { return _content.contours; }
    // Whether the files still match the parent mesh (registered on its validity field 0).
    MValidityBit& _GetValidity() { return _valid; }
    // The files of the current content (empty until the first OpenWrite; during a write, the files being
    // written): vertex, triangle and colour file.
    std::string const& GetVertexFileName() const { return _content.names[0]; }
    std::string const& GetTriangleFileName() const { return _content.names[1]; }
    std::string const& GetColorFileName() const { return _content.names[2]; }
    // The files the next OpenWrite writes into, in the same order (empty until the first OpenWrite).
    std::string const& GetSpareFileName(int which) const { return _spare[which]; }

    // The box of the stored vertices as the mesh sees them (through the parent's transformation to world),
    // minimum x, y, z, then maximum x, y, z. Without a pending transformation this is the box of the written
    // vertices and no file is read; otherwise every vertex is read (the files are opened and closed again
    // when closed, read in place when open for reading; during a write, the box of the vertices written so
    // far). False, box untouched, when there is no vertex or the vertices cannot be read.
    bool GetWorldBox(std::int64_t box[6]);
    // Calls `visit` (x, y, z in internal units) with every stored vertex through the transformation to world,
    // opening the files as GetWorldBox does. False when the files are being written or cannot be read (the
    // vertices visited up to then stay visited).
    bool ForEachVertex(std::function<void(long, long, long)> const& visit);

private:
    bool _MakeNames(std::string (&names)[3]);
    void _CloseFiles();
    void _Fail(std::string const& what);
    bool _CanWrite(char const* what);
    bool _CanRead();
    bool _Seek(int file, std::uint64_t position);
    bool _Write64(int file, std::uint64_t const* values, unsigned long n);
    bool _Read64(int file, std::uint64_t* values, unsigned long n);
    std::uint64_t _Tell(int file);
    bool _ReadTriangleAt(std::uint64_t position, unsigned long& a, unsigned long& b, unsigned long& c);
    bool _ReadIndicesAt(std::uint64_t position, std::uint64_t* values, unsigned long n);
    void _UpdateStarts();

    // What one write produced: the names of its files, its records, counts, flags and the box of its
    // vertices.
    struct Content
    {
        Content();
        // Drops the records; counts, starts and flags back to none.
        void ClearRecords();

        std::string names[3];
        bool inverted = false;
        std::uint64_t numVertices = 0;
        std::uint64_t vertexStart = 0;
        bool verticesShared = true;
        std::uint64_t numTriangles = 0;
        std::uint64_t numEdges = 0;
        bool colorsStored = false;
        std::uint64_t colorStart = 0;
        std::uint64_t numColors = 0;
        bool marksStored = false;
        std::uint64_t markStart = 0;
        std::uint64_t numMarks = 0;
        std::vector<std::unique_ptr<MSurface>> surfaces;
        std::vector<std::unique_ptr<MContour>> contours;
        std::vector<std::unique_ptr<MGraph>> graphs;
        std::map<MStlSurface const*, MSurface*> surfaceMap;
        std::map<MStlGraph const*, MGraph*> graphMap;
        std::map<MStlSurfaceBorderContour*, MContour*> contourMap;
        std::int64_t box[6];
    };
    void _Commit();
    void _Rollback();
    void _ResetReading();

    MStlBase* _parent;
    // The content readers see; during a write, the one being written.
    Content _content;
    // During a write: the content it replaces.
    std::unique_ptr<Content> _previous;
    // The names the next write uses.
    std::string _spare[3];
    MSurface* _currentSurface = nullptr;
    MContour* _currentContour = nullptr;
    MGraph* _currentGraph = nullptr;
    // Contour points left to read in the current contour block.
    std::uint64_t _contourLeft = 0;
    // Colours and marks left to read.
    std::uint64_t _colorsLeft = 0;
    std::uint64_t _marksLeft = 0;
    // Vertex index and triangle-file byte position at which the files stand (reading).
    std::uint64_t _vertexCursor = 0;
    std::uint64_t _triangleCursor = 0;
    // Triangles and edges before each surface and graph record, for GetTriangle and GetEdge (rebuilt after
    // writing).
    std::vector<std::uint64_t> _surfaceStarts;
    std::vector<std::uint64_t> _graphStarts;
    bool _startsValid = false;
    MValidityBit _valid;
    std::unique_ptr<MFile> _files[3];
    MOpenMode _mode = Closed;
    std::string _error;
};
