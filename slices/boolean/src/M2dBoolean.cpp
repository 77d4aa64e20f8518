#include "slices/boolean/M2dBoolean.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>

#include "CrossingFractions.h"
#include "MThreadScratch.h"
#include "PrefetchBorder.h"
#include "slices/boolean/M2dGraphBorderConvert.h"

using Bool2d::MThreadScratch;

namespace
{
constexpr long kMaxLineLength = 50000;
constexpr int kBands = 10;
constexpr uint64_t kOneBandBelow = 64;
// A graph with fewer lines than kOneBandBelow and fewer points than this sweeps in arrays on the stack.
constexpr size_t kSmallSweepPoints = 256;
constexpr size_t kFetchAheadFrom = 4096;
constexpr int kMaxIntegerPasses = 8;
// Up to this many shells the comb heights are chosen in a sorted array.
constexpr size_t kFewShells = 16;
// Cutting every line to the maximal length and laying the comb in full is
// what the results are defined by; it is done whenever it makes at most
// this many pieces (a fixed allowance plus an allowance per line).
constexpr int64_t kFullSplitBaseBudget = 1 << 17;
constexpr int64_t kFullSplitPiecesPerLine = 64;
// Otherwise lines up to this many maximal lengths are still cut in full.
constexpr double kCutInFullUpTo = 64.0 * double(kMaxLineLength);
// Coordinates the engine takes when cuts are chosen where needed.
constexpr int64_t kMaxCoordinate = (int64_t(1) << 62) - (int64_t(1) << 20);
} // namespace

M2dBoolean::M2dBoolean() : _parentLines(this, false) {}

M2dBoolean::~M2dBoolean()
{
    // The parent lines go with the graph's pools; only owned info pairs need freeing.
    _ForgetLines(_parentLines);
}

void M2dBoolean::Clear()
{
    // The graph's Clear below hands out every index from 0 again and frees the points.
    _ReleaseLines(_parentLines);
    _shells.clear();
    _raySeeds.clear();
    M2dGraph::Clear();
}

void M2dBoolean::AddShell(long yMin, long yMax)
{
    _shells.push_back(MShell{0, yMin, yMax});
}

void M2dBoolean::AddBorderLines(const MLongBorder& border, bool reverse, bool mirror, bool addShells)
{
    Bool2d::PrefetchBorderPoints(border);
    uint64_t total = 0;
    for (const MLongBorderContour* c = border.GetFirstContour(); c; c = c->GetNextContour())
        total += c->GetNumPoints();
    ReservePoints(size_t(total));
    for (const MLongBorderContour* c = border.GetFirstContour(); c; c = c->GetNextContour())
    {
        if (!c->GetFirstPoint() || c->GetNumPoints() == 0)
            continue;
        // The contour's points in walking order; a closed contour ends at its first point.
        const uint64_t steps = c->IsClosed() ? c->GetNumPoints() : c->GetNumPoints() - 1;
        const MChainYRange r = _AddBorderChain(c->GetFirstPoint(), steps, reverse, mirror);
        if (addShells)
            _shells.push_back(MShell{0, r.yMin, r.yMax});
    }
}

// ---------------------------------------------------------------- intersection pass

void M2dBoolean::_MoveToParentLines(M2dGraphLineElement* line)
{
    if (line)
        _lines.MoveLineTo(line, _parentLines);
}

M2dGraphLineElement* M2dBoolean::_AddParentLine(M2dGraphPoint* from, M2dGraphPoint* to)
{
    return _parentLines.AddLine(from, to, false);
}

const std::vector<int64_t>& M2dBoolean::_ChooseCombHeights()
{
    // A shell gets a tooth of its own unless a tooth chosen before it crosses
    // its y range; the chosen heights are kept sorted to answer that.
    // A few shells keep the heights in a sorted array instead of a tree.
    std::vector<int64_t>& order = _combHeights;
    order.clear();
    std::set<int64_t> sorted;
    int64_t few[kFewShells];
    size_t fewCount = 0;
    const bool inArray = _shells.size() <= kFewShells;
    auto crossedBySome = [&](const MShell& s) {
        if (inArray)
        {
            const int64_t* it = std::lower_bound(few, few + fewCount, s.yMin);
            return it != few + fewCount && *it <= s.yMax;
        }
        auto it = sorted.lower_bound(s.yMin);
        return it != sorted.end() && *it <= s.yMax;
    };
    auto insert = [&](int64_t y) {
        if (!inArray)
            return sorted.insert(y).second;
        int64_t* it = std::lower_bound(few, few + fewCount, y);
        if (it != few + fewCount && *it == y)
            return false;
        std::copy_backward(it, few + fewCount, few + fewCount + 1);
        *it = y;
        ++fewCount;
        return true;
    };
    for (const MShell& s : _shells)
    {
        if (s.done || crossedBySome(s))
            continue;
        const int64_t y = (s.yMin + s.yMax) / 2;
        if (insert(y))
            order.push_back(y);
    }
    for (MShell& s : _shells)
        if (!s.done && crossedBySome(s))
            s.done = 1;
    return order;
}

M2dBoolean::MCombExtent M2dBoolean::_CombExtent() const
{
    // The comb spans the box as it is now; the points added for it extend the box.
    MCombExtent e;
    e.x0 = _box.xMin - 10;
    // The least k >= 1 with x0 + k * step - 10 >= x maximum.
    const MInt128 reach = MInt128(_box.xMax) + 10 - e.x0;
    MInt128 k = 1;
    if (reach > kMaxLineLength)
    {
        // Spans within 64 bits divide there.
        const MInt128 top = reach + kMaxLineLength - 1;
        k = top == MInt128(int64_t(top)) ? MInt128(int64_t(top) / kMaxLineLength) : top / kMaxLineLength;
    }
    e.steps = int64_t(k);
    e.xLast = int64_t(MInt128(e.x0) + k * kMaxLineLength);
    return e;
}

namespace
{
/// Pieces into which halving cuts a line of the given extent down to the
/// maximal length (an upper bound).
double PiecesOfCut(double dx, double dy)
{
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > double(kMaxLineLength)))
        return 1;
    return std::exp2(std::ceil(std::log2(len / double(kMaxLineLength))));
}
} // namespace

bool M2dBoolean::_SplitWouldBeCostly(const std::vector<int64_t>& heights, const MCombExtent& extent) const
{
    const double budget =
        double(kFullSplitBaseBudget) + double(kFullSplitPiecesPerLine) * double(_lines.GetCount());
    double pieces = 0;
    if (!heights.empty() && _shells.size() >= 2)
    {
        pieces += double(heights.size()) * double(extent.steps);
        const int64_t lo = *std::min_element(heights.begin(), heights.end());
        const int64_t hi = *std::max_element(heights.begin(), heights.end());
        pieces += PiecesOfCut(0, double(hi) - double(lo)) + double(heights.size());
    }
    if (pieces > budget)
        return true;
    if (!_MayHaveLinesLongerThan(kMaxLineLength))
        return false;
    for (const M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
    {
        const double dx = double(l->end->x) - double(l->start->x),
                     dy = double(l->end->y) - double(l->start->y);
        // Most lines are short: no roots or logarithms for them.
        pieces += std::fabs(dx) + std::fabs(dy) <= double(kMaxLineLength) ? 1.0 : PiecesOfCut(dx, dy);
        if (pieces > budget)
            return true;
    }
    return false;
}

void M2dBoolean::_AddShellConnectingLines()
{
    if (_shells.size() < 2)
        return;
    if (!_box.valid)
        CalculateBoundingBox();
    const MCombExtent extent = _CombExtent();
    _LayFullComb(_ChooseCombHeights(), extent);
}

void M2dBoolean::_LayFullComb(const std::vector<int64_t>& heights, const MCombExtent& extent)
{
    for (const int64_t y : heights)
    {
        M2dGraphPoint* prev = AddPoint(long(extent.x0), long(y));
        for (int64_t k = 1; k <= extent.steps; ++k)
        {
            M2dGraphPoint* next = AddPoint(long(extent.x0 + k * kMaxLineLength), long(y));
            if (M2dGraphLineElement* l = _lines.AddLine(prev, next, true))
                l->flagsA |= M2dGraphLine::FlagShellConnecting;
            prev = next;
        }
    }
    _AddCombSpine(heights, extent.x0);
}

double M2dBoolean::CountFullCombPieces(double& span)
{
    if (!_box.valid)
        CalculateBoundingBox();
    span = _lines.GetHead() ? std::max(double(_box.xMax) - double(_box.xMin), double(_box.yMax) - double(_box.yMin))
                            : 0.0;
    bool anyOpen = false;
    for (const MShell& s : _shells)
        anyOpen = anyOpen || !s.done;
    if (_shells.size() < 2 || !anyOpen)
        return 0;
    // Choosing the heights marks shells done: the split chooses them again.
    const std::vector<MShell> shells = _shells;
    const size_t teeth = _ChooseCombHeights().size();
    _shells = shells;
    return double(teeth) * double(_CombExtent().steps);
}

bool M2dBoolean::KeptCombFits(std::string& why)
{
    double span = 0;
    const double pieces = CountFullCombPieces(span);
    if (pieces <= MaxKeptCombPieces)
        return true;
    char text[240];
    std::snprintf(text, sizeof text,
                  "2D boolean: keeping the connecting lines over a span of %.6g units would lay %.6g "
                  "pieces of them, more than %.6g",
                  span, pieces, MaxKeptCombPieces);
    why = text;
    return false;
}

void M2dBoolean::_CheckCoordinateRange() const
{
    if (_box.xMin < -kMaxCoordinate || _box.xMax > kMaxCoordinate || _box.yMin < -kMaxCoordinate ||
        _box.yMax > kMaxCoordinate)
    {
        const double span =
            std::max(double(_box.xMax) - double(_box.xMin), double(_box.yMax) - double(_box.yMin));
        char text[200];
        std::snprintf(text, sizeof text,
                      "2D boolean: coordinates span %.6g units, reaching beyond the range of +-%lld units",
                      span, static_cast<long long>(kMaxCoordinate));
        throw std::length_error(text);
    }
}

void M2dBoolean::_AddCombSpine(const std::vector<int64_t>& heights, int64_t x0)
{
    if (heights.size() < 2)
        return; // one tooth: no spine
    // The heights in ascending order; a few on the stack.
    int64_t few[kFewShells];
    std::vector<int64_t> many;
    int64_t* sorted = few;
    if (heights.size() <= kFewShells)
        std::copy(heights.begin(), heights.end(), few);
    else
    {
        many = heights;
        sorted = many.data();
    }
    std::sort(sorted, sorted + heights.size());
    for (size_t i = 1; i < heights.size(); ++i)
    {
        M2dGraphLineElement* l = _lines.AddLine(AddPoint(long(x0), long(sorted[i - 1])),
                                                AddPoint(long(x0), long(sorted[i])), true);
        if (l)
            l->flagsA |= M2dGraphLine::FlagShellConnecting;
    }
}

void M2dBoolean::_AddSparseComb(const std::vector<int64_t>& heights, const MCombExtent& extent)
{
    // Each tooth keeps the points of the full tooth wherever a line that the
    // split walk cuts comes within a margin of it (so crossings there are
    // found on the same pieces as with the full tooth) and runs in long
    // stretches elsewhere. Lines left long are cut later where needed.
    constexpr int64_t margin = 64;
    std::vector<std::pair<int64_t, size_t>> byHeight; // height, tooth
    for (size_t i = 0; i < heights.size(); ++i)
        byHeight.push_back({heights[i], i});
    std::sort(byHeight.begin(), byHeight.end());
    std::vector<std::vector<std::pair<int64_t, int64_t>>> kept(heights.size()); // piece ranges per tooth
    const double step = double(kMaxLineLength);
    for (const M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
    {
        const double dx = double(l->end->x) - double(l->start->x),
                     dy = double(l->end->y) - double(l->start->y);
        if (dx * dx + dy * dy > _splitLeavesLongerSquared)
            continue;
        const int64_t ya = std::min(l->start->y, l->end->y), yb = std::max(l->start->y, l->end->y);
        auto it = std::lower_bound(byHeight.begin(), byHeight.end(), std::make_pair(ya - margin, size_t(0)));
        for (; it != byHeight.end() && it->first <= yb + margin; ++it)
        {
            // The x stretch of the line within the margin of the tooth's height.
            const double y = double(it->first);
            double xa = std::min(double(l->start->x), double(l->end->x));
            double xb = std::max(double(l->start->x), double(l->end->x));
            if (dy != 0)
            {
                const double t0 = (y - double(margin) - double(l->start->y)) / dy;
                const double t1 = (y + double(margin) - double(l->start->y)) / dy;
                const double lo = std::clamp(std::min(t0, t1), 0.0, 1.0),
                             hi = std::clamp(std::max(t0, t1), 0.0, 1.0);
                const double xs = double(l->start->x);
                xa = std::min(xs + dx * lo, xs + dx * hi);
                xb = std::max(xs + dx * lo, xs + dx * hi);
            }
            const double slack = double(margin) + 1e-12 * (std::fabs(xa) + std::fabs(xb));
            const double ka = std::floor((xa - slack - double(extent.x0)) / step) - 1;
            const double kb = std::floor((xb + slack - double(extent.x0)) / step) + 1;
            const int64_t k0 = int64_t(std::clamp(ka, 0.0, double(extent.steps - 1)));
            const int64_t k1 = int64_t(std::clamp(kb, 0.0, double(extent.steps - 1)));
            kept[it->second].push_back({k0, k1});
        }
    }
    for (size_t i = 0; i < heights.size(); ++i)
    {
        std::vector<std::pair<int64_t, int64_t>>& r = kept[i];
        std::sort(r.begin(), r.end());
        // The tooth's points: both ends, and both ends of every kept piece.
        std::vector<int64_t> ks{0};
        for (const auto& [a, b] : r)
            for (int64_t k = std::max(a, ks.back()); k <= b + 1; ++k)
                if (k > ks.back())
                    ks.push_back(k);
        if (ks.back() != extent.steps)
            ks.push_back(extent.steps);
        const int64_t y = heights[i];
        M2dGraphPoint* prev = AddPoint(long(extent.x0), long(y));
        for (size_t j = 1; j < ks.size(); ++j)
        {
            const int64_t x = ks[j] == extent.steps
                                  ? extent.xLast
                                  : int64_t(MInt128(extent.x0) + MInt128(ks[j]) * kMaxLineLength);
            M2dGraphPoint* next = AddPoint(long(x), long(y));
            if (M2dGraphLineElement* l = _lines.AddLine(prev, next, true))
                l->flagsA |= M2dGraphLine::FlagShellConnecting;
            prev = next;
        }
    }
    _AddCombSpine(heights, extent.x0);
}

template <typename F> void M2dBoolean::_ForEachPointWithLines(F&& f)
{
    // Walking the lists visits each point once per line end; the line lists'
    // neighbours lie close in memory, unlike the sorted points.
    for (const MLineList* list : {&_lines, &_parentLines})
        if (list->IsLinkedToPoints())
            for (M2dGraphLineElement* l = list->GetHead(); l; l = l->next)
            {
                f(l->start);
                f(l->end);
            }
}

namespace
{
// Counts the lines by the sweep position of their lesser end point (its
// point's list index) and turns the counts into starts: bucketStart[p] is
// the first entry of the lines that enter at position p, bucketStart[pointCount]
// the number of lines. bucketStart holds pointCount + 1 values. Readies each
// line's extremes for the entries (as InitExtremes does: the points are
// sorted and distinct, so a line's start is the greater end exactly when
// its list position is, which needs no branch on coordinates).
// Readies a line's extremes as InitExtremes does, from the list positions of
// its ends (see CountBySweepStart); true when its start is the greater end.
// Which end is the greater, in the list and in y, follows no pattern: the
// flags are set without branches.
inline bool ReadyExtremesByPosition(M2dGraphLineElement* l)
{
    constexpr uint8_t extremes = M2dGraphLine::FlagStartGreater | M2dGraphLine::FlagStartYGreaterEq;
    const bool startGreater = l->start->listIndex > l->end->listIndex;
    const bool startYGreaterEq = l->start->y >= l->end->y;
    l->flagsB = uint8_t((l->flagsB & ~extremes) | ((0u - unsigned(startGreater)) & M2dGraphLine::FlagStartGreater) |
                        ((0u - unsigned(startYGreaterEq)) & M2dGraphLine::FlagStartYGreaterEq));
    return startGreater;
}

void CountBySweepStart(M2dGraphLineElement* head, size_t pointCount, uint32_t* bucketStart)
{
    std::fill(bucketStart, bucketStart + pointCount + 1, 0u);
    for (M2dGraphLineElement* l = head; l; l = l->next)
    {
        const bool startGreater = ReadyExtremesByPosition(l);
        ++bucketStart[(startGreater ? l->end : l->start)->listIndex + 1];
    }
    for (size_t i = 0; i < pointCount; ++i)
        bucketStart[i + 1] += bucketStart[i];
}

// Places make(line, startGreater, from) of every line at its bucket, in list
// order within a bucket (`from`: the sweep position where it enters); `fill`
// is room for pointCount values.
template <typename Entry, typename Make>
void PlaceBySweepStart(M2dGraphLineElement* head, size_t pointCount, const uint32_t* bucketStart, uint32_t* fill,
                       Entry* entries, const Make& make)
{
    std::copy(bucketStart, bucketStart + pointCount, fill);
    for (M2dGraphLineElement* l = head; l; l = l->next)
    {
        const bool startGreater = (l->flagsB & M2dGraphLine::FlagStartGreater) != 0;
        const uint32_t from = (startGreater ? l->end : l->start)->listIndex;
        entries[fill[from]++] = make(l, startGreater, from);
    }
}

// The sweep over one band of fewer than kOneBandBelow entries: entries[k]
// enters at the sweep position startAt and meets every active entry whose y
// range overlaps its own; entries whose greater end lies at or before that
// position leave first. The active entries are kept as pointers, so
// dropping ended ones moves a pointer instead of an entry, and reaching an
// entry takes no index arithmetic. Whether an entry has ended and whether it
// meets the new one follow no pattern: the walk over the active entries
// decides both without branches and lists the met pairs, which are visited
// in the same order once the sweep is done, in one walk rather than one per
// entry (whether an entry meets any follows no pattern either).
template <typename Entry, typename F> void SweepOneBand(const Entry* entries, size_t count, F& f)
{
    static_assert(kOneBandBelow <= 256, "entries are counted in bytes");
    // Every pair meets at most once, and the walk writes one place beyond the met ones.
    constexpr size_t room = kOneBandBelow * (kOneBandBelow - 1) / 2 + kOneBandBelow;
    const Entry* active[kOneBandBelow];
    const Entry* met[room];
    uint8_t by[room];
    size_t activeCount = 0;
    size_t m = 0;
    for (size_t k = 0; k < count; ++k)
    {
        const Entry& e = entries[k];
        const uint32_t position = e.startAt;
        const int64_t lo = e.lo, hi = e.hi;
        const uint8_t entering = uint8_t(k);
        size_t w = 0;
        for (size_t r = 0; r < activeCount; ++r)
        {
            const Entry* o = active[r];
            const bool alive = o->endAt > position;
            active[w] = o;
            w += size_t(alive);
            met[m] = o;
            by[m] = entering;
            m += size_t(alive & (o->lo <= hi) & (lo <= o->hi));
        }
        active[w] = &e;
        activeCount = w + 1;
    }
    for (size_t j = 0; j < m; ++j)
        f(entries[by[j]].line, met[j]->line);
}
} // namespace

template <typename F> void M2dBoolean::_ForEachCandidatePairOfFew(F&& f)
{
    // The one-band walk below for a graph of fewer than kOneBandBelow lines
    // and kSmallSweepPoints points, in arrays on the stack: the same pairs in
    // the same order.
    (void)_points.begin(); // sorts the points: list positions are sweep positions
    struct Entry
    {
        M2dGraphLineElement* line;
        int64_t lo, hi;   // y range
        uint32_t startAt; // sweep position of the line's lesser end point
        uint32_t endAt;   // sweep position of the line's greater end point
    };
    const size_t pointCount = _points.size();
    // One walk over the lines readies their extremes and makes their entries
    // in list order; the entries are then placed by sweep position. The
    // points are sorted and distinct, so a line's start is the greater end
    // exactly when its list position is.
    Entry made[kOneBandBelow];
    size_t count = 0;
    uint32_t bucketStart[kSmallSweepPoints + 1];
    std::fill(bucketStart, bucketStart + pointCount + 1, 0u);
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
    {
        // The entry's ends are taken as minima and maxima of the ends'
        // values, without branches, as the flags are.
        const uint32_t si = l->start->listIndex, ei = l->end->listIndex;
        const int64_t sy = l->start->y, ey = l->end->y;
        const uint32_t startGreater = uint32_t(0) - uint32_t(ReadyExtremesByPosition(l));
        const uint64_t startYGreaterEq = uint64_t(0) - uint64_t(sy >= ey);
        const uint32_t swapIndex = (si ^ ei) & startGreater;
        const uint64_t swapY = (uint64_t(sy) ^ uint64_t(ey)) & startYGreaterEq;
        const uint32_t from = si ^ swapIndex;
        made[count++] = Entry{l, int64_t(uint64_t(sy) ^ swapY), int64_t(uint64_t(ey) ^ swapY), from, ei ^ swapIndex};
        ++bucketStart[from + 1];
    }
    for (size_t i = 0; i < pointCount; ++i)
        bucketStart[i + 1] += bucketStart[i];
    // bucketStart[p] now is the next free entry of position p.
    Entry entries[kOneBandBelow];
    for (size_t k = 0; k < count; ++k)
        entries[bucketStart[made[k].startAt]++] = made[k];
    SweepOneBand(entries, count, f);
}

template <typename F> void M2dBoolean::_ForEachCandidatePair(F&& f)
{
    if (!_box.valid)
        CalculateBoundingBox();
    if (!_lines.GetHead())
        return;
    if (_lines.GetCount() < kOneBandBelow && _points.size() < kSmallSweepPoints)
    {
        _ForEachCandidatePairOfFew(f);
        return;
    }
    // Horizontal bands keep the candidate lists short. Their number only
    // changes the work, never the pairs found: it grows with the line count.
    // A few lines span most bands each: one band serves them best.
    const int bandCount =
        _lines.GetCount() < kOneBandBelow
            ? 1
            : int(std::clamp<double>(std::sqrt(double(_lines.GetCount())) / 2, double(kBands), 512.0));
    const int64_t h = (_box.yMax + 10 - _box.yMin) / bandCount + 2;
    const int64_t mid = _box.yMin + (_box.yMax - _box.yMin) / 2;
    const int64_t bandStart = mid - (h * bandCount) / 2;
    // (y - bandStart) / h clamped to the bands; the quotient comes from a
    // multiplication and is corrected to the exact one, as a division per
    // line end costs more than the rest of the bucketing.
    const double inverseH = 1.0 / double(h);
    auto band = [&](int64_t y) {
        const int64_t d = y - bandStart;
        if (d < h)
            return 0; // also every negative d: its quotient is 0 or clamped to 0
        int64_t b = int64_t(double(d) * inverseH);
        while (b > 0 && MInt128(b) * h > d)
            --b;
        while (MInt128(b + 1) * h <= d)
            ++b;
        return int(std::min<int64_t>(b, bandCount - 1));
    };
    // Every line enters the sweep at its lesser end point. The entries are
    // built walking the line list and then bucketed by sweep position, so the
    // sweep itself reads a flat array instead of chasing point and line links.
    (void)_points.begin(); // sorts the points: list positions are sweep positions
    struct Entry
    {
        M2dGraphLineElement* line;
        int64_t lo, hi;   // y range
        uint32_t startAt; // sweep position of the line's lesser end point
        uint32_t endAt;   // sweep position of the line's greater end point
        int firstBand;
    };
    const size_t pointCount = _points.size();
    struct BucketTag;
    struct FillTag;
    struct EntryTag;
    struct BandTag;
    MThreadScratch<uint32_t, BucketTag> bucketScratch;
    std::vector<uint32_t>& bucketStart = *bucketScratch;
    bucketStart.resize(pointCount + 1);
    CountBySweepStart(_lines.GetHead(), pointCount, bucketStart.data());
    MThreadScratch<Entry, EntryTag> entryScratch;
    std::vector<Entry>& entries = *entryScratch;
    entries.resize(bucketStart[pointCount]);
    {
        MThreadScratch<uint32_t, FillTag> fillScratch;
        std::vector<uint32_t>& fill = *fillScratch;
        fill.resize(pointCount);
        PlaceBySweepStart(_lines.GetHead(), pointCount, bucketStart.data(), fill.data(), entries.data(),
                          [&band](M2dGraphLineElement* l, bool startGreater, uint32_t from) {
                              return Entry{l, l->GetYMin(), l->GetYMax(), from,
                                           (startGreater ? l->start : l->end)->listIndex, band(l->GetYMin())};
                          });
    }
    MThreadScratch<std::vector<Entry>, BandTag> bandScratch;
    std::vector<std::vector<Entry>>& bands = *bandScratch;
    if (bands.size() < size_t(bandCount))
        bands.resize(size_t(bandCount));
    for (int b = 0; b < bandCount; ++b)
        bands[size_t(b)].clear();
    if (bandCount == 1)
    {
        // The same walk without the bands' bookkeeping: every line is in band 0.
        SweepOneBand(entries.data(), entries.size(), f);
        return;
    }
    for (size_t k = 0; k < entries.size(); ++k)
    {
        const Entry& e = entries[k];
        const uint32_t position = e.startAt;
        const int b1 = band(e.hi);
        for (int b = e.firstBand; b <= b1; ++b)
        {
            std::vector<Entry>& v = bands[size_t(b)];
            size_t w = 0;
            for (size_t r = 0; r < v.size(); ++r)
            {
                const Entry& o = v[r];
                if (o.endAt <= position)
                    continue; // ended: dropped from the band
                if (w != r)
                    v[w] = o;
                ++w;
                if (o.lo > e.hi || e.lo > o.hi)
                    continue;
                // A pair sharing several bands is handled in the first shared one only.
                if (b != std::max(e.firstBand, o.firstBand))
                    continue;
                f(e.line, o.line);
            }
            v.resize(w);
            v.push_back(e);
        }
    }
}

bool M2dBoolean::_EliminateLineIntersections()
{
    // When no line so far can be too long, the split walk need only look at
    // the comb lines added next (and at their pieces, which follow them).
    M2dGraphLineElement* const lastBeforeComb = _lines.GetTail();
    const bool shortSoFar = lastBeforeComb && !_MayHaveLinesLongerThan(kMaxLineLength);
    bool costly = false;
    bool anyOpen = false;
    for (const MShell& s : _shells)
        anyOpen = anyOpen || !s.done;
    if (_shells.size() >= 2 && anyOpen)
    {
        if (!_box.valid)
            CalculateBoundingBox();
        const MCombExtent extent = _CombExtent();
        const std::vector<int64_t>& heights = _ChooseCombHeights();
        costly = _SplitWouldBeCostly(heights, extent);
        if (costly)
        {
            _CheckCoordinateRange();
            _splitLeavesLongerSquared = kCutInFullUpTo * kCutInFullUpTo;
        }
        // Comb lines that stay in the result are laid in full, even where the
        // long lines make the split costly; otherwise only their crossings
        // matter, and the sparse comb has the same ones. The sparse comb pays
        // off where the teeth would outnumber the lines.
        const bool teethDominate = double(heights.size()) * double(extent.steps) > double(_lines.GetCount());
        if (!keepConnectingLines && (costly || teethDominate))
        {
            _AddSparseComb(heights, extent);
            _splitLeavesComb = true;
        }
        else
            _LayFullComb(heights, extent);
    }
    else if (_MayHaveLinesLongerThan(long(kCutInFullUpTo)) && _SplitWouldBeCostly({}, MCombExtent{}))
    {
        costly = true;
        if (!_box.valid)
            CalculateBoundingBox();
        _CheckCoordinateRange();
        _splitLeavesLongerSquared = kCutInFullUpTo * kCutInFullUpTo;
    }
    _shortLinesEnd = shortSoFar ? lastBeforeComb : nullptr;
    _SplitLinesToMaximalLength(kMaxLineLength);
    _shortLinesEnd = nullptr;
    _splitLeavesLongerSquared = HUGE_VAL;
    _splitLeavesComb = false;
    if (costly)
        _SplitLongLinesWhereNeeded();
    M2dGraphLineIntersectionCalculator calc(_comparor);
    auto push = [&](M2dGraphLineElement* line, const M64Fraction& f) -> M2dGraphIntersection* {
        if (f.numerator <= 0 || f.numerator >= f.denominator)
            return nullptr; // an end point of the line: no cut there
        M2dGraphIntersection* r = _intersectionPool.Allocate();
        r->line = line;
        r->numerator = f.numerator;
        r->denominator = f.denominator;
        r->next = line->intersections;
        line->intersections = r;
        return r;
    };
    // Kept out of the sweep's loop: few candidate pairs meet.
    auto record = [&](M2dGraphLineElement* a, M2dGraphLineElement* b) __attribute__((noinline)) {
        M2dGraphIntersection* made[2] = {nullptr, nullptr};
        for (int i = 0; i < calc.GetNumIntersections(); ++i)
            made[i] = push(calc.GetLineIndex(i) == 0 ? a : b, calc.GetFraction(i));
        // Both records of an exact crossing name one point: the second line
        // takes the point made for the first instead of making it again.
        if (_sharesCrossingPoints && calc.IsExactCrossing() && made[0] && made[1])
        {
            made[0]->partner = made[1];
            made[1]->partner = made[0];
        }
    };
    // As record for the 64-bit crossing that NearCrossing found, which the
    // calculator would give as an exact crossing at the same fractions.
    auto recordCrossing = [&](M2dGraphLineElement* a, M2dGraphLineElement* b, int64_t n0, int64_t n1,
                              int64_t d) __attribute__((noinline)) {
        M2dGraphIntersection* onA = push(a, M64Fraction{n0, d});
        M2dGraphIntersection* onB = push(b, M64Fraction{n1, d});
        if (_sharesCrossingPoints && onA && onB)
        {
            onA->partner = onB;
            onB->partner = onA;
        }
    };
    _ForEachCandidatePair([&](M2dGraphLineElement* a, M2dGraphLineElement* b) __attribute__((always_inline)) {
        if (!keepConnectingLines && a->IsMirror() && b->IsMirror())
            return;
        // The calculator's 64-bit test in line; it takes the rest.
        int64_t n0, n1, d;
        const MNearCrossing near = NearCrossing(*a, *b, n0, n1, d);
        if (near == MNearCrossing::Crosses)
            recordCrossing(a, b, n0, n1, d);
        else if (near != MNearCrossing::None && calc.CalculateIntersectionPointsOnLines(a, b))
            record(a, b);
    });
    _splitMetCollinearOverlap = calc.MetCollinearOverlap();
    return _SplitSegmentsAtIntersections();
}

namespace
{
int64_t Extent(const M2dGraphLine& l)
{
    const int64_t dx = l.end->x - l.start->x, dy = l.end->y - l.start->y;
    return std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
}

/// Whether the two lines cross at a point whose exact position needs a
/// denominator beyond 64 bits (the calculator would have to round it).
bool CrossingNeedsWiderFractions(const M2dGraphLine& a, const M2dGraphLine& b)
{
    const int64_t x1 = a.start->x, y1 = a.start->y, x2 = b.start->x, y2 = b.start->y;
    const int64_t ax = a.end->x - x1, ay = a.end->y - y1, bx = b.end->x - x2, by = b.end->y - y2;
    MInt128 d = MInt128(bx) * ay - MInt128(by) * ax;
    if (d == 0)
        return false; // parallel: collinear overlaps are cut at fractions of the lines' own extents
    if (a.start == b.start || a.start == b.end || a.end == b.start || a.end == b.end)
        return false;
    const int64_t wx = x2 - x1, wy = y2 - y1;
    MInt128 n0 = MInt128(bx) * wy - MInt128(by) * wx, n1 = MInt128(ax) * wy - MInt128(ay) * wx;
    if (!CrossingWithinBothLines(n0, n1, d))
        return false;
    return d > MInt128(std::numeric_limits<int64_t>::max());
}
} // namespace

M2dGraphPoint* M2dBoolean::_MiddlePointForCut(const M2dGraphLine& l)
{
    // A lattice point of the line itself when it has one inside; otherwise the
    // middle, moved to the nearest integer position not left of the line.
    const int64_t x0 = l.start->x, y0 = l.start->y;
    const int64_t dx = l.end->x - x0, dy = l.end->y - y0;
    const uint64_t g = std::gcd(uint64_t(dx < 0 ? -dx : dx), uint64_t(dy < 0 ? -dy : dy));
    if (g >= 2)
    {
        const int64_t t = int64_t(g / 2);
        return AddPoint(long(x0 + dx / int64_t(g) * t), long(y0 + dy / int64_t(g) * t));
    }
    int64_t mx = x0 + dx / 2, my = y0 + dy / 2;
    const MInt128 cr = MInt128(mx - x0) * dy - MInt128(my - y0) * dx;
    if (cr > 0)
    {
        // One step in y (x) changes the cross product by |dx| (|dy|).
        if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy))
        {
            const MInt128 ad = dx < 0 ? -MInt128(dx) : MInt128(dx);
            const int64_t steps = int64_t((cr + ad - 1) / ad);
            my += dx > 0 ? steps : -steps;
        }
        else
        {
            const MInt128 ad = dy < 0 ? -MInt128(dy) : MInt128(dy);
            const int64_t steps = int64_t((cr + ad - 1) / ad);
            mx += dy > 0 ? -steps : steps;
        }
    }
    return AddPoint(long(mx), long(my));
}

void M2dBoolean::_SplitLongLinesWhereNeeded()
{
    // Rounds of the candidate sweep: a long line is cut in two where it
    // crosses a line at a point that 64-bit fractions cannot hold, and where
    // it meets many candidates (its box covers much of the graph). Every cut
    // halves a line, so few rounds suffice.
    constexpr int kMaxRounds = 256;
    constexpr uint32_t kCrowded = 24;
    std::vector<uint32_t> partners;
    std::vector<uint8_t> marked;
    std::vector<M2dGraphLineElement*> cut;
    for (int round = 0; round < kMaxRounds; ++round)
    {
        partners.assign(size_t(_masks.lines.count), 0);
        marked.assign(size_t(_masks.lines.count), 0);
        cut.clear();
        auto mark = [&](M2dGraphLineElement* l) {
            if (!marked[l->maskIndex])
            {
                marked[l->maskIndex] = 1;
                cut.push_back(l);
            }
        };
        _ForEachCandidatePair([&](M2dGraphLineElement* a, M2dGraphLineElement* b) {
            const int64_t ea = Extent(*a), eb = Extent(*b);
            if (ea <= kMaxLineLength && eb <= kMaxLineLength)
                return;
            ++partners[a->maskIndex];
            ++partners[b->maskIndex];
            if (!keepConnectingLines && a->IsMirror() && b->IsMirror())
                return;
            if (CrossingNeedsWiderFractions(*a, *b))
                mark(ea >= eb ? a : b);
        });
        for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
            if (partners[l->maskIndex] > kCrowded && double(Extent(*l)) > kCutInFullUpTo)
                mark(l);
        if (cut.empty())
            break;
        for (M2dGraphLineElement* l : cut)
        {
            M2dGraphPoint* m = _MiddlePointForCut(*l);
            if (m != l->start && m != l->end)
                _InsertPointOnSegment(m, l);
        }
    }
}

namespace
{
bool CutBefore(const M2dGraphIntersection* a, const M2dGraphIntersection* b)
{
    return MInt128(a->numerator) * b->denominator < MInt128(b->numerator) * a->denominator;
}

// Up to this many records of a line are sorted on the stack by insertion,
// which keeps equal cuts in list order as std::sort does for so few.
constexpr size_t kFewCuts = 16;
// Up to this many lines are listed for the split on the stack.
constexpr size_t kFewSplitLines = 128;
} // namespace

bool M2dBoolean::_SplitSegmentsAtIntersections()
{
    struct CutTag;
    struct RecordTag;
    // The lines with records in list order; which lines have them follows no
    // pattern, so every line is written and counted only when it has some.
    // A small graph's list lies on the stack, and the thread's scratch
    // arrays are borrowed only when needed.
    const size_t lineCount = size_t(_lines.GetCount());
    M2dGraphLineElement* fewLines[kFewSplitLines];
    M2dGraphLineElement** cut = fewLines;
    std::optional<MThreadScratch<M2dGraphLineElement*, CutTag>> cutScratch;
    if (lineCount > kFewSplitLines)
    {
        cutScratch.emplace();
        std::vector<M2dGraphLineElement*>& v = **cutScratch;
        if (v.size() < lineCount)
            v.resize(lineCount);
        cut = v.data();
    }
    std::optional<MThreadScratch<M2dGraphIntersection*, RecordTag>> recordScratch;
    size_t cutCount = 0;
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
    {
        cut[cutCount] = l;
        cutCount += size_t(l->intersections != nullptr);
    }
    M2dGraphIntersection* few[kFewCuts];
    M2dGraphIntersection unpaired;
    for (size_t c = 0; c < cutCount; ++c)
    {
        M2dGraphLineElement* l = cut[c];
        // The records in cut order along the line.
        M2dGraphIntersection** recs = few;
        size_t count = 0;
        for (M2dGraphIntersection* r = l->intersections; r && count <= kFewCuts; r = r->next)
            ++count;
        if (count <= kFewCuts)
        {
            count = 0;
            for (M2dGraphIntersection* r = l->intersections; r; r = r->next)
            {
                size_t i = count++;
                for (; i > 0 && CutBefore(r, few[i - 1]); --i)
                    few[i] = few[i - 1];
                few[i] = r;
            }
        }
        else
        {
            if (!recordScratch)
                recordScratch.emplace();
            std::vector<M2dGraphIntersection*>& many = **recordScratch;
            many.clear();
            for (M2dGraphIntersection* r = l->intersections; r; r = r->next)
                many.push_back(r);
            std::sort(many.begin(), many.end(), CutBefore);
            recs = many.data();
            count = many.size();
        }
        l->intersections = nullptr;
        _MoveToParentLines(l);
        M2dGraphPoint* prev = l->start;
        const M2dGraphIntersection* kept = nullptr;
        auto addPiece = [&](M2dGraphPoint* from, M2dGraphPoint* to) { _lines.AddPieceOf(from, to, l); };
        for (size_t k = 0; k < count; ++k)
        {
            M2dGraphIntersection* r = recs[k];
            if (kept &&
                MInt128(kept->numerator) * r->denominator == MInt128(r->numerator) * kept->denominator)
                continue;
            kept = r;
            M2dGraphPoint* p = r->point ? r->point : _CreateIntersectionPoint(*r);
            if (r->partner)
                r->partner->point = p;
            if (p != prev)
            {
                addPiece(prev, p);
                _OnInsertedPointBetween(p, prev, l->end);
                _UpdateSegmentInfo(*l, nullptr, nullptr);
                prev = p;
            }
        }
        addPiece(prev, l->end);
        _UpdateSegmentInfo(*l, nullptr, nullptr);
        // The partner no longer hands its point here. Whether a record has
        // a partner follows no pattern: one without writes to `unpaired`.
        for (size_t k = 0; k < count; ++k)
        {
            M2dGraphIntersection* r = recs[k];
            M2dGraphIntersection* partner = r->partner;
            (partner ? partner : &unpaired)->partner = nullptr;
            _intersectionPool.Release(r);
        }
    }
    return cutCount != 0;
}

M2dGraphPoint* M2dBoolean::_CreateIntersectionPoint(M2dGraphIntersection& r)
{
    const M2dGraphLine& l = *r.line;
    const int64_t d = r.denominator;
    const MInt128 X = MInt128(l.end->x - l.start->x) * r.numerator + MInt128(l.start->x) * d;
    const MInt128 Y = MInt128(l.end->y - l.start->y) * r.numerator + MInt128(l.start->y) * d;
    if (d > 0 && X == MInt128(int64_t(X)) && Y == MInt128(int64_t(Y)))
    {
        // Both fit 64 bits (the rule): floor and remainder without 128-bit division.
        int64_t qx = int64_t(X) / d, rx = int64_t(X) % d;
        int64_t qy = int64_t(Y) / d, ry = int64_t(Y) % d;
        if (rx < 0)
        {
            --qx;
            rx += d;
        }
        if (ry < 0)
        {
            --qy;
            ry += d;
        }
        _intersectionKey.x = qx;
        _intersectionKey.y = qy;
        _intersectionKey.xNumerator = uint64_t(rx);
        _intersectionKey.yNumerator = uint64_t(ry);
    }
    else
    {
        const MInt128 fx = MFloorDiv128(X, d), fy = MFloorDiv128(Y, d);
        _intersectionKey.x = int64_t(fx);
        _intersectionKey.y = int64_t(fy);
        _intersectionKey.xNumerator = uint64_t(X - fx * d);
        _intersectionKey.yNumerator = uint64_t(Y - fy * d);
    }
    _intersectionKey.denominator = uint64_t(d);
    if (_intersectionKey.xNumerator == 0 && _intersectionKey.yNumerator == 0)
        _intersectionKey.denominator = 1;
    return AddPoint(_intersectionKey);
}

void M2dBoolean::AvoidDoubleSegments(bool keepAsMirror)
{
    M2dGraphLineElement* next = nullptr;
    auto remove = [&](M2dGraphLineElement* x) {
        if (x == next)
            next = next->next;
        _lines.RemoveLine(x);
    };
    std::vector<M2dGraphLineElement*> candidates;
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = next)
    {
        next = l->next;
        if (l->IsMirror())
            continue;
        M2dGraphPoint* s = l->start;
        M2dGraphPoint* e = l->end;
        // Mostly no other line joins the two points: a count without
        // branches tells (each line of s has s at one end, so it joins s and
        // e when its ends' bits combine to those of s and e).
        const uintptr_t joinKey = reinterpret_cast<uintptr_t>(s) ^ reinterpret_cast<uintptr_t>(e);
        size_t joining = 0;
        for (const M2dGraphLineElement* o : s->lines)
            joining += size_t((reinterpret_cast<uintptr_t>(o->start) ^ reinterpret_cast<uintptr_t>(o->end)) == joinKey);
        if (joining < 2)
            continue; // only l itself
        // One look at each line of the start point finds the comb lines over
        // this line and its first opposite normal partner (the comb lines
        // removed first are mirror lines: they cannot be the partner).
        candidates.clear();
        M2dGraphLineElement* partner = nullptr;
        for (M2dGraphLineElement* o : s->lines)
        {
            if (o == l)
                continue;
            const bool reverse = o->start == e && o->end == s;
            if (!reverse && !(o->start == s && o->end == e))
                continue;
            if (o->IsMirror())
            {
                if (o->IsShellConnecting())
                    candidates.push_back(o);
            }
            else if (reverse && !partner)
                partner = o;
        }
        for (M2dGraphLineElement* o : candidates)
            remove(o);
        if (!partner)
            continue;
        remove(partner);
        if (keepAsMirror)
            l->flagsA |= M2dGraphLine::FlagMirror | M2dGraphLine::FlagShellConnecting;
        else
            remove(l);
    }
}

void M2dBoolean::_AvoidDoubleSegmentsAfterSplit()
{
    // AvoidDoubleSegments (and every override) acts only on lines that join
    // the same two points. Two such lines are pieces of two lines of the
    // sweep that both hold the stretch between the points (pieces of one
    // line join distinct points), and those two lie on one straight line
    // and share that stretch: the sweep met them as candidates and tested
    // them (unless both are mirror lines, which the removal leaves alone).
    // Lines of another list linked to the points are not in the sweep.
    if (_splitMetCollinearOverlap || _HasOtherLinkedLists())
        AvoidDoubleSegments(!_shells.empty());
}

bool M2dBoolean::Split()
{
    const bool cut = _EliminateLineIntersections();
    _AvoidDoubleSegmentsAfterSplit();
    return cut;
}

void M2dBoolean::SplitAndClassify()
{
    Split();
    ClassifyLines();
}

void M2dBoolean::SplitClassifyAndFilter(short normalClass, short mirrorClass)
{
    Split();
    if (keepConnectingLines)
    {
        _ClassifyLines(false);
        ConvertMirrorLinesToNormalLines();
        FilterLines(normalClass, mirrorClass);
    }
    else
    {
        // The comb lines go in the filter's walk rather than in one of their own.
        _ClassifyLines(false);
        _FilterLines(normalClass, mirrorClass, true);
    }
    if (mergeSameID)
        MergeLinesWithSameID(true, true);
}

void M2dBoolean::FilterLines(short normalClass, short mirrorClass)
{
    _FilterLines(normalClass, mirrorClass, false);
}

void M2dBoolean::_FilterLines(short normalClass, short mirrorClass, bool shellConnecting)
{
    // The removal asks about a line once for the list and once for every
    // line of both its points: one walk decides first and marks the lines
    // that go by a class that no kept line has.
    short gone = std::numeric_limits<short>::min();
    while (gone == normalClass || gone == mirrorClass)
        ++gone;
    // The kept class by the mirror bit, and the flag bits that make a line go whatever its class.
    const int16_t kept[2] = {normalClass, mirrorClass};
    const uint8_t goesAnyway = shellConnecting ? M2dGraphLine::FlagShellConnecting : 0;
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
    {
        const uint8_t flags = l->flagsA;
        const int16_t c = l->classification;
        // Which lines go follows no pattern: no branch decides it.
        const int goes = int((flags & goesAnyway) != 0) | int(c != kept[flags & M2dGraphLine::FlagMirror]);
        l->classification = int16_t(c + ((int(gone) - c) & -goes));
    }
    _lines.RemoveLinesWhere([gone](const M2dGraphLine& l) { return l.classification == gone; });
}

// ---------------------------------------------------------------- classification

void M2dBoolean::_OrderLinesAroundPoints()
{
    _twoLineOrderPending = false;
    // Each point is ordered on its own, so the walk follows the line list,
    // whose neighbours lie close in memory, instead of the sorted points.
    std::vector<uint8_t> done(size_t(_masks.points.count), 0);
    auto order = [&](M2dGraphPoint* p) {
        if (done[size_t(p->maskIndex)])
            return;
        done[size_t(p->maskIndex)] = 1;
        OrderLinesAroundPoint(*p);
    };
    _ForEachPointWithLines(order);
}

void M2dBoolean::_RemoveShellConnectingLines()
{
    for (M2dGraphLineElement* l = _lines.GetHead(); l;)
    {
        M2dGraphLineElement* n = l->next;
        if (l->IsShellConnecting())
            _lines.RemoveLine(l);
        l = n;
    }
}

namespace
{
struct RayRecordLess
{
    bool operator()(const M2dGraphRayCastIntersection& p, const M2dGraphRayCastIntersection& q) const
    {
        const int c = MCompareRational128(p.key, p.denominator, q.key, q.denominator);
        if (c != 0)
            return c < 0;
        const MInt128 sp = MInt128(p.b) * q.a, sq = MInt128(q.b) * p.a;
        if (sp != sq)
            return sp < sq;
        const bool mp = p.line->start->side != 0, mq = q.line->start->side != 0;
        if (mp != mq)
            return !mp;
        if (p.line->start != q.line->start || p.line->end != q.line->end)
            return p.line->GetID() != q.line->GetID() ? p.line->GetID() < q.line->GetID() : p.order < q.order;
        return mp ? p.order > q.order : p.order < q.order;
    }
};
} // namespace

M2dGraphPoint* M2dBoolean::_DetermineStartPointForClassificationGrowing(M2dGraphLineElement* line)
{
    M2dGraphLineIntersectionCalculator calc(_comparor);
    M2dGraphPoint* start = calc.INPUT_LINE_SEGMENT(line);
    for (M2dGraphPoint* p : _points)
        p->side = calc.POSITION_TO_LINE(*p) ? 1 : 0;
    std::vector<M2dGraphRayCastIntersection> recs;
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
    {
        M2dGraphRayCastIntersection r;
        if (!calc.CALCULATE_INTERSECTION_OFFSET(l, r))
            continue;
        r.line = l;
        const auto& arr = l->start->lines;
        r.order = uint32_t(std::find(arr.begin(), arr.end(), l) - arr.begin());
        recs.push_back(r);
    }
    std::sort(recs.begin(), recs.end(), RayRecordLess());
    int c = 0;
    for (const M2dGraphRayCastIntersection& r : recs)
    {
        const int step = r.line->IsMirror() ? 0 : 1;
        if (r.line->start->side)
        {
            r.line->SetClassification(short(c));
            c += step;
        }
        else
        {
            c -= step;
            r.line->SetClassification(short(c));
        }
    }
    _raySeeds.clear();
    for (const M2dGraphRayCastIntersection& r : recs)
    {
        _raySeeds.push_back(r.line->start);
        _raySeeds.push_back(r.line->end);
    }
    return start;
}

namespace
{
// The point's lines take their classes from its first classified line on,
// round the point (as M2dGraphPoint::DETERMINE_POS_AT_LEFT_OF_SEGMENTS
// gives them). Which line comes first and which end of a line the point is
// follow no pattern in a small graph: both are chosen without branches
// there (pickByIndex). The growing through a large graph mostly reaches a
// point of two lines from the same side, where a predicted branch picks
// the classified line sooner than a load indexed by its mark.
template <bool pickByIndex, bool orderPending> inline void ClassifyAround(M2dGraphPoint& q)
{
    M2dGraphLineElement* const* lines = q.lines.begin();
    const size_t n = q.lines.size();
    if (n == 2)
    {
        // Most points join two lines: the walk is one step from the first
        // classified line to the other.
        // Picking by index: a choice between the two pointers compiles to a branch.
        M2dGraphLineElement* a = lines[0];
        M2dGraphLineElement* b = lines[1];
        const bool aClassified = a->IsClassified();
        const bool bClassified = b->IsClassified();
        if ((int(aClassified) | int(bClassified)) == 0)
            return;
        if (orderPending && aClassified && bClassified) [[unlikely]]
        {
            // The first of two classified lines gives the class: it needs the order.
            M2dGraph::OrderLinesAroundPoint(q);
            a = lines[0];
            b = lines[1];
        }
        const size_t from = size_t(!aClassified);
        const M2dGraphLineElement* l0 = pickByIndex ? lines[from] : aClassified ? a : b;
        M2dGraphLineElement* l = pickByIndex ? lines[from ^ 1] : aClassified ? b : a;
        int c = l0->classification + (int(l0->end == &q) & int(!l0->IsMirror()));
        const int step = l->IsMirror() ? 0 : 1;
        c -= step & -int(l->start == &q);
        l->SetClassification(short(c));
        return;
    }
    size_t first = n;
    for (size_t i = n; i-- > 0;)
        first = lines[i]->IsClassified() ? i : first;
    if (first == n)
        return;
    const M2dGraphLineElement* l0 = lines[first];
    int c = l0->classification + (int(l0->end == &q) & int(!l0->IsMirror()));
    for (size_t k = 1, at = first; k < n; ++k)
    {
        at = at + 1 == n ? 0 : at + 1;
        M2dGraphLineElement* l = lines[at];
        const int step = l->IsMirror() ? 0 : 1;
        const int atStart = int(l->start == &q);
        c -= step & -atStart;
        l->SetClassification(short(c));
        c += step & (atStart - 1);
    }
}
} // namespace

void M2dBoolean::ClassifyLines()
{
    _ClassifyLines(!keepConnectingLines);
}

void M2dBoolean::_ClassifyLines(bool removeShellConnecting)
{
    // One walk orders the lines around every point with lines, clears the
    // points' visited marks (only these points take part in the growing
    // below) and the lines' extraction marks, and counts the points.
    size_t withLines = 0;
    // The points the merge of pieces with the same parent looks at, in point
    // order, when the walk of a small graph below finds them (classifying
    // moves no line to another point).
    std::vector<M2dGraphPoint*> sameParent;
    bool sameParentFound = false;
    // A small graph may leave points of two lines unordered: the growing
    // below reads their order only where it starts or meets a point whose
    // lines are both classified (elsewhere one line leads to the point and
    // the walk takes the other, whatever their order); these it orders first.
    bool pending = !keepPointsOrdered && _points.size() <= kSmallSweepPoints;
    auto prepare = [&](M2dGraphPoint* p) {
        ++withLines;
        if (!pending || p->lines.size() != 2)
            OrderLinesAroundPoint(*p);
        p->visited = 0;
    };
    if (_points.size() <= kSmallSweepPoints)
    {
        // A small graph lies in the cache: its points are walked directly
        // (the points with lines are those of the lists linked to points),
        // with no record of the points done and no guess whether a line's
        // end was met before.
        for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
            l->SetExtractionMark(0);
        for (M2dGraphPoint* p : _points)
            if (!p->lines.empty())
            {
                if (p->lines.size() == 2 && _IsSameParentCandidate(*p)) [[unlikely]]
                    sameParent.push_back(p);
                prepare(p);
            }
        sameParentFound = true;
    }
    else
    {
        struct DoneTag;
        MThreadScratch<uint8_t, DoneTag> doneScratch;
        std::vector<uint8_t>& done = *doneScratch;
        done.assign(size_t(_masks.points.count), 0);
        auto prepareOnce = [&](M2dGraphPoint* p) {
            if (done[size_t(p->maskIndex)])
                return;
            done[size_t(p->maskIndex)] = 1;
            prepare(p);
        };
        for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
        {
            l->SetExtractionMark(0);
            if (_lines.IsLinkedToPoints())
            {
                prepareOnce(l->start);
                prepareOnce(l->end);
            }
        }
        if (_parentLines.IsLinkedToPoints())
            for (M2dGraphLineElement* l = _parentLines.GetHead(); l; l = l->next)
            {
                prepareOnce(l->start);
                prepareOnce(l->end);
            }
    }
    size_t reached = 0;
    // A first-in first-out queue: points are taken from `head` on. It holds
    // room for every point, the growing's start and one more, so a point is
    // written at the end unconditionally and counted only when new.
    struct QueueTag;
    MThreadScratch<M2dGraphPoint*, QueueTag> queueScratch;
    std::vector<M2dGraphPoint*>& queueRoom = *queueScratch;
    if (queueRoom.size() < _points.size() + 2)
        queueRoom.resize(_points.size() + 2);
    M2dGraphPoint** const queue = queueRoom.data();
    // A small graph lies in the cache anyway: fetching ahead only costs there.
    const bool fetchAhead = _points.size() > kFetchAheadFrom;
    const bool small = _points.size() <= kSmallSweepPoints;
    auto grow = [&](M2dGraphPoint* s) {
        if (s->visited)
            return;
        s->visited = 1;
        // Both lines of the start lead to points not met yet: their order
        // decides which comes first.
        if (pending && s->lines.size() == 2)
            OrderLinesAroundPoint(*s);
        size_t size = 0;
        queue[size++] = s;
        for (size_t head = 0; head < size; ++head)
        {
            // The queue knows what comes: fetch points, then their lines,
            // then the points at the lines' far ends, ahead.
            if (fetchAhead)
            {
                if (head + 8 < size)
                    __builtin_prefetch(queue[head + 8]);
                if (head + 4 < size)
                    for (M2dGraphLineElement* l : queue[head + 4]->lines)
                        __builtin_prefetch(l);
                if (head + 2 < size)
                {
                    M2dGraphPoint* ahead = queue[head + 2];
                    for (M2dGraphLineElement* l : ahead->lines)
                        __builtin_prefetch(l->start == ahead ? l->end : l->start);
                }
            }
            M2dGraphPoint* q = queue[head];
            if (pending)
                ClassifyAround<true, true>(*q);
            else if (small)
                ClassifyAround<true, false>(*q);
            else
                ClassifyAround<false, false>(*q);
            auto reach = [&](const M2dGraphLineElement* l) {
                // The far end: one of the two ends is q.
                M2dGraphPoint* o = reinterpret_cast<M2dGraphPoint*>(reinterpret_cast<uintptr_t>(l->start) ^
                                                                     reinterpret_cast<uintptr_t>(l->end) ^
                                                                     reinterpret_cast<uintptr_t>(q));
                const bool fresh = !o->visited;
                o->visited = 1;
                queue[size] = o;
                size += size_t(fresh);
            };
            if (q->lines.size() == 2)
            {
                // Most points join two lines: no loop whose length varies.
                reach(q->lines[0]);
                reach(q->lines[1]);
            }
            else
                for (const M2dGraphLineElement* l : q->lines)
                    reach(l);
        }
        // The ray's start point may have no lines of its own: it is not counted.
        reached += size - (s->lines.empty() ? 1 : 0);
    };
    bool first = true;
    for (M2dGraphPoint* p : _points)
    {
        // Once every point with lines is reached, the rest of the walk finds nothing.
        if (!first && reached == withLines)
            break;
        if (p->lines.empty())
            continue;
        if (p->visited)
        {
            first = false;
            continue;
        }
        if (pending)
        {
            if (first)
                OrderLinesAroundPoint(*p);
            else
            {
                // The ray reads the order of every point.
                for (M2dGraphPoint* q : _points)
                    if (q->lines.size() == 2)
                        OrderLinesAroundPoint(*q);
                pending = false;
            }
        }
        M2dGraphLineElement* l0 = p->lines.front();
        if (first)
        {
            // The least point of the graph: the sector below its first line is outside everything.
            l0->SetClassification(short(l0->start == p && !l0->IsMirror() ? -1 : 0));
            grow(p);
        }
        else
        {
            grow(_DetermineStartPointForClassificationGrowing(l0));
            // A part cut off from the ray's start point still had its crossing lines classified.
            for (M2dGraphPoint* s : _raySeeds)
                if (!s->visited)
                {
                    bool classified = false;
                    for (M2dGraphLineElement* l : s->lines)
                        classified = classified || l->IsClassified();
                    if (classified)
                        grow(s);
                }
        }
        first = false;
    }
    _twoLineOrderPending = pending;
    if (mergeSameParent)
    {
        if (sameParentFound)
            _MergeSameParentAt(sameParent);
        else
            MergeLinesWithSameParent();
    }
    if (removeShellConnecting)
        _RemoveShellConnectingLines();
}

void M2dBoolean::ConvertMirrorLinesToNormalLines()
{
    std::vector<M2dGraphLineElement*> mirrors;
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
        if (l->IsMirror())
            mirrors.push_back(l);
    for (M2dGraphLineElement* m : mirrors)
    {
        m->SetMirror(false);
        m->SetClassification(short(m->classification - 1));
        M2dGraphLineElement* r = _lines.AddLine(m->end, m->start, false);
        r->CopyStateFrom(*m);
        _masks.CopyLineMaskInfo(*m, *r);
        if (m->parent != m)
            r->parent = _parentLines.AddLine(m->parent->end, m->parent->start, false);
    }
    _OrderLinesAroundPoints();
}

void M2dBoolean::RemoveIntegerSelfIntersections()
{
    for (int pass = 0; pass < kMaxIntegerPasses; ++pass)
    {
        for (M2dGraphLineElement* l = _lines.GetHead(); l;)
        {
            M2dGraphLineElement* n = l->next;
            if (!l->start->IsInteger() || !l->end->IsInteger())
            {
                M2dGraphPoint* s = AddPoint(long(l->start->x), long(l->start->y));
                M2dGraphPoint* e = AddPoint(long(l->end->x), long(l->end->y));
                if (s != e)
                    _lines.AddLine(s, e, l->IsMirror());
                _lines.RemoveLine(l);
            }
            l = n;
        }
        const bool cut = _EliminateLineIntersections();
        _AvoidDoubleSegmentsAfterSplit();
        bool rational = false;
        for (M2dGraphLineElement* l = _lines.GetHead(); l && !rational; l = l->next)
            rational = !l->start->IsInteger() || !l->end->IsInteger();
        if (!cut || !rational)
            break;
    }
    ClassifyLines();
    FilterLines(0, NoClass);
}

// ---------------------------------------------------------------- queries

bool M2dBoolean::HasIntersections(unsigned long* count)
{
    const unsigned long n = _CalculateNumIntersections();
    if (count)
        *count = n;
    return n != 0;
}

unsigned long M2dBoolean::_CalculateNumIntersections()
{
    unsigned long n = 0;
    M2dGraphLineIntersectionCalculator calc(_comparor);
    _ForEachCandidatePair([&](M2dGraphLineElement* a, M2dGraphLineElement* b) {
        if (calc.CalculateIntersectionPointsOnLines(a, b))
            ++n;
    });
    return n;
}

bool M2dBoolean::GetIsClosed() const
{
    for (const M2dGraphPoint* p : _points)
        if (!p->PointIsClosed())
            return false;
    return true;
}

void M2dBoolean::AddShellsOf(const M2dGraph&)
{
    for (M2dGraphPoint* p : _points)
        p->visited = 0;
    std::deque<M2dGraphPoint*> queue;
    for (M2dGraphPoint* p : _points)
    {
        if (p->visited || p->lines.empty())
            continue;
        int64_t lo = p->y, hi = p->y;
        p->visited = 1;
        queue.push_back(p);
        while (!queue.empty())
        {
            M2dGraphPoint* q = queue.front();
            queue.pop_front();
            lo = std::min(lo, q->y);
            hi = std::max(hi, q->y);
            for (M2dGraphLineElement* l : q->lines)
            {
                M2dGraphPoint* o = l->start == q ? l->end : l->start;
                if (!o->visited)
                {
                    o->visited = 1;
                    queue.push_back(o);
                }
            }
        }
        AddShell(long(lo), long(hi));
    }
}

void M2dBoolean::ResetForNewCalculation()
{
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
        l->parent = l;
    _parentLines.RemoveAll();
    SwitchToIntegerCoordinates();
    for (M2dGraphLineElement* l = _lines.GetHead(); l;)
    {
        M2dGraphLineElement* n = l->next;
        if (l->start->x == l->end->x && l->start->y == l->end->y)
            _lines.RemoveLine(l);
        else
            l->ClearClassified();
        l = n;
    }
}

// ---------------------------------------------------------------- extraction

void M2dBoolean::MakeBorder(MDoubleBorder& border, short classification)
{
    M2dGraphBorderExtractSource2dGraph src(*this);
    M2dGraphExtractTargetBorderDoubleVoid tgt(border);
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractTargetBorderDoubleVoid> conv(
        src, tgt);
    conv.ExtractBorderFromGraph(classification, false, false, true);
}

void M2dBoolean::MakeBorder(MLongBorder& border, bool takeOpen, bool sameInfo)
{
    M2dGraphBorderExtractSource2dGraph src(*this);
    M2dGraphExtractTargetBorderLongVoid tgt(border);
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractTargetBorderLongVoid> conv(src,
                                                                                                        tgt);
    conv.ExtractBorderFromGraph(NoClass, takeOpen, sameInfo, true);
}

void M2dBoolean::MAKE_BORDER(MLongBorder& border, bool orderLines, bool clearTarget)
{
    if (orderLines)
        _OrderLinesAroundPoints();
    M2dGraphBorderExtractSource2dGraph src(*this);
    M2dGraphExtractTargetBorderLongVoid tgt(border);
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractTargetBorderLongVoid> conv(src,
                                                                                                        tgt);
    conv.ExtractBorderFromGraph(NoClass, true, false, clearTarget);
}
