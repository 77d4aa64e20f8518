#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

// The bad-edge border built from the surface borders (the second way of
// calculating it).

namespace
{
void Link(MStlSurfaceBorderPoint* a, MStlSurfaceBorderPoint* b)
{
    a->_SetLinkEdge(b);
    a->_SetLinkValid(true);
    b->_SetLinkEdge(a);
    b->_SetLinkValid(true);
}

// A new point at the front of the contour on the source's mesh point, with the
// source's breakpoint flag.
MStlSurfaceBorderPoint* PrependCopy(MStlSurfaceBorderContour* contour, MStlSurfaceBorderPoint* source)
{
    bool const breakpoint = source->IsBreakpoint();
    MStlSurfaceBorderPoint* point = contour->InsertPointAtFront(source->GetStlPoint());
    point->SetStoredBreakpoint(breakpoint);
    return point;
}

unsigned long SurfaceBorderPoints(MStlBase& mesh)
{
    unsigned long n = 0;
    for (auto it = MStlIteratorFeatureSurface::Begin(mesh.GetMainFeature(), true); *it != nullptr; ++it)
        n += (*it)->GetBorder().GetNumPoints();
    return n;
}
} // namespace

MStlSurfaceBorderPoint* MStlSurfaceBorderBadEdges::_FindNextBadEdge(MStlSurfaceBorderPoint* point) const
{
    MStlPointCurveInfo* info =
        point->GetStlPoint() != nullptr ? point->GetStlPoint()->GetCurveInfo() : nullptr;
    if (info == nullptr)
        return nullptr;
    for (MStlSurfaceBorderPoint* x : *info)
        if (x->IsTopologicalPoint() && x->GetLinkEdge() == nullptr)
            return x;
    return nullptr;
}

void MStlSurfaceBorderBadEdges::_AddContourFromPoint(MStlSurfaceBorderPoint* p)
{
    MStlSurfaceBorderContour* contour = AddContour(nullptr);
    PrependCopy(contour, p);
    MStlSurfaceBorderPoint* front = PrependCopy(contour, p->GetNext());
    Link(p, front);
    // Each step takes over one surface border edge, so more steps than the
    // surface borders have points can only come from a broken link structure.
    unsigned long bound = _walkBound != 0 ? _walkBound : SurfaceBorderPoints(*GetStl()) + 1;
    for (MStlSurfaceBorderPoint* x = _FindNextBadEdge(front); x != nullptr; x = _FindNextBadEdge(front))
    {
        if (bound-- == 0)
        {
            ++_truncatedWalks;
            return;
        }
        MStlSurfaceBorderPoint* successor = x->GetNext();
        if (successor->GetStlPoint() == contour->GetLastPoint()->GetStlPoint())
        {
            Link(x, contour->GetLastPoint());
            return;
        }
        MStlPointCurveInfo* info = successor->GetStlPoint()->GetCurveInfo();
        bool const seen = info != nullptr && info->IsOnContour(contour);
        front = PrependCopy(contour, successor);
        Link(x, front);
        if (seen)
        {
            // The trace came back to a point it passed: the loop since then is a
            // contour of its own.
            MStlPoint* const again = front->GetStlPoint();
            MStlSurfaceBorderContour* loop = AddContour(nullptr);
            unsigned long const limit = contour->GetNumPoints();
            for (unsigned long k = 0; k < limit; ++k)
            {
                MStlSurfaceBorderPoint* head = contour->GetFirstPoint();
                if (k > 0 && head->GetStlPoint() == again)
                    break;
                // Removing a point drops its link: the surface point it pairs with
                // keeps it.
                MStlSurfaceBorderPoint* link = head->_GetStoredLinkEdge();
                contour->RemovePoint(head, false);
                loop->_InsertAtEnd(head);
                head->_SetLinkEdge(link);
            }
            front = contour->GetFirstPoint();
        }
    }
}

void MStlSurfaceBorderBadEdges::_Calculate1()
{
    MStlBase* mesh = GetStl();
    ClearBorder();
    _truncatedWalks = 0;
    mesh->ValidateSurfaceBorders(false);
    for (auto it = MStlIteratorFeatureSurface::Begin(mesh->GetMainFeature(), true); *it != nullptr; ++it)
        (*it)->UpdateSurface(false);
    _walkBound = SurfaceBorderPoints(*mesh) + 1;
    for (auto it = MStlIteratorFeatureSurface::Begin(mesh->GetMainFeature(), true); *it != nullptr; ++it)
    {
        MStlSurface* surface = *it;
        MStlSurfaceBorder& border = surface->GetBorder();
        for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            MStlSurfaceBorderPoint* p = c->GetFirstPoint();
            for (unsigned long i = 0; i < c->GetNumPoints(); ++i, p = p->GetNext())
                if ((c->IsClosed() || p != c->GetLastPoint()) && p->GetLinkEdge() == nullptr)
                    _AddContourFromPoint(p);
        }
    }
    _walkBound = 0;
    for (auto* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlSurfaceBorderPoint* q = c->GetFirstPoint();
        for (unsigned long i = 0; i < c->GetNumPoints(); ++i, q = q->GetNext())
            if (MStlSurfaceBorderPoint* link = q->_GetStoredLinkEdge())
            {
                link->_SetLinkEdge(nullptr);
                q->_SetLinkEdge(nullptr);
            }
    }
    GetValidityBit().SetValidated();
}
