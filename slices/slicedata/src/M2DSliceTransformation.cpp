/*
 * Applies 2D transformations and integer shifts to the contours, vectors and points of slice
 * layers, and measures the extremes of their coordinates. The Transform overloads fan out from a
 * layer to its elements, where coordinates go through TransformPoint or, when subdivision is on,
 * through RefineEdge, which splits an edge until its pieces are nearly straight after the
 * transformation. Both ways end in TruncateToInt64, so results are cut toward zero and saturate
 * instead of wrapping. For the extremes, Gather lets a ForEachPoint overload feed an Extremes
 * object. Transform and Translate work in place, while GetExtremes only reads.
 */
#include "slices/slicedata/M2DSliceTransformation.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace M2DSliceUtilities
{

namespace
{
constexpr double kPi = 3.141592653589793;

// Edge refinement of an untransformed segment (ax, ay)-(bx, by): emits the accepted sub-segments'
// transformed ends in order through emit(a'x, a'y, b'x, b'y) (untruncated).
template <class Emit>
void RefineEdge(iTransformation const& t, double ax, double ay, double bx, double by, double tolerance, Emit&& emit)
{
    struct Segment
    {
        double ax, ay, bx, by;
    };
    // Holds source pieces still to be judged. Each split halves the source length, so the length
    // test ends the loop even where the transformed midpoint stays far off: length 100 with
    // tolerance 10 goes to 50, 25, 12.5 and 6.25, at most 16 pieces. The tolerance must therefore
    // be above zero.
    std::vector<Segment> stack{{ax, ay, bx, by}};
    while (!stack.empty())
    {
        Segment s = stack.back();
        stack.pop_back();
        // The midpoint is taken before the transformation and then transformed by itself, so its
        // offset from the transformed chord shows how much the edge bends. An affine
        // transformation leaves it on the chord up to rounding, and such an edge is normally
        // emitted whole.
        double mx = (s.ax + s.bx) / 2.0, my = (s.ay + s.by) / 2.0;
        double length = std::hypot(s.bx - s.ax, s.by - s.ay);
        double pax = s.ax, pay = s.ay, pbx = s.bx, pby = s.by, pmx = mx, pmy = my;
        t.Transform(pax, pay);
        t.Transform(pbx, pby);
        t.Transform(pmx, pmy);
        // Compares the source length, while the test further down compares a distance after the
        // transformation; one tolerance serves both scales.
        bool accept = tolerance > length;
        if (!accept)
        {
            double dx = pbx - pax, dy = pby - pay;
            double wx = pmx - pax, wy = pmy - pay;
            double wd = wx * dx + wy * dy;
            double dd = dx * dx + dy * dy;
            double distance;
            // The distance is to the chord as a segment, not to an endless line. A chord of zero
            // length gives wd = 0 and ends here, so the division by dd is not reached with zero.
            if (wd <= 0)
                distance = std::hypot(wx, wy);
            else if (wd >= dd)
                distance = std::hypot(pmx - pbx, pmy - pby);
            else
            {
                double f = wd / dd;
                distance = std::hypot(pmx - (pax + dx * f), pmy - (pay + dy * f));
            }
            accept = tolerance > distance;
        }
        if (accept)
            emit(pax, pay, pbx, pby);
        else
        {
            // The second half goes in first, because the stack returns the last entry first. The
            // first half is thus finished before the second begins, which keeps the emitted pieces
            // in order from a to b.
            stack.push_back({mx, my, s.bx, s.by});
            stack.push_back({s.ax, s.ay, mx, my});
        }
    }
}

// Gathers extremes; the first point sets both ends.
struct Extremes
{
    bool any = false;
    // These values remain when no point is added and form an inverted box, minX 2147483647 above
    // maxX -2147483648, by which empty input can be told.
    std::int64_t minX = 2147483647, minY = 2147483647, maxX = -2147483648LL, maxY = -2147483648LL;
    void Add(std::int64_t x, std::int64_t y)
    {
        // The first point replaces the start values instead of being compared with them. For a
        // lone x of 5000000000, std::min would otherwise keep minX at 2147483647.
        if (!any)
        {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void Out(std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d) const
    {
        a = minX;
        b = minY;
        c = maxX;
        d = maxY;
    }
};

// Visits every stored point of an element or layer.
template <class F> void ForEachPoint(M2DSliceContour const& c, F&& f)
{
    // Walks by count, not up to a null next: in a closed contour the last point's next is used as
    // the end of the closing edge.
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        f(p->x, p->y);
}
template <class F> void ForEachPoint(M2DSliceVectorBlock const& b, F&& f)
{
    for (auto const& v : b)
    {
        f(v.x1, v.y1);
        f(v.x2, v.y2);
    }
}
template <class F> void ForEachPoint(M2DSlicePointBlock const& b, F&& f)
{
    for (unsigned long i = 0; i < b.size(); ++i)
        f(b[i].x, b[i].y);
}
template <class F> void ForEachPoint(M2DSliceContourLayer const& l, F&& f)
{
    for (M2DSliceContour const* c = l.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        ForEachPoint(*c, f);
}
template <class F> void ForEachPoint(M2DSliceVectorLayer const& l, F&& f)
{
    for (M2DSliceVectorBlock const* b = l.GetFirstBlock(); b != nullptr; b = b->next)
        ForEachPoint(*b, f);
}
template <class F> void ForEachPoint(M2DSlicePointLayer const& l, F&& f)
{
    for (M2DSlicePointBlock const* b = l.GetFirstBlock(); b != nullptr; b = b->next)
        ForEachPoint(*b, f);
}

template <class G>
void Gather(G const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY)
{
    Extremes e;
    ForEachPoint(g, [&](std::int64_t x, std::int64_t y) { e.Add(x, y); });
    e.Out(minX, minY, maxX, maxY);
}
template <class G>
void Gather(G const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY,
            iTransformation const& t)
{
    Extremes e;
    // x and y are copies, so the stored points stay as they are. Only stored points are measured:
    // where a transformation bends edges, a bulge between two points is not part of the result.
    ForEachPoint(g, [&](std::int64_t x, std::int64_t y) {
        TransformPoint(t, x, y);
        e.Add(x, y);
    });
    e.Out(minX, minY, maxX, maxY);
}
template <class G> void GatherArea(G const& g, M2DSliceXYArea& area)
{
    Gather(g, area.minX, area.minY, area.maxX, area.maxY);
}
} // namespace

// Sets the whole matrix, dropping earlier contents including the translation; nothing is composed.
void TransformationMatrix::MakeRotation(double angleDegrees)
{
    double const theta = angleDegrees * kPi / 180.0;
    a = std::cos(theta);
    b = std::sin(theta);
    c = -std::sin(theta);
    d = std::cos(theta);
    tx = ty = 0.0;
}
void TransformationMatrix::MakeRotation90()
{
    // Exact constants instead of MakeRotation(90), where std::cos yields about 6e-17 rather than
    // 0. Since coordinates are truncated later, such a tiny error can cost a full unit.
    a = 0.0, b = 1.0, c = -1.0, d = 0.0, tx = ty = 0.0;
}
void TransformationMatrix::MakeRotation180()
{
    a = -1.0, b = 0.0, c = 0.0, d = -1.0, tx = ty = 0.0;
}
void TransformationMatrix::MakeRotation270()
{
    a = 0.0, b = -1.0, c = 1.0, d = 0.0, tx = ty = 0.0;
}
void TransformationMatrix::MakeTranslation(double dx, double dy)
{
    a = d = 1.0;
    b = c = 0.0;
    tx = dx;
    ty = dy;
}
bool TransformationMatrix::IsTranslation(double& dx, double& dy) const
{
    // Exact comparison: a matrix that differs from the unit part only by rounding, such as
    // MakeRotation(360), is not taken for a translation. dx and dy are written only on success.
    if (!(a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0))
        return false;
    dx = tx;
    dy = ty;
    return true;
}

// Stores a clone, so the caller's object may change or go away afterwards. The overload below
// stores the given handle itself.
void TransformationVector::AddTransformation(iTransformation const& t) { m_list.emplace_back(t.Clone()); }
void TransformationVector::AddTransformation(Element const& t)
{
    // Empty handles are dropped here because _Clone() dereferences each entry without a test.
    if (t)
        m_list.push_back(t);
}
void TransformationVector::Reset()
{
    while (!m_list.empty())
        m_list.pop_back();
}
iTransformation* TransformationVector::_Clone() const
{
    // A deep copy in the same order; the caller takes ownership of the returned object.
    auto* copy = new TransformationVector();
    for (auto const& t : m_list)
        copy->m_list.emplace_back(t->Clone());
    return copy;
}

// Cuts toward zero, 2.9 to 2 and -2.9 to -2. Casting a NaN or an out-of-range double is undefined
// in C++, so NaN yields the given previous value, and large values and infinities saturate.
std::int64_t TruncateToInt64(double value, std::int64_t previous)
{
    if (std::isnan(value))
        return previous;
    // 2^63 is exact in double; every double below it truncates into range.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

void TransformPoint(iTransformation const& t, std::int64_t& x, std::int64_t& y)
{
    // Beyond 2^53 a coordinate may already round in this conversion. Each axis falls back to its
    // own old value on NaN.
    double dx = static_cast<double>(x), dy = static_cast<double>(y);
    t.Transform(dx, dy);
    x = TruncateToInt64(dx, x);
    y = TruncateToInt64(dy, y);
}

bool ConvertTransformMatrix(MMTransformMatrix const& m, TransformationMatrix& out)
{
    // Accepts only matrices that keep x and y apart from z and do not shift z. Element (2, 2) is
    // not consulted, so a pure z scale passes and is dropped. On false, out is untouched.
    if (m.GetElement(0, 2, false) != 0.0 || m.GetElement(1, 2, false) != 0.0 || m.GetElement(2, 0, false) != 0.0 ||
        m.GetElement(2, 1, false) != 0.0 || m.GetElement(2, 3, false) != 0.0)
        return false;
    out.a = m.GetElement(0, 0, false);
    out.b = m.GetElement(0, 1, false);
    out.c = m.GetElement(1, 0, false);
    out.d = m.GetElement(1, 1, false);
    out.tx = m.GetElement(0, 3, false);
    out.ty = m.GetElement(1, 3, false);
    return true;
}

void Transform(M2DSliceContour& contour, iTransformation const& t, TransformOptions const& options)
{
    // A tolerance of zero or less takes the plain path, since RefineEdge could not finish with it.
    // Here the number of points stays the same.
    if (!options.subdivide || options.tolerance <= 0)
    {
        M2DSliceContourPoint* p = contour.GetFirstPoint();
        for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
            TransformPoint(t, p->x, p->y);
        return;
    }
    std::uint64_t const count = contour.GetNumPoints();
    if (count == 0)
        return;
    std::vector<std::pair<std::int64_t, std::int64_t>> emitted;
    emitted.reserve(count);
    // With 3 points an open contour has n = 3: k = 1 and 2 refine edges, k = 3 adds the last
    // point. Closed, n = 4: k = 1 to 3 refine edges, the third reaching the first point through
    // next, and k = 4 adds nothing.
    std::uint64_t const n = count + (contour.IsClosed() ? 1 : 0);
    double const tolerance = static_cast<double>(options.tolerance);
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t k = 1; k <= n; ++k, p = p->next)
    {
        // Only the start of each piece is kept, because its end is the start of the following
        // piece; storing both would double the points.
        if (k < n)
            RefineEdge(t, double(p->x), double(p->y), double(p->next->x), double(p->next->y), tolerance,
                       [&](double ax, double ay, double, double) {
                           emitted.emplace_back(TruncateToInt64(ax, 0), TruncateToInt64(ay, 0));
                       });
        else if (!contour.IsClosed())
        {
            std::int64_t x = p->x, y = p->y;
            TransformPoint(t, x, y);
            emitted.emplace_back(x, y);
        }
    }
    // Emptying has to wait until here, as the loop above still reads the old points.
    contour.MakeEmpty();
    for (auto const& [x, y] : emitted)
        contour.AppendPoint(x, y);
}

void Transform(M2DSliceVectorBlock& block, iTransformation const& t, TransformOptions const& options)
{
    if (!options.subdivide || options.tolerance <= 0)
    {
        for (auto& v : block)
        {
            TransformPoint(t, v.x1, v.y1);
            TransformPoint(t, v.x2, v.y2);
        }
        return;
    }
    std::vector<M2DSliceVector> result;
    result.reserve(block.size());
    double const tolerance = static_cast<double>(options.tolerance);
    for (auto const& v : block)
        RefineEdge(t, double(v.x1), double(v.y1), double(v.x2), double(v.y2), tolerance,
                   [&](double ax, double ay, double bx, double by) {
                       // Both ends are stored, since vectors do not share points with their
                       // neighbours.
                       result.emplace_back(TruncateToInt64(ax, 0), TruncateToInt64(ay, 0), TruncateToInt64(bx, 0),
                                           TruncateToInt64(by, 0));
                   });
    // Assigns only the vector base of the block, so its other members, such as the next link, keep
    // their values.
    static_cast<std::vector<M2DSliceVector>&>(block) = std::move(result);
}

// Points have no edges to split, so the options have no effect.
void Transform(M2DSlicePointBlock& block, iTransformation const& t, TransformOptions const&)
{
    for (unsigned long i = 0; i < block.size(); ++i)
        TransformPoint(t, block[i].x, block[i].y);
}
void Transform(M2DSliceContourLayer& layer, iTransformation const& t, TransformOptions const& options)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        Transform(*c, t, options);
}
void Transform(M2DSliceVectorLayer& layer, iTransformation const& t, TransformOptions const& options)
{
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        Transform(*b, t, options);
}
void Transform(M2DSlicePointLayer& layer, iTransformation const& t, TransformOptions const& options)
{
    for (M2DSlicePointBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        Transform(*b, t, options);
}

// Pure integer addition, exact for large coordinates where a detour through double would round.
// The sums must fit into 64 bits.
void Translate(M2DSliceContourLayer& layer, std::int64_t dx, std::int64_t dy)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            p->x += dx, p->y += dy;
    }
}
void Translate(M2DSliceVectorLayer& layer, std::int64_t dx, std::int64_t dy)
{
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        for (auto& v : *b)
            v.x1 += dx, v.x2 += dx, v.y1 += dy, v.y2 += dy;
}
void Translate(M2DSlicePointLayer& layer, std::int64_t dx, std::int64_t dy)
{
    for (M2DSlicePointBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        for (unsigned long i = 0; i < b->size(); ++i)
            (*b)[i].x += dx, (*b)[i].y += dy;
}

// Generates the public overloads as thin wrappers around the Gather templates, which are local to
// this source.
#define TREV_EXTREMES(T)                                                                                            \
    void GetExtremes(T const& g, std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d)                 \
    {                                                                                                               \
        Gather(g, a, b, c, d);                                                                                      \
    }                                                                                                               \
    void GetExtremes(T const& g, M2DSliceXYArea& area) { GatherArea(g, area); }
TREV_EXTREMES(M2DSliceContourLayer)
TREV_EXTREMES(M2DSliceVectorLayer)
TREV_EXTREMES(M2DSlicePointLayer)
TREV_EXTREMES(M2DSliceContour)
TREV_EXTREMES(M2DSliceVectorBlock)
TREV_EXTREMES(M2DSlicePointBlock)
#undef TREV_EXTREMES

#define TREV_EXTREMES_T(T)                                                                                          \
    void GetExtremes(T const& g, std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d,                 \
                     iTransformation const& t)                                                                      \
    {                                                                                                               \
        Gather(g, a, b, c, d, t);                                                                                   \
    }
TREV_EXTREMES_T(M2DSliceContourLayer)
TREV_EXTREMES_T(M2DSliceVectorLayer)
TREV_EXTREMES_T(M2DSlicePointLayer)
TREV_EXTREMES_T(M2DSliceContour)
TREV_EXTREMES_T(M2DSliceVectorBlock)
#undef TREV_EXTREMES_T

} // namespace M2DSliceUtilities
