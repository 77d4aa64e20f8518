/*
 * Stores hatch lines as segments from start to end along v at a fixed u, in a frame turned against
 * the slice, and reorders, trims and combines them. Methods either edit list elements in place or
 * work on a copied vector and hand it to _Replace; both ways end by rebuilding the bounds. The set
 * operators treat segments as intervals per line: -= and ^= need both layers ascending in u and
 * start, with start not above end, so they belong before ZigZag, Sort, Invert or Randomize. +=
 * sorts its own input and leaves that order behind.
 */
#include "slices/processing/MHatchLayer.h"

#include "math/mathcore/MNumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace
{
// These stand for the open ends of a line when _Flip builds a complement.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }

// Runs of consecutive vectors on one line: [first, last) index pairs.
template <typename F> void ForEachLine(std::vector<MHatchVector> const& vectors, F f)
{
    // Only adjacent vectors with equal u form a run; the same u met again later starts a new one.
    // The callback may reorder vectors inside its run but must not resize the vector.
    std::size_t i = 0;
    while (i < vectors.size())
    {
        std::size_t j = i + 1;
        while (j < vectors.size() && vectors[j].u == vectors[i].u)
            ++j;
        f(i, j);
        i = j;
    }
}

// The grid offset normalised into [0, spacing).
long GridOffset(std::int64_t offset, std::int64_t spacing)
{
    // The remainder takes the sign of the offset, so -3 with spacing 10 gives -3 and is lifted to
    // 7. The spacing must not be zero.
    std::int64_t o = offset % spacing;
    return static_cast<long>(o < 0 ? o + spacing : o);
}
} // namespace

MHatchDirection::MHatchDirection() = default;

// Uses exact matrix entries, free of the rounding of sine and cosine. Both matrices are stored row
// by row, and m_forward is the transpose, hence the inverse, of m_back. A mode other than these
// two only sets m_mode and leaves angle and matrices as they were.
void MHatchDirection::SetDirection(MDirection mode)
{
    m_mode = mode;
    if (mode == Axes)
    {
        m_angle = 0.0;
        double const id[4] = {1.0, 0.0, 0.0, 1.0};
        std::copy(id, id + 4, m_back);
        std::copy(id, id + 4, m_forward);
    }
    else if (mode == Rotated90)
    {
        m_angle = 90.0;
        double const back[4] = {0.0, 1.0, -1.0, 0.0};
        double const forward[4] = {0.0, -1.0, 1.0, 0.0};
        std::copy(back, back + 4, m_back);
        std::copy(forward, forward + 4, m_forward);
    }
}

// Even 0 or 90 degrees given here select AnyAngle, so ToHatchFrame then takes its floating-point
// path.
void MHatchDirection::SetDirection(double degrees)
{
    m_mode = AnyAngle;
    m_angle = degrees;
    double const a = degrees * M_PI / 180.0;
    double const c = std::cos(a), s = std::sin(a);
    m_back[0] = c;
    m_back[1] = s;
    m_back[2] = -s;
    m_back[3] = c;
    m_forward[0] = c;
    m_forward[1] = -s;
    m_forward[2] = s;
    m_forward[3] = c;
}

void MHatchDirection::ToHatchFrame(std::int64_t x, std::int64_t y, std::int64_t& u, std::int64_t& v) const
{
    if (m_mode == Axes)
    {
        u = x;
        v = y;
    }
    else if (m_mode == Rotated90)
    {
        u = -y;
        v = x;
    }
    else
    {
        double const dx = static_cast<double>(x), dy = static_cast<double>(y);
        // The cast cuts toward zero: at 30 degrees the point (10, 0) has u = 8.66, stored as 8,
        // and (-10, 0) gives -8.
        u = static_cast<std::int64_t>(m_forward[0] * dx + m_forward[1] * dy);
        v = static_cast<std::int64_t>(m_forward[2] * dx + m_forward[3] * dy);
    }
}

void MHatchDirection::ToSliceFrame(double u, double v, double& x, double& y) const
{
    x = m_back[0] * u + m_back[1] * v;
    y = m_back[2] * u + m_back[3] * v;
}

// Compares the v ranges alone, whatever the direction of either vector; u is left to the caller.
// Touching counts, so 0 to 10 overlaps 10 to 20.
bool MHatchVector::OverlapsWith(MHatchVector const& other) const
{
    std::int64_t const a0 = std::min(start, end), a1 = std::max(start, end);
    std::int64_t const b0 = std::min(other.start, other.end), b1 = std::max(other.start, other.end);
    return a0 <= b1 && b0 <= a1;
}

MHatchLayer::MHatchLayer(Pool* pool) : m_list(MPooledSListAllocator<MHatchVector>(pool)) {}

// The copy allocates from the pool of `other`, whereas assignment keeps the pool its own list
// already has.
MHatchLayer::MHatchLayer(MHatchLayer const& other)
    : MHatchDirection(other), spacing(other.spacing), sweepOffset(other.sweepOffset),
      m_list(MPooledSListAllocator<MHatchVector>(const_cast<MHatchLayer&>(other).m_list.GetAllocator().GetPool()))
{
    for (Element* e = other.m_list.GetHead(); e != nullptr; e = e->next)
        m_list.InsertAtEnd(e->value);
    _RecalculateBoundaries();
}

MHatchLayer& MHatchLayer::operator=(MHatchLayer const& other)
{
    if (this == &other)
        return *this;
    MHatchDirection::operator=(other);
    spacing = other.spacing;
    sweepOffset = other.sweepOffset;
    _Replace(other.GetVectors());
    return *this;
}

// Direction, spacing and sweep offset survive; only the vectors and their bounds go.
void MHatchLayer::Clear()
{
    m_list.Clear();
    std::fill(m_bounds, m_bounds + 4, Unset);
}

std::vector<MHatchVector> MHatchLayer::GetVectors() const
{
    std::vector<MHatchVector> out;
    out.reserve(m_list.GetCount());
    for (Element* e = m_list.GetHead(); e != nullptr; e = e->next)
        out.push_back(e->value);
    return out;
}

// Frees every element, so Element pointers obtained earlier must not be used afterwards.
void MHatchLayer::_Replace(std::vector<MHatchVector> const& vectors)
{
    Clear();
    for (MHatchVector const& v : vectors)
        m_list.InsertAtEnd(v);
    _RecalculateBoundaries();
}

// Bounds are held as lowest u, lowest v, highest u, highest v. This step can only widen them, so
// edits that shorten, move or remove vectors need _RecalculateBoundaries.
void MHatchLayer::_UpdateBoundaries(MHatchVector const& v)
{
    std::int64_t const lo = std::min(v.start, v.end), hi = std::max(v.start, v.end);
    if (m_bounds[0] == Unset || m_bounds[1] == Unset || m_bounds[2] == Unset || m_bounds[3] == Unset)
    {
        m_bounds[0] = m_bounds[2] = v.u;
        m_bounds[1] = lo;
        m_bounds[3] = hi;
        return;
    }
    m_bounds[0] = std::min(m_bounds[0], v.u);
    m_bounds[1] = std::min(m_bounds[1], lo);
    m_bounds[2] = std::max(m_bounds[2], v.u);
    m_bounds[3] = std::max(m_bounds[3], hi);
}

void MHatchLayer::_RecalculateBoundaries()
{
    std::fill(m_bounds, m_bounds + 4, Unset);
    for (Element* e = m_list.GetHead(); e != nullptr; e = e->next)
        _UpdateBoundaries(e->value);
}

// Returns the element that now holds the vector, which can serve as `after` for the next call. A
// vector that continues `after` on the same line is merged: 0 to 10 followed by 10 to 25 becomes 0
// to 25. With a null `after` it is appended without merging.
MHatchLayer::Element* MHatchLayer::AddVector(MHatchVector const& vector, Element* after)
{
    _UpdateBoundaries(vector);
    if (after == nullptr)
        return m_list.InsertAtEnd(vector);
    if (after->value.u == vector.u && after->value.end == vector.start)
    {
        after->value.end = vector.end;
        return after;
    }
    return m_list.InsertAfter(vector, after);
}

// Turns every second line around, both the order of its vectors and their ends. If the second line
// holds 0 to 10 and 20 to 30, it becomes 30 to 20 and 10 to 0, so travel resumes near where the
// first line ended.
void MHatchLayer::ZigZag()
{
    std::vector<MHatchVector> v = GetVectors();
    bool reverse = false;
    ForEachLine(v, [&](std::size_t i, std::size_t j) {
        if (reverse)
        {
            std::reverse(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(j));
            for (std::size_t k = i; k < j; ++k)
                std::swap(v[k].start, v[k].end);
        }
        reverse = !reverse;
    });
    _Replace(v);
}

// With both flags set, the same path is travelled backwards.
void MHatchLayer::Invert(bool order, bool direction)
{
    std::vector<MHatchVector> v = GetVectors();
    if (order)
        std::reverse(v.begin(), v.end());
    if (direction)
        for (MHatchVector& h : v)
            std::swap(h.start, h.end);
    _Replace(v);
}

void MHatchLayer::Translate(std::int64_t du, std::int64_t dv)
{
    for (Element* e = m_list.GetHead(); e != nullptr; e = e->next)
    {
        e->value.u += du;
        e->value.start += dv;
        e->value.end += dv;
    }
    _RecalculateBoundaries();
}

void MHatchLayer::Sort()
{
    ZigZag();
    std::vector<MHatchVector> const v = GetVectors();
    std::size_t const n = v.size();
    if (n == 0)
        return;
    // The remaining vectors as a doubly linked index list in list order.
    std::vector<std::size_t> next(n + 1), prev(n + 1);
    // The sentinel closes the list into a ring, so take needs no special case for the first or
    // last vector.
    std::size_t const head = n; // sentinel
    for (std::size_t i = 0; i < n; ++i)
    {
        next[i] = i + 1 < n ? i + 1 : head;
        prev[i] = i == 0 ? head : i - 1;
    }
    next[head] = 0;
    prev[head] = n - 1;
    auto take = [&](std::size_t i) {
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
    };
    std::vector<MHatchVector> out;
    out.reserve(n);
    std::size_t p = next[head];
    take(p);
    out.push_back(v[p]);
    std::int64_t const s = spacing;
    // The list runs line by line, up or down in u. Vectors left behind on lines before the neighbour
    // lines are passed over, so that they do not end the chain while a neighbour line still has a
    // vector close by; the scan ends at the first line beyond the neighbour lines.
    bool const ascending = v.front().u <= v.back().u;
    while (next[head] != head)
    {
        MHatchVector const& last = v[p];
        std::size_t best = head;
        std::int64_t bestDistance = 0;
        for (std::size_t i = next[head]; i != head; i = next[i])
        {
            if (v[i].u == last.u)
                continue;
            if (s != 0 && (v[i].u == last.u + s || v[i].u == last.u - s))
            {
                std::int64_t const d = Abs(v[i].start - last.end);
                if (best == head || d < bestDistance)
                {
                    best = i;
                    bestDistance = d;
                }
                continue;
            }
            // With zero spacing there are no neighbour lines, so the scan stops here and the
            // zigzag order is kept.
            if (s == 0 || (ascending ? v[i].u > last.u + s : v[i].u < last.u - s))
                break;
        }
        // A jump of five spacings or more is refused and the chain restarts at the first remaining
        // vector. In the example, C ends at 0 and B starts at 80, above the limit of 50, yet B
        // follows as the first one left.
        if (best == head || !(bestDistance < 5 * s))
            best = next[head];
        take(best);
        out.push_back(v[best]);
        p = best;
    }
    _Replace(out);
}

// Both generators start from fixed seeds, so with one standard library the same input gives the
// same result on every call.
void MHatchLayer::Randomize()
{
    std::vector<MHatchVector> v = GetVectors();
    std::default_random_engine shuffleEngine;
    std::shuffle(v.begin(), v.end(), shuffleEngine);
    std::minstd_rand flips(1);
    std::uniform_int_distribution<int> coin(0, 1);
    for (MHatchVector& h : v)
        if (coin(flips) == 1)
            std::swap(h.start, h.end);
    _Replace(v);
}

void MHatchLayer::FilterOnLength(std::int64_t minimum)
{
    std::vector<MHatchVector> v = GetVectors();
    // The length ignores direction, and a vector of exactly the minimum length stays.
    v.erase(std::remove_if(v.begin(), v.end(), [&](MHatchVector const& h) { return Abs(h.end - h.start) < minimum; }),
            v.end());
    _Replace(v);
}

// The end is cut first and the start is then measured against what is left: 0 to 100 with 30 at
// the end and 20 at the start becomes 20 to 70. A vector too short for a cut collapses to zero
// length at its start and stays in the list; FilterOnLength(1) would remove it.
void MHatchLayer::Retract(std::int64_t atEnd, std::int64_t atStart)
{
    for (Element* e = m_list.GetHead(); e != nullptr; e = e->next)
    {
        MHatchVector& h = e->value;
        if (atEnd != 0)
        {
            std::int64_t const l = h.end - h.start;
            if (l > atEnd)
                h.end -= atEnd;
            else if (l < -atEnd)
                h.end += atEnd;
            else
                h.end = h.start;
        }
        if (atStart != 0)
        {
            std::int64_t const l = h.end - h.start;
            if (l > atStart)
                h.start += atStart;
            else if (l < -atStart)
                h.start -= atStart;
            else
                h.end = h.start;
        }
    }
    _RecalculateBoundaries();
}

// Snaps a vector to one of `other` on the same line that begins before it and reaches past its
// start. With maximum 5, 12 to 88 against 10 to 90 becomes 10 to 90. The end is adjusted only if
// the start moved, and the first match that moves the start ends the search.
void MHatchLayer::ExtendTo(MHatchLayer const& other, long maximum)
{
    for (Element* e = m_list.GetHead(); e != nullptr; e = e->next)
    {
        MHatchVector& v = e->value;
        for (Element* f = other.m_list.GetHead(); f != nullptr; f = f->next)
        {
            MHatchVector const& w = f->value;
            if (w.u != v.u || !(w.start < v.start && v.start < w.end))
                continue;
            bool moved = false;
            if (Abs(w.start - v.start) < maximum)
            {
                v.start = w.start;
                moved = true;
                if (Abs(w.end - v.end) < maximum)
                {
                    v.end = w.end;
                    break;
                }
            }
            if (moved)
                break;
        }
    }
    _RecalculateBoundaries();
}

void MHatchLayer::ExtendToCrossHatchings(std::int64_t spacingOfGrid, std::int64_t offset)
{
    if (spacingOfGrid <= 0)
        return;
    long const o = GridOffset(offset, spacingOfGrid);
    for (Element* e = m_list.GetHead(); e != nullptr; e = e->next)
    {
        MHatchVector& h = e->value;
        // The start goes down and the end up to the grid, which lengthens only vectors with start
        // not above end.
        h.start = TrevSDK::Math::Core::GetFirstMultipleSmallerThan(static_cast<long>(h.start),
                                                                   static_cast<long>(spacingOfGrid), o);
        h.end = TrevSDK::Math::Core::GetFirstMultipleGreaterThan(static_cast<long>(h.end),
                                                                 static_cast<long>(spacingOfGrid), o);
    }
    _RecalculateBoundaries();
}

// Cuts a gap around each grid value. From 10 to 100 with spacing 40, offset 0 and gap 10, the cuts
// at 40 and 80 leave 10 to 35, 45 to 75 and 85 to 100. Half the gap is rounded down, so a gap of 1
// splits without removing anything.
void MHatchLayer::Fragment(std::int64_t gap, std::int64_t spacingOfGrid, std::int64_t offset)
{
    if (gap < 1 || spacingOfGrid <= 0)
        return;
    long const o = GridOffset(offset, spacingOfGrid);
    std::int64_t const h = gap / 2;
    for (Element* e = m_list.GetHead(); e != nullptr; e = e->next)
    {
        MHatchVector& v = e->value;
        std::int64_t g = TrevSDK::Math::Core::GetFirstMultipleGreaterThan(static_cast<long>(v.start),
                                                                          static_cast<long>(spacingOfGrid), o);
        for (;;)
        {
            // A vector that ends before or within the gap is left whole.
            if (v.end <= g + h)
                break;
            if (v.start < g - h)
            {
                // The remainder is inserted right after e, so the outer loop visits it next and
                // makes the following cut. It must be added before v.end is shortened: it needs
                // the old end, and with a half gap of 0 AddVector would otherwise merge the two
                // pieces again.
                AddVector(MHatchVector{v.u, g + h, v.end}, e);
                v.end = g - h;
                break;
            }
            // The start lies in the gap: it moves past it; a start already at the gap's far end (a gap of
            // one unit) goes on with the next grid value instead of repeating the same test for ever.
            if (v.start == g + h)
                g += spacingOfGrid;
            else
            {
                v.start = g + h;
                g = TrevSDK::Math::Core::GetFirstMultipleGreaterThan(static_cast<long>(v.start),
                                                                     static_cast<long>(spacingOfGrid), o);
            }
        }
    }
    _RecalculateBoundaries();
}

// Walks both sorted layers once, with j carried from line to line. Subtracting 20 to 30 and 50 to
// 60 from 0 to 100 leaves 0 to 20, 30 to 50 and 60 to 100. Lines absent from `other` stay, except
// for vectors of zero length, which drop out.
MHatchLayer& MHatchLayer::operator-=(MHatchLayer const& other)
{
    std::vector<MHatchVector> const a = GetVectors();
    std::vector<MHatchVector> const b = other.GetVectors();
    std::vector<MHatchVector> out;
    out.reserve(a.size());
    std::size_t j = 0;
    ForEachLine(a, [&](std::size_t i0, std::size_t i1) {
        std::int64_t const u = a[i0].u;
        while (j < b.size() && b[j].u < u)
            ++j;
        std::size_t j1 = j;
        while (j1 < b.size() && b[j1].u == u)
            ++j1;
        for (std::size_t i = i0; i < i1; ++i)
        {
            std::int64_t s = a[i].start;
            std::int64_t const e = a[i].end;
            for (std::size_t k = j; k < j1 && s < e; ++k)
            {
                if (b[k].end <= s)
                    continue;
                if (b[k].start >= e)
                    break;
                if (b[k].start > s)
                    out.push_back({u, s, b[k].start});
                // The maximum keeps s from moving back when one subtracted vector lies inside an
                // earlier one.
                s = std::max(s, b[k].end);
            }
            if (s < e)
                out.push_back({u, s, e});
        }
    });
    _Replace(out);
    return *this;
}

// Builds the complement on each line: 10 to 20 and 40 to 50 become kMin to 10, 20 to 40 and 50 to
// kMax. Grid lines without vectors become full lines, outward until uFirst and uLast are covered.
// The input must be ascending and free of overlaps.
void MHatchLayer::_Flip(std::int64_t uFirst, std::int64_t uLast)
{
    std::vector<MHatchVector> const v = GetVectors();
    if (v.empty())
        return; // nothing anchors the lines: the complement of nothing is left empty
    std::vector<MHatchVector> out;
    auto fullLine = [&](std::int64_t u) { out.push_back({u, kMin, kMax}); };
    std::int64_t const s = spacing;
    std::vector<std::int64_t> below;
    if (s > 0)
        for (std::int64_t u = v.front().u - s; u + s > uFirst; u -= s)
            below.push_back(u);
    // The lines were collected going down, so they are emitted in reverse to keep u ascending for
    // -=.
    for (auto it = below.rbegin(); it != below.rend(); ++it)
        fullLine(*it);
    std::int64_t previousLine = 0;
    bool first = true;
    ForEachLine(v, [&](std::size_t i0, std::size_t i1) {
        std::int64_t const u = v[i0].u;
        if (!first && s > 0)
            for (std::int64_t w = previousLine + s; w < u; w += s)
                fullLine(w);
        first = false;
        previousLine = u;
        std::int64_t from = kMin;
        for (std::size_t i = i0; i < i1; ++i)
        {
            out.push_back({u, from, v[i].start});
            from = v[i].end;
        }
        out.push_back({u, from, kMax});
    });
    if (s > 0)
        for (std::int64_t u = v.back().u + s; u - s < uLast; u += s)
            fullLine(u);
    _Replace(out);
}

// Intersects by subtracting the complement of `other`. The full lines from _Flip remove vectors on
// lines that `other` lacks, but only where u matches exactly, so both layers must lie on the same
// grid.
MHatchLayer& MHatchLayer::operator^=(MHatchLayer const& other)
{
    if (other.GetNumVectors() == 0 || GetNumVectors() == 0)
    {
        Clear();
        return *this;
    }
    MHatchLayer flipped(other);
    flipped.spacing = other.spacing != 0 ? other.spacing : spacing;
    // Head and tail give the u range to cover, which holds only while this layer is sorted by u.
    flipped._Flip(m_list.GetHead()->value.u, m_list.GetTail()->value.u);
    return *this -= flipped;
}

MHatchLayer& MHatchLayer::operator+=(MHatchLayer const& other)
{
    std::vector<MHatchVector> all = GetVectors();
    std::vector<MHatchVector> const b = other.GetVectors();
    all.insert(all.end(), b.begin(), b.end());
    std::stable_sort(all.begin(), all.end(), [](MHatchVector const& x, MHatchVector const& y) {
        return x.u != y.u ? x.u < y.u : x.start < y.start;
    });
    std::vector<MHatchVector> out;
    for (MHatchVector const& h : all)
    {
        // Touching vectors merge as well: 0 to 10, 10 to 20 and 15 to 30 become 0 to 30. The
        // maximum keeps the longer end when the next vector lies inside the last one.
        if (!out.empty() && out.back().u == h.u && out.back().end >= h.start)
            out.back().end = std::max(out.back().end, h.end);
        else
            out.push_back(h);
    }
    _Replace(out);
    return *this;
}

// The extremes are values set by the caller; no edit of the vectors updates them. They are stored
// in the order of m_bounds, which differs from the parameter order.
void MHatchLayer::SetExtremes(std::int64_t uMin, std::int64_t uMax, std::int64_t vMin, std::int64_t vMax)
{
    m_extremes[0] = uMin;
    m_extremes[1] = vMin;
    m_extremes[2] = uMax;
    m_extremes[3] = vMax;
}

void MHatchLayer::GetExtremes(std::int64_t& uMin, std::int64_t& uMax, std::int64_t& vMin, std::int64_t& vMax) const
{
    uMin = m_extremes[0];
    vMin = m_extremes[1];
    uMax = m_extremes[2];
    vMax = m_extremes[3];
}

// An empty layer yields Unset in all four. The parameter order here differs from GetExtremes, and
// since all are of one type the compiler won't catch a mix-up.
void MHatchLayer::GetBounds(std::int64_t& uMin, std::int64_t& vMin, std::int64_t& uMax, std::int64_t& vMax) const
{
    uMin = m_bounds[0];
    vMin = m_bounds[1];
    uMax = m_bounds[2];
    vMax = m_bounds[3];
}
