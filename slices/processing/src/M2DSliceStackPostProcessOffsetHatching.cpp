// Offset rings: an area filled with rings that follow its outline inward at a fixed distance, scanned
// ring layer by ring layer or joined into chains.

#include "slices/processing/M2DSliceStackPostProcessHatching.h"

#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorOffsetCorrector.h"
#include "slices/processing/M2DSliceOperatorTrimThinAreas.h"
#include "slices/processing/M2DSliceSortWithTSM.h"
#include "slices/slicedata/M2DSliceRegions.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <cmath>
#include <limits>
#include <map>

namespace M2DSliceStackPostProcess
{
namespace
{
constexpr double QuarterPi = 0.7853981633974483;

// Sums trapezoids between the edges and the x axis; with y pointing up, a clockwise outline comes
// out positive. Holes wound the other way thus subtract when the contours of a group are added up.
// The points must form a closed list, as the last step reads the first point through next.
double SignedArea(M2DSliceContour const& c)
{
    double s = 0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        s += double(p->next->x - p->x) * double(p->y + p->next->y);
    return s / 2;
}

struct Box
{
    std::int64_t x0, y0, x1, y1;
};

Box BoxOf(M2DSliceContour const& c)
{
    Box b{};
    M2DSliceUtilities::GetExtremes(c, b.x0, b.y0, b.x1, b.y1);
    return b;
}

// The rings of one group by level (1, 2, ...), each contour with its used flag.
struct Level
{
    M2DSliceContourLayer rings;
    std::vector<bool> used;
    // Points at the contours inside rings, in the same order as used, so rings must not change
    // while the list is in use.
    std::vector<M2DSliceContour*> list;
};

// Not squared, unlike _ContourDistance, because the result is compared with multiples of the ring
// distance.
double Dist(M2DSliceContourPoint const& a, M2DSliceContourPoint const& b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}
} // namespace

// Measures between the midpoints of the edges that join each contour's last point to its first,
// and returns the square, which is enough for ordering. Midpoints (50, 0) and (50, 30) give 900. A
// contour without points or without a back link counts as infinitely far.
double HatchingSteps::_ContourDistance(M2DSliceContour const& a, M2DSliceContour const& b)
{
    M2DSliceContourPoint const* fa = a.GetFirstPoint();
    M2DSliceContourPoint const* fb = b.GetFirstPoint();
    if (fa == nullptr || fb == nullptr || fa->prev == nullptr || fb->prev == nullptr)
        return std::numeric_limits<double>::max();
    auto mid = [](M2DSliceContourPoint const* f, std::int64_t& x, std::int64_t& y) {
        x = f->x + (f->prev->x - f->x) / 2;
        y = f->y + (f->prev->y - f->y) / 2;
    };
    std::int64_t ax, ay, bx, by;
    mid(fa, ax, ay);
    mid(fb, bx, by);
    double const dx = double(bx - ax), dy = double(by - ay);
    return dx * dx + dy * dy;
}

// Treats each outer contour with its holes as a group, builds the group's rings level by level,
// then writes them ring by ring or, with connect, as chains that run from level to level. The type
// is taken by value because each area puts its own core index into it.
void HatchingSteps::_MakeOffsetHatch(HatchAreas& areas, std::int64_t d, bool connect, bool insideOut,
                                     M2DSliceVectorTypeInfo type, std::uint64_t layer, M2DSlice& slice) const
{
    // A ring distance of 0 or less makes no rings (the offset loop never runs with a zero step).
    if (areas.empty() || d <= 0)
        return;
    SpiralHatching const& sp = P().Hatching.SpiralHatching;
    auto const rounded = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    for (HatchArea const& area : areas)
    {
        if (!area.Hatch || !area.Area)
            continue;
        type.SetIndex(e2DSliceVectorTypeIndexCore3D, area.CoreIndex);
        M2DSliceVectorLayer v;
        for (M2DSliceContour const* o = area.Area->GetFirstContour(); o != nullptr; o = o->GetNextContour())
        {
            if (!o->IsOuter())
                continue;
            Box const ob = BoxOf(*o);
            M2DSliceContourLayer group;
            group.AddNewContour()->CopyFrom(*o);
            for (M2DSliceContour const* h = area.Area->GetFirstContour(); h != nullptr; h = h->GetNextContour())
            {
                if (h->IsOuter())
                    continue;
                Box const hb = BoxOf(*h);
                // The hole's box has to lie strictly inside the outline's box; touching edges do
                // not count.
                if (hb.x0 > ob.x0 && hb.x1 < ob.x1 && hb.y0 > ob.y0 && hb.y1 < ob.y1)
                    group.AddNewContour()->CopyFrom(*h);
            }
            double a = 0;
            for (M2DSliceContour const* c = group.GetFirstContour(); c != nullptr; c = c->GetNextContour())
                a += SignedArea(*c);
            // An upper limit for the number of rings; the loop below usually ends earlier, when
            // the offset leaves nothing. A square of side 10000 with d = 100 gives 100 * 0.785, so
            // 78, though its middle is reached after about 50. A square of side 120 gives 0 and
            // gets no rings.
            auto const n = static_cast<std::int64_t>(std::sqrt(std::fabs(a)) / double(d) * QuarterPi);
            if (n <= 0)
                continue;

            std::vector<std::unique_ptr<Level>> levels;
            M2DSliceContourLayer g(group);
            for (std::int64_t r = 1; r <= n; ++r)
            {
                if (r == 1)
                {
                    // With a hatching offset the first ring lies on the area's outline; without
                    // one it is drawn in by 10. Each later ring is offset from the one before, so
                    // d = 100 gives 0, 100, 200 or 10, 110, 210.
                    if (P().Hatching.Offset == 0)
                        M2DSliceUtilities::Offset2D(g, 10, &rounded);
                }
                else
                    M2DSliceUtilities::Offset2D(g, static_cast<long>(d), &rounded);
                if (g.GetNumContours() == 0)
                    break;
                auto lv = std::make_unique<Level>();
                lv->rings.Add(g);
                for (M2DSliceContour* c = lv->rings.GetFirstContour(); c != nullptr; c = c->GetNextContour())
                    lv->list.push_back(c);
                lv->used.assign(lv->list.size(), false);
                levels.push_back(std::move(lv));
            }

            M2DSliceContourPoint lastPoint;
            lastPoint.x = 0;
            lastPoint.y = 0;
            if (!connect)
            {
                // One list per level and direction: as is written from the first level to the
                // last, bs afterwards from the last back to the first.
                std::vector<std::unique_ptr<M2DSliceContourLayer>> as, bs;
                M2DSliceContourLayer const* previous = nullptr;
                for (std::size_t u = 0; u < levels.size(); ++u)
                {
                    M2DSliceContourLayer const& r = levels[u]->rings;
                    // Correction and sorting work on this copy; the untouched ring in levels
                    // remains the reference for the next level.
                    M2DSliceContourLayer w(r);
                    bool open = false;
                    // The first level has no previous ring for the corrector to compare with, so
                    // it is neither corrected nor sorted.
                    if (u >= 1)
                    {
                        if (sp.CorrectRings)
                        {
                            if (sp.ThinAreaMode == 1)
                            {
                                M2DSliceContourLayer kept;
                                for (M2DSliceContour const* c = w.GetFirstContour(); c != nullptr; c = c->GetNextContour())
                                {
                                    // Mode 1 tests each contour by itself and keeps or drops it
                                    // whole: if anything of it survives the thinning, the
                                    // unthinned contour is used. Mode 2 below keeps the thinned
                                    // shape instead.
                                    M2DSliceContourLayer one;
                                    one.AddNewContour()->CopyFrom(*c);
                                    M2DSliceUtilities::RemoveThinAreas(one, static_cast<long>(sp.ThinAreaWidth));
                                    if (one.GetFirstContour() != nullptr && one.GetFirstContour()->GetNumPoints() > 0)
                                        kept.AddNewContour()->CopyFrom(*c);
                                }
                                w.Clear();
                                w.Add(kept, true);
                            }
                            else if (sp.ThinAreaMode == 2)
                                M2DSliceUtilities::RemoveThinAreas(w, static_cast<long>(sp.ThinAreaWidth));
                            M2DSliceOperatorOffsetCorrector corrector;
                            M2DSliceOperatorOffsetCorrector::Parameters cp;
                            cp.offsetDistance = P().Hatching.DistanceX;
                            cp.splitOffset = false;
                            cp.trimBlockedPath = true;
                            // Four fifths of the line distance: 80 for a DistanceX of 100.
                            cp.trimThreshold = static_cast<std::int64_t>(0.8 * double(P().Hatching.DistanceX));
                            cp.correctSharpCorners = false;
                            cp.oneWayBlockedPaths = true;
                            corrector.SetParameters(cp);
                            corrector.SetBorderOriginal(*previous);
                            corrector.SetBorderOffset(w);
                            corrector.SetMedialAxisCalculator(m_context.medialAxis);
                            corrector.Operate();
                        }
                        std::vector<M2DSliceContour*> order;
                        // Sorting needs a plain list, so the contours are unlinked and order holds
                        // them until they are appended again. The successor is read before
                        // unlinking, and empty contours are deleted here because no layer owns
                        // them any more.
                        for (M2DSliceContour* c = w.GetFirstContour(); c != nullptr;)
                        {
                            M2DSliceContour* next = c->GetNextContour();
                            w.UnlinkContour(c);
                            if (c->GetNumPoints() > 0)
                                order.push_back(c);
                            else
                                delete c;
                            c = next;
                        }
                        M2DSliceUtilities::SortWithTSM(order, [](M2DSliceContour const* x, M2DSliceContour const* y) {
                            return _ContourDistance(*x, *y);
                        });
                        for (M2DSliceContour* c : order)
                        {
                            w.AppendContour(c);
                            // One open contour is enough to mark the whole level.
                            open = open || !c->IsClosed();
                        }
                    }
                    auto au = std::make_unique<M2DSliceContourLayer>();
                    auto bu = std::make_unique<M2DSliceContourLayer>();
                    std::vector<M2DSliceContour*> bFront;
                    while (M2DSliceContour* c = w.TakeFirstContour())
                    {
                        // In a level with open paths, outlines and holes are not told apart: the
                        // whole level goes into the list that matches the scan direction.
                        if (open)
                            (insideOut ? bu : au)->AppendContour(c);
                        else if (c->IsOuter() != insideOut)
                            au->AppendContour(c);
                        else
                            bFront.insert(bFront.begin(), c);
                    }
                    for (M2DSliceContour* c : bFront)
                        bu->AppendContour(c);
                    as.push_back(std::move(au));
                    bs.push_back(std::move(bu));
                    previous = &r;
                }
                // For three levels the sequence is as0, as1, as2, bs2, bs1, bs0.
                std::vector<M2DSliceContourLayer*> emitted;
                for (auto& l : as)
                    emitted.push_back(l.get());
                for (auto it = bs.rbegin(); it != bs.rend(); ++it)
                    emitted.push_back(it->get());
                for (std::size_t e = 0; e < emitted.size(); ++e)
                {
                    M2DSliceUtilities::SetType(*emitted[e], type);
                    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> start;
                    // The first layer has no predecessor to start close to, so it uses the
                    // configured calculator. The neighbour calculator gets the address of
                    // lastPoint, which has to outlive it.
                    if (e == 0 || !sp.StartAtClosestNeighbor)
                        start = _CreateBorderStartingPointCalculator(layer, type);
                    else
                        start.reset(new M2DSliceUtilities::ContourStartingPointCalculatorClosestNeighbor(&lastPoint));
                    M2DSliceVectorLayer fresh;
                    _AddContoursToVectorLayer(*emitted[e], fresh, start, _CreateContourReordering(layer), lastPoint, 0);
                    // Only the finished vectors are transformed; lastPoint and the rings still to
                    // come stay in the area's own coordinates and can be compared.
                    if (area.Transformation)
                        M2DSliceUtilities::Transform(fresh, *area.Transformation, M2DSliceUtilities::TransformOptions());
                    v.Add(fresh, true);
                }
            }
            else
            {
                // Each contour not yet taken starts a chain, outermost level first, so a contour
                // that no chain could reach still gets scanned in a chain of its own.
                for (std::size_t li = 0; li < levels.size(); ++li)
                    for (std::size_t ci = 0; ci < levels[li]->list.size(); ++ci)
                    {
                        if (levels[li]->used[ci])
                            continue;
                        levels[li]->used[ci] = true;
                        M2DSliceContour* current = levels[li]->list[ci];
                        auto calc = _CreateBorderStartingPointCalculator(layer, type);
                        M2DSliceContourPoint const* s = calc ? calc->FindOptimalStartingPoint(*current) : nullptr;
                        if (s == nullptr)
                            s = current->GetFirstPoint();
                        std::vector<std::pair<M2DSliceContour*, M2DSliceContourPoint const*>> chain{{current, s}};
                        // Extends the chain by at most one contour per level and stops at the
                        // first level that offers none.
                        for (std::size_t lj = li + 1; lj < levels.size(); ++lj)
                        {
                            M2DSliceRegion const region(current);
                            M2DSliceContourPoint const* pStart = chain.back().second;
                            double best = std::numeric_limits<double>::max();
                            std::size_t bestIndex = 0;
                            M2DSliceContourPoint const* bestPoint = nullptr;
                            Level& next = *levels[lj];
                            // Stops looking at further contours once one has a point within 2 * d;
                            // with d = 100 that is 200.
                            for (std::size_t k = 0; k < next.list.size() && best > 2.0 * double(d); ++k)
                            {
                                if (next.used[k])
                                    continue;
                                M2DSliceContour* cand = next.list[k];
                                bool inside = region.GetPosition(cand) < 2;
                                // Outline rings shrink from level to level, but rings around a
                                // hole grow, so for two hole contours the test is also made the
                                // other way round.
                                if (!inside && !current->IsOuter() && !cand->IsOuter())
                                    inside = M2DSliceRegion(cand).GetPosition(current) < 2;
                                if (!inside)
                                    continue;
                                M2DSliceContourPoint const* q = cand->GetFirstPoint();
                                for (std::uint64_t m = 0; m < cand->GetNumPoints(); ++m, q = q->next)
                                {
                                    double const dist = Dist(*q, *pStart);
                                    // Points 15 * d or more away are not joined, which bounds the
                                    // length of the connecting move: below 1500 for d = 100.
                                    if (dist < best && dist < 15.0 * double(d))
                                    {
                                        best = dist;
                                        bestIndex = k;
                                        bestPoint = q;
                                    }
                                }
                            }
                            if (bestPoint == nullptr)
                                break;
                            // Marked at once, so that neither a later chain nor the outer loop
                            // scans the contour again.
                            next.used[bestIndex] = true;
                            current = next.list[bestIndex];
                            // The nearest point becomes this ring's start, and the next level is
                            // measured from it, so the joints stay close together.
                            chain.push_back({current, bestPoint});
                        }
                        M2DSliceContourLayer k;
                        M2DSliceContour* path = k.AddNewContour();
                        // Left open, otherwise the end of the last ring would be joined to the
                        // start of the first.
                        path->SetClosed(false);
                        auto emit = [&](std::pair<M2DSliceContour*, M2DSliceContourPoint const*> const& el) {
                            auto functor = _CreateContourReordering(layer);
                            if (functor)
                                functor->OnNewContour(el.first);
                            M2DSliceContourPoint const* q = el.second;
                            // Runs one step past the number of points to come back to the start:
                            // in its own order, a ring of four points adds five, the last equal to
                            // the first. The next ring's first point then forms the connecting
                            // move.
                            for (std::uint64_t m = 0; m <= el.first->GetNumPoints(); ++m)
                            {
                                path->AppendPoint(q->x, q->y);
                                q = functor ? functor->GetNextPoint(q) : q->next;
                            }
                        };
                        // The chain was built from the outside in, so scanning from the inside out
                        // means walking it backward.
                        if (insideOut)
                            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                                emit(*it);
                        else
                            for (auto const& el : chain)
                                emit(el);
                        M2DSliceUtilities::SetType(k, type);
                        M2DSliceVectorLayer fresh;
                        // The short form is used because start points and order are already fixed
                        // in the path.
                        _AddContoursToVectorLayer(k, fresh);
                        if (area.Transformation)
                            M2DSliceUtilities::Transform(fresh, *area.Transformation, M2DSliceUtilities::TransformOptions());
                        v.Add(fresh, true);
                    }
            }
        }
        // No transformation is passed, since each piece was transformed when it was added to v.
        _MoveToSlice(v, nullptr, slice);
    }
}
} // namespace M2DSliceStackPostProcess
