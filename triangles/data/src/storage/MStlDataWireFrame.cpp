/*
 * Builds the line drawing of a mesh as border contours: edges that have no neighbour or whose two
 * triangles meet at or above a set angle. Both full passes clear the status byte of the triangles,
 * then use its low three bits to note which edges are done while contours are traced from edge to
 * edge. The neighbour cache of the mesh supplies neighbours and the cosine limit, so its angle
 * must be matched before a feature pass. When single triangles are added or removed, the contours
 * are patched locally instead of traced anew.
 */
#include "triangles/data/storage/MStlDataWireFrame.h"

#include "common/progress/ProgressReporters.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
bool HasBit(MStlTriangle const& t, int edge)
{
    // Bit k of the status byte stands for the edge from corner k to corner (k + 1) % 3, as seen
    // from this triangle; the neighbour keeps its own bit for the same edge.
    return (t.GetStatus() & (1u << edge)) != 0;
}
void SetBit(MStlTriangle& t, int edge)
{
    t.SetStatus(static_cast<unsigned char>(t.GetStatus() | (1u << edge)));
}

std::vector<MStlTriangle*> ClearedTriangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(mesh.GetNumTriangles());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        node->element.SetStatus(0);
        triangles.push_back(&node->element);
    });
    return triangles;
}

// The point after `p` on its contour; null past the last point of an open
// contour.
MStlSurfaceBorderPoint* NextOnContour(MStlSurfaceBorderPoint* p)
{
    MStlSurfaceBorderContour* c = p->GetContour();
    if (!c->IsClosed() && p == c->GetLastPoint())
        return nullptr;
    return p->GetNext();
}
} // namespace

// In degrees. The constructor copies it into _angle, so changing it does not reach wireframes that
// already exist.
float MStlDataWireFrame::m_default_angle = 30.0f;
bool MStlDataWireFrame::m_status_update_needed = true;

float NORMAL_PRODUCT(MStlTriangle const* a, MStlTriangle const* b)
{
    // Equals the cosine of the angle between the triangles only for normals of length one.
    float const* n = a->GetNormal();
    float const* m = b->GetNormal();
    float const xy = n[0] * m[0] + n[1] * m[1];
    return xy + n[2] * m[2];
}

MStlDataWireFrame::MStlDataWireFrame(MStlBase* mesh)
    : MStlSurfaceBorder(mesh, false, false), _angle(m_default_angle)
{
    GetValidityBit().Register(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology), "Wireframe");
}

void MStlDataWireFrame::SetStl(MStlBase* mesh)
{
    if (mesh == GetStl())
        return;
    bool const instant = GetInstantUpdate();
    EnableInstantUpdate(false);
    ClearBorder();
    _SetStl(mesh);
    _Initialise(mesh);
    GetValidityBit().Register(
        mesh != nullptr ? mesh->GetValidity()._IndexToPtr(MStlValidity::Topology) : nullptr, "Wireframe");
    GetValidityBit().Invalidate();
    if (mesh != nullptr)
        EnableInstantUpdate(instant);
}

void MStlDataWireFrame::SetDefaultAngle(float angle)
{
    m_default_angle = angle;
}

float MStlDataWireFrame::GetDefaultAngle()
{
    return m_default_angle;
}

void MStlDataWireFrame::SetStatusUpdateNeeded(bool needed)
{
    m_status_update_needed = needed;
}

bool MStlDataWireFrame::GetStatusUpdateNeeded()
{
    return m_status_update_needed;
}

void MStlDataWireFrame::Validate(bool force, Progress const& progress)
{
    if (!force && GetValidityBit().IsValid())
        return;
    _Recalculate(progress);
}

bool MStlDataWireFrame::IsFeatureEdge(MStlTriangle& t, unsigned char k)
{
    MStlNeighbourCache& cache = GetStl()->GetNeighbourCache();
    MStlTriangle* u = nullptr;
    cache._ValidateNeighbour(t, k, u);
    // A border edge counts as a feature. Otherwise the limit decides: at 30 degrees the cosine is
    // about 0.866, so triangles tilted by 45 degrees (0.707) give a feature edge and those tilted
    // by 20 degrees (0.940) do not.
    return u == nullptr || NORMAL_PRODUCT(&t, u) <= cache.GetCosine();
}

void MStlDataWireFrame::_Recalculate(Progress const& progress)
{
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
        return;
    MStlNeighbourCache& cache = mesh->GetNeighbourCache();
    // The cache belongs to the mesh and may have been filled for another angle. Its entries are
    // dropped before the new angle and cosine are set, since both IsFeatureEdge and the trace
    // compare against the cosine kept there.
    if (cache.GetAngle() != _angle)
    {
        cache.InvalidateAll();
        cache.SetAngle(_angle);
        cache.SetCosine(
            static_cast<float>(std::cos(static_cast<double>(_angle) * 3.141592653589793 / 180.0)));
    }
    cache.Validate();
    ClearBorder();
    _truncatedWalks = 0;
    // A disabled wireframe ends up with an empty border and is not marked valid.
    if (!_enabled)
        return;
    std::vector<MStlTriangle*> const triangles = ClearedTriangles(*mesh);
    std::optional<TrevSDK::Common::IncrementalProgressReporter> reporter;
    if (m_status_update_needed)
        reporter.emplace(progress, "TrevSDK.Triangles.Data.MStlDataWireFrame._Recalculate", triangles.size(),
                         false);
    // Every step of a trace visits one triangle edge, so a trace that needs more
    // steps than there are edges can only be circling in broken topology.
    unsigned long const bound = 3 * static_cast<unsigned long>(triangles.size()) + 3;
    for (MStlTriangle* t : triangles)
    {
        if (reporter)
            ++*reporter;
        for (int k = 0; k < 3; ++k)
        {
            if (HasBit(*t, k) || !IsFeatureEdge(*t, static_cast<unsigned char>(k)))
                continue;
            if (!_TraceFeatureContour(*t, k, bound))
                ++_truncatedWalks;
            break;
        }
    }
    // The pass above looks at one contour per triangle; a contour whose every
    // edge lies in triangles that started another one would be lost. This pass
    // picks such contours up (it finds nothing on meshes where the first pass is
    // complete).
    for (MStlTriangle* t : triangles)
        for (int k = 0; k < 3; ++k)
            if (!HasBit(*t, k) && IsFeatureEdge(*t, static_cast<unsigned char>(k)))
                if (!_TraceFeatureContour(*t, k, bound))
                    ++_truncatedWalks;
    GetValidityBit().SetValidated();
}

bool MStlDataWireFrame::_TraceFeatureContour(MStlTriangle& t, int k, unsigned long bound)
{
    MStlSurfaceBorderContour* contour = AddContour(nullptr);
    contour->SetIsClosed(false);
    SetBit(t, k);
    MStlPoint* pivot = t.GetPoint((k + 1) % 3);
    // Only the end point of the starting edge is stored here. The walk passes the starting edge
    // again at the end, which adds its start point and then closes: a lone triangle P0, P1, P2
    // traced from edge 0 yields P1, P2, P0.
    MStlPoint* const first = pivot;
    contour->InsertPointAtEnd(pivot);
    MStlTriangle* current = &t;
    int e = (k + 1) % 3;
    for (unsigned long steps = 0; steps < bound; ++steps)
    {
        MStlPoint* q = current->GetPoint((e + 1) % 3);
        MStlNeighbourCache& cache = GetStl()->GetNeighbourCache();
        MStlTriangle* u = nullptr;
        cache._ValidateNeighbour(*current, static_cast<unsigned char>(e), u);
        // Same test as IsFeatureEdge, turned round: only an existing neighbour with a product
        // above the limit is smooth. No bit is set for smooth edges, and no point is stored for
        // them.
        if (u != nullptr && NORMAL_PRODUCT(current, u) > cache.GetCosine())
        {
            // Smooth: turn around the pivot to the next edge of the neighbour that
            // leaves it.
            current = u;
            e = u->GetPointIndex(pivot);
            if (e < 0)
                return false; // a neighbour without the pivot: broken neighbour data
            continue;
        }
        SetBit(*current, e);
        if (q == first)
        {
            contour->SetIsClosed(true);
            return true;
        }
        contour->InsertPointAtEnd(q);
        pivot = q;
        e = (e + 1) % 3;
    }
    // Out of steps: the contour stays in the border, open and unfinished, and the caller counts it
    // in _truncatedWalks.
    return false;
}

void MStlDataWireFrame::CreateBadEdges()
{
    ClearBorder();
    _truncatedWalks = 0;
    MStlBase* mesh = GetStl();
    if (!_enabled || mesh == nullptr)
        return;
    std::vector<MStlTriangle*> const triangles = ClearedTriangles(*mesh);
    unsigned long const bound = 3 * static_cast<unsigned long>(triangles.size()) + 3;
    auto isBad = [](MStlTriangle const& t, int k) {
        DLIST_ELEMENT<MStlTriangle>* forward = nullptr;
        DLIST_ELEMENT<MStlTriangle>* backward = nullptr;
        return !EdgeHasExactlyTwoNeighbours(t.GetPoint(k), t.GetPoint((k + 1) % 3), forward, backward);
    };
    // The condition ends the search at the first edge already marked instead of skipping it, so a
    // triangle touched by an earlier trace may keep unmarked bad edges for the second pass.
    for (MStlTriangle* t : triangles)
        for (int k = 0; k < 3 && !HasBit(*t, k); ++k)
            if (isBad(*t, k))
            {
                if (!_TraceBadEdgeContour(*t, k, bound))
                    ++_truncatedWalks;
                break;
            }
    // As in _Recalculate: contours that the first pass skipped.
    for (MStlTriangle* t : triangles)
        for (int k = 0; k < 3; ++k)
            if (!HasBit(*t, k) && isBad(*t, k))
                if (!_TraceBadEdgeContour(*t, k, bound))
                    ++_truncatedWalks;
}

bool MStlDataWireFrame::_TraceBadEdgeContour(MStlTriangle& t, int k, unsigned long bound)
{
    MStlSurfaceBorderContour* contour = AddContour(nullptr);
    contour->SetIsClosed(false);
    MStlPoint* const first = t.GetPoint(k);
    MStlPoint* pivot = t.GetPoint((k + 1) % 3);
    contour->InsertPointAtEnd(first);
    contour->InsertPointAtEnd(pivot);
    SetBit(t, k);
    MStlTriangle* current = &t;
    MStlPoint* r = t.GetPoint((k + 2) % 3);
    for (unsigned long steps = 0; steps < bound; ++steps)
    {
        DLIST_ELEMENT<MStlTriangle>* a = nullptr;
        DLIST_ELEMENT<MStlTriangle>* b = nullptr;
        if (EdgeHasExactlyTwoNeighbours(pivot, r, a, b))
        {
            // A good edge: both of its sides are dealt with; turn around the pivot.
            SetBit(a->element, a->element.GetPointIndex(pivot));
            SetBit(b->element, b->element.GetPointIndex(r));
            current = &b->element;
            // In b the shared edge runs from r to the pivot, so the corner two places after r is
            // the third one, and pivot to that corner is the next edge to test.
            r = current->GetPoint((current->GetPointIndex(r) + 2) % 3);
            continue;
        }
        int const at = current->GetPointIndex(pivot);
        SetBit(*current, at);
        if (r == first)
        {
            contour->SetIsClosed(true);
            return true;
        }
        contour->InsertPointAtEnd(r);
        pivot = r;
        // With the old pivot at index at, the new pivot sits at at + 1 and the following corner at
        // at + 2, so the walk goes on along the same triangle.
        r = current->GetPoint((at + 2) % 3);
    }
    return false;
}

void MStlDataWireFrame::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters)
{
    if (parameters.m_triangle == nullptr)
        return;
    if (id == STL_EVENT_TRIANGLE_ADDED)
        OnTriangleAdded(parameters.m_triangle);
    else if (id == STL_EVENT_TRIANGLE_REMOVED)
        OnTriangleRemove(parameters.m_triangle);
}

namespace
{
// Number of feature edges of t and the lowest edge index with (n = 1) or
// without (n = 2) one.
template <class Test> int ClassifyEdges(Test isFeature, int& k)
{
    bool f[3];
    int n = 0;
    for (int i = 0; i < 3; ++i)
        n += (f[i] = isFeature(i)) ? 1 : 0;
    // k matters only for one or two features: flags true, false, true give n = 2 and k = 1, the
    // single edge that is not a feature. For zero or three it stays 0.
    k = 0;
    for (int i = 0; i < 3; ++i)
        if ((n == 1 && f[i]) || (n == 2 && !f[i]))
        {
            k = i;
            break;
        }
    return n;
}
} // namespace

void MStlDataWireFrame::OnTriangleAdded(MStlTriangle* t)
{
    int k = 0;
    int const n = ClassifyEdges([&](int i) { return IsFeatureEdge(*t, static_cast<unsigned char>(i)); }, k);
    auto c = [&](int i) { return t->GetPoint(i % 3); };
    // With no feature edge the triangle has filled a three-sided hole, whose contour ran against
    // its corners, hence the reversed order. With one, the contour that went c(k), c(k + 2), c(k +
    // 1) now takes the direct edge, so c(k + 2) leaves it. With two, c(k + 2) joins between c(k +
    // 1) and c(k). With three the triangle stands alone and gets a contour of its own.
    if (n == 0)
        _ReduceContour(c(2), c(1), c(0));
    else if (n == 1)
        _ReducePointBetween(c(k + 2), c(k), c(k + 1));
    else if (n == 2)
        _InsertPointBetween(c(k + 2), c(k + 1), c(k));
    else
        _InsertContour(c(0), c(1), c(2));
}

void MStlDataWireFrame::OnTriangleRemove(MStlTriangle* t)
{
    int k = 0;
    int const n = ClassifyEdges([&](int i) { return IsFeatureEdge(*t, static_cast<unsigned char>(i)); }, k);
    auto c = [&](int i) { return t->GetPoint(i % 3); };
    // Each case undoes the matching one in OnTriangleAdded: what was reduced there is inserted
    // here and the other way round, with the same arguments.
    if (n == 0)
        _InsertContour(c(2), c(1), c(0));
    else if (n == 1)
        _InsertPointBetween(c(k + 2), c(k), c(k + 1));
    else if (n == 2)
        _ReducePointBetween(c(k + 2), c(k + 1), c(k));
    else
        _ReduceContour(c(0), c(1), c(2));
}

void MStlDataWireFrame::_InsertContour(MStlPoint* p, MStlPoint* q, MStlPoint* r)
{
    MStlSurfaceBorderContour* contour = AddContour(nullptr);
    contour->InsertPointAtEnd(p);
    contour->InsertPointAtEnd(q);
    contour->InsertPointAtEnd(r);
    GetValidityBit().SetValidated();
}

void MStlDataWireFrame::_ReduceContour(MStlPoint* p, MStlPoint* q, MStlPoint* r)
{
    for (auto* contour = GetFirstContour(); contour != nullptr; contour = contour->GetNextContour())
    {
        if (contour->GetNumPoints() != 3)
            continue;
        MStlSurfaceBorderPoint* x = contour->GetFirstPoint();
        // The contour may begin at any of its three points, so all rotations are tried; the
        // opposite direction does not match.
        for (int i = 0; i < 3; ++i, x = x->GetNext())
            if (x->GetStlPoint() == p && x->GetNext()->GetStlPoint() == q &&
                x->GetNext()->GetNext()->GetStlPoint() == r)
            {
                RemoveContour(contour, true);
                GetValidityBit().SetValidated();
                return;
            }
    }
}

void MStlDataWireFrame::_InsertPointBetween(MStlPoint* p, MStlPoint* q, MStlPoint* r)
{
    for (auto* contour = GetFirstContour(); contour != nullptr; contour = contour->GetNextContour())
    {
        MStlSurfaceBorderPoint* x = contour->GetFirstPoint();
        for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, x = x->GetNext())
        {
            MStlSurfaceBorderPoint* next = NextOnContour(x);
            if (x->GetStlPoint() == q && next != nullptr && next->GetStlPoint() == r)
            {
                contour->InsertPoint(p, x, false);
                // Reached only on a match; when no contour has q followed by r, the contours and
                // the validity bit stay as they were.
                GetValidityBit().SetValidated();
                return;
            }
        }
    }
}

void MStlDataWireFrame::_ReducePointBetween(MStlPoint* p, MStlPoint* q, MStlPoint* r)
{
    for (auto* contour = GetFirstContour(); contour != nullptr; contour = contour->GetNextContour())
    {
        MStlSurfaceBorderPoint* x = contour->GetFirstPoint();
        for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, x = x->GetNext())
        {
            MStlSurfaceBorderPoint* next = NextOnContour(x);
            MStlSurfaceBorderPoint* after = next != nullptr ? NextOnContour(next) : nullptr;
            // The last two conditions rule out closed contours of one or two points, where
            // following the links leads back to x.
            if (x->GetStlPoint() == q && next != nullptr && next->GetStlPoint() == p && after != nullptr &&
                after->GetStlPoint() == r && next != x && after != x)
            {
                contour->RemovePoint(next, true);
                GetValidityBit().SetValidated();
                return;
            }
        }
    }
}
