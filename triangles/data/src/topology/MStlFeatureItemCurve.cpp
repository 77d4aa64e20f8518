/*
 * Makes border contours and borders usable as curves and curve sets in the feature tree, by
 * joining each with the feature item base. The curve's editing methods invalidate the mesh's curve
 * field and then leave the work to the contour base. A curve set holds its own curve objects:
 * whatever is added is copied, or its points are joined to an open curve already there. Points are
 * matched by identity and not by position, so joining works only within one mesh.
 */
#include "triangles/data/topology/MStlFeatureItemCurve.h"

#include "mesh/VectorMath.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cmath>
#include <string>

MStlFeatureItemCurve::MStlFeatureItemCurve(MStlBase* mesh)
    : MStlFeatureItem(mesh), MStlSurfaceBorderContour(mesh)
{
}

MStlFeatureItemCurve::~MStlFeatureItemCurve()
{
    _Mark();
}

char const* MStlFeatureItemCurve::GetName() const
{
    return HasOwnName() ? _GetOwnName() : "Curve";
}

// Each override that changes points or closure calls this before the base method, so a new one has
// to do the same or the mesh keeps treating its curve data as current.
void MStlFeatureItemCurve::_Mark() const
{
    if (MStlBase* mesh = MStlFeatureItem::GetStl())
        mesh->InvalidateField(MStlValidity::Curves);
}

MStlFeatureItemCurve& MStlFeatureItemCurve::operator=(MStlFeatureItemCurve const& source)
{
    if (this == &source)
        return *this;
    MStlSurfaceBorderContour::operator=(source);
    std::string const name = source.GetName();
    SetName(name.c_str());
    return *this;
}

// A plain contour has no name to give, so the curve's present name stays.
MStlFeatureItemCurve& MStlFeatureItemCurve::operator=(MStlSurfaceBorderContour const& source)
{
    MStlSurfaceBorderContour::operator=(source);
    return *this;
}

MStlFeatureItemCurveSet* MStlFeatureItemCurve::GetParentCurveSet() const
{
    // The cast gives null both for a curve without a border and for one whose border is not a
    // curve set.
    return dynamic_cast<MStlFeatureItemCurveSet*>(GetBorder());
}

// Creates a sibling next to this curve: in its curve set if it has one, otherwise in its parent
// feature. The result is null if it has neither, or if the feature accepts no curves.
MStlFeatureItemCurve* MStlFeatureItemCurve::AddNewCurveToParent()
{
    if (MStlFeatureItemCurveSet* set = GetParentCurveSet())
        return static_cast<MStlFeatureItemCurve*>(set->AddContour(nullptr));
    return GetParentFeature() != nullptr ? GetParentFeature()->AddNewCurve() : nullptr;
}

void MStlFeatureItemCurve::RemovePoint(MStlSurfaceBorderPoint* point, bool release)
{
    _Mark();
    MStlSurfaceBorderContour::RemovePoint(point, release);
}

void MStlFeatureItemCurve::InvertPointOrder()
{
    _Mark();
    MStlSurfaceBorderContour::InvertPointOrder();
}

void MStlFeatureItemCurve::Clear()
{
    _Mark();
    MStlSurfaceBorderContour::Clear();
}

void MStlFeatureItemCurve::SetIsClosed(bool closed)
{
    _Mark();
    MStlSurfaceBorderContour::SetIsClosed(closed);
}

MStlSurfaceBorderPoint* MStlFeatureItemCurve::_CreatePoint(MStlPoint* point)
{
    _Mark();
    return MStlSurfaceBorderContour::_CreatePoint(point);
}

void MStlFeatureItemCurve::_InsertAfter(MStlSurfaceBorderPoint* point, MStlSurfaceBorderPoint* after)
{
    _Mark();
    MStlSurfaceBorderContour::_InsertAfter(point, after);
}

void MStlFeatureItemCurve::_InsertAtEnd(MStlSurfaceBorderPoint* point)
{
    _Mark();
    MStlSurfaceBorderContour::_InsertAtEnd(point);
}

MStlSurfaceBorderPoint* MStlFeatureItemCurve::_RemoveFirstPoint()
{
    _Mark();
    return MStlSurfaceBorderContour::_RemoveFirstPoint();
}

namespace
{
// The result must have unit length, because the caller reads the dot product of two such vectors
// as the cosine of the angle between them.
void UnitDirection(MStlPoint const* from, MStlPoint const* to, double v[3])
{
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    v[0] = (to->GetX() - from->GetX()) / f;
    v[1] = (to->GetY() - from->GetY()) / f;
    v[2] = (to->GetZ() - from->GetZ()) / f;
    NormaliseByLargestComponent(v);
}
} // namespace

void MStlFeatureItemCurve::ComputeBreakpointInfo()
{
    unsigned long const n = GetNumPoints();
    if (n == 0)
        return;
    MStlSurfaceBorderPoint* p = GetFirstPoint();
    // The loop counts points instead of looking for a null end, so it stops after one pass on a
    // closed curve as well.
    for (unsigned long i = 0; i < n; ++i, p = p->GetNext())
    {
        // The ends of an open curve lack a neighbour on one side, so no angle can be measured
        // there and they are set as breakpoints outright.
        if (!IsClosed() && (i == 0 || i + 1 == n))
        {
            p->SetStoredBreakpoint(true);
            continue;
        }
        MStlSurfaceBorderPoint* a = p->GetPrevious();
        // A change of this flag between two neighbouring points makes a breakpoint whatever the
        // angle is.
        if (a->IsEdgeOfTriangle() != p->IsEdgeOfTriangle())
        {
            p->SetStoredBreakpoint(true);
            continue;
        }
        double u[3], v[3];
        UnitDirection(a->GetStlPoint(), p->GetStlPoint(), u);
        UnitDirection(p->GetStlPoint(), p->GetNext()->GetStlPoint(), v);
        // A sharper turn has a smaller cosine. With a limit of 0.5, a right angle (0) is a
        // breakpoint, while a turn of 30 degrees (about 0.87) and a straight run (1) are not.
        p->SetStoredBreakpoint(MStlSurfaceBorderPoint::GetCosineBreakPointAngle() >
                               u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
    }
}

MStlFeatureItemCurveSet::MStlFeatureItemCurveSet(MStlBase* mesh)
    : MStlFeatureItem(mesh), MStlSurfaceBorder(mesh)
{
    GetValidityBit().SetValidated();
}

MStlFeatureItemCurveSet::~MStlFeatureItemCurveSet()
{
    ClearBorder();
    if (MStlBase* mesh = MStlFeatureItem::GetStl())
        mesh->InvalidateField(MStlValidity::Curves);
}

char const* MStlFeatureItemCurveSet::GetName() const
{
    return HasOwnName() ? _GetOwnName() : "Curve Set";
}

// Copies the contour into a new curve, so the caller keeps the one it passed in; null gives an
// empty curve. This is what ensures that contours added here are MStlFeatureItemCurve objects,
// which the static casts in this class rely on.
MStlSurfaceBorderContour* MStlFeatureItemCurveSet::AddContour(MStlSurfaceBorderContour* contour)
{
    auto* curve = new MStlFeatureItemCurve(MStlFeatureItem::GetStl());
    if (contour != nullptr)
    {
        *curve = *contour;
        // A contour that comes from a surface's border passes on that surface's parent feature.
        if (contour->GetBorder() != nullptr && contour->GetBorder()->GetSurface() != nullptr)
            curve->_SetParentFeature(contour->GetBorder()->GetSurface()->GetParentFeature());
    }
    // The base class must be named here, since a plain AddContour would call this method again
    // without end.
    MStlSurfaceBorder::AddContour(curve);
    return curve;
}

MStlFeatureItemCurve* MStlFeatureItemCurveSet::AddCurve(MStlFeatureItemCurve* curve)
{
    // The returned curve is the copy held by the set, not the argument.
    return static_cast<MStlFeatureItemCurve*>(AddContour(curve));
}

MStlFeatureItemCurveSet& MStlFeatureItemCurveSet::operator=(MStlFeatureItemCurveSet const& source)
{
    if (this == &source)
        return *this;
    MStlSurfaceBorder::operator=(source);
    // Names are carried over separately, pairing the contours of both sets by position and
    // stopping at the end of the shorter one.
    auto* mine = GetFirstContour();
    for (auto const* theirs = source.GetFirstContour(); theirs != nullptr && mine != nullptr;
         theirs = theirs->GetNextContour(), mine = mine->GetNextContour())
        if (auto const* named = dynamic_cast<MStlFeatureItemCurve const*>(theirs))
        {
            std::string const name = named->GetName();
            static_cast<MStlFeatureItemCurve*>(mine)->SetName(name.c_str());
        }
    std::string const name = source.GetName();
    SetName(name.c_str());
    return *this;
}

namespace
{
// Appends (or prepends) the mesh points to the curve until one of them reaches its other end, which
// closes it. Returns the index of that point in `points` (the rest starts there), or points.size().
std::size_t TakeOver(MStlFeatureItemCurve* target, std::vector<MStlPoint*> const& points, bool atFront)
{
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // This is the end that does not grow. With target P1 P2 P3 and points P4 P1 P5, P4 is
        // appended, P1 closes the curve without being added twice, and the result is 1.
        MStlPoint* other =
            atFront ? target->GetLastPoint()->GetStlPoint() : target->GetFirstPoint()->GetStlPoint();
        if (points[i] == other)
        {
            target->SetIsClosed(true);
            return i;
        }
        if (atFront)
            target->InsertPointAtFront(points[i]);
        else
            target->InsertPointAtEnd(points[i]);
    }
    return points.size();
}
} // namespace

// Joins a curve to the first open curve in the set that shares an end point with it, or adds it as
// a new one. Without reversed, only joins that keep the direction of both curves are allowed. The
// curve passed in is not changed.
void MStlFeatureItemCurveSet::ConcatenateCurve(MStlFeatureItemCurve* curve, bool reversed)
{
    if (curve == nullptr || curve->MStlFeatureItem::GetStl() != MStlFeatureItem::GetStl() ||
        curve->GetParentCurveSet() == this || curve->GetNumPoints() == 0)
        return;
    // A closed curve has no free end to join, so it is copied in as it is.
    if (curve->IsClosed())
    {
        AddContour(curve);
        return;
    }
    std::vector<MStlPoint*> points;
    MStlSurfaceBorderPoint const* p = curve->GetFirstPoint();
    for (unsigned long i = 0; i < curve->GetNumPoints(); ++i, p = p->GetNext())
        points.push_back(p->GetStlPoint());
    // A joined curve that closes leaves the rest of the points (from the point that closed it on) to be
    // joined again as a curve of its own; every round takes at least one point, so this ends.
    for (bool whole = true; points.size() >= 2; whole = false)
    {
        // Both lists leave out the point shared with the target, so it does not appear twice. For
        // points A B C, forward is B C and backward is B A.
        std::vector<MStlPoint*> const forward(points.begin() + 1, points.end());
        std::vector<MStlPoint*> const backward(points.rbegin() + 1, points.rend());
        MStlFeatureItemCurve* target = nullptr;
        std::vector<MStlPoint*> const* taken = nullptr;
        bool atFront = false;
        for (auto* c = GetFirstContour(); c != nullptr && target == nullptr; c = c->GetNextContour())
        {
            auto* candidate = static_cast<MStlFeatureItemCurve*>(c);
            if (candidate->IsClosed() || candidate->GetNumPoints() == 0)
                continue;
            MStlPoint* first = candidate->GetFirstPoint()->GetStlPoint();
            MStlPoint* last = candidate->GetLastPoint()->GetStlPoint();
            // With points A B C, a target ending in A continues with B C. A target C D gets B and
            // then A put in front, giving A B C D. The two reversed cases join end to end or start
            // to start, so X C becomes X C B A.
            if (last == points.front())
                target = candidate, taken = &forward, atFront = false;
            else if (first == points.back())
                target = candidate, taken = &backward, atFront = true;
            else if (reversed && last == points.back())
                target = candidate, taken = &backward, atFront = false;
            else if (reversed && first == points.front())
                target = candidate, taken = &forward, atFront = true;
        }
        if (target == nullptr)
        {
            // In the first round nothing has been joined yet, so the curve is copied whole. Later
            // only the leftover points remain, and they form a new open curve.
            if (whole)
                AddContour(curve);
            else
            {
                MStlSurfaceBorderContour* rest = AddContour(nullptr);
                for (MStlPoint* point : points)
                    rest->InsertPointAtEnd(point);
                rest->SetIsClosed(false);
            }
            return;
        }
        std::size_t const stop = TakeOver(target, *taken, atFront);
        std::vector<MStlPoint*> rest(taken->begin() + static_cast<long>(std::min(stop, taken->size())),
                                     taken->end());
        // What is left of the backward list is turned round again to restore the original
        // direction. For A B C D, backward is C B A; if B closes the target, B A is left and
        // becomes A B.
        if (taken == &backward)
            std::reverse(rest.begin(), rest.end());
        points = std::move(rest);
    }
}

void MStlFeatureItemCurveSet::ConcatenateCurve(MStlFeatureItemCurveSet* set, bool reversed)
{
    // A set is not joined to itself, as the loop would then walk the same contours that it is
    // changing.
    if (set == nullptr || set == this)
        return;
    for (auto* c = set->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        ConcatenateCurve(static_cast<MStlFeatureItemCurve*>(c), reversed);
}
