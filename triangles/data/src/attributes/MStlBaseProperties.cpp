/*
 * Computes and caches figures of a mesh: bounding box, triangle, surface and hidden counts, areas,
 * volume and bad edges. The cached figures have validity bits hung on mesh fields; a getter tests
 * the bit and recalculates when it is not set. The calculations branch on the storage state,
 * because points and triangles are reached differently in Standard, Compact and OnDisk form. For
 * large Standard meshes the box and bad-edge walks can be split among worker threads, whose
 * partial results are merged afterwards. The lock is recursive because CalculateExtremes calls
 * ValidateExtremes while holding it.
 */
#include "triangles/data/attributes/MStlBaseProperties.h"

#include "common/shared/MInternalUnits.h"
#include "common/shared/MUnit.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace
{
// Widens the record by every point of the list. After a sort the list's nodes lie all over the pool, so
// a walk from node to node waits for memory at every step: the list is walked as several stretches at
// once, cut at entries of the sorted list's index, so that their loads overlap. A stretch runs from its
// first node up to the first node of the next one (or to the end when that is not met), so that every
// point is visited whatever the index holds; a point seen twice changes no extreme. A long list is shared
// out to the worker threads the settings allow, sixteen stretches each; the smallest and largest values
// do not depend on the order in which they are met.
void WidenByPoints(MStlBaseProperties::Extremes& result, MStlPointContainer& points)
{
    using Node = SLIST_ELEMENT<MStlPoint>;
    constexpr int Streams = 16;
    // 1 << 14 is 16384 points, the share of work passed to WorkerThreadCount.
    constexpr std::size_t PointsPerThread = 1 << 14;
    H_LSHADOW_LIST<MStlPoint> const* index = points.GetShadow();
    Node const* head = points.GetHead();
    long const runs = index != nullptr ? index->GetLast() : 0;
    // The plain walk serves lists with no index, with fewer than 64 index entries, or with an
    // index that does not begin at the head; in the last case the points before the first indexed
    // node would be missed.
    if (head == nullptr || runs < 4 * Streams || index->At(0).node != head)
    {
        for (Node const* n = head; n != nullptr; n = n->next)
            result.Add(n->element.GetX(), n->element.GetY(), n->element.GetZ());
        return;
    }
    // The second limit leaves at least 64 index entries per thread. With 200 entries, 200 / 64
    // allows 3 threads at most; the test above has made sure that this quotient is not 0.
    unsigned int const threads = static_cast<unsigned int>(std::min<long>(
        TrevSDK::Triangles::Data::WorkerThreadCount(points.GetCount(), PointsPerThread),
        runs / (4 * Streams)));
    long const total = static_cast<long>(threads) * Streams;
    std::vector<std::array<long, 6>> found(threads);
    auto walk = [&](unsigned int t) {
        Node const* at[Streams];
        Node const* stop[Streams];
        for (int s = 0; s < Streams; ++s)
        {
            // k numbers the stretches across the threads. With 2 threads there are 32; thread 1
            // and s = 3 give k = 19, and with 320 index entries that stretch starts at entry 190
            // and stops at the node of entry 200.
            long const k = static_cast<long>(t) * Streams + s;
            at[s] = index->At(runs * k / total).node;
            // The last stretch has no successor, so it runs to the end of the list.
            stop[s] = k + 1 < total ? index->At(runs * (k + 1) / total).node : nullptr;
        }
        // A thread widens its own copy of the incoming values. The shared record is written after
        // the threads are done, and starting from its values cannot distort the merge.
        long lo[3] = {result[0], result[2], result[4]};
        long hi[3] = {result[1], result[3], result[5]};
        auto add = [&](MStlPoint const& p) {
            long const v[3] = {p.GetX(), p.GetY(), p.GetZ()};
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(lo[a], v[a]);
                hi[a] = std::max(hi[a], v[a]);
            }
        };
        // Each round moves the unfinished stretches on by one node. The starting value only opens
        // the loop; it ends after a round in which no stretch moved.
        for (int active = Streams; active > 0;)
        {
            active = 0;
            for (int s = 0; s < Streams; ++s)
            {
                if (at[s] == stop[s] || at[s] == nullptr)
                    continue;
                add(at[s]->element);
                at[s] = at[s]->next;
                ++active;
            }
        }
        // Stored in the order of Extremes, smallest before largest per axis, so the merge below
        // can use the same index on both sides.
        found[t] = {lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]};
    };
    if (threads <= 1)
        walk(0);
    else
        TrevSDK::Triangles::Data::RunOnWorkers(threads, walk);
    for (auto const& f : found)
        for (int a = 0; a < 3; ++a)
        {
            result[2 * a] = std::min(result[2 * a], f[2 * a]);
            result[2 * a + 1] = std::max(result[2 * a + 1], f[2 * a + 1]);
        }
}
} // namespace

void MStlBaseProperties::Extremes::Add(long x, long y, long z)
{
    // Entries 2a and 2a + 1 hold the smallest and largest value of axis a, so z lies in 4 and 5. A
    // point is tested against both ends, since it may change either of them.
    long const v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
    {
        m_values[2 * a] = std::min(m_values[2 * a], v[a]);
        m_values[2 * a + 1] = std::max(m_values[2 * a + 1], v[a]);
    }
}

MStlBaseProperties::MStlBaseProperties(MStlBase* mesh) : MStlCallback(mesh), _mesh(mesh)
{
    MStlValidity& v = mesh->GetValidity();
    _extremesBit.Register(v._IndexToPtr(MStlValidity::Extremes));
    // The geometry figures and the counts hang on the same field but have separate bits, because
    // the cheap counts may be filled in long before area and volume are asked for.
    _geometryBit.Register(v._IndexToPtr(MStlValidity::Geometry));
    _countsBit.Register(v._IndexToPtr(MStlValidity::Geometry));
    // The hidden count depends on two things: which triangles are visible and which triangles
    // exist. It is therefore registered with both fields.
    _hiddenBit.Register(v._IndexToPtr(MStlValidity::Visibility), "Stl Number of Visible Triangles");
    _hiddenBit.Register(v._IndexToPtr(MStlValidity::Topology), "Stl Number of Visible Triangles");
    _badEdgesBit.Register(v._IndexToPtr(MStlValidity::Topology));
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_BEGINS);
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_ENDS);
    _EnableEvent(STL_EVENT_COPIED);
}

MStlBaseProperties::~MStlBaseProperties() = default;

void MStlBaseProperties::_OnStlBaseEvent(MStlCallBackEventID id,
                                         MStlCallBackEventParameters const& parameters)
{
    switch (id)
    {
    case STL_EVENT_COPIED:
        // The receiving mesh gets this mesh's two flags; they are set by the user of the mesh and
        // cannot be recalculated from its triangles.
        if (parameters.m_stl != nullptr && parameters.m_stl != _mesh)
        {
            parameters.m_stl->GetProperties().SetIsSupport(_isSupport);
            parameters.m_stl->GetProperties().SetIsSupposedSolid(_isSupposedSolid);
        }
        break;
    case STL_EVENT_STORAGE_SWITCH_BEGINS:
        // A storage switch changes how the mesh is held, not its shape. The state of these two
        // bits is noted before the switch so that costly figures which were valid need not be
        // calculated again after it.
        _savedGeometryValid = _geometryBit.IsValid();
        _savedBadEdgesValid = _badEdgesBit.IsValid();
        break;
    case STL_EVENT_STORAGE_SWITCH_ENDS:
        // A bit is set again if it was valid at the start, and is left as it is otherwise. The
        // begin event must come first, since the saved flags are read here.
        if (_savedGeometryValid)
            _geometryBit.SetValidated();
        if (_savedBadEdgesValid)
            _badEdgesBit.SetValidated();
        break;
    default:
        break;
    }
}

void MStlBaseProperties::ValidateExtremes() const
{
    if (_extremesBit.IsValid())
        return;
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // Tested again under the lock: another thread may have finished the calculation while this one
    // was waiting.
    if (_extremesBit.IsValid())
        return;
    _CalculateExtremes(_extremes, &_extendedExtremes, nullptr);
    _extremesBit.SetValidated();
}

void MStlBaseProperties::InvalidateExtremes()
{
    _mesh->InvalidateField(MStlValidity::Extremes);
}

void MStlBaseProperties::CalculateExtremes(Extremes& result, Extremes* extended,
                                           MMTransform const* transform) const
{
    // The cached boxes answer when there is no effective transformation and the caller wants the
    // extended box too. In other cases the vertices or the stored box are consulted anew and the
    // cache is left untouched.
    if ((transform == nullptr || transform->IsIdentity()) && extended != nullptr)
    {
        // Held across validation and both copies, so that the two boxes come from the same
        // calculation.
        std::lock_guard<std::recursive_mutex> guard(_lock);
        ValidateExtremes();
        result = _extremes;
        *extended = _extendedExtremes;
        return;
    }
    _CalculateExtremes(result, extended, transform);
}

void MStlBaseProperties::_CalculateExtremes(Extremes& result, Extremes* extended,
                                            MMTransform const* transform) const
{
    result.Reset();
    auto add = [&](std::int64_t x, std::int64_t y, std::int64_t z) {
        if (transform == nullptr)
        {
            result.Add(x, y, z);
            return;
        }
        MMPoint3d<double> q((*transform)(
            MMPoint3d<double>(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)),
            false));
        // The cast drops the fraction towards zero: 10.9 becomes 10 and -10.9 becomes -10.
        result.Add(static_cast<long>(q.x), static_cast<long>(q.y), static_cast<long>(q.z));
    };
    if (MStlCompact const* compact = _CompactStorage())
    {
        for (unsigned long i = 0; i < compact->GetNumVertices(); ++i)
            add(compact->GetVertex(i).x, compact->GetVertex(i).y, compact->GetVertex(i).z);
    }
    else if (_mesh->GetHybrid().GetState() == MStlHybrid::OnDisk)
    {
        // The storage's box answers without reading its files (and without disturbing a reader or writer
        // of them); a transformation asked for here needs every vertex.
        MStlOnDisk& disk = _mesh->GetHybrid().GetOnDisk();
        std::int64_t box[6];
        if (transform != nullptr)
            disk.ForEachVertex([&](long x, long y, long z) { add(x, y, z); });
        else if (disk.GetWorldBox(box))
        {
            // Two opposite corners are enough to span the box, because Add tests a point against
            // both ends of every axis. If the storage has no box to give, the record stays as
            // Reset left it.
            result.Add(box[0], box[1], box[2]);
            result.Add(box[3], box[4], box[5]);
        }
    }
    else if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard && transform == nullptr)
        WidenByPoints(result, _mesh->GetPointList().GetContainer());
    else if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        // With a transformation the points are walked singly, because WidenByPoints reads the
        // stored coordinates as they are.
        MStlPointList const& points = _mesh->GetPointList();
        for (auto it = points.Begin(); it != points.End(); ++it)
        {
            if (transform == nullptr)
            {
                result.Add(it->GetX(), it->GetY(), it->GetZ());
                continue;
            }
            MMPoint3d<double> q((*transform)(MMPoint3d<double>(static_cast<double>(it->GetX()),
                                                               static_cast<double>(it->GetY()),
                                                               static_cast<double>(it->GetZ())),
                                             false));
            result.Add(static_cast<long>(q.x), static_cast<long>(q.y), static_cast<long>(q.z));
        }
    }
    if (extended != nullptr)
    {
        *extended = result;
        // The extended box starts as the plain one, and the mesh's dependencies then receive its
        // six values together with the same transformation. The plain result is not touched by
        // this.
        _mesh->GetDependencies().UpdateBoundingBox((*extended)[0], (*extended)[1], (*extended)[2],
                                                   (*extended)[3], (*extended)[4], (*extended)[5], transform);
    }
}

unsigned long MStlBaseProperties::GetNumPoints() const
{
    // Read from the current storage on every call, so there is no validity bit to look after. A
    // state other than the three handled here gives 0.
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
        return _mesh->GetPointList().GetNumberOfPoints();
    if (MStlCompact const* compact = _CompactStorage())
        return compact->GetNumVertices();
    if (_mesh->GetHybrid().GetState() == MStlHybrid::OnDisk)
        return _mesh->GetHybrid().GetNumVertices();
    return 0;
}

MStlCompactHybrid const* MStlBaseProperties::_CompactStorage() const
{
    MStlHybrid& hybrid = _mesh->GetHybrid();
    // Null stands for any other storage state, so callers can use the result both as the test and
    // as the access.
    return hybrid.GetState() == MStlHybrid::Compact ? &hybrid.GetCompact() : nullptr;
}

void MStlBaseProperties::_CalculateNumTriangles() const
{
    // Both counts are filled in one go and share one bit, so asking for either makes the other
    // available. They start from 0 because the Standard branch adds up surface by surface.
    _triangles = 0;
    _surfaces = 0;
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        _surfaces = _mesh->GetNumSurfaces();
        for (unsigned long s = 0; s < _surfaces; ++s)
            _triangles += _mesh->GetSurface(s)->GetNumTriangles();
    }
    else if (MStlCompactHybrid const* compact = _CompactStorage())
    {
        _triangles = compact->GetNumTriangles();
        _surfaces = static_cast<unsigned long>(compact->GetSurfaceRecords().size());
    }
    else if (_mesh->GetHybrid().GetState() == MStlHybrid::OnDisk)
    {
        _triangles = _mesh->GetHybrid().GetNumTriangles();
        _surfaces = _mesh->GetNumSurfaces();
    }
    _countsBit.SetValidated();
}

unsigned long MStlBaseProperties::GetNumTriangles() const
{
    if (!_countsBit.IsValid())
        _CalculateNumTriangles();
    return _triangles;
}

unsigned long MStlBaseProperties::GetNumSurfaces() const
{
    if (!_countsBit.IsValid())
        _CalculateNumTriangles();
    return _surfaces;
}

void MStlBaseProperties::_CalculateNumVisibleTriangles() const
{
    // Visibility is examined triangle by triangle in Standard storage; in the other states the
    // hidden count is 0.
    _hidden = 0;
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (!node->element.IsVisible())
                ++_hidden;
        });
    _hiddenBit.SetValidated();
}

unsigned long MStlBaseProperties::GetNumInvisibleTriangles() const
{
    if (!_hiddenBit.IsValid())
        _CalculateNumVisibleTriangles();
    return _hidden;
}

namespace
{
// The two end points ordered by address; points are at least 2-byte aligned, so the lowest bit of the
// higher one is free and says whether the edge runs lo -> hi. Sixteen bytes keep the sort cheap.
struct HalfEdge
{
    // With points at 1000 and 2000, the edge 1000 to 2000 is stored as 1000 and 2001, the opposite
    // edge as 1000 and 2000. Hi() gives 2000 for both, which makes them recognisable as the same
    // edge.
    std::uintptr_t lo, hiAndForward;
    std::uintptr_t Hi() const { return hiAndForward & ~std::uintptr_t(1); }
    bool Forward() const { return (hiAndForward & 1) != 0; }
};
static_assert(alignof(MStlPoint) >= 2, "the flag of a half-edge lives in the lowest bit of a point's address");

// The bad half-edges counted from the points' triangle lists, without sorting every edge: the half-edges
// between a and b are the triangles in a's list that hold b (one each while no triangle repeats a corner),
// and each half-edge of a bad pair-up counts once. Every bad edge goes to `bad` once per half-edge, in mesh
// order. False (with nothing counted) when the mesh keeps no such lists or a triangle repeats a corner.
// Each triangle is judged on its own, so a large mesh is shared out to the worker threads the settings
// allow, a contiguous stretch of triangles each.
bool CountBadEdgesFromPointLists(MStlBase const& mesh, unsigned long& count,
                                 std::vector<std::pair<std::uintptr_t, std::uintptr_t>>& bad)
{
    constexpr std::size_t TrianglesPerThread = 1 << 14;
    if (mesh.GetHybrid().GetState() != MStlHybrid::Standard || !mesh.GetKeepNeighbourInfo())
        return false;
    // The nodes are gathered into an array because a linked sequence cannot be cut by position.
    // The array keeps the mesh order.
    std::vector<DLIST_ELEMENT<MStlTriangle> const*> triangles;
    triangles.reserve(mesh.GetNumTriangles());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(node); });
    // What one worker finds out. A worker writes to its own Share alone, so no locking is needed;
    // known turns false at the first triangle that cannot be judged.
    struct Share
    {
        bool known = true;
        unsigned long n = 0;
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> found;
    };
    // False when the lists cannot answer for the triangle.
    auto judge = [](DLIST_ELEMENT<MStlTriangle> const* node, Share& share) {
        MStlTriangle const& t = node->element;
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* a = t.GetPoint(k);
            MStlPoint const* b = t.GetPoint((k + 1) % 3);
            // Over the three values of k this compares every pair of corners. A repeated corner
            // would make one triangle count more than once for an edge, so such a mesh is left to
            // the sort.
            if (a == b || a == t.GetPoint((k + 2) % 3) || !a->HasNeighbourArray())
                return false;
            std::size_t sharing = 0; // the half-edges between a and b, this one included
            std::size_t forward = 0; // of them, those running a -> b
            bool self = false;
            for (std::uint32_t i = 0; i < a->GetNumTriangles(); ++i)
            {
                DLIST_ELEMENT<MStlTriangle> const* other = a->GetNeighbour(i);
                if (other == nullptr)
                    return false;
                self = self || other == node;
                for (int j = 0; j < 3; ++j)
                    if (other->element.GetPoint(j) == b)
                    {
                        ++sharing;
                        // The corner before b tells the direction. In a triangle (a, b, c), b is
                        // corner 1 and (1 + 2) % 3 = 0 is a, so the edge runs a to b; in (b, a, c)
                        // the corner before b is c, so it runs b to a.
                        forward += other->element.GetPoint((j + 2) % 3) == a ? 1 : 0;
                    }
            }
            // A list that misses the triangle itself is out of date; the sort then answers.
            if (!self)
                return false;
            // A sound edge has two half-edges of opposite direction. A lone border edge counts 1,
            // two triangles running the same way count 2, and three triangles on one edge count 3,
            // as each triangle reports its own half-edge.
            if (!(sharing == 2 && forward == 1))
            {
                ++share.n;
                auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
                // Putting the smaller address first gives the half-edges of one edge the same
                // pair, whichever way they run.
                share.found.emplace_back(std::min(x, y), std::max(x, y));
            }
        }
        return true;
    };
    std::size_t const total = triangles.size();
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(total, TrianglesPerThread);
    std::vector<Share> shares(threads);
    auto work = [&](unsigned int w) {
        Share& share = shares[w];
        // The integer bounds leave neither gaps nor overlaps: 10 triangles on 4 threads are cut at
        // 0, 2, 5, 7 and 10. A worker stops early once it has met a triangle it cannot judge.
        for (std::size_t k = total * w / threads, end = total * (w + 1) / threads; k < end && share.known; ++k)
            share.known = judge(triangles[k], share);
    };
    if (threads <= 1)
        work(0);
    else
        TrevSDK::Triangles::Data::RunOnWorkers(threads, work);
    unsigned long n = 0;
    std::size_t size = 0;
    for (Share const& share : shares)
    {
        // One unanswered triangle discards the work of all threads. The output arguments have not
        // been written yet, so the caller can start the sort from a zero count and an empty list.
        if (!share.known)
            return false;
        n += share.n;
        size += share.found.size();
    }
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> found;
    found.reserve(size);
    // Appending in worker order restores the mesh order, so the list does not depend on the number
    // of threads.
    for (Share const& share : shares)
        found.insert(found.end(), share.found.begin(), share.found.end());
    count = n;
    bad = std::move(found);
    return true;
}

std::size_t FindRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    // Follows the parents to the root and shortens the path on the way. In the chain 3, 2, 1, 0 a
    // search from 3 hooks 3 onto 1 and goes on from there, so later searches take fewer steps.
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}
} // namespace

// The bad-edge border of the topology code is not available to this library yet, so the edges are
// counted here directly: every triangle edge that is not paired with exactly one oppositely directed
// edge counts once, and the contours are the connected groups of such edges.
void MStlBaseProperties::_CalculateBadEdges(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) const
{
    _badEdges = 0;
    _badEdgeContours = 0;
    // Returns without setting the bit, so that these zeros are not taken for a finished count
    // later.
    if (_mesh->GetHybrid().GetState() == MStlHybrid::OnDisk)
        return;
    if (MStlCompactHybrid const* compact = _CompactStorage())
    {
        // The compact storage traces the bad-edge border on its arrays and records the edges of each
        // contour; the contour count is not kept in this state.
        MStlHybrid& hybrid = _mesh->GetHybrid();
        // The border is traced when the storage does not have it yet; progress is used for this
        // step alone.
        if (!hybrid.IsBorderBadEdgesAvailable(false))
            hybrid.UpdateBadEdges(progress);
        if (MStlSurfaceBorder* border = _mesh->GetBorderBadEdges(false))
            for (MStlSurfaceBorderContour* c = border->GetFirstContour(); c != nullptr;
                 c = c->GetNextContour())
                if (MStlCompactHybrid::MContour const* record = compact->FindContour(c))
                    _badEdges += record->count;
        _badEdgesBit.SetValidated();
        return;
    }
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> bad;
    // The point lists are tried first as they avoid sorting. On failure the count is still 0 and
    // the sort below fills both the count and the list.
    if (!CountBadEdgesFromPointLists(*_mesh, _badEdges, bad))
    {
    std::vector<HalfEdge> edges;
    edges.reserve(3 * static_cast<std::size_t>(_mesh->GetNumTriangles()));
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
        {
            auto a = reinterpret_cast<std::uintptr_t>(node->element.GetPoint(k));
            auto b = reinterpret_cast<std::uintptr_t>(node->element.GetPoint((k + 1) % 3));
            // The smaller address goes first, and the flag bit is set when the edge runs from it
            // to the larger one. An edge whose two corners coincide gets no flag; its group can
            // never have a forward edge and so counts as bad.
            edges.push_back(a < b ? HalfEdge{a, b | 1} : HalfEdge{b, a});
        }
    });
    // Sorting by the flag bit too keeps the half-edges of one edge together, since two distinct higher
    // points differ by more than that bit.
    std::sort(edges.begin(), edges.end(), [](HalfEdge const& x, HalfEdge const& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hiAndForward < y.hiAndForward;
    });
    for (std::size_t i = 0; i < edges.size();)
    {
        // j moves past the half-edges that join the same two points, which the sort has placed
        // side by side; n is the size of that group.
        std::size_t j = i;
        std::size_t forward = 0;
        while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].Hi() == edges[i].Hi())
            forward += edges[j++].Forward() ? 1 : 0;
        std::size_t const n = j - i;
        if (!(n == 2 && forward == 1))
        {
            _badEdges += static_cast<unsigned long>(n);
            // The edge is listed once here, whereas the point-list count adds it once per
            // half-edge. The contours come out the same, since joining two points already joined
            // changes nothing.
            bad.emplace_back(edges[i].lo, edges[i].Hi());
        }
        i = j;
    }
    }
    if (!bad.empty())
    {
        // Points joined by bad edges are merged into groups, and each remaining root is one
        // contour. Two separate triangles have 6 bad edges and 6 points but 2 roots, so 2
        // contours; two holes that share a point count as one.
        std::unordered_map<std::uintptr_t, std::size_t> ids;
        std::vector<std::size_t> parent;
        auto id = [&](std::uintptr_t p) {
            // Points get consecutive numbers in order of first appearance, and a new one starts as
            // its own root. For a known point emplace leaves the map alone and returns the number
            // it already has.
            auto [it, added] = ids.emplace(p, parent.size());
            if (added)
                parent.push_back(parent.size());
            return it->second;
        };
        for (auto const& e : bad)
        {
            std::size_t a = FindRoot(parent, id(e.first)), b = FindRoot(parent, id(e.second));
            if (a != b)
                parent[a] = b;
        }
        for (std::size_t i = 0; i < parent.size(); ++i)
            _badEdgeContours += FindRoot(parent, i) == i ? 1 : 0;
    }
    _badEdgesBit.SetValidated();
}

unsigned long MStlBaseProperties::GetNumBadEdges(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) const
{
    // The progress delegate comes into play only when the count has to be calculated; a valid
    // count is returned at once.
    if (!_badEdgesBit.IsValid())
        _CalculateBadEdges(progress);
    return _badEdges;
}

unsigned long MStlBaseProperties::GetNumBadEdgeContours() const
{
    if (!_badEdgesBit.IsValid())
        _CalculateBadEdges(nullptr);
    return _badEdgeContours;
}

void MStlBaseProperties::_ValidateGeomProperties() const
{
    if (_geometryBit.IsValid())
        return;
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (_geometryBit.IsValid())
        return;
    _CalculateGeomProperties(_geom, nullptr);
    _geometryBit.SetValidated();
}

void MStlBaseProperties::_CalculateGeomProperties(GeomProperties& result, MMTransform const* transform) const
{
    result.Reset();
    MStlCompact const* compact = _CompactStorage();
    MStlHybrid::MState const state = _mesh->GetHybrid().GetState();
    if (state != MStlHybrid::Standard && state != MStlHybrid::OnDisk && compact == nullptr)
        return;
    // The reference height for the volume comes from the box of the untransformed mesh. In a
    // closed mesh the signed projected areas add up to zero, so this height cancels out; in an
    // open one it affects the result.
    double const zMin = static_cast<double>(GetExtremes()[4]);
    auto add = [&](MMPoint3d<double>* p) {
        // Overwrites the corners it is given, so callers pass a scratch array and not their stored
        // points.
        if (transform != nullptr)
            for (int k = 0; k < 3; ++k)
                p[k] = (*transform)(p[k], false);
        double const ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
        double const vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
        // The cross product of two sides is perpendicular to the triangle and as long as twice its
        // area, hence the factors of 0.5 below.
        double const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        // Adds the signed prism between the triangle and the reference height; faces looking down
        // have a negative nz and subtract. Corners (0,0,3), (2,0,3), (0,2,3) with zMin 0 give nz =
        // 4, so volume 6, area 2, areaXY 2 and areaZ 0.
        result.m_volume += ((p[0].z + p[1].z + p[2].z) / 3.0 - zMin) * nz * 0.5;
        result.m_area += std::sqrt(nx * nx + ny * ny + nz * nz) * 0.5;
        result.m_areaXY += std::fabs(nz) * 0.5;
        result.m_areaZ += std::sqrt(nx * nx + ny * ny) * 0.5;
    };
    if (compact != nullptr)
    {
        for (unsigned long t = 0; t < compact->GetNumTriangles(); ++t)
        {
            MStlCompact::MTriangle const& triangle = compact->GetTriangle(t);
            MMPoint3d<double> p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = MMPoint3d<double>(static_cast<double>(triangle.corners[k]->x),
                                         static_cast<double>(triangle.corners[k]->y),
                                         static_cast<double>(triangle.corners[k]->z));
            add(p);
        }
        return;
    }
    if (state == MStlHybrid::OnDisk)
    {
        // Surface by surface through the file's triangle reader.
        MStlHybrid& hybrid = _mesh->GetHybrid();
        // Files being written or read by someone else are left alone.
        if (hybrid.GetOnDisk().GetOpenMode() != MStlOnDisk::Closed || !hybrid.OpenRead())
            return;
        std::vector<MStlSurface*> surfaces;
        _mesh->GetMainFeature()->_CollectSurfaces(surfaces);
        for (MStlSurface const* surface : surfaces)
        {
            // Must come before the reads of this surface's triangles; it also tells how many there
            // are.
            unsigned long const n = hybrid.StartGettingSurfaceTriangles(surface);
            for (unsigned long t = 0; t < n; ++t)
            {
                unsigned long corner[3] = {0, 0, 0};
                if (!hybrid.GetSurfaceTriangle(t, surface, corner[0], corner[1], corner[2]))
                    continue;
                MMPoint3d<double> p[3];
                bool ok = true;
                for (int k = 0; k < 3 && ok; ++k)
                {
                    long x = 0, y = 0, z = 0;
                    // The loop stops at the first vertex that cannot be read, and the triangle
                    // then adds nothing, so a partly filled p is not used.
                    ok = hybrid.GetVertex(corner[k], x, y, z);
                    p[k] = MMPoint3d<double>(static_cast<double>(x), static_cast<double>(y),
                                             static_cast<double>(z));
                }
                if (ok)
                    add(p);
            }
        }
        // Pairs with the OpenRead above and returns the storage to the closed mode it was found
        // in.
        hybrid.Close();
        return;
    }
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MMPoint3d<double> p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = node->element.GetVertex(k);
        add(p);
    });
}

double MStlBaseProperties::UnitFactor(MUnit unit)
{
    switch (unit)
    {
    case UserUnits:
        // The leading :: reaches the global MUnit; inside this class the plain name means the unit
        // enumeration.
        return static_cast<double>(::MUnit::GetISU());
    case Millimetres:
        return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    case Inches:
        // An inch is 25.4 millimetres. The result is the number of internal units in one unit of
        // the chosen kind, so callers divide by it.
        return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 25.4;
    default:
        return 0.0;
    }
}

void MStlBaseProperties::CalculateGeomProperties(GeomProperties& result, MUnit unit,
                                                 MMTransform const* transform) const
{
    _CalculateGeomProperties(result, transform);
    double const f = UnitFactor(unit);
    // UnitFactor gives 0 for a unit it does not know, and the figures then stay in internal units
    // instead of being divided by zero.
    if (f <= 0.0)
        return;
    // Lengths scale with f, areas with its square and volumes with its cube: with f = 10 a volume
    // of 5000 becomes 5 and an area of 300 becomes 3.
    result.m_volume /= f * f * f;
    result.m_area /= f * f;
    result.m_areaXY /= f * f;
    result.m_areaZ /= f * f;
}

void MStlBaseProperties::GetSupportProperties(double& height, double& area, double& volume, long base,
                                              float angle, MUnit unit, MMTransform const* transform) const
{
    // The angle comes in degrees and is turned into radians. For 45 degrees t is about -0.707: a
    // face looking straight down has cosine -1 and counts, one tilted 60 degrees from that has
    // -0.5 and does not.
    double const t = -std::cos(static_cast<double>(angle) * 0.017453292519943295);
    bool const identity = transform == nullptr || transform->IsIdentity();
    Extremes ext;
    if (identity)
        ext = GetExtremes();
    else
        _CalculateExtremes(ext, nullptr, transform);
    // Starts as the distance of the lowest point from base, for example 50 - 10 = 40, and is
    // raised below by counted faces whose centre lies higher.
    height = static_cast<double>(ext[4] - base);
    area = 0.0;
    volume = 0.0;
    MMPoint3d<double> d(0.0, 0.0, 1.0);
    std::unique_ptr<MMTransform> inverse;
    if (!identity)
    {
        inverse.reset(transform->Clone());
        // The upward direction is brought back into the mesh's own coordinates, so that the stored
        // normals can be compared without transforming them. If the inversion fails, d stays
        // straight up.
        if (inverse->Invert())
            d = (*inverse)(d, true);
    }
    double const dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // One triangle by its normal and corners; faces within the angle of straight down count.
    auto visit = [&](double nx, double ny, double nz, MMPoint3d<double>* p) {
        double const nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A normal of length zero would divide by zero; it gets cosine 0, which does not count for
        // angles below 90 degrees.
        double c = nl * dl == 0.0 ? 0.0 : (nx * d.x + ny * d.y + nz * d.z) / (nl * dl);
        // Rounding can push the cosine slightly past -1, which would let a face pass even at an
        // angle of 0, where t is -1.
        c = std::clamp(c, -1.0, 1.0);
        if (!(c < t))
            return;
        // Corners are transformed after the angle test, so rejected faces cost nothing more.
        if (!identity)
            for (int k = 0; k < 3; ++k)
                p[k] = (*transform)(p[k], false);
        // F is the height of the triangle's centre above base and G twice its signed area seen
        // from above. With F = 20 and G = 8 the face adds an area of 4 and a volume of 80, the
        // prism between face and base.
        double const F = (p[0].z + p[1].z + p[2].z) / 3.0 - static_cast<double>(base);
        double const G = (p[2].y - p[0].y) * (p[1].x - p[0].x) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        height = std::max(height, F);
        area += std::fabs(G) * 0.5;
        volume += std::fabs(G * F * 0.5);
    };
    // Faces are visited in Standard and Compact storage; otherwise area and volume stay 0 and
    // height stays the lowest point's distance from base.
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            float const* n = node->element.GetNormal();
            MMPoint3d<double> p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = node->element.GetVertex(k);
            visit(n[0], n[1], n[2], p);
        });
    else if (MStlCompact const* compact = _CompactStorage())
        for (unsigned long i = 0; i < compact->GetNumTriangles(); ++i)
        {
            // The compact normal: three signed bytes, the unit normal times 127.
            MStlCompact::MTriangle const& triangle = compact->GetTriangle(i);
            MMPoint3d<double> p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = MMPoint3d<double>(static_cast<double>(triangle.corners[k]->x),
                                         static_cast<double>(triangle.corners[k]->y),
                                         static_cast<double>(triangle.corners[k]->z));
            visit(triangle.data.packed.normal[0] / 127.0, triangle.data.packed.normal[1] / 127.0,
                  triangle.data.packed.normal[2] / 127.0, p);
        }
    double const f = UnitFactor(unit);
    if (f > 0.0)
    {
        height /= f;
        area /= f * f;
        volume /= f * f * f;
    }
}

unsigned long MStlBaseProperties::GetNumMarkedTriangles() const
{
    return _mesh->GetNumberOfMarkedTriangles();
}
