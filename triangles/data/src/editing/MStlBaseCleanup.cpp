/*
 * Maintains a mesh as a whole: recalculates normals, merges equal points, removes duplicate
 * triangles and unused points, splits edges, colours smooth regions and checks the lists for
 * consistency. Much of it depends on the point list being sorted so that equal points are
 * neighbours, told apart by a rising multiplicity. Removing duplicate triangles therefore merges
 * points first. Normals are cached behind a validity bit, together with the number of collapsed
 * triangles found. Functions that delete while walking a list take care over when they read the
 * successor or advance.
 */
#include "editing/TriangleMarks.h"

#include "triangles/data/attributes/MStlBaseCopyTriangleAttributes.h"
#include "triangles/data/editing/MZeroTriangleRemover.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangleElementOperations.h"
#include "triangles/data/mesh/MeshOrder.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include <vector>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>

using TrevSDK::Triangles::Data::MStlTriangleElementOperations;

namespace
{
// Triangles per worker thread of the normals' recalculation.
constexpr std::size_t TrianglesPerNormalThread = 1 << 14;

// Missing curve info and info with a count of zero both mean that no curve uses the point.
bool UsedByCurve(MStlPoint const& p)
{
    return p.GetCurveInfo() != nullptr && p.GetCurveInfo()->GetCount() > 0;
}

std::vector<MStlSurface*> Surfaces(MStlBase const& mesh)
{
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    return surfaces;
}
} // namespace

void MStlBase::InitStatusOfPoints(char status)
{
    for (auto* node = GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        node->element.SetStatusByte(static_cast<unsigned char>(status));
}

void MStlBase::InitStatusOfTriangles(char status)
{
    ForEachTriangle([status](DLIST_ELEMENT<MStlTriangle>* node) {
        node->element.GetStatusAccessor().Set(static_cast<unsigned char>(status));
    });
}

void MStlBase::InitStatusOfPointAndTriangles(char pointStatus, char triangleStatus)
{
    InitStatusOfPoints(pointStatus);
    InitStatusOfTriangles(triangleStatus);
}

void MStlBase::ResetPointInfo()
{
    MStlPointList* list = &GetPointList();
    for (auto* node = list->GetFirstPoint(); node != nullptr; node = node->next)
        node->element._SetOwnerPointList(list);
}

// A triangle's owner is the triangle list of its surface, not the mesh, so the walk goes surface
// by surface.
void MStlBase::ResetTriangleInfo()
{
    for (MStlSurface* surface : Surfaces(*this))
    {
        MStlTriangleList* list = &surface->GetTriangleList();
        for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
            node->element._SetOwner(0, reinterpret_cast<std::uintptr_t>(list));
    }
}

bool MStlBase::RecalculateNormals(bool removeZeroTriangles)
{
    // The normals and the list of collapsed triangles come from one walk over the mesh, so the repair of a
    // mesh without slivers costs no more than the normals. Each normal depends on its own triangle alone:
    // a large mesh is shared out to the worker threads the settings allow, a contiguous stretch of
    // triangles each, and the collapsed ones are gathered in mesh order.
    // A normal follows its triangle's corners alone, and every change of a corner or of a point's place
    // marks the geometry out of date: while it is not, the normals of the triangles in the standard
    // storage are those a walk would work out again. A removing walk then has nothing to do either when the
    // last walk met no collapsed triangle. The triangles listed in mesh order for the caller's steps are
    // taken instead of a walk of their own.
    bool const standard = GetHybrid().GetState() == MStlHybrid::Standard;
    // With valid normals and two collapsed triangles on record, a plain call returns here, while a
    // removing call walks again because it needs the triangles themselves and not just their
    // number.
    if (standard && _normalsValid.IsValid() && !(removeZeroTriangles && _normalsCollapsed != 0))
        return true;
    std::vector<MStlTriangle*> own;
    // own is declared outside the call because the returned reference may refer to it; it has to
    // live as long as triangles is used.
    std::vector<MStlTriangle*> const& triangles = TrevSDK::Triangles::Data::TrianglesInMeshOrder(*this, own);
    std::size_t const n = triangles.size();
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, TrianglesPerNormalThread);
    // One list per worker, so the workers need no lock. Joined in worker order, they give mesh
    // order again, because the shares are contiguous and ascending.
    std::vector<std::vector<DLIST_ELEMENT<MStlTriangle>*>> collapsed(threads);
    auto work = [&](unsigned int w) {
        // Shares meet without gap or overlap: ten triangles on three threads give 0 to 2, 3 to 5
        // and 6 to 9.
        for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
            // False exactly when the normal comes out zero (integer corners on one line).
            if (!triangles[k]->CalculateNormal())
                collapsed[w].push_back(DListNodeOf(triangles[k]));
    };
    if (threads <= 1)
        work(0);
    else
        TrevSDK::Triangles::Data::RunOnWorkers(threads, work);
    std::vector<DLIST_ELEMENT<MStlTriangle>*> all;
    for (auto const& share : collapsed)
        all.insert(all.end(), share.begin(), share.end());
    if (!removeZeroTriangles || all.empty())
    {
        if (standard)
        {
            // Reached only when nothing is removed. After a removal the mesh has changed, so
            // neither the bit nor the count is set from this walk.
            _normalsValid.SetValidated();
            _normalsCollapsed = all.size();
        }
        return true;
    }
    {
        MZeroTriangleRemover remover;
        remover.SetGrowStl(this);
        remover.REMOVE_ZERO_TRIANGLES(std::move(all));
    }
    return true;
}

// An empty result means that the number is not known at present, which differs from a known zero.
std::optional<std::uint64_t> MStlBase::GetNumCollapsedOfNormals() const
{
    if (GetHybrid().GetState() != MStlHybrid::Standard || !_normalsValid.IsValid())
        return std::nullopt;
    return _normalsCollapsed;
}

void MStlBase::ClearInvalidSurfaceBorders()
{
    for (MStlSurface* surface : Surfaces(*this))
        if (!surface->GetBorder().GetValidityBit().IsValid())
            surface->ClearBorder();
}

void MStlBase::InsertPointBetweenPointsOfCurves(MStlPoint* n, MStlPoint* a, MStlPoint* b)
{
    GetMainFeature()->InsertPointBetweenPointsOfCurves(n, a, b);
}

// Searches just the triangles around p, and accepts q and r in either order, so the orientation
// does not matter. The first match is returned, or null if there is none.
DLIST_ELEMENT<MStlTriangle>* MStlBase::GET_TRIANGLE_ELEMENT_THROUGH(MStlPoint* p, MStlPoint* q,
                                                                    MStlPoint* r) const
{
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
    {
        DLIST_ELEMENT<MStlTriangle>* element = p->GetNeighbour(i);
        MStlTriangle const& t = element->element;
        int const k = t.GetPointIndex(p);
        if (k < 0)
            continue;
        // The other two corners in cyclic order: for k = 2 they are corners 0 and 1.
        MStlPoint* const b = t.GetPoint((k + 1) % 3);
        MStlPoint* const c = t.GetPoint((k + 2) % 3);
        if ((b == q && c == r) || (b == r && c == q))
            return element;
    }
    return nullptr;
}

// Compares each point with its predecessor alone, so equal points must stand next to each other in
// the list. A run A, A, A, B gets 0, 1, 2, 0.
void MStlBase::RenumberMultiplicities()
{
    auto* node = GetPointList().GetFirstPoint();
    if (node == nullptr)
        return;
    node->element.SetMultiplicity(0);
    for (auto* previous = node; (node = previous->next) != nullptr; previous = node)
    {
        MStlPoint const& a = previous->element;
        MStlPoint& b = node->element;
        bool const equal = a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
        b.SetMultiplicity(equal ? static_cast<unsigned short>(a.GetMultiplicity() + 1) : 0);
    }
}

// Works in two passes: first the triangles are moved from the repeated points to the first point
// of each run, then the repeated points that nothing else holds are taken out.
void MStlBase::AvoidMultiplePoints()
{
    MStlPointList& list = GetPointList();
    auto* first = list.GetFirstPoint();
    if (first == nullptr)
        return;
    RenumberMultiplicities();
    // h is the head of the current run of equal points, recognised by multiplicity 0.
    MStlPoint* h = &first->element;
    for (auto* node = first->next; node != nullptr; node = node->next)
    {
        if (node->element.GetMultiplicity() == 0)
            h = &node->element;
        else
            ReplacePointByPoint(&node->element, h);
    }
    // Removal works through the predecessor, and End() stands for the place before the first
    // point. After a removal the predecessor stays the same; it advances only over points that are
    // kept.
    MStlIteratorStlPoint previous = list.End();
    for (auto* node = list.GetFirstPoint(); node != nullptr;)
    {
        // Points that curves or graph edges hold stay (their holders refer to them by address).
        if (node->element.GetMultiplicity() > 0 && !UsedByCurve(node->element) &&
            _graphsFeature->GetInfo(node->element).GetNumEdges() == 0)
        {
            node = list.RemovePointAfter(previous).GetNode();
            continue;
        }
        previous = MStlIteratorStlPoint(node);
        node = node->next;
    }
}

// For both arguments 0 means leave alone, and any other value removes the copies of a triangle; 2
// removes the triangle itself as well. With three identical triangles, same = 1 leaves one and
// same = 2 leaves none. same concerns copies of equal orientation, opposite those of reversed
// orientation.
void MStlBase::RemoveDoubleTriangles(unsigned char same, unsigned int opposite)
{
    if (same == 0 && opposite == 0)
        return;
    // Brings triangles at the same coordinates onto shared points before copies are looked for.
    AvoidMultiplePoints();
    for (MStlSurface* surface : Surfaces(*this))
        for (auto* node = surface->GetBeginTriangle(); node != nullptr;)
        {
            MStlTriangle* t = &node->element;
            bool foundSame = false, foundOpposite = false;
            if (same != 0)
                while (DLIST_ELEMENT<MStlTriangle>* copy = MStlTriangleElementOperations::FindCopy(t, false))
                {
                    foundSame = true;
                    RemoveTriangle(&copy->element);
                }
            if (opposite != 0)
                while (DLIST_ELEMENT<MStlTriangle>* copy = MStlTriangleElementOperations::FindCopy(t, true))
                {
                    foundOpposite = true;
                    RemoveTriangle(&copy->element);
                }
            // The copies are gone, so the successor is read only now.
            auto* next = node->next;
            // The triangle itself goes last, since both searches for copies start from it.
            if ((same == 2 && foundSame) || (opposite == 2 && foundOpposite))
                RemoveTriangle(t);
            node = next;
        }
}

// A user-defined point that nothing uses counts as free only with ignoreUserDefined, which
// RemoveFreePoints fills from its own argument.
bool MStlBase::_IsFreePoint(MStlPoint* point, bool ignoreUserDefined) const
{
    // A point that ends a graph edge is in use too.
    return point->GetNumTriangles() == 0 && !UsedByCurve(*point) &&
           (_graphsFeature == nullptr || _graphsFeature->GetInfo(*point).GetNumEdges() == 0) &&
           (ignoreUserDefined || !point->IsUserDefined());
}

void MStlBase::RemoveFreePoints(bool removeUserDefined)
{
    // Borders that may still refer to points are emptied when they are out of date.
    ClearInvalidSurfaceBorders();
    if (MStlDataWireFrame* wireframe = GetWireframe(false))
        if (!wireframe->GetValidityBit().IsValid())
            wireframe->ClearBorder();
    ClearBorderOfMarkedTrianglesIfInvalid();
    if (MStlSurfaceBorder* badEdges = GetBorderBadEdges(false))
        if (!badEdges->GetValidityBit().IsValid())
            badEdges->ClearBorder();
    MStlPointList& list = GetPointList();
    bool removed = false;
    MStlIteratorStlPoint previous = list.End();
    for (auto* node = list.GetFirstPoint(); node != nullptr;)
    {
        if (_IsFreePoint(&node->element, removeUserDefined))
        {
            // Switched off once, just before the first removal, so a run that finds no free point
            // leaves the shadow list untouched. It is switched on again below if the list has a
            // sort mode.
            if (!removed)
                list.DisableShadowList();
            removed = true;
            node = list.RemovePointAfter(previous).GetNode();
            continue;
        }
        previous = MStlIteratorStlPoint(node);
        node = node->next;
    }
    if (removed && list.GetSortMode() != 0)
        list.EnableShadowList();
    // A removed point may have been the outermost one, so the extremes are updated, but only after
    // a real removal.
    if (removed)
        UpdateExtremes(true);
}

void MStlBase::Invert()
{
    ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element.Invert(0); });
    // The event is raised once for the whole mesh, after the last triangle has been turned.
    if (_HasCallbacks(STL_EVENT_INVERTED))
    {
        MStlCallBackEventParameters p;
        p.m_stl = this;
        _RaiseEvent(STL_EVENT_INVERTED, p);
    }
}

// Replaces each triangle that has the edge a-b by two that meet at n, then enters n in the curves
// too. Nothing happens when n is one of the two ends.
void MStlBase::InsertPointBetweenPoints(MStlPoint* n, MStlPoint* a, MStlPoint* b)
{
    if (n == a || n == b)
        return;
    // i advances only past triangles without the edge. A new triangle at a has n in place of b, so
    // if the loop meets it, it is passed over and not split again.
    for (std::uint32_t i = 0; i < a->GetNumTriangles();)
    {
        MStlTriangle* t = &a->GetNeighbour(i)->element;
        int const j = t->GetPointIndex(a);
        MStlPoint* corners[2][3] = {};
        // Both cases keep the orientation. From a, b, c come n, b, c and a, n, c; when the edge
        // runs from b to a, the triangle b, a, c gives b, n, c and n, a, c.
        if (t->GetPoint((j + 1) % 3) == b)
        {
            MStlPoint* c = t->GetPoint((j + 2) % 3);
            corners[0][0] = n, corners[0][1] = b, corners[0][2] = c;
            corners[1][0] = a, corners[1][1] = n, corners[1][2] = c;
        }
        else if (t->GetPoint((j + 2) % 3) == b)
        {
            MStlPoint* c = t->GetPoint((j + 1) % 3);
            corners[0][0] = b, corners[0][1] = n, corners[0][2] = c;
            corners[1][0] = n, corners[1][1] = a, corners[1][2] = c;
        }
        else
        {
            ++i;
            continue;
        }
        // Read before t is removed; the new triangles are moved here if AddTriangle put them on
        // another surface.
        MStlSurface* surface = t->GetSurface();
        for (auto const& k : corners)
        {
            MStlTriangle* added = AddTriangle(k[0], k[1], k[2]);
            if (added == nullptr)
                continue;
            if (surface != nullptr && added->GetSurface() != surface)
                MoveTriangle(DListNodeOf(added), surface);
            // t is still needed as the source of the state, so it is removed only after both
            // halves exist.
            added->CopyStateFrom(*t, true, true, true, false);
        }
        // Removing t shortens a's neighbour array, so position i is looked at again.
        RemoveTriangle(t);
    }
    InsertPointBetweenPointsOfCurves(n, a, b);
}

MStlPoint* MStlBase::AddPointBetweenPoints(long x, long y, long z, MStlPoint* a, MStlPoint* b)
{
    MStlPoint* n = GetPointList().AddPoint(x, y, z, false);
    InsertPointBetweenPoints(n, a, b);
    return n;
}

MStlPoint* MStlBase::AddPointBetweenPoints(long const* xyz, MStlPoint* a, MStlPoint* b)
{
    return AddPointBetweenPoints(xyz[0], xyz[1], xyz[2], a, b);
}

MStlPoint* MStlBase::AddPointBetweenPoints(MMPoint3dIntegerTypes<long> const& p, MStlPoint* a, MStlPoint* b)
{
    return AddPointBetweenPoints(p.x, p.y, p.z, a, b);
}

// Floods across edges whose two normals differ by at most the angle and gives each region its own
// hue. Neighbours are compared pairwise, so a gently curved surface can form one region although
// its ends face different ways. The stored normals are used, so they must be up to date.
void MStlBase::ColorAutomatic(double angle)
{
    double const limit = std::cos(angle * 3.141592654 / 180);
    // The colour field serves as the region number during the flood, with 0 for not yet reached.
    // Colours set earlier are lost.
    ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element.SetRGB(0); });
    unsigned long n = 0;
    std::deque<MStlTriangle*> queue;
    ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle* start = &node->element;
        if (start->GetRGB() != 0)
            return;
        ++n;
        start->SetRGB(n);
        queue.push_back(start);
        while (!queue.empty())
        {
            MStlTriangle* t = queue.front();
            queue.pop_front();
            float const* tn = t->GetNormal();
            for (unsigned char k = 0; k < 3; ++k)
            {
                MStlTriangle* other = nullptr;
                // An edge with no neighbour or with several stops the spread, as there is no
                // single triangle to go on to.
                if (t->_CountEdgeNeighbours(k, other, false) != 1 ||
                    t->_CountEdgeNeighbours(k, other, true) != 1)
                    continue;
                float const* on = other->GetNormal();
                double const dot = static_cast<double>(tn[0]) * on[0] + static_cast<double>(tn[1]) * on[1] +
                                   static_cast<double>(tn[2]) * on[2];
                if (dot >= limit && other->GetRGB() == 0)
                {
                    other->SetRGB(n);
                    queue.push_back(other);
                }
            }
        }
    });
    if (n == 0)
        return;
    unsigned long const step = static_cast<std::uint16_t>(n / 7);
    ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        unsigned long const g = node->element.GetRGB() - 1;
        // Spreads the hues so that regions numbered one after another look different. With 14
        // regions the step is 2: indices 0, 1, 2 become 0, 2, 4, and index 9 becomes 1 + 2 * 2 =
        // 5, a hue of 5/14. Below seven regions the index is used directly.
        unsigned long const h = n < 7 ? g : g / 7 + (g % 7) * step;
        MStlColor color;
        color.SetHLS(static_cast<float>(static_cast<double>(h) / static_cast<double>(n)), 0.5f, 1.0f);
        node->element.SetColor(color);
    });
}

bool MStlBase::HasAtLeastOneColoredTriangle() const
{
    for (MStlSurface* surface : Surfaces(*this))
        for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
            if (node->element.ColorIsDefined())
                return true;
    return false;
}

void MStlBase::AspectRatioStatistics(double& minimum, double& maximum, double& mean) const
{
    minimum = std::numeric_limits<double>::max();
    // The negated maximum, because min() of a double is the smallest positive normal value and not
    // the lowest one.
    maximum = -std::numeric_limits<double>::max();
    double sum = 0;
    unsigned long count = 0;
    ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        double const r = node->element.ASPECT_RATIO();
        minimum = std::min(minimum, r);
        maximum = std::max(maximum, r);
        sum += r;
        ++count;
    });
    if (count == 0)
    {
        // An empty mesh reports zeros, not the start values, and avoids a division by zero.
        minimum = maximum = mean = 0;
        return;
    }
    mean = sum / static_cast<double>(count);
}

bool MStlBase::TestConsistency() const
{
    for (MStlSurface* surface : Surfaces(*this))
    {
        unsigned long n = 0;
        // Stopping as soon as the count is exceeded also ends the walk over a list that loops back
        // on itself.
        for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
            if (++n > surface->GetNumTriangles())
                return false;
        if (n != surface->GetNumTriangles())
            return false;
    }
    MStlPointList const& list = GetPointList();
    unsigned long points = 0;
    MStlPoint const* previous = nullptr;
    for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
    {
        MStlPoint const& p = node->element;
        if (previous != nullptr)
        {
            auto const key = [](MStlPoint const& q) {
                // The expected order is z, then x, then y, then multiplicity. The test is strict,
                // so points at the same place pass only if their multiplicities rise, as
                // RenumberMultiplicities assigns them.
                return std::array<long, 4>{q.GetZ(), q.GetX(), q.GetY(), q.GetMultiplicity()};
            };
            if (!(key(*previous) < key(p)))
                return false;
        }
        for (std::uint32_t i = 0; i < p.GetNumTriangles(); ++i)
        {
            MStlTriangle const& t = p.GetNeighbour(i)->element;
            // A triangle listed at a point must belong to this mesh and have that very point as a
            // corner.
            if (t.GetStl() != this || t.GetPointIndex(&p) < 0)
                return false;
        }
        previous = &p;
        if (++points > list.GetNumberOfPoints())
            return false;
    }
    return points == list.GetNumberOfPoints();
}

// Finds the mesh point nearest to the query by a full scan, then projects onto the triangles
// around that point and keeps the closest result. The outputs stay untouched if the mesh has no
// points or the nearest one has no triangles, so callers should preset them.
void MStlBase::ProjectPoint(MMPoint3d<double>& projected, MMPoint3d<double>& other,
                            DLIST_ELEMENT<MStlTriangle>** element, MStlTriangle::MPosition& position,
                            MMPoint3d<double> const& query) const
{
    MStlPoint const* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (auto* node = GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
    {
        MStlPoint const& p = node->element;
        double const dx = static_cast<double>(p.GetX()) - query.x,
                     dy = static_cast<double>(p.GetY()) - query.y,
                     dz = static_cast<double>(p.GetZ()) - query.z;
        double const d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best)
            best = d, nearest = &p;
    }
    if (nearest == nullptr)
        return;
    double smallest = std::numeric_limits<double>::infinity();
    for (std::uint32_t i = 0; i < nearest->GetNumTriangles(); ++i)
    {
        DLIST_ELEMENT<MStlTriangle>* e = nearest->GetNeighbour(i);
        MMPoint3d<double> a, b;
        MStlTriangle::MPosition where = MTriangle3dUtilities::Inside;
        double const d = e->element.ProjectPoint(a, b, where, query);
        // The first triangle is taken whatever its distance, so the outputs are filled as soon as
        // there is one; on a tie the earlier triangle stays.
        if (i == 0 || d < smallest)
        {
            smallest = d;
            projected = a;
            other = b;
            position = where;
            if (element != nullptr)
                *element = e;
        }
    }
}

void MStlBase::Mark()
{
    ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { SetTriangleMarked(node->element, true); });
}

void MStlBase::UnMark()
{
    ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { SetTriangleMarked(node->element, false); });
}

void MStlBase::InvertMarkedTriangles()
{
    ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) {
        if (node->element.IsMarked())
            node->element.Invert(0);
    });
}

// Returns a new mesh to the caller, empty if nothing is marked, or null if none could be created.
// With remove, the marked triangles are taken out of this mesh as well.
MStlBase* MStlBase::CreateStlOfMarkedTriangles(bool remove)
{
    MStlBase* target = VirtualConstructor();
    if (target == nullptr)
        return nullptr;
    MStlBaseCopyTriangleAttributes attributes(this, target, true);
    ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        if (!t.IsMarked())
            return;
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = target->AddPoint(t.GetPoint(k), false);
        if (DLIST_ELEMENT<MStlTriangle>* added = target->AddTriangle(p, nullptr))
            added->element.CopyStateFrom(t, true, false, false, false);
        // Has to be the last step for the node, because t refers to the triangle inside it.
        if (remove)
            RemoveTriangle(node);
    });
    attributes.Stop();
    return target;
}
