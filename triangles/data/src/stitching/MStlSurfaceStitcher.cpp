/*
 * Closes gaps between surface borders by sweeping their edges along x and handing pairs that come
 * within the tolerance to a point stitcher, which either stitches or analyses them. Operate drives
 * it: every pass copies the border contours, lists their edges by x, sweeps them and frees the
 * copies again. In shell consensus mode it instead gathers how strongly shells overlap in the same
 * or inverted sense and flips the shells that disagree. Mode, tolerances and surfaces must be set
 * before Operate, and the advised tolerances read histograms that an analysing run has filled. The
 * contour copies, the point index and the current distance are shared by the steps of a pass.
 */
#include "triangles/data/stitching/MStlSurfaceStitcher.h"

#include "common/progress/ProgressReporters.h"
#include "common/shared/MInternalUnits.h"
#include "stitching/MContourEdgesOverlapper.h"
#include "stitching/SweepPairs.h"
#include "topology/PresearchedEdges.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/stitching/MStlSurfacePointStitcher.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>
#include <cmath>

using TrevSDK::Common::BranchingProgressReporter;
using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
using Element = MTempListElement<M3dTempElement>;

// Stores the bounding box of the edge from b to its next point; without a next point the box
// shrinks to b itself. The address taken of the kept edge stays valid while more are appended,
// because a deque does not move its elements when it grows at the end.
void Fill(Element* e, MStlSurfaceBorderPoint* b, std::deque<MKeptEdge>& kept)
{
    MStlPoint const* p = b->GetStlPoint();
    MStlPoint const* q = b->GetNext() != nullptr ? b->GetNext()->GetStlPoint() : p;
    auto& d = e->payload;
    d.point = b;
    d.xMin = std::min(p->GetX(), q->GetX());
    d.xMax = std::max(p->GetX(), q->GetX());
    d.yMin = std::min(p->GetY(), q->GetY());
    d.yMax = std::max(p->GetY(), q->GetY());
    d.zMin = std::min(p->GetZ(), q->GetZ());
    d.zMax = std::max(p->GetZ(), q->GetZ());
    MStlSurfacePointStitcher::KeepEdge(kept.emplace_back(), p, q);
    d.edge = &kept.back();
}

// Border edges per worker thread of an analysing sweep.
constexpr std::size_t EdgesPerSweepThread = 1 << 10;

// Triangles below which the shells and the surface borders are taken one after the other.
constexpr std::size_t TrianglesPerShellThread = 1 << 14;

// The waiting list is ordered by where an edge begins in x, the active list by where it ends. The
// sweep looks at just the front of either list, so an element must be inserted with the key of its
// own list.
auto const KeyMin = [](Element const* e) { return e->payload.xMin; };
auto const KeyMax = [](Element const* e) { return e->payload.xMax; };

double InternalUnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}
} // namespace

MStlSurfaceStitcher::MStlSurfaceStitcher() = default;

// The list elements hold raw pointers to points of the contour copies, so the lists go before the
// contours.
MStlSurfaceStitcher::~MStlSurfaceStitcher()
{
    _DeleteTempLists();
    _DeleteStitchContours();
}

// StitchAllAnalyseBoth is stored as StitchAll with _opposingOnly off, so the sweep needs to test
// for StitchAll alone. A mode outside the listed ones leaves _opposingOnly as it was.
void MStlSurfaceStitcher::SetMode(Mode mode, bool analyse)
{
    _analyse = analyse;
    if (mode == StitchAllAnalyseBoth)
    {
        _mode = StitchAll;
        _opposingOnly = false;
    }
    else if (mode == StitchAll || mode == StitchMarked || mode == ShellConsensus)
    {
        _mode = mode;
        _opposingOnly = true;
    }
    else
        _mode = mode;
}

// The full distance is kept apart because Operate overwrites _distance in every pass. The angle is
// stored as its cosine: 60 degrees becomes 0.5, and a larger angle up to 180 gives a smaller
// value.
void MStlSurfaceStitcher::SetTolerances(long distance, long snap, double angleDegrees, long passes)
{
    _distance = _fullDistance = distance;
    _snap = snap;
    _cosine = std::cos(angleDegrees * 3.141592653589793 / 180);
    _passes = passes;
    _weightExponent = 1;
}

// Surfaces are appended to those of earlier calls without a check for duplicates, so a feature
// added twice has its contours copied twice. A null feature is ignored.
void MStlSurfaceStitcher::AddFeature(MStlFeature* feature)
{
    if (feature == nullptr)
        return;
    std::vector<MStlSurface*> surfaces;
    feature->_CollectSurfaces(surfaces);
    _surfaces.insert(_surfaces.end(), surfaces.begin(), surfaces.end());
}

unsigned char MStlSurfaceStitcher::GetPartnerFlag(MStlSurfaceBorderContour const* c) const
{
    auto it = _partner.find(c);
    return it != _partner.end() ? it->second : 0;
}

// Width of one histogram bin. The division is done in integers and drops the remainder: a distance
// of 1000 over 300 bins gives 3, not 3.33. It follows _distance, which holds the reduced tolerance
// while a pass is running.
double MStlSurfaceStitcher::GetSegmentRange() const
{
    if (_binCount == 0)
        return 0.0;
    return static_cast<double>(static_cast<unsigned long>(_distance) / _binCount);
}

// Just i is checked against the size, since j is a key in the map of row i and a new key starts at
// zero. Rows exist once Operate has sized them to the number of shells.
void MStlSurfaceStitcher::_IncrementShellOverlap(unsigned long i, unsigned long j, double w)
{
    if (i < _overlap.size())
        _overlap[i][j] += w;
}

void MStlSurfaceStitcher::_IncrementShellOverlapInverted(unsigned long i, unsigned long j, double w)
{
    if (i < _invertedOverlap.size())
        _invertedOverlap[i][j] += w;
}

// Several border points can share one mesh point, so the index holds an entry per border point
// under the same key.
void MStlSurfaceStitcher::_IndexPoint(MStlSurfaceBorderPoint* b) { _pointIndex.emplace(b->GetStlPoint(), b); }

// Surfaces without triangles are left out of account, so a mesh whose surfaces are all empty also
// answers true.
bool MStlSurfaceStitcher::_AllSurfaceBordersOutOfDate() const
{
    std::vector<MStlSurface*> surfaces;
    _mesh->GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface* s : surfaces)
        if (s->GetBeginTriangle() != nullptr && s->GetBorder().GetValidityBit().IsValid())
            return false;
    return true;
}

// Gives null both when two surfaces have triangles and when none has; empty surfaces beside the
// one that holds them all do not matter.
MStlSurface* MStlSurfaceStitcher::_SurfaceHoldingEveryTriangle() const
{
    std::vector<MStlSurface*> surfaces;
    _mesh->GetMainFeature()->_CollectSurfaces(surfaces);
    MStlSurface* whole = nullptr;
    for (MStlSurface* s : surfaces)
        if (s->GetBeginTriangle() != nullptr)
        {
            if (whole != nullptr)
                return nullptr;
            whole = s;
        }
    return whole;
}

void MStlSurfaceStitcher::_TakeShellsAndBorders()
{
    // The split into shells and the borders' recalculation are separate walks over the mesh that share no
    // more than the triangles' status bytes, which both write and the borders' walk rewrites for every
    // triangle. When every border is out of date the split runs on a second thread meanwhile, leaving the
    // status bytes to the borders; what both ask of the mesh's properties is brought up to date first.
    bool const together =
        _shellManager != nullptr &&
        TrevSDK::Triangles::Data::WorkerThreadCount(_mesh->GetNumTriangles(), TrianglesPerShellThread) > 1 &&
        _AllSurfaceBordersOutOfDate();
    // One after the other, the shells come first; without a shell manager just the borders are
    // brought up to date.
    if (!together)
    {
        if (_shellManager != nullptr)
            _shellManager->GetShells(_shells);
        _mesh->ValidateSurfaceBorders(false);
        _mesh->UpdateSurfaceBorders(false);
        return;
    }
    // The value is dropped; the call is made for what it brings up to date, and so has to stay
    // ahead of the point where the two threads start.
    _mesh->GetZMin();
    // Switches the manager's setting for the length of this scope, so that it is put back on an
    // exception too.
    struct LeavingStatus
    {
        MStlShellManager* manager;
        explicit LeavingStatus(MStlShellManager* m) : manager(m) { manager->SetLeavingTriangleStatus(true); }
        ~LeavingStatus() { manager->SetLeavingTriangleStatus(false); }
        LeavingStatus(LeavingStatus const&) = delete;
        LeavingStatus& operator=(LeavingStatus const&) = delete;
    } const leaving(_shellManager);
    // When one surface holds every triangle, both walks read the same manifold and open edges: they are
    // searched once beforehand, on all the threads.
    std::unique_ptr<PresearchedEdges> edges;
    MStlSurface* whole = _SurfaceHoldingEveryTriangle();
    if (whole != nullptr)
    {
        edges = std::make_unique<PresearchedEdges>(
            *_mesh,
            TrevSDK::Triangles::Data::WorkerThreadCount(_mesh->GetNumTriangles(), TrianglesPerShellThread));
        // Clearing the surface turns the guard below into one that does nothing, and both walks
        // then search the edges themselves.
        if (!edges->Available())
            whole = nullptr;
    }
    // Lends the searched edges to the shell manager and the border. It is declared after the edges
    // and so is destroyed before them, which takes the pointers back while the edges still exist.
    struct Presearched
    {
        MStlShellManager* manager;
        MStlSurface* surface;
        Presearched(MStlShellManager* m, MStlSurface* s, PresearchedEdges const* edges)
            : manager(m), surface(s)
        {
            if (surface == nullptr)
                return;
            manager->_SetPresearchedEdges(edges);
            surface->GetBorder()._SetPresearchedEdges(edges);
        }
        ~Presearched()
        {
            if (surface == nullptr)
                return;
            manager->_SetPresearchedEdges(nullptr);
            surface->GetBorder()._SetPresearchedEdges(nullptr);
        }
        Presearched(Presearched const&) = delete;
        Presearched& operator=(Presearched const&) = delete;
    } const presearched(_shellManager, whole, edges.get());
    // Worker 1 takes the shells while the other brings the borders up to date.
    TrevSDK::Triangles::Data::RunOnWorkers(2, [&](unsigned int w) {
        if (w == 1)
        {
            _shellManager->GetShells(_shells);
            return;
        }
        _mesh->ValidateSurfaceBorders(false);
        _mesh->UpdateSurfaceBorders(false);
    });
}

// Works on copies, which this class owns, so that points can be inserted, moved and removed
// without touching the contours they came from. Contours of the bad-edge border are taken in
// reverse point order, those of the surfaces as they stand.
void MStlSurfaceStitcher::_CreateStitchContours()
{
    _DeleteStitchContours();
    auto copy = [&](MStlSurfaceBorderContour const* source, bool invert) {
        auto* c = new MStlSurfaceBorderContour(_mesh);
        *c = *source;
        c->SetIsClosed(source->IsClosed());
        c->SetMarked(source->GetMarked());
        if (invert)
            c->InvertPointOrder();
        _stitchContours.push_back(c);
    };
    if (_stitchCompleteStl)
    {
        if (MStlSurfaceBorder* border = _mesh->GetBorderBadEdges(true))
            for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
                copy(c, true);
    }
    else
    {
        for (MStlSurface* s : _surfaces)
        {
            s->UpdateSurface(false);
            for (auto* c = s->GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
                copy(c, false);
        }
    }
    // The index must cover every copy before stitching starts, since _ReplacePointByPoint finds
    // the border points to move through it. The point count ends the walk where a contour's links
    // run in a ring.
    _pointIndex.clear();
    for (auto* c : _stitchContours)
    {
        auto* b = c->GetFirstPoint();
        for (unsigned long k = 0; k < c->GetNumPoints() && b != nullptr; ++k, b = b->GetNext())
            _IndexPoint(b);
    }
}

// The index holds pointers to points of these contours, so it is emptied together with them.
void MStlSurfaceStitcher::_DeleteStitchContours()
{
    for (auto* c : _stitchContours)
        delete c;
    _stitchContours.clear();
    _pointIndex.clear();
}

// Needs the contour copies of the current pass, as the elements point into them. Old lists are
// replaced before the kept edges they refer to are cleared. In StitchMarked mode unmarked contours
// get a partner flag but no elements.
void MStlSurfaceStitcher::_PrepareLists()
{
    _pending = std::make_unique<MTempList<M3dTempElement>>();
    _active = std::make_unique<MTempList<M3dTempElement>>();
    _keptEdges.clear();
    std::vector<Element*> elements;
    for (auto* c : _stitchContours)
    {
        _partner[c] = 0;
        if (_mode == StitchMarked && !c->GetMarked())
            continue;
        auto* b = c->GetFirstPoint();
        for (unsigned long k = 0; k < c->GetNumEdges() && b != nullptr; ++k, b = b->GetNext())
        {
            Element* e = _pending->NewElement();
            Fill(e, b, _keptEdges);
            elements.push_back(e);
        }
    }
    // Sorting downwards and then adding at the front leaves the list ascending: xMin values 5, 9,
    // 2 are sorted to 9, 5, 2 and end up as 2, 5, 9. This avoids a sorted insertion for every
    // edge. Edges with equal xMin come out in the reverse of the order they were created in.
    std::stable_sort(elements.begin(), elements.end(),
                     [](Element const* a, Element const* b) { return a->payload.xMin > b->payload.xMin; });
    for (Element* e : elements)
        _pending->AddAtFront(e);
}

void MStlSurfaceStitcher::_DeleteTempLists()
{
    _pending.reset();
    _active.reset();
    _keptEdges.clear();
}

// List 0 is the waiting list and 1 the active one; other numbers, a null point or a call while no
// lists exist are ignored.
void MStlSurfaceStitcher::_AddToTempList(MStlSurfaceBorderPoint* point, unsigned int list)
{
    if (point == nullptr || list > 1 || !_pending || !_active)
        return;
    MTempList<M3dTempElement>& target = list == 0 ? *_pending : *_active;
    Element* e = target.NewElement();
    Fill(e, point, _keptEdges);
    if (list == 0)
        target.AddSorted(e, KeyMin);
    else
        target.AddSorted(e, KeyMax);
}

// Puts p on the edge that starts at b, in the working contour and in the mesh. Gives null when b
// has no next point or p is already an end of the edge.
MStlSurfaceBorderPoint* MStlSurfaceStitcher::_InsertBorderPointAfter(MStlSurfaceBorderPoint* b, MStlPoint* p, bool flag)
{
    if (b == nullptr || b->GetNext() == nullptr)
        return nullptr;
    // Both ends are read before the insertion, because afterwards the point following b would be
    // the new one.
    MStlPoint* const from = b->GetStlPoint();
    MStlPoint* const to = b->GetNext()->GetStlPoint();
    if (p == from || p == to)
        return nullptr;
    MStlSurfaceBorderPoint* nb = b->GetContour()->InsertPoint(p, b, flag);
    if (nb != nullptr)
        _IndexPoint(nb);
    _mesh->InsertPointBetweenPoints(p, from, to);
    return nb;
}

// Replaces a by b in the mesh and in the working contours, and moves the index entries from key a
// to key b so that later lookups still find them. Equal or null points change nothing.
void MStlSurfaceStitcher::_ReplacePointByPoint(MStlPoint* a, MStlPoint* b)
{
    if (a == b || a == nullptr || b == nullptr)
        return;
    _mesh->ReplacePointByPoint(a, b);
    // The working contours hold the point too.
    auto range = _pointIndex.equal_range(a);
    // The border points are gathered first, since the loop below adds to the same index that is
    // being searched. From here on a serves as a key and is not dereferenced.
    std::vector<MStlSurfaceBorderPoint*> moved;
    for (auto it = range.first; it != range.second; ++it)
        moved.push_back(it->second);
    _pointIndex.erase(range.first, range.second);
    for (auto* bp : moved)
    {
        bp->_ChangeStlPoint(b);
        _pointIndex.emplace(b, bp);
    }
}

// Tells whether a waiting edge has the same mesh point at both ends. Such an edge makes the sweep
// take a point out of its contour, which the threaded analysis does not do. A point that is its
// own next is not counted, just as in the sweep.
bool MStlSurfaceStitcher::_AnyCollapsedEdge() const
{
    for (Element const* e = _pending->GetFirst(); e != nullptr; e = e->next)
    {
        MStlSurfaceBorderPoint const* bp = e->payload.point;
        if (bp != nullptr && bp->GetNext() != nullptr && bp->GetNext() != bp &&
            bp->GetStlPoint() == bp->GetNext()->GetStlPoint())
            return true;
    }
    return false;
}

void MStlSurfaceStitcher::_SweepAnalysisOnWorkers(unsigned int threads, IncrementalProgressReporter& reporter)
{
    // The sweep takes no edge out of the contours (none is collapsed) and the analysis changes neither
    // the mesh nor the contours: the pairs are listed on the worker threads in the order the sweep meets
    // them, analysed on the threads and recorded in that order. The elements stay in the waiting list,
    // which frees them with the lists.
    std::vector<Element*> elements;
    std::vector<SweepBox> boxes;
    elements.reserve(_pending->GetCount());
    boxes.reserve(_pending->GetCount());
    for (Element* e = _pending->GetFirst(); e != nullptr; e = e->next)
    {
        auto const& d = e->payload;
        elements.push_back(e);
        boxes.push_back({d.xMin, d.xMax, d.yMin, d.yMax, d.zMin, d.zMax});
    }
    std::vector<SweepPair> pairs = ListSweepPairs(boxes, _distance, threads);
    // As far as the sweep gets before it is cancelled.
    std::size_t taken = 0;
    // Steps the progress once per edge, as the single-threaded sweep does, and so finds how far
    // that sweep would have come.
    while (taken < elements.size() && !reporter.IsCancelled())
    {
        ++reporter;
        ++taken;
    }
    // The pairs are in ascending order of the taken edge, so the cut can be found by bisection. If
    // the run is cancelled after 3 edges, pairs taken at 0, 1 and 2 stay and the rest are dropped.
    if (taken < elements.size())
        pairs.erase(std::partition_point(pairs.begin(), pairs.end(),
                                         [&](SweepPair const& p) { return p.taken < taken; }),
                    pairs.end());
    using Pair = MStlSurfacePointStitcher::AnalysedPair;
    using Analysis = MStlSurfacePointStitcher::Analysis;
    std::size_t const n = pairs.size();
    // Every worker writes to its own list, so no lock is needed.
    std::vector<std::vector<Pair>> found(threads);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int w) {
        // A copy of the sweep's pair step, with the tolerances it took.
        MStlSurfacePointStitcher step(*_pointStitcher);
        Pair pair;
        // The shares are consecutive and cover all pairs: 10 pairs on 4 threads split into 0-2,
        // 2-5, 5-7 and 7-10, the end not included.
        for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
        {
            step.SetEdges(elements[pairs[k].taken], elements[pairs[k].earlier]);
            if (step._Analyse(pair) == Analysis::Overlap)
                found[w].push_back(pair);
        }
    });
    // Going through the lists in worker order restores the order of the pairs, so the recording
    // does not depend on the number of threads.
    for (auto const& share : found)
        for (Pair const& pair : share)
            _pointStitcher->_Record(pair);
}

// Takes the waiting edges in order of xMin and compares each with the active ones, those taken
// earlier that still reach within the tolerance in x. Cancelling leaves the remaining edges in the
// lists, to be freed with them.
void MStlSurfaceStitcher::_Sweep(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlSurfaceStitcher.Operate.1",
                                         _pending->GetCount(), true);
    long const t = _distance;
    // Stitching changes contours and lists while it runs, so just an analysis may be spread over
    // threads.
    if (_analyse && (_mode == StitchAll || _mode == StitchMarked))
    {
        unsigned int const threads =
            TrevSDK::Triangles::Data::WorkerThreadCount(_pending->GetCount(), EdgesPerSweepThread);
        if (threads > 1 && _pending->GetCount() < 0xFFFFFFFFu && !_AnyCollapsedEdge())
        {
            _SweepAnalysisOnWorkers(threads, reporter);
            return;
        }
    }
    while (!_pending->IsEmpty())
    {
        if (reporter.IsCancelled())
            return;
        Element* r = _pending->GetFirst();
        _pending->Unlink(r);
        // Later edges begin no further left than this one, so an edge that ends too far left is
        // finished with. With a tolerance of 10 and an xMin of 100, an edge ending at 89 leaves
        // and one ending at 90 stays.
        while (!_active->IsEmpty() && _active->GetFirst()->payload.xMax < r->payload.xMin - t)
        {
            Element* old = _active->GetFirst();
            MStlSurfaceBorderPoint* bp = old->payload.point;
            if (bp != nullptr && bp->GetNext() != nullptr && bp->GetNext() != bp &&
                bp->GetStlPoint() == bp->GetNext()->GetStlPoint())
            {
                // Other border points may share the mesh point, so just the entry of this one is
                // erased, and that before the point leaves its contour.
                auto range = _pointIndex.equal_range(bp->GetStlPoint());
                for (auto it = range.first; it != range.second; ++it)
                    if (it->second == bp)
                    {
                        _pointIndex.erase(it);
                        break;
                    }
                bp->GetContour()->RemovePoint(bp, true);
            }
            _active->Unlink(old);
            _active->FreeElement(old);
        }
        if (_mode == StitchAll || _mode == StitchMarked)
        {
            auto const& rp = r->payload;
            for (Element* p = _active->GetFirst(); p != nullptr;)
            {
                Element* next = p->next;
                auto const& pp = p->payload;
                // The x ranges are already known to be near enough, so y and z remain to be
                // tested. A gap of exactly the tolerance still counts as near.
                if (pp.yMin <= rp.yMax + t && pp.yMax >= rp.yMin - t && pp.zMin <= rp.zMax + t &&
                    pp.zMax >= rp.zMin - t)
                {
                    _pointStitcher->SetEdges(r, p);
                    if (_analyse)
                        _pointStitcher->_DoAnalysis();
                    else
                        _pointStitcher->_DoStitch();
                }
                p = next;
            }
        }
        // Added after the comparison, so that an edge is not paired with itself and a pair is not
        // met twice.
        _active->AddSorted(r, KeyMax);
        ++reporter;
    }
}

void MStlSurfaceStitcher::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    MStlSurfacePointStitcher pointStitcher(this);
    _pointStitcher = &pointStitcher;
    // The stitcher is a local object, so the member is cleared on every way out before the object
    // is destroyed.
    struct Reset
    {
        MStlSurfacePointStitcher*& p;
        ~Reset() { p = nullptr; }
    } reset{_pointStitcher};
    if (_mesh == nullptr)
        return;
    _shellManager = MStlShellManager::GetDependency(_mesh, true);
    if (_mode == ShellConsensus)
    {
        // Normals first: removing collapsed triangles must happen before the shells are taken.
        _mesh->RecalculateNormals(!_analyse);
        _invertedOverlap.clear();
        _overlap.clear();
        _shells.clear();
        _superShells.clear();
        _shellSet.clear();
    }
    if (_analyse)
    {
        // Every analysis starts from empty histograms.
        _flipped = 0;
        _opposing.assign(_binCount, 0.0);
        _nonOpposing.assign(_binCount, 0.0);
        _sameShell.assign(_binCount, 0.0);
        _edgesWithNeighbour.clear();
    }
    BranchingProgressReporter branching(progress, "TrevSDK.Triangles.Data.MStlSurfaceStitcher.Operate", true);
    if (_mode == ShellConsensus)
    {
        _TakeShellsAndBorders();
        if (_shellManager != nullptr)
        {
            _shellSet.insert(_shells.begin(), _shells.end());
            _overlap.resize(_shells.size());
            _invertedOverlap.resize(_shells.size());
        }
        _CreateStitchContours();
        {
            // The inner block ends the overlapper's life before the contours it was given are
            // deleted.
            MContourEdgesOverlapper overlapper(_stitchContours, this, _distance, branching.CreateNestedDelegate(0.5));
            overlapper.Operate(branching.CreateNestedDelegate(0.5));
        }
        _DeleteStitchContours();
        _InvertNecessaryShells();
        return;
    }
    // The normals only change with the mesh's geometry: a pass that changed nothing leaves them for the next.
    MValidityBit normalsValid(_mesh->GetValidity()._IndexToPtr(MStlValidity::Geometry), "Stitcher normals");
    for (long k = _passes; k >= 1; --k)
    {
        if (branching.IsCancelled())
            break;
        if (!normalsValid.IsValid())
        {
            _mesh->RecalculateNormals(false);
            normalsValid.SetValidated();
        }
        // Stitching the whole mesh works on copies of its bad-edge border alone; the surface borders are
        // left to be brought up to date when they are next asked for.
        if (!_stitchCompleteStl)
        {
            _mesh->ValidateSurfaceBorders(false);
            _mesh->UpdateSurfaceBorders(false);
        }
        _CreateStitchContours();
        // A pass count past 63 halves the tolerance to nothing instead of shifting past 64 bits.
        long const shift = k - 1;
        // Passes go from tight to wide: 3 passes with a distance of 100 use 25, then 50, then 100.
        // Near edges are thus joined before wider gaps are tried.
        _distance = shift >= 63 ? 0 : static_cast<long>(_fullDistance / (1L << shift));
        _PrepareLists();
        _Sweep(branching.CreateNestedDelegate(1.0 / static_cast<double>(_passes)));
        _DeleteTempLists();
        _DeleteStitchContours();
    }
    // Restored after cancelling too, because GetSegmentRange and the advised tolerances go by the
    // full distance.
    _distance = _fullDistance;
}

// Looks for the first bin in which the opposing and non-opposing sums differ by less than the
// internal units of one millimetre. The result is the upper end of that bin plus a hundredth of a
// millimetre: a hit in bin 2 with a width of 100 gives 300 plus that margin. Zero means no bin
// qualified or there is no histogram.
long MStlSurfaceStitcher::GetAdvisedStitchTolerance() const
{
    unsigned long const n = std::min({_binCount, _opposing.size(), _nonOpposing.size()});
    if (n == 0)
        return 0;
    double const w = GetSegmentRange();
    double const u = InternalUnitsPerMm();
    for (unsigned long k = 0; k < n; ++k)
        if (std::fabs(_opposing[k] - _nonOpposing[k]) < u)
            return static_cast<long>(0.01 * u + w * static_cast<double>(k + 1));
    return 0;
}

// Leaves out bin 0 and stops where the differences still to come fall below 5 percent of those
// summed so far. With differences 80, 20 and 2 from bin 1 on, the total is 102: after bin 1, 4 is
// not above 22, after bin 2, 5 is above 2, so the upper end of bin 2 is advised. Zero comes back
// when all differences are zero or there are fewer than two bins.
long MStlSurfaceStitcher::GetAdvisedStitchTolerance2() const
{
    unsigned long const n = std::min({_binCount, _opposing.size(), _nonOpposing.size()});
    if (n < 2)
        return 0;
    double const w = GetSegmentRange();
    double const u = InternalUnitsPerMm();
    double S = 0;
    for (unsigned long k = 1; k < n; ++k)
        S += std::fabs(_opposing[k] - _nonOpposing[k]);
    double A = 0;
    for (unsigned long k = 1; k < n; ++k)
    {
        A += std::fabs(_opposing[k] - _nonOpposing[k]);
        if (0.05 * A > S - A)
            return static_cast<long>(0.01 * u + w * static_cast<double>(k + 1));
    }
    return 0;
}

// Gives every shell a sign, 1 to keep and -1 to flip, by growing groups from the shell with the
// clearest evidence and adding the most decided neighbour next. Plain overlap speaks for equal
// signs, inverted overlap for opposite ones.
void MStlSurfaceStitcher::_InvertNecessaryShells()
{
    if (_shellManager == nullptr || _shellSet.empty())
        return;
    std::size_t const n = _shells.size();
    auto P = [&](std::size_t i, unsigned long j) {
        auto it = _overlap[i].find(j);
        return it != _overlap[i].end() ? it->second : 0.0;
    };
    auto I = [&](std::size_t i, unsigned long j) {
        auto it = _invertedOverlap[i].find(j);
        return it != _invertedOverlap[i].end() ? it->second : 0.0;
    };
    auto keysOf = [&](std::size_t i) {
        std::set<unsigned long> keys;
        for (auto const& [j, v] : _overlap[i])
            keys.insert(j);
        for (auto const& [j, v] : _invertedOverlap[i])
            keys.insert(j);
        return keys;
    };
    // Sums per shell how clearly its overlaps speak for one side. A pair counts once, through the
    // row of its lower index, and is credited to both shells.
    std::vector<double> D(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (unsigned long j : keysOf(i))
            if (j > i && j < n)
            {
                double const h = std::fabs(P(i, j) - I(i, j));
                D[i] += h;
                D[j] += h;
            }
    std::vector<std::pair<double, std::size_t>> seeds;
    // Storing n - j settles ties: seeds are taken from the back, so of equal sums the lowest index
    // wins. With 3 equal shells the seconds are 3, 2, 1, and 3 turns back into shell 0.
    for (std::size_t j = 0; j < n; ++j)
        seeds.emplace_back(D[j], n - j);
    std::sort(seeds.begin(), seeds.end());
    std::vector<int> sign(n, 0);
    std::vector<double> score(n, 0.0);
    std::size_t unassigned = n;
    int superShell = 0;
    while (unassigned > 0)
    {
        std::size_t s = n;
        while (!seeds.empty())
        {
            std::size_t const cand = n - seeds.back().second;
            seeds.pop_back();
            if (sign[cand] == 0)
            {
                s = cand;
                break;
            }
        }
        if (s == n)
            break;
        // The first shell of a group keeps its orientation, and the others are judged against it.
        sign[s] = 1;
        _superShells[static_cast<int>(s)] = superShell;
        --unassigned;
        std::set<std::pair<double, std::size_t>> open;
        std::size_t last = s;
        while (unassigned > 0)
        {
            for (unsigned long j : keysOf(last))
            {
                if (j >= n || sign[j] != 0)
                    continue;
                // The score is part of the set's key, so the old entry must go before the score
                // changes.
                open.erase({score[j], j});
                // The sign of the shell just added turns its evidence round: overlap 2 against
                // inverted 5 adds -3 if that shell is kept, but 3 if it is flipped.
                score[j] = (P(last, j) - I(last, j)) * sign[last] + score[j];
                open.insert({score[j], j});
            }
            if (open.empty())
                break;
            auto lo = *open.begin();
            auto hi = *open.rbegin();
            // The set is sorted by score, so the strongest evidence sits at one of its ends. On a
            // tie in size the positive end is taken, which keeps the shell.
            auto chosen = std::fabs(lo.first) > std::fabs(hi.first) ? lo : hi;
            // If the strongest score is zero, so are all the others; the shells left then start
            // groups of their own, with no score carried over.
            if (chosen.first == 0)
                break;
            open.erase(chosen);
            sign[chosen.second] = chosen.first > 0 ? 1 : -1;
            _superShells[static_cast<int>(chosen.second)] = superShell;
            --unassigned;
            last = chosen.second;
        }
        ++superShell;
    }
    // Triangles are gathered first and inverted after all shells have been walked, so the mesh
    // does not change under the iterators.
    std::vector<MStlTriangle*> collected;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (sign[i] != -1)
            continue;
        for (auto it = _shells[i]->BeginTriangle(); !it.AtEnd(); ++it)
        {
            MStlTriangle* t = *it;
            // A flip mask takes precedence even in an analysis: its entry is toggled, 0 to 1 or 1
            // to 0, and the mesh and the counter stay as they are.
            if (_flipMask != nullptr)
                _flipMask->Set(*t, static_cast<unsigned char>(1 - _flipMask->Get(*t)));
            else if (_analyse)
                ++_flipped;
            else
                collected.push_back(t);
        }
    }
    for (MStlTriangle* t : collected)
        t->Invert(0);
}

// Records the edge by its mesh points rather than its border points, as the contour copies are
// deleted at the end of the pass. The element must have a point; a missing next point is recorded
// as a null end.
void MStlSurfaceStitcher::_AddEdgeWithNeighbour(MTempListElement<M3dTempElement>* e)
{
    MStlSurfaceBorderPoint const* const start = e->payload.point;
    MStlSurfaceBorderPoint const* const end = start->GetNext();
    _edgesWithNeighbour.emplace(start->GetStlPoint(), end != nullptr ? end->GetStlPoint() : nullptr);
}
