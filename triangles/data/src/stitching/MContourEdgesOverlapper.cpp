/*
 * Finds pairs of surface border edges that lie within a tolerance of each other and hands them to
 * the stitcher. The constructor turns each usable border edge into an element with its triangles
 * and a box, and builds a search tree over them. Operate then queries the tree with the widened
 * box of each element; the checker prunes by box and the processor filters the hits and passes the
 * pairs on. With several threads the votes are collected separately and cast afterwards, so the
 * outcome does not depend on timing.
 */
#include "stitching/MContourEdgesOverlapper.h"

#include "common/progress/ProgressReporters.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
// Border edges per worker thread of the pair search.
constexpr std::size_t ElementsPerThread = 1 << 10;

bool IsEmpty(M3DBoundingBox<long> const& b)
{
    // Boxes hold minimum and maximum in turn for each axis, and one inverted axis is enough to
    // make a box empty.
    return b[1] < b[0] || b[3] < b[2] || b[5] < b[4];
}

void Extend(M3DBoundingBox<long>& b, MStlPoint const* p)
{
    long const v[3] = {p->GetX(), p->GetY(), p->GetZ()};
    for (int a = 0; a < 3; ++a)
    {
        // Both ends are compared for each point, so a fresh box has to start inverted for its
        // first point to set them both.
        b[2 * a] = std::min(b[2 * a], v[a]);
        b[2 * a + 1] = std::max(b[2 * a + 1], v[a]);
    }
}

// The triangles around p that hold the edge p -> q (forward) and q -> p (backward).
void EdgeTriangles(MStlPoint* p, MStlPoint* q, std::vector<DLIST_ELEMENT<MStlTriangle>*>& forward,
                   std::vector<DLIST_ELEMENT<MStlTriangle>*>& backward)
{
    forward.clear();
    backward.clear();
    MStlPoint* scan = p;
    // Scans the point with fewer triangles. Ties go to the lower address, so the same list is
    // scanned whichever way round the edge is given.
    if (q->GetNumTriangles() < p->GetNumTriangles() || (q->GetNumTriangles() == p->GetNumTriangles() && q < p))
        scan = q;
    if (!scan->HasNeighbourArray())
        return;
    for (std::uint32_t i = 0; i < scan->GetNumTriangles(); ++i)
    {
        DLIST_ELEMENT<MStlTriangle>* node = scan->GetNeighbour(i);
        MStlTriangle const& t = node->element;
        int const ip = t.GetPointIndex(p), iq = t.GetPointIndex(q);
        if (ip < 0 || iq < 0)
            continue;
        // Corners run in a cycle: with p at 2 and q at 0, (2 + 1) % 3 is 0 and the triangle is
        // forward; with p at 0 and q at 2 it is backward.
        if ((ip + 1) % 3 == iq)
            forward.push_back(node);
        else
            backward.push_back(node);
    }
}
} // namespace

// Returns 1 for boxes that are apart or empty and 2 for boxes that meet. The comparisons are
// strict, so boxes that only touch count as meeting.
int MContourEdgesOverlapper::IntersectionChecker::GetIntersection(M3DBoundingBox<long> const& b) const
{
    if (IsEmpty(b) || IsEmpty(_box))
        return 1;
    for (int a = 0; a < 3; ++a)
        if (b[2 * a + 1] < _box[2 * a] || b[2 * a] > _box[2 * a + 1])
            return 1;
    return 2;
}

MContourEdgesOverlapper::IntersectionProcessor::IntersectionProcessor(MStlSurfaceStitcher* stitcher)
    : _normals(stitcher), _stitcher(stitcher)
{
}

void MContourEdgesOverlapper::IntersectionProcessor::operator()(MEdgeElement* e)
{
    MEdgeElement* c = _current;
    // Each pair turns up in the search of both its elements; only the one where c has the lower
    // address goes on, which also drops an element paired with itself. std::less gives a
    // dependable order even for unrelated pointers.
    if (c == nullptr || !(std::less<MEdgeElement*>()(c, e)))
        return;
    MStlSurfaceBorderPoint* cn = c->point->GetNext();
    MStlSurfaceBorderPoint* en = e->point->GetNext();
    // If an edge already has two triangles, or both edges belong to one triangle, the pair counts
    // only when both elements run along the same edge in the same direction.
    if (c->second != nullptr || e->second != nullptr || c->first == e->first)
    {
        bool const sameEdge = c->point->GetStlPoint() == e->point->GetStlPoint() && cn->GetStlPoint() == en->GetStlPoint();
        if (!sameEdge)
            return;
    }
    MStlTriangle* t1 = &c->first->element;
    // An edge with two triangles supplies both itself; otherwise each element gives its own.
    MStlTriangle* t2 = c->second != nullptr ? &c->second->element : &e->first->element;
    _normals.SetPair(c->point, cn, e->point, en, t1, t2, &c->edge, &e->edge);
    if (_stitcher->GetMode() == 2)
        _normals._DoNormals();
}

MContourEdgesOverlapper::MContourEdgesOverlapper(std::vector<MStlSurfaceBorderContour*>& contours,
                                                 MStlSurfaceStitcher* stitcher, long tolerance,
                                                 std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
    : _stitcher(stitcher), _tolerance(tolerance)
{
    unsigned long total = 0;
    for (auto* c : contours)
        total += c->GetNumPoints();
    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MContourEdgesOverlapper.MContourEdgesOverlapper",
                                         total, true);
    std::vector<DLIST_ELEMENT<MStlTriangle>*> forward, backward;
    for (auto* c : contours)
    {
        // Partners left from earlier work are cleared even on contours that end up giving no
        // elements.
        stitcher->_ClearPartner(c);
        auto* b = c->GetFirstPoint();
        for (unsigned long k = 0; k < c->GetNumPoints() && b != nullptr; ++k, b = b->GetNext())
        {
            MStlSurfaceBorderPoint* next = b->GetNext();
            if (next == nullptr || next == b)
                continue;
            EdgeTriangles(b->GetStlPoint(), next->GetStlPoint(), forward, backward);
            // Keeps edges with one or two triangles that all run along the border's direction; a
            // triangle running the other way means the edge is not open.
            if (forward.empty() || forward.size() > 2 || !backward.empty())
                continue;
            // Allocated one by one because the tree keeps raw pointers, which have to stay valid
            // while _elements grows.
            auto e = std::make_unique<MEdgeElement>();
            e->point = b;
            e->first = forward[0];
            e->second = forward.size() == 2 ? forward[1] : nullptr;
            Extend(e->box, b->GetStlPoint());
            Extend(e->box, next->GetStlPoint());
            MStlSurfacePointStitcher::KeepEdge(e->edge, b->GetStlPoint(), next->GetStlPoint());
            _elements.push_back(std::move(e));
            ++reporter;
        }
    }
    std::vector<MEdgeElement*> pointers;
    pointers.reserve(_elements.size());
    for (auto& e : _elements)
        pointers.push_back(e.get());
    MeshQueries::TreeParams params;
    params.precalculateBoxes = false;
    params.leafCapacity = 32;
    _tree = std::make_unique<MeshQueries::M3DObjectTree<MEdgeElement*>>(
        pointers.begin(), pointers.end(), [](MEdgeElement* e) { return e->GetBoundingBox(); }, params);
    _constructed = true;
}

MContourEdgesOverlapper::~MContourEdgesOverlapper() = default;

void MContourEdgesOverlapper::_Search(std::size_t k, IntersectionChecker& checker,
                                      IntersectionProcessor& processor) const
{
    MEdgeElement* e = _elements[k].get();
    M3DBoundingBox<long> box;
    Extend(box, e->point->GetStlPoint());
    Extend(box, e->point->GetNext()->GetStlPoint());
    for (int a = 0; a < 3; ++a)
    {
        // Widened on one side of the pair only: with a tolerance of 5, an edge from 10 to 30 is
        // searched from 5 to 35, and an edge starting at 35 is still found.
        box[2 * a] -= _tolerance;
        box[2 * a + 1] += _tolerance;
    }
    processor.SetParameters(box, e);
    checker.SetBoundingBox(box);
    _tree->_ProcessIntersections(_tree->GetRoot(), checker, processor);
}

// The result says whether the run was cancelled, so false is the normal outcome; it is also
// returned when construction did not finish.
bool MContourEdgesOverlapper::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (!_constructed)
        return false;
    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MContourEdgesOverlapper.Operate",
                                         _elements.size(), true);
    IntersectionChecker checker;
    IntersectionProcessor processor(_stitcher);
    std::size_t const n = _elements.size();
    MStlShellManager* shells = _stitcher->GetShellManager();
    unsigned int const threads =
        _stitcher->GetMode() == MStlSurfaceStitcher::ShellConsensus && shells != nullptr
            ? TrevSDK::Triangles::Data::WorkerThreadCount(n, ElementsPerThread)
            : 1;
    if (threads <= 1)
    {
        for (std::size_t k = 0; k < n; ++k)
        {
            ++reporter;
            _Search(k, checker, processor);
        }
        return reporter.IsCancelled();
    }
    // The pairs only read the mesh and the shells: a share of the elements on each thread collects the
    // votes of its pairs, which are then handed to the stitcher in the order one thread would hand them.
    shells->GetNumberShells();
    using Vote = MStlSurfacePointStitcherNormals::Vote;
    std::vector<std::vector<Vote>> votes(threads);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int w) {
        IntersectionChecker shareChecker;
        IntersectionProcessor shareProcessor(_stitcher);
        // Each worker fills a list of its own, so no lock is needed here.
        shareProcessor.SetVotes(&votes[w]);
        // The shares join without gaps or overlaps: 10 elements on 3 threads give 0 to 2, 3 to 5
        // and 6 to 9.
        for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
            _Search(k, shareChecker, shareProcessor);
    });
    // Progress is counted here because the workers do not touch the reporter.
    for (std::size_t k = 0; k < n; ++k)
        ++reporter;
    // Shares are consecutive and taken in order, which restores the sequence of a single-threaded
    // run.
    for (auto const& share : votes)
        for (Vote const& vote : share)
            processor.Cast(vote);
    return reporter.IsCancelled();
}
