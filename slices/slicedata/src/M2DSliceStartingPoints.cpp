/*
 * Implements the rules that choose the point at which a contour starts, each as a calculator that
 * walks the contour's linked points and returns one of them. Some rules are geometric, some count
 * or measure along the ring depending on the layer, and some draw pseudo-random points. The random
 * rules and the angle rule can share a record of earlier starting points: they test candidates
 * against it and then add their answer, so the order in which contours are handled affects the
 * result.
 */
#include "slices/slicedata/M2DSliceStartingPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>

namespace M2DSliceUtilities
{
namespace
{
// Moves `steps` points along successor links.
M2DSliceContourPoint const* Forward(M2DSliceContourPoint const* p, std::uint64_t steps)
{
    for (std::uint64_t i = 0; i < steps; ++i)
        p = p->next;
    return p;
}

// The point `index` places after p along successor links, the ring counted as often as needed; a negative
// index counts backwards.
M2DSliceContourPoint const* AtRingIndex(M2DSliceContourPoint const* p, std::int64_t index, std::uint64_t n)
{
    // The remainder keeps the sign of the index, so negative ones are shifted up by n: with n = 5,
    // index -1 becomes 4 and index 7 becomes 2. n must not be 0.
    std::int64_t const r = index % std::int64_t(n);
    return Forward(p, std::uint64_t(r < 0 ? r + std::int64_t(n) : r));
}

bool SamePosition(M2DSliceContourPoint const* a, M2DSliceContourPoint const* b) { return a->x == b->x && a->y == b->y; }

double EuclideanLength(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

long TruncatedPlanarDistance(M2DSliceContourPoint const* a, M2DSliceContourPoint const* b)
{
    return long(PlanarDistance(a->x, a->y, b->x, b->y));
}

// The seed of the random rules: |first.x + first.y + z·n + 1| in wrapping 64-bit arithmetic, mod 2^32.
std::uint32_t RandomSeed(M2DSliceContourPoint const* first, long z, unsigned long layer)
{
    std::uint64_t const sum =
        std::uint64_t(first->x) + std::uint64_t(first->y) + std::uint64_t(z) * std::uint64_t(layer) + 1u;
    std::int64_t const s = std::int64_t(sum);
    // Negating in unsigned arithmetic is defined even for the smallest 64-bit value. With x =
    // -100, y = 20, z = 5 and layer 4 the sum is -59 and the seed 59.
    std::uint64_t const magnitude = s < 0 ? std::uint64_t(0) - sum : sum;
    return std::uint32_t(magnitude);
}

// The draws of the random rules: each takes k from [1, N] and moves k points on from the last draw.
class RandomWalk
{
public:
    // The seed depends only on the first point, the height and the layer, so repeating a
    // calculation repeats its draws. The contour must not be empty, as the range [1, 0] would be
    // invalid; callers return before that.
    RandomWalk(M2DSliceContour const& contour, long z, unsigned long layer)
        : m_engine(RandomSeed(contour.GetFirstPoint(), z, layer)), m_range(1, contour.GetNumPoints()),
          m_n(contour.GetNumPoints()), m_current(contour.GetFirstPoint())
    {
    }
    M2DSliceContourPoint const* Draw()
    {
        // A draw of N becomes 0 steps, so the walk can stay where it is.
        m_current = Forward(m_current, m_range(m_engine) % m_n);
        return m_current;
    }

private:
    std::mt19937 m_engine;
    std::uniform_int_distribution<std::uint64_t> m_range;
    std::uint64_t m_n;
    M2DSliceContourPoint const* m_current;
};

MMPoint3dIntegerTypes<long> At(M2DSliceContourPoint const* p, long z) { return {long(p->x), long(p->y), z}; }

constexpr int RandomDraws = 10;
} // namespace

M2DSliceContourPoint const* ContourStartingPointCalculatorSharpestAngle::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    M2DSliceContourPoint const* best = contour.GetFirstPoint();
    double bestScore = 0.0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
    {
        M2DSliceContourPoint const* a = p->prev;
        M2DSliceContourPoint const* b = p->next;
        double const ux = double(p->x) - double(a->x), uy = double(p->y) - double(a->y);
        double const vx = double(b->x) - double(p->x), vy = double(b->y) - double(p->y);
        double const lu = EuclideanLength(ux, uy), lv = EuclideanLength(vx, vy);
        // Coinciding neighbours give no direction and would divide by zero.
        if (lu == 0.0 || lv == 0.0)
            continue;
        double const cosine = (ux * vx + uy * vy) / (lu * lv);
        double const cross = vx * uy - ux * vy;
        // The sign of the cross product separates left from right turns. For u = (10, 0) and v =
        // (0, 10), cross is -100 and cosine 0, so turn is 3; the mirrored corner gives 1. Both
        // score 1 below.
        double const turn = cross < 0.0 ? 3.0 - cosine : 1.0 + cosine; // 0 to 4, 2 straight on
        if (turn == 0.0)
            continue; // a spike back along the same line
        double const score = std::fabs(turn - 2.0);
        // Strictly greater, so the earliest of equally sharp corners wins, and a contour without
        // corners keeps its first point.
        if (score > bestScore)
        {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

// Moves the start by an equal share of the points per layer and begins again after m_period
// layers. With 12 points and period 3, layer 5 has phase 2 and share 4, so it starts 8 points on.
// With fewer points than the period the share is 0 and the first point is used.
M2DSliceContourPoint const* ContourStartingPointCalculatorRepeatAfter::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    if (m_period == 0)
        m_period = 1;
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return nullptr;
    std::int64_t const phase = std::int64_t(m_layer) % m_period;
    std::int64_t const share = std::int64_t(n) / m_period;
    // The product is taken as a 32-bit signed value, as the layers computed so far have it.
    std::int32_t const k = std::int32_t(std::uint32_t(std::uint64_t(phase) * std::uint64_t(share)));
    if (k <= 0)
        return contour.GetFirstPoint();
    return Forward(contour.GetFirstPoint(), std::uint64_t(k) % n);
}

// Picks a base point that moves on by one every m_period layers, then walks from it by a length
// that grows with the layer's place in the period. With period 4, layer 9 has base index 4 + 2 = 6
// and place 1; with border index 0 the target is one m_step.
M2DSliceContourPoint const* ContourStartingPointCalculatorMetal::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    if (m_period == 0)
        m_period = 1;
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return nullptr;
    std::int64_t const layer = std::int64_t(m_layer);
    std::int32_t const index = std::int32_t(std::uint32_t(std::uint64_t(m_period) + std::uint64_t(layer / m_period)));
    M2DSliceContourPoint const* base = AtRingIndex(contour.GetFirstPoint(), index, n);

    std::int64_t border = contour.GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexBorder);
    if (border == -1)
        border = 0;
    std::int64_t const target =
        std::int64_t((std::uint64_t(border) + std::uint64_t(layer % m_period)) * std::uint64_t(m_step));
    if (target <= 0)
        return base;

    // Even layers walk along successors, odd ones along predecessors (from the first step on).
    bool const forward = m_layer % 2 == 0;
    M2DSliceContourPoint const* p = base;
    std::int64_t sum = 0;
    for (std::uint64_t step = 1;; ++step)
    {
        M2DSliceContourPoint const* q = forward ? p->next : p->prev;
        sum += TruncatedPlanarDistance(p, q);
        p = q;
        // Stops at the first point at or past the target, so the answer is an existing point, not
        // one on an edge between two.
        if (sum >= target)
            return p;
        if (step == n)
        {
            // One pass round the ring measures the whole perimeter: nothing to walk on, or whole passes
            // that need not be walked point by point.
            if (sum == 0)
                return p;
            // The - 1 leaves the last pass to be walked. With perimeter 400 and target 1000, one
            // pass is skipped, the sum becomes 800 and the remaining 200 are walked. What remains
            // is at most one perimeter, so the loop ends within the next pass.
            std::int64_t const passes = (target - sum - 1) / sum;
            sum += passes * sum;
        }
    }
}

// Takes the first of up to ten draws that the record accepts, and the tenth draw if none is. Open
// contours return their first point and are not recorded.
M2DSliceContourPoint const* ContourStartingPointCalculatorRandom::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    if (contour.GetNumPoints() == 0)
        return nullptr;
    if (!contour.IsClosed())
        return contour.GetFirstPoint();
    // Without a record or a height there is nothing to test against, and the first draw is taken.
    bool const check = m_data && m_z != NoHeight;
    RandomWalk walk(contour, m_z, m_layer);
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (int draw = 0; draw < RandomDraws; ++draw)
    {
        p = walk.Draw();
        if (!check || m_data->IsPointValid(At(p, m_z)))
            break;
    }
    // Recorded even if it failed the test, so that later contours keep their distance from it.
    if (m_data)
        m_data->AddPointToList(At(p, m_z));
    return p;
}

M2DSliceContourPoint const* ContourStartingPointCalculatorRandomMinDistance::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    if (contour.GetNumPoints() == 0)
        return nullptr;
    auto* const perSlice = dynamic_cast<StartPointDataPerSlice*>(m_data.get());
    // When this is false the first draw is accepted, so perSlice is not dereferenced in the loop.
    bool const check = perSlice != nullptr && m_z != NoHeight;
    RandomWalk walk(contour, m_z, m_layer);
    M2DSliceContourPoint const* best = contour.GetFirstPoint();
    double bestScore = 0.0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    bool accepted = false;
    for (int draw = 0; draw < RandomDraws; ++draw)
    {
        p = walk.Draw();
        if (!check || perSlice->IsPointValid(At(p, m_z)))
        {
            accepted = true;
            break;
        }
        double score = 0.0;
        // Rates a rejected draw by the sum of its distances to the points recorded at this height.
        // If all ten are rejected, the one with the largest sum is the answer, rather than the
        // last one.
        for (MMPoint3dIntegerTypes<long> const& q : perSlice->GetPointsForZ(m_z))
            score += std::trunc(EuclideanLength(double(p->x) - double(q.x), double(p->y) - double(q.y)));
        if (score > bestScore)
        {
            bestScore = score;
            best = p;
        }
    }
    M2DSliceContourPoint const* const answer = accepted ? p : best;
    if (m_data)
        m_data->AddPointToList(At(answer, m_z));
    return answer;
}

M2DSliceContourPoint const* ContourStartingPointCalculatorClosestNeighbor::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    M2DSliceContourPoint const* best = contour.GetFirstPoint();
    if (m_reference == nullptr)
        return best;
    double bestDistance = 0.0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
    {
        double const d = PlanarDistance(p->x, p->y, m_reference->x, m_reference->y);
        // The first point is taken whatever its distance, since bestDistance means nothing yet;
        // later ones must be strictly closer.
        if (i == 0 || d < bestDistance)
        {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

// Goes m_steps points on from the first point in the wanted sense of rotation. Successive points
// at the same position count as one.
M2DSliceContourPoint const* ContourStartingPointCalculatorClockwise::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return nullptr;
    NextPointFunctorClock walker(m_clockwise);
    // Needed before walking, because inner contours use the opposite links.
    walker.OnNewContour(&contour);
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    std::uint64_t counted = 0;
    std::uint64_t countedAtPassStart = 0;
    for (std::uint64_t moves = 1; counted < m_steps; ++moves)
    {
        M2DSliceContourPoint const* q = walker.GetNextPoint(p);
        if (!SamePosition(p, q))
            ++counted;
        p = q;
        if (counted < m_steps && moves % n == 0)
        {
            // A whole pass round the ring: stop when it moved nowhere, else skip the passes that only
            // come back here.
            std::uint64_t const perPass = counted - countedAtPassStart;
            if (perPass == 0)
                return p;
            // With 10 steps and 4 counted per pass, (10 - 4 - 1) / 4 * 4 = 4 are added after the
            // first pass, giving 8, and the last 2 are walked. The check that counted is below
            // m_steps keeps the unsigned subtraction from wrapping.
            counted += (m_steps - counted - 1) / perPass * perPass;
            countedAtPassStart = counted;
        }
    }
    return p;
}

// Orders the points by their projection on two perpendicular directions and returns the first one
// the record accepts. At angle 0 the directions are (0, 1) and (-1, 0), so low y comes first and,
// within the tolerance, high x. For (0, 0), (10, 0) and (0, 10) with tolerance 5 that is (10, 0).
M2DSliceContourPoint const* ContourStartingPointCalculatorSpecific::FindOptimalStartingPoint(
    M2DSliceContour const& contour)
{
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return nullptr;
    auto direction = [](double degrees) {
        double const radians = degrees * std::numbers::pi / 180.0;
        double dx = std::cos(radians), dy = std::sin(radians);
        double const length = EuclideanLength(dx, dy);
        if (length > 0.0)
        {
            dx /= length;
            dy /= length;
        }
        return std::pair<double, double>(dx, dy);
    };
    auto const [d1x, d1y] = direction(m_angle + 90.0);
    auto const [d2x, d2y] = direction(m_angle + 180.0);

    struct Candidate
    {
        M2DSliceContourPoint const* point;
        double along;  // projection on the first direction
        double across; // projection on the second direction
    };
    std::vector<Candidate> candidates;
    candidates.reserve(n);
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < n; ++i, p = p->next)
        candidates.push_back({p, double(p->x) * d1x + double(p->y) * d1y, double(p->x) * d2x + double(p->y) * d2y});

    // Comparing "within the tolerance" is not transitive, so the order is built in two strict steps: by
    // the first projection, then each group of points within the tolerance of its group's first point
    // by the second projection. Ring order breaks the remaining ties.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](Candidate const& a, Candidate const& b) { return a.along < b.along; });
    for (std::size_t i = 0; i < candidates.size();)
    {
        std::size_t j = i + 1;
        // Measured from the group's first point, not from the neighbour: with tolerance 5,
        // projections 0, 4 and 8 form the groups {0, 4} and {8}. A tolerance of 0 leaves each
        // point in a group of its own.
        while (j < candidates.size() && candidates[j].along - candidates[i].along < double(m_tolerance))
            ++j;
        std::stable_sort(candidates.begin() + std::ptrdiff_t(i), candidates.begin() + std::ptrdiff_t(j),
                         [](Candidate const& a, Candidate const& b) { return a.across < b.across; });
        i = j;
    }
    if (!m_data)
        return candidates.front().point;
    for (Candidate const& c : candidates)
    {
        if (m_data->IsPointValid(At(c.point, m_z)))
        {
            m_data->AddPointToList(At(c.point, m_z));
            return c.point;
        }
    }
    // If every point is refused, the best in order is used anyway and recorded.
    m_data->AddPointToList(At(candidates.front().point, m_z));
    return candidates.front().point;
}
} // namespace M2DSliceUtilities
