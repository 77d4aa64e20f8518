/*
 * Manages the surfaces of a mesh together with one border object for bad edges, and edits border
 * contours when mesh points are replaced or put between others. Operations on all surfaces first
 * gather them into a local vector. DivideStlInSurfaces splits surfaces by angle, emptying each old
 * one into new regions before it's removed.
 */
#include "triangles/data/topology/MStlSurfaceList.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"

#include <string>

MStlSurfaceList::MStlSurfaceList(MStlBase* mesh)
    : MStlFeature(mesh, true, true, false, false), _badEdges(new MStlSurfaceBorderBadEdges(mesh))
{
}

// _badEdges is owned here and deleted last, so it still exists while the features are cleared.
MStlSurfaceList::~MStlSurfaceList()
{
    ClearFeatureList();
    _badEdges->ClearBorder();
    ClearFeature();
    delete _badEdges;
}

void MStlSurfaceList::ClearSurfaceList()
{
    _badEdges->ClearBorder();
    ClearFeature();
}

// Recalculates only on request, in the Standard hybrid state and with an invalid border; otherwise
// the caller gets the border as it stands.
MStlSurfaceBorder* MStlSurfaceList::GetBorderBadEdges(bool recalculate)
{
    if (recalculate && GetStl()->GetHybrid().GetState() == MStlHybrid::Standard &&
        !_badEdges->GetValidityBit().IsValid())
        _badEdges->Recalculate();
    return _badEdges;
}

bool MStlSurfaceList::CheckTrianglePositions() const
{
    std::vector<MStlSurface*> surfaces;
    _CollectSurfaces(surfaces);
    for (MStlSurface* s : surfaces)
        if (!s->CheckTrianglePositions())
            return false;
    return true;
}

void MStlSurfaceList::ClearAllSurfaceBorders()
{
    std::vector<MStlSurface*> surfaces;
    _CollectSurfaces(surfaces);
    for (MStlSurface* s : surfaces)
        s->ClearBorder();
}

void MStlSurfaceList::CalculateAllSurfaceBorders()
{
    std::vector<MStlSurface*> surfaces;
    _CollectSurfaces(surfaces);
    for (MStlSurface* s : surfaces)
    {
        s->GetBorder().GetValidityBit().IsValid();
        s->GetBorder().Recalculate();
    }
}

void MStlSurfaceList::ReplacePointByPoint(MStlPoint* a, MStlPoint* b, bool dropDegenerate)
{
    if (a == nullptr || b == nullptr || a->GetCurveInfo() == nullptr ||
        a->GetCurveInfo() == b->GetCurveInfo())
        return;
    // Each pass takes one border point off a (moved or removed), so the count bounds the loop.
    for (unsigned int guard = a->GetCurveInfo()->GetCount();
         guard > 0 && a->GetCurveInfo() != nullptr && a->GetCurveInfo()->GetCount() > 0; --guard)
    {
        MStlSurfaceBorderPoint* x = a->GetCurveInfo()->GetPoint(0);
        MStlSurfaceBorderContour* contour = x->GetContour();
        // If a neighbour already lies on b, moving x there would leave two adjacent points on b, a
        // segment of zero length, so x is taken out instead.
        if (dropDegenerate && contour != nullptr &&
            (x->GetNext()->GetStlPoint() == b || x->GetPrevious()->GetStlPoint() == b))
        {
            contour->RemovePoint(x, true);
            continue;
        }
        x->ChangeStlPoint(b);
        // The edge from x and the edge into x both get a new end, so both links are marked
        // invalid.
        x->_SetLinkValid(false);
        if (x->GetPrevious() != nullptr)
            x->GetPrevious()->_SetLinkValid(false);
    }
}

// Both directions are searched, since one border can run from a to b and another from b to a.
// Matches are gathered first so that the curve info isn't walked while contours change.
void MStlSurfaceList::InsertPointBetweenPointsOfCurves(MStlPoint* p, MStlPoint* a, MStlPoint* b)
{
    if (a == nullptr || b == nullptr || a->GetCurveInfo() == nullptr || b->GetCurveInfo() == nullptr ||
        p == a || p == b || a->GetCurveInfo() == b->GetCurveInfo())
        return;
    for (int pass = 0; pass < 2; ++pass)
    {
        MStlPoint* from = pass == 0 ? a : b;
        MStlPoint* to = pass == 0 ? b : a;
        std::vector<MStlSurfaceBorderPoint*> hits;
        for (MStlSurfaceBorderPoint* x : *from->GetCurveInfo())
        {
            MStlSurfaceBorderContour* c = x->GetContour();
            if (x->GetNext() == nullptr || x->GetNext()->GetStlPoint() != to)
                continue;
            // On an open contour the last point starts no edge, so nothing may be inserted after
            // it.
            if (c != nullptr && !c->IsClosed() && x == c->GetLastPoint())
                continue;
            hits.push_back(x);
        }
        for (MStlSurfaceBorderPoint* x : hits)
            x->GetContour()->InsertPoint(p, x, false);
    }
}

// Each region must take at least one triangle out of source, or the inner loop wouldn't end. Old
// surfaces are removed after the outer loop, as removing them earlier could shift the indexes it
// still needs.
void DivideStlInSurfaces(MStlBase* mesh, bool, float angle)
{
    MStlSurfaceList* main = mesh->GetMainFeature();
    unsigned long const n = main->GetNumSurfaces(false);
    std::vector<MStlSurface*> divided;
    for (unsigned long i = 0; i < n; ++i)
    {
        MStlSurface* source = main->GetSurface(i);
        divided.push_back(source);
        std::string const name = source->GetName();
        while (source->GetNumTriangles() > 0)
        {
            MStlSurface* region = main->AddNewSurface(nullptr);
            region->SetName(name.c_str());
            region->CreateBasedOnAngle(source, static_cast<double>(angle));
        }
    }
    for (MStlSurface* s : divided)
        if (s->GetNumTriangles() == 0)
            main->RemoveSurface(s);
}
