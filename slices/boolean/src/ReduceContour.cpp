#include <cfloat>
#include <cmath>

#include "common/shared/MInternalUnits.h"
#include "slices/boolean/AUBoolean.h"

namespace
{
bool SamePos(const MLongBorderPoint* a, const MLongBorderPoint* b)
{
    return a->x == b->x && a->y == b->y;
}
} // namespace

bool AU::ReduceContour(MLongBorderContour& c, long maxLength)
{
    const double tol = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.0005;
    const double L = maxLength == -1 ? DBL_MAX : double(maxLength);
    const uint64_t positions = c.GetNumPoints();
    MLongBorderPoint* pending = nullptr;
    MLongBorderPoint* C = c.GetFirstPoint();
    auto removePoint = [&](MLongBorderPoint* p) {
        if (p == pending)
            pending = nullptr;
        c.RemovePoint(p);
    };
    for (uint64_t i = 0; i < positions && C;)
    {
        if (c.GetNumPoints() < 3)
            break;
        MLongBorderPoint* A = C->prev;
        MLongBorderPoint* B = C->next;
        if (!c.IsClosed() && (C == c.GetFirstPoint() || C == c.GetLastPoint()))
        {
            C = B;
            ++i;
            continue;
        }
        if (SamePos(C, A))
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
        if (SamePos(B, A))
        {
            C = B;
            ++i;
            continue;
        }
        const double bx = double(B->x - A->x), by = double(B->y - A->y);
        const double cx = double(C->x - A->x), cy = double(C->y - A->y);
        const double d = std::sqrt(bx * bx + by * by), e = std::sqrt(cx * cx + cy * cy);
        if (d > L && e > L)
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
