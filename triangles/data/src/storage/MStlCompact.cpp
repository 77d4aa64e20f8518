/*
 * Stores a triangle mesh as flat arrays of vertices, triangles and edges, where corners and edge
 * ends are pointers into the vertex array. Adding elements widens the box, keeps the optional
 * counts and marks in step and invalidates dependent data through _validityTarget. A vertex's
 * index word normally equals its position, and merging, neighbour lookup and the sort list rely on
 * that. Conversion to the linked mesh overwrites those words with point addresses, and
 * _ResetStlBaseLinks restores them. The sort list orders vertices by coordinates, so code that
 * changes coordinates in place must keep or rebuild that order.
 */
#include "triangles/data/storage/MStlCompact.h"

#include "common/progress/ProgressReporters.h"
#include "math/mathcore/MMTransform.h"

#include <cmath>
#include <limits>

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
// Cuts toward zero, so 0.5 gives 63 and -1.0 gives -127. Components are expected within -1 .. 1,
// which keeps the result inside a signed byte.
std::int8_t NormalByte(float v)
{
    return static_cast<std::int8_t>(static_cast<int>(v * 127.0f));
}

bool SameCoordinates(MStlCompact::MVertex const* a, MStlCompact::MVertex const* b)
{
    return a->x == b->x && a->y == b->y && a->z == b->z;
}
} // namespace

// Takes the cross product of the edges from corner 0 to corners 1 and 2, so the corner order
// decides the side the normal points to. Corners (0,0,0), (10,0,0), (0,10,0) give nz = 100 and
// length 100, stored as the bytes 0, 0, 127.
void MStlCompact::MTriangle::_CalculateNormal()
{
    MVertex const* a = corners[0];
    MVertex const* b = corners[1];
    MVertex const* c = corners[2];
    // Corners read from a file may lie far enough apart that their difference does not fit the coordinates'
    // integer type: it is taken in double. A cross product beyond the float range leaves the normal unset.
    auto const difference = [](auto to, auto from) {
        return static_cast<float>(static_cast<double>(to) - static_cast<double>(from));
    };
    float const d1x = difference(b->x, a->x), d1y = difference(b->y, a->y), d1z = difference(b->z, a->z);
    float const d2x = difference(c->x, a->x), d2y = difference(c->y, a->y), d2z = difference(c->z, a->z);
    float const nx = d1y * d2z - d1z * d2y;
    float const ny = d1z * d2x - d1x * d2z;
    float const nz = d1x * d2y - d1y * d2x;
    float const len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Cleared on every path and before the bytes are written, so a triangle without a usable
    // normal loses its old link too.
    data.link = nullptr;
    // A triangle without area has length 0, and a NaN length fails the first comparison.
    if (len > 0.0f && std::isfinite(len))
    {
        data.packed.normal[0] = static_cast<std::int8_t>(static_cast<int>(nx * 127.0f / len));
        data.packed.normal[1] = static_cast<std::int8_t>(static_cast<int>(ny * 127.0f / len));
        data.packed.normal[2] = static_cast<std::int8_t>(static_cast<int>(nz * 127.0f / len));
    }
}

// Compares positions, not pointers, so unshared vertices at the same place count as equal. Three
// distinct corners on one line are not reported.
bool MStlCompact::MTriangle::IsCollapsed() const
{
    return SameCoordinates(corners[0], corners[1]) || SameCoordinates(corners[0], corners[2]) ||
           SameCoordinates(corners[1], corners[2]);
}

// Orders by z, then x, then y. Vertices with equal coordinates are equivalent whatever their
// addresses, which is how a lookup in the sort list finds a duplicate.
bool MStlCompact::MSortVertex::operator<(MSortVertex const& other) const
{
    MVertex const* a = vertex;
    MVertex const* b = other.vertex;
    if (a->z != b->z)
        return a->z < b->z;
    if (a->x != b->x)
        return a->x < b->x;
    return a->y < b->y;
}

MStlCompact::MStlCompact() : _validityTarget(&_ownValidity)
{
    _EmptyBox();
}

MStlCompact::~MStlCompact()
{
    // Raised before the base arrays are emptied, so a receiver can still read what they hold.
    destroyed(*this);
    // The base part only: a derived Clear has already run in the derived destructor.
    MStlCompact::Clear();
}

void MStlCompact::Clear()
{
    // The sort list points into _vertices, so it goes before the vertices do.
    _sortList.reset();
    _numNeighbours.reset();
    _neighbourOffsets.reset();
    _neighbourList.reset();
    _marks.reset();
    _vertices.resize(0);
    _triangles.resize(0);
    _edges.resize(0);
    // An empty mesh has no duplicates; AddVertex clears the flag again when it appends without a
    // sort list.
    _verticesShared = true;
    _EmptyBox();
}

void MStlCompact::StartAddingSurfaceTriangles(MStlSurface*) {}
void MStlCompact::StartAddingGraphEdges(MStlGraph*) {}

std::string MStlCompact::GetName() const
{
    return _name;
}
void MStlCompact::SetName(std::string const& name)
{
    _name = name;
}

// Drops the present vertices and only reserves room: the size is 0 afterwards, and the result is
// the capacity the array reports, not a count of vertices.
unsigned long MStlCompact::AllocateVertices(unsigned long n)
{
    _vertices.resize(0);
    _vertices.reserve(n);
    return _vertices.capacity();
}

unsigned long MStlCompact::AllocateTriangles(unsigned long n)
{
    _triangles.resize(0);
    _triangles.reserve(n);
    return _triangles.capacity();
}

void MStlCompact::_EmptyBox()
{
    // Each minimum starts at the largest value and each maximum at the smallest, so the first
    // vertex replaces both: a first x of 5 makes the x range 5 .. 5.
    for (int i = 0; i < 3; ++i)
    {
        _box[i] = std::numeric_limits<std::int64_t>::max();
        _box[i + 3] = std::numeric_limits<std::int64_t>::min();
    }
}

void MStlCompact::_WidenBox(MVertex const& v)
{
    std::int64_t const c[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i)
    {
        if (c[i] < _box[i])
            _box[i] = c[i];
        // A separate test, not an else: the first vertex after _EmptyBox has to set the minimum
        // and the maximum.
        if (c[i] > _box[i + 3])
            _box[i + 3] = c[i];
    }
}

MStlCompact::MVertex* MStlCompact::_AddVertexAtEnd(MVertex const& v)
{
    _WidenBox(v);
    // Read before the append, so it is the position the new vertex gets. Corners, edge ends and
    // the sort list keep the returned address, so appending must not move vertices already stored.
    unsigned long const index = _vertices.size();
    MVertex& stored = _vertices.Append(v);
    stored.index = index;
    vertexAdded(*this, index);
    return &stored;
}

unsigned long MStlCompact::AddVertex(std::int64_t x, std::int64_t y, std::int64_t z)
{
    MVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    // With a sort list, coordinates already present yield the index of the existing vertex and
    // nothing is added. The search key points at the local v, but the entry inserted must point at
    // the stored copy, which outlives this call.
    if (_sortList)
    {
        auto found = _sortList->find(MSortVertex{&v});
        if (found != _sortList->end())
            return static_cast<unsigned long>(found->vertex->index);
        MVertex* stored = _AddVertexAtEnd(v);
        _sortList->insert(MSortVertex{stored});
        return static_cast<unsigned long>(stored->index);
    }
    // Without the list nobody checks for duplicates, so the mesh counts as unshared even if the
    // new coordinates are unique.
    _verticesShared = false;
    return static_cast<unsigned long>(_AddVertexAtEnd(v)->index);
}

void MStlCompact::EnableVertexSharing(bool enable)
{
    _EnableSortList(enable);
}

// Turning the list on does not merge duplicates already in the array; it only lets later AddVertex
// calls find existing vertices. Enabling it twice keeps the present list.
void MStlCompact::_EnableSortList(bool enable)
{
    if (!enable)
    {
        _sortList.reset();
        return;
    }
    if (_sortList)
        return;
    _RebuildSortList();
}

void MStlCompact::_RebuildSortList()
{
    auto list = std::make_unique<SortList>();
    for (unsigned long i = 0; i < _vertices.size(); ++i)
    {
        // AddVertex returns this word for a vertex it finds, so it has to equal the position.
        _vertices[i].index = i;
        list->insert(MSortVertex{&_vertices[i]});
    }
    _sortList = std::move(list);
}

// Merges vertices of equal coordinates and sorts the rest, in two index maps: newOf leads from old
// to first-seen index, finalOf from there to sorted index. For z values 5, 1, 5 with equal x and
// y, newOf is 0, 1, 0 and finalOf is 1, 0, so the old vertices end at 1, 0, 1. A sort list enabled
// before is gone afterwards.
void MStlCompact::ShareVertices(Progress const& progress)
{
    if (_verticesShared)
        return;
    // The old vertices are copied once into a flat vector and the array is refilled.
    unsigned long const count = _vertices.size();
    std::vector<MVertex> oldVertices;
    oldVertices.reserve(count);
    for (unsigned long i = 0; i < count; ++i)
        oldVertices.push_back(_vertices[i]);
    // Corner pointers are translated through the old index words, which equal positions here.
    std::vector<std::uint64_t> cornerIndex(_triangles.size() * 3);
    // Corners are read now because they point into the array that is emptied and refilled below.
    for (unsigned long t = 0; t < _triangles.size(); ++t)
        for (int j = 0; j < 3; ++j)
            cornerIndex[t * 3 + j] = _triangles[t].corners[j]->index;
    std::vector<std::uint64_t> edgeIndex(_edges.size() * 2);
    for (unsigned long e = 0; e < _edges.size(); ++e)
        for (int j = 0; j < 2; ++j)
            edgeIndex[e * 2 + j] = _edges[e].ends[j]->index;
    _vertices.resize(0);
    _EmptyBox();
    // This list makes AddVertex merge during the refill; AddVertex also widens the emptied box
    // again and raises vertexAdded for each distinct vertex.
    _sortList = std::make_unique<SortList>();

    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlCompact.ShareVertices",
                                         count + _triangles.size(), false);
    // First pass: one new vertex per distinct coordinate triple, in first-seen order.
    std::vector<std::uint64_t> newOf(count);
    for (unsigned long i = 0; i < count; ++i)
    {
        ++reporter;
        newOf[i] = AddVertex(oldVertices[i].x, oldVertices[i].y, oldVertices[i].z);
    }
    // Final order: sorted by z, x, y.
    unsigned long const distinct = _vertices.size();
    std::vector<std::uint64_t> finalOf(distinct);
    {
        unsigned long k = 0;
        for (MSortVertex const& sv : *_sortList)
            finalOf[sv.vertex->index] = k++;
    }
    // Dropped before the vertices are overwritten in place, as its entries would then point at
    // coordinates that no longer match its order.
    _sortList.reset();
    std::vector<MVertex> sorted(distinct);
    for (unsigned long n = 0; n < distinct; ++n)
    {
        MVertex v = _vertices[n];
        v.index = finalOf[n];
        sorted[finalOf[n]] = v;
    }
    for (unsigned long k = 0; k < distinct; ++k)
        _vertices[k] = sorted[k];
    for (unsigned long t = 0; t < _triangles.size(); ++t)
    {
        ++reporter;
        for (int j = 0; j < 3; ++j)
            _triangles[t].corners[j] = &_vertices[finalOf[newOf[cornerIndex[t * 3 + j]]]];
    }
    // Edges follow the sharing too, so that they never point at freed vertex slots.
    for (unsigned long e = 0; e < _edges.size(); ++e)
        for (int j = 0; j < 2; ++j)
            _edges[e].ends[j] = &_vertices[finalOf[newOf[edgeIndex[e * 2 + j]]]];
    // Vertex sharing ends with the merge.
    _verticesShared = true;
    // Joins both maps, so _OnVerticesShared receives the final index for each old one.
    for (unsigned long i = 0; i < count; ++i)
        newOf[i] = finalOf[newOf[i]];
    _OnVerticesShared(newOf);
    // Neighbour information described the old vertices.
    _numNeighbours.reset();
    _neighbourOffsets.reset();
    _neighbourList.reset();
}

// The common end of both _AddTriangle forms. Counts and marks are extended only if they exist, and
// triangleAdded comes last, when the triangle and its mark are in place.
unsigned long MStlCompact::_AppendTriangle(MTriangle const& t)
{
    unsigned long const index = _triangles.size();
    _triangles.Append(t);
    if (_numNeighbours)
        for (int j = 0; j < 3; ++j)
            ++(*_numNeighbours)[static_cast<unsigned long>(t.corners[j]->index)];
    if (_marks)
        _marks->Append(0);
    _validityTarget->Invalidate(0);
    _validityTarget->Invalidate(1);
    triangleAdded(*this, index);
    return index;
}

unsigned long MStlCompact::_AddTriangle(MVertex const* a, MVertex const* b, MVertex const* c)
{
    MTriangle t;
    t.corners[0] = const_cast<MVertex*>(a);
    t.corners[1] = const_cast<MVertex*>(b);
    t.corners[2] = const_cast<MVertex*>(c);
    t._CalculateNormal();
    return _AppendTriangle(t);
}

// Stores the given normal without checking it against the corners.
unsigned long MStlCompact::_AddTriangle(MVertex const* a, MVertex const* b, MVertex const* c, float nx,
                                        float ny, float nz)
{
    MTriangle t;
    t.corners[0] = const_cast<MVertex*>(a);
    t.corners[1] = const_cast<MVertex*>(b);
    t.corners[2] = const_cast<MVertex*>(c);
    t.data.packed.normal[0] = NormalByte(nx);
    t.data.packed.normal[1] = NormalByte(ny);
    t.data.packed.normal[2] = NormalByte(nz);
    return _AppendTriangle(t);
}

// The three indices must be below the vertex count, since the addresses of those vertices are
// taken directly.
unsigned long MStlCompact::AddTriangle(unsigned long a, unsigned long b, unsigned long c, float nx, float ny,
                                       float nz)
{
    return _AddTriangle(&_vertices[a], &_vertices[b], &_vertices[c], nx, ny, nz);
}

unsigned long MStlCompact::AddTriangle(unsigned long a, unsigned long b, unsigned long c)
{
    return _AddTriangle(&_vertices[a], &_vertices[b], &_vertices[c]);
}

unsigned long MStlCompact::AddEdge(unsigned long a, unsigned long b)
{
    MEdge e;
    e.ends[0] = &_vertices[a];
    e.ends[1] = &_vertices[b];
    unsigned long const index = _edges.size();
    _edges.Append(e);
    _validityTarget->Invalidate(0);
    return index;
}

// Counts, for each vertex, the triangle corners that refer to it. An existing array is kept as it
// is, and a mesh without triangles gets none.
void MStlCompact::_EnableNumNeighbours(bool enable) const
{
    if (!enable)
    {
        _numNeighbours.reset();
        return;
    }
    if (_numNeighbours || _triangles.size() == 0)
        return;
    auto counts = std::make_unique<CountArray>();
    counts->resize(_vertices.size(), 0);
    for (unsigned long t = 0; t < _triangles.size(); ++t)
        for (int j = 0; j < 3; ++j)
            ++(*counts)[static_cast<unsigned long>(_triangles[t].corners[j]->index)];
    _numNeighbours = std::move(counts);
}

// Lays the triangles around each vertex out in one flat list: vertex v owns the entries from its
// offset on, as many as its count. Info that already exists is not refreshed; to build it anew,
// disable it first.
void MStlCompact::EnableNeighbourInfo(bool enable) const
{
    if (!enable)
    {
        _neighbourOffsets.reset();
        _neighbourList.reset();
        _numNeighbours.reset();
        return;
    }
    if (_neighbourOffsets || _triangles.size() == 0)
        return;
    _EnableNumNeighbours(true);
    CountArray& counts = *_numNeighbours;
    auto offsets = std::make_unique<OffsetArray>();
    offsets->resize(_vertices.size(), 0);
    std::uint64_t sum = 0;
    for (unsigned long v = 0; v < _vertices.size(); ++v)
    {
        (*offsets)[v] = sum;
        // Running sum of the counts: 2, 1, 3 give the offsets 0, 2, 3 and six entries in all.
        sum += counts[v];
        // From here the count serves as the fill position of the vertex; the loop below raises it
        // back to its full value.
        counts[v] = 0;
    }
    auto list = std::make_unique<OffsetArray>();
    list->resize(_triangles.size() * 3, 0);
    for (unsigned long t = 0; t < _triangles.size(); ++t)
        for (int j = 0; j < 3; ++j)
        {
            auto const v = static_cast<unsigned long>(_triangles[t].corners[j]->index);
            (*list)[(*offsets)[v] + counts[v]] = t;
            ++counts[v];
        }
    _neighbourOffsets = std::move(offsets);
    _neighbourList = std::move(list);
}

void MStlCompact::EnableMarkInfo(bool enable)
{
    if (!enable)
    {
        _marks.reset();
        return;
    }
    if (_marks)
        return;
    _marks = std::make_unique<MarkArray>();
    _marks->resize(_triangles.size(), 0);
}

// Finds the triangle across the edge from corner e to the next corner, among those listed at the
// edge's first vertex. A proper neighbour runs the same edge backwards. The result is null without
// neighbour info, on a border, and where more than two triangles or two of equal direction meet.
// Since t is recognised by address, it must be the stored element, not a copy.
MStlCompact::MTriangle const* MStlCompact::GetNeighbour(MTriangle const& t, signed char e) const
{
    if (!_neighbourOffsets || e < 0 || e > 2)
        return nullptr;
    MVertex const* const a = t.corners[e];
    MVertex const* const c = t.corners[(e + 1) % 3];
    auto const ai = static_cast<unsigned long>(a->index);
    std::uint16_t const count = (*_numNeighbours)[ai];
    std::uint64_t const offset = (*_neighbourOffsets)[ai];
    MTriangle const* found = nullptr;
    for (std::uint16_t k = 0; k < count; ++k)
    {
        MTriangle const& u = _triangles[static_cast<unsigned long>((*_neighbourList)[offset + k])];
        // The corner of u that follows a: with a at corner 1, p is 2 and the corner before a is (2
        // + 1) % 3 = 0.
        int const p = u.corners[0] == a ? 1 : (u.corners[1] == a ? 2 : 0);
        // Another triangle runs the edge in the same direction, so no neighbour is unambiguous.
        if (u.corners[p] == c && &u != &t)
            return nullptr;
        if (u.corners[(p + 1) % 3] == c)
        {
            if (found != nullptr)
                return nullptr;
            found = &u;
        }
    }
    return found;
}

// Averages the normal of t with those of triangles at vertex v that lie within about 40 degrees of
// it (cosine above 0.766), so sharp edges stay sharp. The mean is not brought back to unit length:
// (0, 0, 1) and (0, 0.6, 0.8) give about (0, 0.3, 0.9). Without neighbour info, n is the
// triangle's own normal.
void MStlCompact::CalculateSharedNormal(MTriangle const& t, unsigned long v, float* n) const
{
    float const own[3] = {t.data.packed.normal[0] / 127.0f, t.data.packed.normal[1] / 127.0f,
                          t.data.packed.normal[2] / 127.0f};
    n[0] = own[0];
    n[1] = own[1];
    n[2] = own[2];
    float k = 1.0f;
    if (_neighbourOffsets && v < _vertices.size())
    {
        std::uint16_t const count = (*_numNeighbours)[v];
        std::uint64_t const offset = (*_neighbourOffsets)[v];
        for (std::uint16_t i = 0; i < count; ++i)
        {
            MTriangle const& u = _triangles[static_cast<unsigned long>((*_neighbourList)[offset + i])];
            if (&u == &t)
                continue;
            float const m[3] = {u.data.packed.normal[0] / 127.0f, u.data.packed.normal[1] / 127.0f,
                                u.data.packed.normal[2] / 127.0f};
            // Compared with the normal of t, not with the running sum, so the order of the
            // triangles does not decide which ones count.
            if (own[0] * m[0] + own[1] * m[1] + own[2] * m[2] > 0.766f)
            {
                n[0] += m[0];
                n[1] += m[1];
                n[2] += m[2];
                k += 1.0f;
            }
        }
    }
    n[0] /= k;
    n[1] /= k;
    n[2] /= k;
}

// Adding vertices only widens the box; this full pass is what can shrink it.
void MStlCompact::UpdateBoundingBox()
{
    _EmptyBox();
    for (unsigned long i = 0; i < _vertices.size(); ++i)
        _WidenBox(_vertices[i]);
}

void MStlCompact::Translate(std::int64_t dx, std::int64_t dy, std::int64_t dz)
{
    for (unsigned long i = 0; i < _vertices.size(); ++i)
    {
        _vertices[i].x += dx;
        _vertices[i].y += dy;
        _vertices[i].z += dz;
    }
    // The limits of an empty box are the extremes of the integer type, and shifting them would
    // overflow. A common shift leaves the sort order and the normals valid, so neither is redone.
    if (_vertices.size() > 0)
    {
        std::int64_t const d[3] = {dx, dy, dz};
        for (int i = 0; i < 3; ++i)
        {
            _box[i] += d[i];
            _box[i + 3] += d[i];
        }
    }
    _OnTransformed();
}

// Scales about the centre c with one factor per axis, cutting the scaled offset toward zero:
// centre 100, coordinate 110 and factor 1.5 give 115. The offset passes through float, so large
// offsets are rounded.
void MStlCompact::Rescale(float const* f, std::int64_t const* c)
{
    if (f[0] == 1.0f && f[1] == 1.0f && f[2] == 1.0f)
        return;
    _EmptyBox();
    if (_vertices.size() == 0)
        return;
    for (unsigned long i = 0; i < _vertices.size(); ++i)
    {
        MVertex& v = _vertices[i];
        std::int64_t* const p[3] = {&v.x, &v.y, &v.z};
        for (int a = 0; a < 3; ++a)
            *p[a] = c[a] + static_cast<std::int64_t>(static_cast<float>(*p[a] - c[a]) * f[a]);
        _WidenBox(v);
    }
    // An odd number of negative factors turns the mesh inside out. Swapping two corners restores
    // the orientation before the normal is taken: (-1, 1, 1) swaps, (-1, -1, 1) does not.
    bool const mirror = f[0] * f[1] * f[2] < 0.0f;
    for (unsigned long t = 0; t < _triangles.size(); ++t)
    {
        MTriangle& tri = _triangles[t];
        if (mirror)
            std::swap(tri.corners[0], tri.corners[1]);
        tri._CalculateNormal();
    }
    _OnTransformed();
    // The coordinates changed beneath the list, so its old order no longer holds.
    if (_sortList)
        _RebuildSortList();
}

void MStlCompact::Transform(MMTransform const& transform)
{
    if (transform.IsIdentity())
        return;
    _EmptyBox();
    if (_vertices.size() == 0)
        return;
    for (unsigned long i = 0; i < _vertices.size(); ++i)
    {
        MVertex& v = _vertices[i];
        double in[3] = {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
        double out[3] = {0.0, 0.0, 0.0};
        transform.Transform(out, in, false);
        // The conversion cuts toward zero: 7.9 becomes 7 and -7.9 becomes -7.
        v.x = static_cast<std::int64_t>(out[0]);
        v.y = static_cast<std::int64_t>(out[1]);
        v.z = static_cast<std::int64_t>(out[2]);
        _WidenBox(v);
    }
    for (unsigned long t = 0; t < _triangles.size(); ++t)
        _triangles[t]._CalculateNormal();
    _OnTransformed();
    if (_sortList)
        _RebuildSortList();
}

void MStlCompact::_OnTransformed() {}

void MStlCompact::_OnVerticesShared(std::vector<std::uint64_t> const&) {}

// Ends the state ConvertToStlBase leaves: index words become positions again and triangle links
// are cleared. The normals come from the corners, so normals once passed to AddTriangle are not
// brought back.
void MStlCompact::_ResetStlBaseLinks()
{
    for (unsigned long i = 0; i < _vertices.size(); ++i)
        _vertices[i].index = i;
    for (unsigned long t = 0; t < _triangles.size(); ++t)
        _triangles[t]._CalculateNormal();
    _linked = false;
}

// The entries are addresses into _triangles and hold only as long as those triangles stay in
// place.
void MStlCompact::_CreateRenderVector()
{
    _renderVector.clear();
    _renderVector.reserve(_triangles.size());
    for (unsigned long t = 0; t < _triangles.size(); ++t)
        _renderVector.push_back(&_triangles[t]);
}
