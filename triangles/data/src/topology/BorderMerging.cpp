/*
 * Joins open contours whose ends meet, and moves one border's contours into another that way.
 * MergeAtEnd and MergeAtFront both extend their first argument, reversing the second if its
 * direction does not fit, and close a contour passed as both arguments. MergeBorder tries an end
 * join and then a front join for each contour, so one contour can bridge two others.
 */
#include "triangles/data/topology/M3dBorderClipping.h"

#include <cmath>
#include <memory>

namespace
{
template <class T, class V> using Point = M3dBorderPoint3d<T, V>;
template <class T, class V> using Contour = M3dBorderContour3d<T, V>;

constexpr double kMeetTolerance = 0.003452669770922512;

template <class T, class V> bool Meet(Point<T, V> const& p, Point<T, V> const& q)
{
    // Each axis is tested on its own, so the points may lie further apart than the tolerance in a
    // straight line.
    return std::fabs(static_cast<double>(p.x - q.x)) < kMeetTolerance &&
           std::fabs(static_cast<double>(p.y - q.y)) < kMeetTolerance &&
           std::fabs(static_cast<double>(p.z - q.z)) < kMeetTolerance;
}

template <class T, class V> bool Joinable(Contour<T, V> const& c1, Contour<T, V> const& c2)
{
    // Closed contours have no free ends. Requiring points on both sides lets the callers
    // dereference first and last points.
    return !c1.IsClosed() && !c2.IsClosed() && c1.GetNumPoints() > 0 && c2.GetNumPoints() > 0;
}

// Appends the points of `from` after its first one to `to`, then empties `from`.
template <class T, class V> void AppendRest(Contour<T, V>& to, Contour<T, V>& from)
{
    // The first point duplicates the last one of `to`: A B and B' C become A B C, keeping B.
    from.RemovePoint(from.GetFirstPoint());
    Point<T, V> const* p = from.GetFirstPoint();
    for (std::uint64_t i = 0; i < from.GetNumPoints(); ++i, p = p->next)
        to.AppendCopy(*p);
    from.MakeEmpty();
}
} // namespace

template <class T, class V> bool MergeAtEnd(Contour<T, V>& c1, Contour<T, V>& c2)
{
    if (!Joinable(c1, c2))
        return false;
    Point<T, V> const& end = *c1.GetLastPoint();
    if (Meet(*c2.GetFirstPoint(), end))
    {
        if (&c1 == &c2)
        {
            // A single point always meets itself and must not count as a closed contour. From two
            // points on, the duplicate start goes: A B C A' becomes a closed B C A'.
            if (c1.GetNumPoints() < 2)
                return false;
            c1.RemovePoint(c1.GetFirstPoint());
            c1.SetClosed(true);
        }
        else
            AppendRest(c1, c2);
        return true;
    }
    // Two ends meet, so c2 is turned round first. The same contour is excluded because its last
    // point trivially meets itself.
    if (&c1 != &c2 && Meet(*c2.GetLastPoint(), end))
    {
        c2.Reverse();
        AppendRest(c1, c2);
        return true;
    }
    return false;
}

template <class T, class V> bool MergeAtFront(Contour<T, V>& c1, Contour<T, V>& c2)
{
    if (!Joinable(c1, c2))
        return false;
    Point<T, V> const& start = *c1.GetFirstPoint();
    if (Meet(*c2.GetLastPoint(), start))
    {
        if (&c1 == &c2)
        {
            if (c1.GetNumPoints() < 2)
                return false;
            c1.RemovePoint(c1.GetFirstPoint());
            c1.SetClosed(true);
        }
        else
        {
            // Here c1 gives up its duplicate point and c2's stays, the reverse of MergeAtEnd.
            c1.RemovePoint(c1.GetFirstPoint());
            c1.InsertAtFront(&c2, true);
        }
        return true;
    }
    if (&c1 != &c2 && Meet(*c2.GetFirstPoint(), start))
    {
        c2.Reverse();
        c1.RemovePoint(c1.GetFirstPoint());
        c1.InsertAtFront(&c2, true);
        return true;
    }
    return false;
}

template <class T, class V> void MergeBorder(M3dBorder3d<T, V>& target, M3dBorder3d<T, V>& source)
{
    using C = Contour<T, V>;
    while (C* taken = source.TakeFirstContour())
    {
        // Owned here until it is appended to target or joined into one of target's contours.
        std::unique_ptr<C> owned(taken);
        // From here on c is whichever contour holds the taken points; after an end join that is a
        // contour of target.
        C* c = taken;
        bool joined = false;
        for (C* t = target.GetFirstContour(); t != nullptr; t = t->GetNextContour())
            if (MergeAtEnd(*t, *c))
            {
                owned.reset(); // c's points now end t, which takes c's place
                c = t;
                joined = true;
                break;
            }
        // When h is c itself, this tests whether the grown contour now closes. Otherwise it can
        // bridge: with A-B and C-D in target, a taken B-C first gives A-B-C, then A-B-C-D.
        for (C* h = target.GetFirstContour(); h != nullptr; h = h->GetNextContour())
            if (MergeAtFront(*h, *c))
            {
                if (h != c)
                {
                    // c's points now stand in front of h.
                    if (!owned)
                    {
                        // Without `owned`, c is a contour of target, so it must leave the list
                        // before it is deleted. The break below ends the walk before a removed
                        // link could be followed.
                        target.UnlinkContour(c);
                        delete c;
                    }
                    owned.reset();
                }
                joined = true;
                break;
            }
        if (!joined)
            target.AppendContour(owned.release());
    }
}

template bool MergeAtEnd<float, float>(M3dFloatBorderContour&, M3dFloatBorderContour&);
template bool MergeAtFront<float, float>(M3dFloatBorderContour&, M3dFloatBorderContour&);
template void MergeBorder<float, float>(M3dFloatBorder&, M3dFloatBorder&);
