/*
 * Joins the open contours of a layer in place and closes those whose ends come to meet. The outer
 * loop picks a contour to grow and the inner one tries the contours after it in the list. A
 * contour that fits gives its points to the growing one and is deleted from the layer.
 */
#include "am/sliceablesqrx/ConnectOpenContours.h"

#include "slices/slicedata/M2DSliceLayers.h"

namespace TrevAM
{

namespace
{
// Exact equality without a tolerance: ends that differ by one unit stay apart.
bool SamePoint(M2DSliceContourPoint const* a, M2DSliceContourPoint const* b)
{
    return a->x == b->x && a->y == b->y;
}

// Closes c when its end points coincide; true when it is closed afterwards.
bool CloseWhenEndsMeet(M2DSliceContour& c)
{
    if (c.GetNumPoints() > 0 && SamePoint(c.GetFirstPoint(), c.GetLastPoint()))
    {
        // A closed contour does not repeat its start: the open run A, B, C, A becomes the closed
        // A, B, C.
        c.RemovePoint(c.GetLastPoint());
        c.SetClosed(true);
    }
    return c.IsClosed();
}

void AppendAfterLast(M2DSliceContour& c, M2DSliceContour& d)
{
    // The shared point leaves d first, or it would stand twice: c = A, B and d = B, C give A, B,
    // C.
    d.RemovePoint(d.GetFirstPoint());
    M2DSliceContourPoint const* q = d.GetFirstPoint();
    for (std::uint64_t i = 0, n = d.GetNumPoints(); i < n; ++i, q = q->next)
        c.AppendCopy(*q);
}

void InsertBeforeFirst(M2DSliceContour& c, M2DSliceContour& d)
{
    d.RemovePoint(d.GetLastPoint());
    c.InsertAtFront(&d, false);
}
} // namespace

void ConnectOpenContours(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (c->IsClosed() || CloseWhenEndsMeet(*c))
            continue;
        M2DSliceContour* d = c->GetNextContour();
        while (d != nullptr && !c->IsClosed())
        {
            // Read before the join, since d may be deleted below.
            M2DSliceContour* const next = d->GetNextContour();
            if (!d->IsClosed() && d->GetNumPoints() > 0 && c->GetNumPoints() > 0)
            {
                bool joined = false;
                // Directions are kept: an end is matched only with a start, so two contours that
                // share their first points are not joined.
                if (SamePoint(d->GetFirstPoint(), c->GetLastPoint()))
                    AppendAfterLast(*c, *d), joined = true;
                else if (SamePoint(d->GetLastPoint(), c->GetFirstPoint()))
                    InsertBeforeFirst(*c, *d), joined = true;
                if (joined)
                {
                    CloseWhenEndsMeet(*c);
                    layer.DeleteContour(d);
                }
            }
            d = next;
        }
    }
}

} // namespace TrevAM
