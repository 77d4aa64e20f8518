/*
 * Cuts the contours of a border down to the slab between two x planes. ClipBorderInX empties the
 * border, splits each contour into the pieces inside the slab and appends these in order.
 * ClipBorderInFrame does the same along the first axis of a frame, by moving the points into frame
 * coordinates and back again. Contours are walked by point count, and the first point's prev link
 * must lead to the last point.
 */
#include "triangles/data/topology/M3dBorderClipping.h"

#include <memory>
#include <vector>

namespace
{
template <class T, class V> using Point = M3dBorderPoint3d<T, V>;
template <class T, class V> using Contour = M3dBorderContour3d<T, V>;

// -1 below the slab, +1 above it, 0 inside.
template <class T> int Side(T x, T a, T b)
{
    if (x < a)
        return -1;
    if (x > b)
        return 1;
    // Points on either plane count as inside: for a slab from 0 to 10, both x = 0 and x = 10 give
    // 0.
    return 0;
}

// The point where E -> G meets the plane x = bound, interpolated in T from E; (0, 0, 0) when the
// segment is parallel to the plane. Its value is that of the nearer end.
template <class T, class V> Point<T, V> Crossing(Point<T, V> const& e, Point<T, V> const& g, T bound)
{
    Point<T, V> p;
    // Guards the division below. ClipContour passes only segments whose ends lie on different
    // sides, so their x values differ.
    if (g.x == e.x)
        return p;
    const T t = (bound - e.x) / (g.x - e.x);
    p.x = e.x + t * (g.x - e.x);
    p.y = e.y + t * (g.y - e.y);
    p.z = e.z + t * (g.z - e.z);
    // The value is taken over whole, not interpolated. From x = -2 to 6 with the plane at 0, t is
    // 0.25 and E's value is used; a tie at 0.5 also goes to E.
    p.value = t <= T(0.5) ? e.value : g.value;
    return p;
}

template <class T, class V> Point<T, V> Copy(Point<T, V> const& q)
{
    Point<T, V> p;
    p.x = q.x;
    p.y = q.y;
    p.z = q.z;
    p.value = q.value;
    return p;
}

// The pieces of one contour inside the slab, in the order they were started (after the merge at the
// start point of a closed contour).
template <class T, class V>
std::vector<std::unique_ptr<Contour<T, V>>> ClipContour(Contour<T, V> const& contour, T a, T b)
{
    using C = Contour<T, V>;
    std::vector<std::unique_ptr<C>> pieces;
    const auto bound = [a, b](int side) { return side < 0 ? a : b; };
    const auto newPiece = [&pieces]() -> C& {
        pieces.push_back(std::make_unique<C>());
        pieces.back()->SetClosed(false);
        return *pieces.back();
    };
    const std::uint64_t n = contour.GetNumPoints();
    Point<T, V> const* first = contour.GetFirstPoint();
    Point<T, V> const* previous = nullptr;
    // The piece being extended, or null while the walk is outside the slab. When it is null, any
    // previous point is therefore outside.
    C* open = nullptr;
    Point<T, V> const* q = first;
    for (std::uint64_t i = 0; i < n; ++i, previous = q, q = q->next)
    {
        const int sq = Side(q->x, a, b);
        if (sq == 0)
        {
            if (open == nullptr)
            {
                open = &newPiece();
                // A contour that starts inside has no previous point, hence no crossing yet; if it
                // is closed, the closing segment supplies one later.
                if (previous != nullptr)
                    open->AppendCopy(Crossing(*previous, *q, bound(Side(previous->x, a, b))));
            }
            open->AppendCopy(Copy(*q));
        }
        else if (open != nullptr)
        {
            open->AppendCopy(Crossing(*previous, *q, bound(sq)));
            open = nullptr;
        }
        else if (previous != nullptr && Side(previous->x, a, b) == -sq)
        {
            // One segment passes through the whole slab without a point inside. For a slab from 0
            // to 10, going from x = -5 to 15 yields a piece of two points, at 0 and at 10.
            C& piece = newPiece();
            piece.AppendCopy(Crossing(*previous, *q, bound(-sq)));
            piece.AppendCopy(Crossing(*previous, *q, bound(sq)));
        }
    }
    if (!contour.IsClosed() || n == 0)
        return pieces;

    // The closing segment last -> first.
    Point<T, V> const& f = *first;
    Point<T, V> const& l = *first->prev;
    const int sf = Side(f.x, a, b);
    const int sl = Side(l.x, a, b);
    // The last point is inside, so the last piece ends with it and only lacks the point where the
    // closing segment leaves.
    if (sf != 0 && sl == 0)
        pieces.back()->AppendCopy(Crossing(l, f, bound(sf)));
    else if (sf != 0 && sl == -sf)
    {
        C& piece = newPiece();
        piece.AppendCopy(Crossing(l, f, bound(sl)));
        piece.AppendCopy(Crossing(l, f, bound(sf)));
    }
    else if (sf == 0 && sl != 0)
    {
        // The first point is inside, so the first piece begins with it; the entry point of the
        // closing segment belongs in front.
        C& piece = *pieces.front();
        C crossing;
        crossing.AppendCopy(Crossing(l, f, bound(sl)));
        piece.InsertAtFront(&crossing, false);
    }
    else if (sf == 0 && sl == 0)
    {
        // Both ends are inside. A single piece means the contour never left the slab, so it stays
        // closed. Otherwise the last and first pieces are one stretch cut at the start point: with
        // points 0, 1, 3 and 4 inside and 2 outside, they join as crossing, 3, 4, 0, 1, crossing.
        if (pieces.size() == 1)
            pieces.front()->SetClosed(true);
        else
        {
            pieces.front()->InsertAtFront(pieces.back().get(), true);
            pieces.pop_back();
        }
    }
    return pieces;
}

template <class T, class V> void TransformPoints(M3dBorder3d<T, V>& border, MMTransformMatrix const& matrix)
{
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        auto* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            matrix.Transform(p->x, p->y, p->z, false);
    }
}
} // namespace

template <class T, class V> void ClipBorderInX(M3dBorder3d<T, V>& border, T a, T b)
{
    // All contours are taken out before any piece is appended, so that pieces are not clipped a
    // second time.
    std::vector<std::unique_ptr<Contour<T, V>>> input;
    while (Contour<T, V>* c = border.TakeFirstContour())
        input.emplace_back(c);
    std::vector<std::unique_ptr<Contour<T, V>>> output;
    for (auto& contour : input)
    {
        auto pieces = ClipContour(*contour, a, b);
        contour.reset();
        for (auto& piece : pieces)
            output.push_back(std::move(piece));
    }
    for (auto& piece : output)
        border.AppendContour(piece.release());
}

template <class T, class V> void ClipBorderInFrame(M3dBorder3d<T, V>& border, MFrame<T> const& frame)
{
    // Normalised axes keep lengths unchanged, so the slab can run from 0 to the length of axis 1.
    // If that axis is (0, 0, 5) from the origin, a point with z = 3 gets x = 3 and stays.
    const auto axis = [&frame](unsigned long i) { return MMPoint3d<double>(frame._GetNormalisedAxis(i)); };
    MMTransformMatrix matrix;
    matrix.MakeTransformation(MMPoint3d<double>(frame[0]), axis(1), axis(2), axis(3));
    // A frame without an inverse leaves the border unclipped.
    if (!matrix.Invert())
        return;
    TransformPoints(border, matrix);
    const T length = static_cast<T>(MMPoint3d<double>(frame[1]).LengthPrecise());
    ClipBorderInX(border, T(0), length);
    // Inverting again gives the way back. Points that were kept also make both trips, so they may
    // differ slightly through rounding.
    matrix.Invert();
    TransformPoints(border, matrix);
}

template <class T, class V> void TransformBorder(M3dBorder3d<T, V>& border, MMTransformMatrix const& matrix)
{
    TransformPoints(border, matrix);
}

// The template bodies are visible only in this source file, so another number type needs its own
// instantiations here.
template void ClipBorderInX<float, float>(M3dFloatBorder&, float, float);
template void ClipBorderInFrame<float, float>(M3dFloatBorder&, MFrame<float> const&);
template void TransformBorder<float, float>(M3dFloatBorder&, MMTransformMatrix const&);
