#pragma once
// The one-pass point reduction behind AU::ReduceContour, written once for every contour of the mesh
// core's border templates (the boolean library's integer contours and the slice contours alike).

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "common/shared/MInternalUnits.h"

namespace AU
{
/// Removes repeated points and points that lie beside their chord closer than 0.0005 mm, in one walk over
/// the points of `c` (a contour with GetFirstPoint, GetLastPoint, GetNumPoints, IsClosed and RemovePoint;
/// its points carry x, y, prev and next). The first and last point of an open contour stay. A point
/// deviating by more than one internal unit is held back while the walk goes on and goes only when a
/// later removal meets it as the previous point, or at the end when at least four points remain.
/// `maxLength` -1 means no length limit: otherwise a point both of whose chords are longer stays.
/// Removed points go back to the contour's pool. Always true.
template <class Contour> bool ReduceContourWalk(Contour& c, long maxLength)
{
    using Point = std::remove_pointer_t<decltype(c.GetFirstPoint())>;
    auto samePos = [](Point const* a, Point const* b) { return a->x == b->x && a->y == b->y; };
    const double tol = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.0005;
    const double L = maxLength == -1 ? DBL_MAX : double(maxLength);
    // A point whose cross product with its chord exceeds twice the tolerance times the chord stays
    // (its deviation is at least about twice the tolerance), which the product tells without the
    // square roots and divisions of the exact test. Up to the distance `farSquared` from the previous
    // point the rounding of either test is far below the tolerance, so both see the point stay.
    const double crossSquaredPerChordSquared = 4 * tol * tol;
    const double farSquared = (tol * 1e12) * (tol * 1e12);
    const std::uint64_t positions = c.GetNumPoints();
    Point* pending = nullptr;
    Point* C = c.GetFirstPoint();
    auto removePoint = [&](Point* p) {
        if (p == pending)
            pending = nullptr;
        c.RemovePoint(p);
    };
    for (std::uint64_t i = 0; i < positions && C;)
    {
        if (c.GetNumPoints() < 3)
            break;
        Point* A = C->prev;
        Point* B = C->next;
        if (!c.IsClosed() && (C == c.GetFirstPoint() || C == c.GetLastPoint()))
        {
            C = B;
            ++i;
            continue;
        }
        if (samePos(C, A))
        {
            if (!c.IsClosed() && A == c.GetFirstPoint())
            {
                // The end point of an open contour stays; its duplicate goes.
                removePoint(C);
                C = B;
                ++i;
            }
            else
                removePoint(A);
            continue;
        }
        if (samePos(B, A))
        {
            C = B;
            ++i;
            continue;
        }
        const double bx = double(B->x - A->x), by = double(B->y - A->y);
        const double cx = double(C->x - A->x), cy = double(C->y - A->y);
        const double chordSquared = bx * bx + by * by, cross = cx * by - cy * bx;
        if (cross * cross > crossSquaredPerChordSquared * chordSquared && cx * cx + cy * cy < farSquared)
        {
            C = B;
            ++i;
            continue;
        }
        const double d = std::sqrt(chordSquared);
        if (d > L && std::sqrt(cx * cx + cy * cy) > L)
        {
            C = B;
            ++i;
            continue;
        }
        const double ux = bx / d, uy = by / d;
        const double p = cx * ux + cy * uy;
        const double h = std::fabs(cx * uy - cy * ux);
        if (!(0 < p && p < d && h < tol))
        {
            C = B;
            ++i;
            continue;
        }
        if (h > 1.0 && !pending)
        {
            pending = C;
            C = B;
            ++i;
            continue;
        }
        if (A == pending)
        {
            removePoint(A);
            continue;
        }
        if (B == pending)
        {
            C = B;
            ++i;
            continue;
        }
        removePoint(C);
        C = B;
        ++i;
    }
    if (c.GetNumPoints() > 3 && pending)
        c.RemovePoint(pending);
    return true;
}
} // namespace AU
