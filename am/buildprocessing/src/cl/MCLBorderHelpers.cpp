/*
 * Works on the contours of border layers: thinning out points, transforming, copying, feeding them
 * to a boolean engine and dropping short ones. The helpers keep no state between calls. They read
 * a contour's points as a ring, in which the last point leads on to the first.
 */
#include "am/buildprocessing/cl/MCLBorderHelpers.h"

#include "common/shared/MUnit.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/boolean/M2dBoolean.h"

#include <cmath>
#include <vector>

void _ReduceBorderContour(M2DSliceContour& contour)
{
    double const tolerance = double(MUnit::GetIE()) * 0.0005;
    std::uint64_t const steps = contour.GetNumPoints();
    M2DSliceContourPoint* p = contour.GetFirstPoint();
    // The step count is fixed beforehand, so each original point is looked at once although points
    // vanish on the way. At least three points are left, enough for an area.
    for (std::uint64_t i = 0; i < steps && contour.GetNumPoints() > 3; ++i)
    {
        M2DSliceContourPoint* r = p->prev;
        M2DSliceContourPoint* q = p->next;
        double const dx = double(q->x) - double(r->x);
        double const dy = double(q->y) - double(r->y);
        double const length = std::sqrt(dx * dx + dy * dy);
        // If both neighbours coincide there is no chord to measure against, and dividing by its
        // length would fail.
        if (length > 0)
        {
            double const px = double(p->x) - double(r->x);
            double const py = double(p->y) - double(r->y);
            double const t = (px * dx + py * dy) / length;
            double const d = std::fabs(px * dy - py * dx) / length;
            // `t` is the position along the chord and `d` the distance from it. Between (0,0) and
            // (100,0) the point (50,0) gives t 50 and d 0 and goes. The point (150,0) gives t 150,
            // a spike beyond the chord, and stays.
            if (t > 0 && t < length && d < tolerance)
                contour.RemovePoint(p);
        }
        p = q;
    }
}

void _ReduceBorder(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        _ReduceBorderContour(*c);
}

void _TransformBorder(M2DSliceContourLayer& layer, MMTransformMatrix const& matrix, bool inverse)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            // Both old coordinates are read first, because the new y also depends on the old x.
            double const x = double(p->x), y = double(p->y);
            double const nx = inverse ? matrix.InverseTransformX(x, y, 0, false) : matrix.TransformX(x, y, 0, false);
            double const ny = inverse ? matrix.InverseTransformY(x, y, 0, false) : matrix.TransformY(x, y, 0, false);
            p->x = static_cast<std::int64_t>(nx);
            p->y = static_cast<std::int64_t>(ny);
        }
    }
}

bool _AddToBoolean(M2DSliceContourLayer const& layer, M2dBoolean& engine)
{
    // False means there were no contours at all; contours too short to give an edge still yield
    // true.
    if (layer.GetNumContours() == 0)
        return false;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::uint64_t const n = c->GetNumPoints();
        if (n < 2)
            continue;
        // Two points form a single line. Walking them as a ring would add the same edge again on
        // the way back.
        bool const segment = n == 2;
        std::uint64_t const edges = segment ? 1 : n;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < edges; ++i, p = p->next)
        {
            M2dGraphPoint* from = engine.AddPoint(static_cast<long>(p->x), static_cast<long>(p->y));
            M2dGraphPoint* to = engine.AddPoint(static_cast<long>(p->next->x), static_cast<long>(p->next->y));
            // An edge whose ends share one graph point has no length and is left out.
            if (from != to)
                engine.GetLines().AddLine(from, to, segment);
        }
    }
    return true;
}

void _Add(M2DSliceContourLayer const& from, M2DSliceContourLayer& to, bool reverse)
{
    for (M2DSliceContour const* c = from.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContour* copy = to.CreateNewContour(c->GetTypeInfo());
        std::uint64_t const n = c->GetNumPoints();
        if (!reverse)
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < n; ++i, p = p->next)
                copy->AppendPoint(p->x, p->y, p->data);
        }
        else if (n > 0)
        {
            M2DSliceContourPoint const* p = c->GetLastPoint();
            for (std::uint64_t i = 0; i < n; ++i, p = p->prev)
                copy->AppendPoint(p->x, p->y, p->data);
        }
        // Walking the points backwards reverses the winding, so the outer flag is flipped to
        // match.
        copy->SetOuter(reverse ? !c->IsOuter() : c->IsOuter());
        copy->SetClosed(true);
        to.AppendContour(copy);
    }
}

// The closing edge counts too, so a contour of the two points (0,0) and (100,0) has length 200.
double _GetLengthOfContour(M2DSliceContour const& contour)
{
    double length = 0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        length += std::hypot(double(p->next->x) - double(p->x), (double(p->next->y) - double(p->y)));
    return length;
}

void _FilterOnLength(M2DSliceContourLayer& layer, double minLength)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr;)
    {
        // The successor is fetched first because DeleteContour may take `c` away. A contour of
        // exactly minLength is kept.
        M2DSliceContour* next = c->GetNextContour();
        if (_GetLengthOfContour(*c) < minLength)
            layer.DeleteContour(c);
        c = next;
    }
}
