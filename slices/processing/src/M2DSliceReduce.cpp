/*
 * Thins out contour points that barely bend the outline, and scales slice geometry about a centre.
 * The layer reduction runs ReduceContour on each contour and can then delete closed ones left
 * without an area. ReduceContour works on a per-thread scratch record that mirrors the contour's
 * ring as index links. The Rescale overloads all go through ScaleCoordinate, and the one for a
 * whole slice covers border, vectors, points and areas in turn.
 */
#include "slices/processing/M2DSliceReduce.h"

#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The ring of one contour while it is reduced: the points, the accumulated deviation of each and the
// links of the survivors, kept per thread so that a reduction allocates nothing once warm.
struct ReduceScratch
{
    std::vector<M2DSliceContourPoint*> points;
    std::vector<double> deviation;
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> prev;
};

ReduceScratch& Scratch()
{
    thread_local ReduceScratch scratch;
    return scratch;
}

bool SamePosition(M2DSliceContourPoint const* a, M2DSliceContourPoint const* b)
{
    return a->x == b->x && a->y == b->y;
}

// The cast drops the fraction towards zero: with centre 0 and factor 0.5, 7 becomes 3 and -7
// becomes -3. Equal inputs give equal results, so end points that coincide before scaling still
// coincide afterwards.
std::int64_t ScaleCoordinate(std::int64_t v, double factor, double centre)
{
    return static_cast<std::int64_t>((static_cast<double>(v) - centre) * factor + centre);
}
} // namespace

// The default is 0.0005 mm cut to whole internal units: 10000 units per mm would give 5, and fewer
// than 2000 would give 0.
M2DSliceUtilities::ReduceParameters::ReduceParameters()
    : tolerance(static_cast<std::int64_t>(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() *
                                          0.0005))
{
}

// Makes one lap in which each point is judged once against its surviving neighbours Q and N. With
// tolerance 5, Q (0,0), P (50,3) and N (100,0) give d = 3, so P goes and Q is charged 3. If the
// next point lies 2 off its new line, 3 + 2 is not below 5 and it stays. The comparisons are
// strict, so tolerance 0 removes only coincident points.
bool M2DSliceUtilities::ReduceContour(M2DSliceContour& contour, ReduceParameters const& parameters)
{
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return true;
    double const tolerance = static_cast<double>(parameters.tolerance);
    // Nothing called below reduces again, so the thread's record is free here.
    ReduceScratch& r = Scratch();
    r.points.resize(n);
    // The deviations add up, so they must restart at zero; the other three arrays are fully
    // overwritten by the loop below.
    r.deviation.assign(n, 0.0);
    r.next.resize(n);
    r.prev.resize(n);
    M2DSliceContourPoint* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < n; ++i, p = p->next)
    {
        r.points[i] = p;
        r.next[i] = static_cast<std::uint32_t>(i + 1 == n ? 0 : i + 1);
        r.prev[i] = static_cast<std::uint32_t>(i == 0 ? n - 1 : i - 1);
    }
    bool const closed = contour.IsClosed();
    std::uint32_t current = 0;
    // Stopping below three points means that the lap never leaves fewer than two.
    for (std::uint64_t step = 0; step < n && contour.GetNumPoints() >= 3; ++step)
    {
        std::uint32_t const q = r.prev[current];
        std::uint32_t const nx = r.next[current];
        M2DSliceContourPoint* P = r.points[current];
        M2DSliceContourPoint const* Q = r.points[q];
        M2DSliceContourPoint const* N = r.points[nx];
        bool remove = false;
        // The two ends of an open contour are fixed, even where a neighbour lies on the same spot.
        if (!closed && (P == contour.GetFirstPoint() || P == contour.GetLastPoint()))
            remove = false;
        else if (SamePosition(P, Q) || SamePosition(P, N))
            remove = true;
        else
        {
            double const lx = static_cast<double>(N->x - Q->x);
            double const ly = static_cast<double>(N->y - Q->y);
            double const length = std::sqrt(lx * lx + ly * ly);
            // Q and N can coincide at the foot of a spike; P is then kept and nothing is divided
            // by zero.
            if (length != 0.0)
            {
                double const ux = lx / length;
                double const uy = ly / length;
                double const px = static_cast<double>(P->x - Q->x);
                double const py = static_cast<double>(P->y - Q->y);
                double const t = ux * px + uy * py;
                // P must project strictly between Q and N. With Q (0,0), P (100,1) and N (50,0), t
                // is about 100 against a length of 50, so the turning point survives although it
                // lies close to the line.
                if (0.0 < t && t < length)
                {
                    double const d = std::fabs(ux * py - uy * px);
                    // The current point carries a deviation of its own only at the end of the lap,
                    // when removals at the start were charged to the last point.
                    if (d < tolerance && std::max(r.deviation[q], r.deviation[current]) + d < tolerance)
                    {
                        remove = true;
                        r.deviation[q] += d;
                    }
                }
            }
        }
        if (remove)
        {
            // The index links are closed around P along with the contour, so later steps never
            // reach the removed point again.
            r.next[q] = nx;
            r.prev[nx] = q;
            contour.RemovePoint(P);
        }
        current = nx;
    }
    if (n > (std::uint64_t(1) << 20))
        r = ReduceScratch(); // a huge contour gives its memory back
    return true;
}

bool M2DSliceUtilities::ReduceContourLayer(M2DSliceContourLayer& layer, ReduceParameters const& parameters)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr;)
    {
        // The successor is read first because the contour may be deleted below.
        M2DSliceContour* next = c->GetNextContour();
        ReduceContour(*c, parameters);
        if (parameters.removeDegenerateContours && c->IsClosed() && c->GetNumPoints() <= 2)
        {
            layer.UnlinkContour(c);
            delete c;
        }
        c = next;
    }
    return true;
}

bool M2DSliceUtilities::ReduceContourLayer(M2DSliceContourLayer& layer)
{
    return ReduceContourLayer(layer, ReduceParameters());
}

void M2DSliceUtilities::Rescale(M2DSliceContourLayer& layer, ScaleParameters const& s)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            p->x = ScaleCoordinate(p->x, s.xFactor, s.centreX);
            p->y = ScaleCoordinate(p->y, s.yFactor, s.centreY);
        }
    }
}

void M2DSliceUtilities::Rescale(M2DSliceVectorLayer& layer, ScaleParameters const& s)
{
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        for (M2DSliceVector& v : *b)
        {
            v.x1 = ScaleCoordinate(v.x1, s.xFactor, s.centreX);
            v.y1 = ScaleCoordinate(v.y1, s.yFactor, s.centreY);
            v.x2 = ScaleCoordinate(v.x2, s.xFactor, s.centreX);
            v.y2 = ScaleCoordinate(v.y2, s.yFactor, s.centreY);
        }
}

void M2DSliceUtilities::Rescale(M2DSlicePointLayer& layer, ScaleParameters const& s)
{
    for (M2DSlicePointBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        for (unsigned long i = 0; i < b->size(); ++i)
        {
            M2DSlicePoint& p = (*b)[i];
            p.x = ScaleCoordinate(p.x, s.xFactor, s.centreX);
            p.y = ScaleCoordinate(p.y, s.yFactor, s.centreY);
        }
}

// Each block ends the life of one update object before the next is requested. The XY area is
// invalidated last, once all four components have their new coordinates.
void M2DSliceUtilities::Rescale(M2DSlice& slice, ScaleParameters const& parameters)
{
    {
        M2DSliceComponentContoursUpdate border = slice.GetBorderUpdate();
        Rescale(*border, parameters);
    }
    {
        M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
        Rescale(*vectors, parameters);
    }
    {
        M2DSliceComponentPointsUpdate points = slice.GetPointsUpdate();
        Rescale(*points, parameters);
    }
    {
        M2DSliceComponentContoursUpdate areas = slice.GetAreasUpdate();
        Rescale(*areas, parameters);
    }
    slice.InvalidateXYArea();
}
