/*
 * Grows a region of connected triangles around a seed for as long as they fit one plane, and
 * reports that plane or unmarks the region. The plane is a least-squares fit that follows the
 * region: CurrentPointIsExpandable tries a refit with the candidate point, and AddPoint commits it
 * once the step is really taken. When the point list reaches _refitLimit the plane is frozen and
 * candidates are tested against it as it stands. GrowFlat holds the order of calls that both entry
 * points share.
 */
#include "triangles/data/editing/MStlFlatRegion.h"

#include "editing/MStlLeastSquarePlane.h"
#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

MStlLeastSquarePlane::MStlLeastSquarePlane(double tolerance, double minimumCosine)
    : _tolerance(tolerance), _minimumCosine(minimumCosine)
{
}

// The value is signed, positive on the side the normal points to, so its meaning depends on
// OrientAlong having chosen that side.
double MStlLeastSquarePlane::Above(MMPlaneEq<double> const& plane, MStlPoint const* p)
{
    return plane.A() * static_cast<double>(p->GetX()) + plane.B() * static_cast<double>(p->GetY()) +
           plane.C() * static_cast<double>(p->GetZ()) + plane.D();
}

double MStlLeastSquarePlane::Along(MMPlaneEq<double> const& plane, MStlTriangle const& t)
{
    float const* n = t.GetNormal();
    return plane.A() * n[0] + plane.B() * n[1] + plane.C() * n[2];
}

// A fitted plane may come out facing either way. Negating all four values keeps the same plane:
// with triangle normal (0, 0, 1), plane (0, 0, -1, 5) becomes (0, 0, 1, -5), and a point at z = 7
// goes from -2 to 2.
void MStlLeastSquarePlane::OrientAlong(MStlTriangle const& triangle)
{
    if (Along(_plane, triangle) < 0.0)
        _plane.Set(-_plane.A(), -_plane.B(), -_plane.C(), -_plane.D());
}

// The base call runs first and passes the corners through AddPoint. Init comes after it, so the
// fit starts from exactly these three corners.
void MStlLeastSquarePlane::StartWithTriangle(MStlTriangle* triangle)
{
    MStlGrowBorderWithIntersectionTest::StartWithTriangle(triangle);
    _fit.Init();
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint const* p = triangle->GetPoint(k);
        _fit.AddPoint(static_cast<double>(p->GetX()), static_cast<double>(p->GetY()),
                      static_cast<double>(p->GetZ()));
    }
    _fit.Calculate();
    _plane = _fit.GetPlane();
}

void MStlLeastSquarePlane::GrowFromTriangle(MStlTriangle* triangle)
{
    if (triangle == nullptr)
        return;
    // The projection has to be chosen first, because StartWithTriangle already projects the
    // corners as it inserts them.
    GetProjector().SELECT_SUITED_PROJECTION(triangle);
    StartWithTriangle(triangle);
    OrientAlong(*triangle);
    Grow();
}

// Calls the test of MStlGrowBorder directly, so the angle and crossing tests of the class in
// between take no part. Only a new point below the refit limit moves the plane; other steps are
// judged by the current one.
bool MStlLeastSquarePlane::CurrentPointIsExpandable()
{
    _trialReady = false;
    if (!MStlGrowBorder::CurrentPointIsExpandable())
        return false;
    MStlPoint const* x = _expansionPoint;
    MStlTriangle const& t = *_expansionTriangle;
    if (_expansionType != eExpandNewPoint || GetPointList().size() >= _refitLimit)
        return !(Above(_plane, x) > _tolerance) && !(Along(_plane, t) < _minimumCosine);
    _trialFit = _fit;
    _trialFit.AddPoint(static_cast<double>(x->GetX()), static_cast<double>(x->GetY()),
                       static_cast<double>(x->GetZ()));
    _trialFit.Calculate();
    _trialPlane = _trialFit.GetPlane();
    // The refit can flip its normal, so it is turned back to the side of the current plane before
    // signed values are compared.
    if (_trialPlane.A() * _plane.A() + _trialPlane.B() * _plane.B() + _trialPlane.C() * _plane.C() < 0.0)
        _trialPlane.Set(-_trialPlane.A(), -_trialPlane.B(), -_trialPlane.C(), -_trialPlane.D());
    if (Above(_trialPlane, x) > _tolerance || Along(_trialPlane, t) < _minimumCosine)
        return false;
    // Moving the plane can push out points and triangles accepted earlier, so all collected ones
    // are tested again. This relies on SetMode having switched both lists on.
    for (MStlPoint const* p : GetPointList())
        if (Above(_trialPlane, p) > _tolerance)
            return false;
    for (DLIST_ELEMENT<MStlTriangle> const* e : GetTriangleList())
        if (Along(_trialPlane, e->element) < _minimumCosine)
            return false;
    _trialReady = true;
    return true;
}

// Commits the trial only for the point it was made for. The size is checked before the base call,
// which may lengthen the list: at one below the limit, the reverse order would lose the last
// refit.
void MStlLeastSquarePlane::AddPoint(MStlPoint* point)
{
    if (_trialReady && _expansionType == eExpandNewPoint && point == _expansionPoint &&
        GetPointList().size() < _refitLimit)
    {
        _fit = _trialFit;
        _plane = _trialPlane;
        _trialReady = false;
    }
    MStlGrowBorderWithIntersectionTest::AddPoint(point);
}

// Left empty so that a point keeps its count after leaving the border. It then never looks new
// again, and does not enter the point list or the fit a second time.
void MStlLeastSquarePlane::RemovePoint(MStlPoint*) {}

void MStlLeastSquarePlane::AddTriangleElement(DLIST_ELEMENT<MStlTriangle>* element)
{
    MStlGrowBorder::AddTriangleElement(element);
}

namespace
{
// Divides D as well, so the plane stays in place: (0, 0, 2, -10) becomes (0, 0, 1, -5). A zero
// normal is returned unchanged to avoid dividing by zero.
MMPlaneEq<double> Unit(MMPlaneEq<double> const& plane)
{
    double const l = std::sqrt(plane.A() * plane.A() + plane.B() * plane.B() + plane.C() * plane.C());
    if (l == 0.0)
        return plane;
    return MMPlaneEq<double>(plane.A() / l, plane.B() / l, plane.C() / l, plane.D() / l);
}

// Steps 1 to 3 of both entry points: reset, set up, grow from the seed.
void GrowFlat(MStlLeastSquarePlane& grower, MStlBase* mesh, MStlTriangle* seed, unsigned char testLevel)
{
    // Growth skips triangles with a status other than 0, so marks left by an earlier run would
    // block it.
    mesh->InitStatusOfPointAndTriangles(0, 0);
    grower.SetGrowStl(mesh);
    grower.testLevel = testLevel;
    grower.GetProjector().SELECT_SUITED_PROJECTION(seed);
    grower.StartWithTriangle(seed);
    grower.OrientAlong(*seed);
    grower.Grow();
}
} // namespace

// Without a mesh or seed the result is the all-zero plane, which a caller can recognise by its
// missing normal. The seed itself is taken without a visibility test.
MMPlaneEq<double> ZOEK_VLAK(MStlBase* mesh, MStlTriangle* seed, long tolerance, float minimumCosine,
                            unsigned char testLevel, bool markTriangles, bool includeHidden)
{
    if (mesh == nullptr)
        return MMPlaneEq<double>(0.0, 0.0, 0.0, 0.0);
    if (seed == nullptr)
    {
        // The statuses are reset whether or not there is a region to grow.
        mesh->InitStatusOfPointAndTriangles(0, 0);
        return MMPlaneEq<double>(0.0, 0.0, 0.0, 0.0);
    }
    MStlLeastSquarePlane grower(static_cast<double>(tolerance), static_cast<double>(minimumCosine));
    grower.SetMode(true, true, false, markTriangles);
    grower.SetIncludeHidden(includeHidden);
    GrowFlat(grower, mesh, seed, testLevel);
    return Unit(grower.GetPlane());
}

void DEMARKEER_VLAK(MStlBase* mesh, MStlTriangle* seed, long tolerance, float minimumCosine,
                    unsigned char testLevel)
{
    if (mesh == nullptr || seed == nullptr || !seed->IsMarked())
        return;
    MStlLeastSquarePlane grower(static_cast<double>(tolerance), static_cast<double>(minimumCosine));
    // Growth stays among marked triangles here, hidden ones included. Unmarking uses the collected
    // triangle list, so that list has to be switched on.
    grower.SetMode(true, true, true, false);
    grower.SetIncludeHidden(true);
    GrowFlat(grower, mesh, seed, testLevel);
    for (DLIST_ELEMENT<MStlTriangle>* e : grower.GetTriangleList())
        e->element.Unmark();
}

// The result is a cosine only if both normals have unit length, as the plane returned by ZOEK_VLAK
// has unless it is all zero.
double CosAngle(MMPlaneEq<double>& plane, MStlTriangle* triangle)
{
    float const* n = triangle->GetNormal();
    return plane.A() * n[0] + plane.B() * n[1] + plane.C() * n[2];
}
