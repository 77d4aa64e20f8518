/*
 * Improves a placement of voxel parts by random moves, each scored by a Penalty of collisions plus
 * an optional secondary value. _Heuristic counts the collisions of the current solution, gives
 * several candidates their own engine and lets worker threads try them, one grid per thread; a
 * candidate moves one part to the best of some random places, then shifts parts by neighbour steps
 * while that pays. A grid counts the parts in each cell, so a part has to be taken out at exactly
 * the place and orientation it was put in with. The shortcuts for settled parts rely on the engine
 * making the same number of draws as the full search.
 */
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/nesting/voxel/Nester.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace NesterImpl
{
namespace
{
unsigned long Draw(Nester::Engine& e)
{
    return e();
}

// x % d for the engine's draws (below 2^31) by a multiplication, exact for every 32-bit x and divisor
// (Lemire's direct remainder); the search takes such remainders by small divisors at every step.
class SmallModulo
{
public:
    static constexpr unsigned long kDivisors = 256;
    constexpr SmallModulo()
    {
        // This rounds 2^64 / d up. For d = 1 the sum wraps to 0, which still works: the product is
        // then 0, and so is every remainder by 1.
        for (unsigned long d = 1; d < kDivisors; ++d)
            m_factor[d] = ~std::uint64_t{0} / d + 1;
    }
    unsigned long operator()(unsigned long x, unsigned long d) const
    {
        // Larger divisors take the plain remainder, as at the start of a shuffle of 256 or more
        // parts.
        if (d >= kDivisors || d == 0 || x > 0xffffffffUL)
            return x % d;
        // The wrapped product keeps the fraction of x / d, scaled to 2^64; multiplying by d and
        // keeping the top half turns it back into the remainder. For x = 7 and d = 3 the fraction
        // is a third, and three times that gives 1.
        std::uint64_t const low = m_factor[d] * static_cast<std::uint64_t>(x);
        return static_cast<unsigned long>((static_cast<unsigned __int128>(low) * d) >> 64);
    }

private:
    std::uint64_t m_factor[kDivisors]{};
};
constexpr SmallModulo kModulo;

// The engine's state after `count` draws, without the draws: its draws are multiplications by the
// multiplier modulo the modulus, and each draw returns the new state.
constexpr std::uint64_t EnginePower(std::size_t count)
{
    // Starting from 1 makes zero draws the identity. Reducing after each factor keeps the next
    // product within 64 bits.
    std::uint64_t f = 1;
    for (std::size_t i = 0; i < count; ++i)
        f = f * Nester::Engine::multiplier % Nester::Engine::modulus;
    return f;
}

// What Shuffle of n elements does to the engine, when the order itself is not needed.
void SkipShuffleDraws(Nester::Engine& e, std::size_t n)
{
    // With an increment, n draws would no longer be one multiplication by a power of the
    // multiplier.
    static_assert(Nester::Engine::increment == 0, "the jump below is for a multiplicative engine");
    constexpr std::size_t kSteps = 18; // the neighbour steps
    // Shuffle makes no draw for fewer than two elements, so the engine must stay as it is.
    if (n < 2)
        return;
    // Shuffling 18 elements takes 17 draws: the one made below and the 16 folded into this
    // constant at compile time.
    static constexpr std::uint64_t kStepsJump = EnginePower(kSteps - 2);
    std::uint64_t const state = Draw(e); // at least one draw, so the state is known
    // For n = 2 the power is of zero draws, thus 1, and the state stays that of the single draw.
    std::uint64_t const jump = n == kSteps ? kStepsJump : EnginePower(n - 2);
    // Seeding a multiplicative engine sets its state directly, so the next draw is the one that
    // would follow a real Shuffle of n elements.
    e.seed(static_cast<unsigned int>(state * jump % Nester::Engine::modulus));
}

// Swaps each place with a random one from itself to the end, using size - 1 draws.
// SkipShuffleDraws counts on exactly that number, so a change to the draws here has to be made
// there too.
template <typename T> void Shuffle(std::vector<T>& v, Nester::Engine& e)
{
    if (v.size() < 2)
        return;
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
    {
        // With 5 elements, i = 1 and a draw of 11, the remainder by 4 is 3 and j becomes 4.
        std::size_t const j = i + kModulo(Draw(e), v.size() - i);
        std::swap(v[i], v[j]);
    }
}
} // namespace

// Adds the part to the grid and returns the collisions it met, the sum of what its cells held
// before. The turned copy, where there is one, already includes the orientation, so only the
// position is passed with it.
int Nester::_Put(VoxelGrid& grid, Solution::PartInfo const& e) const
{
    if (auto const* t = _Turned(e))
        return grid.PutVoxelObjectTrim(t->object, e.position);
    return grid.PutVoxelObjectTrim(_Object(e.partIndex), e.position, *e.orientation);
}

// Undoes _Put for the same entry. The result is negative or zero, so adding it to a collision
// total takes the part's share off, while a caller that wants the part's own collisions negates
// it.
int Nester::_Remove(VoxelGrid& grid, Solution::PartInfo const& e) const
{
    if (auto const* t = _Turned(e))
        return grid.RemoveVoxelObjectTrim(t->object, e.position);
    return grid.RemoveVoxelObjectTrim(_Object(e.partIndex), e.position, *e.orientation);
}

void Nester::_PutParts(Solution const& s, VoxelGrid& grid) const
{
    for (auto const& e : s.parts)
        _Put(grid, e);
}

void Nester::_RemoveParts(Solution const& s, VoxelGrid& grid) const
{
    for (auto const& e : s.parts)
        _Remove(grid, e);
}

// Calls f with an item index and a thread number below `threads`; _Heuristic uses the latter to
// pick a grid. The standing workers serve only when their number matches, otherwise threads are
// arranged for this one call.
void Nester::_Loop(std::size_t threads, std::size_t count, WorkerThreads::Function const& f)
{
    if (m_workers && m_workers->GetThreadCount() == threads)
        m_workers->Run(count, f);
    else
        PerformMultithreadedLoop(threads, count, f);
}

// Maps a step to its place in m_steps. The range test comes first because the key is only formed
// for components from -1 to 1; a negative table entry marks a triple that is no step, and it ends
// in the exception like one out of range.
std::size_t Nester::_StepIndex(MMPoint3dIntegerTypes<long> const& step) const
{
    if (step.x >= -1 && step.x <= 1 && step.y >= -1 && step.y <= 1 && step.z >= -1 && step.z <= 1)
        if (int const i = m_stepIndex[_StepKey(step.x, step.y, step.z)]; i >= 0)
            return static_cast<std::size_t>(i);
    throw std::logic_error("not a neighbour step");
}

// Picks evenly among the allowed orientations whose required height does not exceed `height`. The
// reference points to an orientation held by the part data, which is why entries can store its
// address and be compared by it.
Orientation const& Nester::_GetRandomOrientation(std::size_t part, Engine& engine, int height) const
{
    auto const& allowed = m_partData[part]->allowedOrientations;
    std::vector<Orientation const*> eligible;
    for (auto const& [o, h] : allowed)
        if (h <= height)
            eligible.push_back(o);
    // Drawn before the test for an empty list, so that a call advances the engine by one draw in
    // either case.
    unsigned long const d = Draw(engine);
    if (eligible.empty())
        return *allowed.front().first; // callers ask only at heights the part fits
    return *eligible[d % eligible.size()];
}

// Picks a position at which the turned bounding box lies within the container's dimensions for
// this height. It uses three draws whatever the outcome, one per axis.
MMPoint3dIntegerTypes<long> Nester::_GetRandomPosition(std::size_t part, Orientation const& r, Engine& engine,
                                                       int height) const
{
    auto const b = r.ApplyTo(_Object(part).GetBoundingBox());
    auto const d = m_container->GetDimensions(height);
    MMPoint3dIntegerTypes<long> p;
    for (int k = 0; k < 3; ++k)
    {
        // The box's lower side on the container's lower side gives the smallest position, and the
        // upper sides give the largest. A container from 0 to 10 and a box from 0 to 4 leave 0 to
        // 6, seven positions; a draw of 16 then gives 2.
        long const low = d[2 * k] - b[2 * k];
        long const high = d[2 * k + 1] - b[2 * k + 1];
        unsigned long const v = Draw(engine);
        // A box longer than the container leaves no range; the position is then `low`, and the
        // remainder by a zero or negative count is avoided.
        p[k] = high >= low ? low + static_cast<long>(kModulo(v, static_cast<unsigned long>(high - low + 1))) : low;
        // The draw for z has been made by now, so the floor setting does not shift the draws that
        // follow.
        if (k == 2 && m_params.keepPartsOnFloor)
            p[k] = low;
    }
    return p;
}

// Random search over both place and orientation, starting from a random orientation with the box's
// low corner at the origin. The grid must not hold the part itself, or its own cells would count
// as collisions. A try takes four draws, one for the orientation and three for the position.
void Nester::_MoveToBestPositionAndOrientation(Solution::PartInfo& entry, VoxelGrid& grid, Engine& engine, int height,
                                               int tries, Solution const& s) const
{
    VoxelObject const& o = _Object(entry.partIndex);
    entry.orientation = &_GetRandomOrientation(entry.partIndex, engine, height);
    auto const b = entry.orientation->ApplyTo(o.GetBoundingBox());
    entry.position = {-b[0], -b[2], -b[4]};
    auto check = [&](MMPoint3dIntegerTypes<long> const& p, Orientation const& r) {
        Solution::PartInfo const at{entry.partIndex, &r, p};
        auto const* t = _Turned(at);
        return t ? grid.CheckPutVoxelObjectTrim(t->object, p) : grid.CheckPutVoxelObjectTrim(o, p, r);
    };
    // `cur` holds the full penalty of the entry's present place, whereas `c` below is a difference
    // to it.
    Penalty cur(check(entry.position, *entry.orientation), 0.0);
    if (m_secondary)
        cur.secondary = m_secondary->GetPenalty(s, entry);
    bool const partWise = !m_secondary || m_secondary->IsPartWise();
    for (int t = 0; t < tries; ++t)
    {
        Orientation const& r = _GetRandomOrientation(entry.partIndex, engine, height);
        auto const p = _GetRandomPosition(entry.partIndex, r, engine, height);
        int met = 0;
        // The limit is the collision count of the best place so far, so it tightens as the search
        // gets on and poor places can be given up sooner.
        if (!_CheckPutWithin(met, grid, {entry.partIndex, &r, p}, cur.collisions, partWise))
            continue; // more collisions than now: refused whatever the secondary penalty
        Penalty c(met - cur.collisions, 0.0);
        if (m_secondary)
            c.secondary = m_secondary->GetAddedPenalty(cur, s, entry.partIndex, entry.position, *entry.orientation, p, r);
        // Equal places are decided by the container's own preference, so the part can still move
        // when nothing gets better in number.
        if (c < Penalty(0, 0.0) || (c == Penalty(0, 0.0) && m_container->IsFirstPartPlacementInContainerBetter(p, entry.position)))
        {
            cur += c;
            entry.position = p;
            entry.orientation = &r;
        }
    }
}

// Like the search above, but with the entry's orientation kept, which lets one lookup of the
// turned copy serve the starting check. It starts in the container's low corner and does not look
// at the entry's old position. The callers here pass an entry of s itself, so s follows each
// accepted place, and a grid holding just the other parts.
void Nester::_MoveToBestPosition(Solution::PartInfo& entry, VoxelGrid& grid, Engine& engine, int height, int tries,
                                 Solution const& s) const
{
    VoxelObject const& o = _Object(entry.partIndex);
    auto const b = entry.orientation->ApplyTo(o.GetBoundingBox());
    auto const d = m_container->GetDimensions(height);
    entry.position = {d[0] - b[0], d[2] - b[2], d[4] - b[4]};
    PartData::Turned const* const turned = _Turned(entry);
    auto check = [&](MMPoint3dIntegerTypes<long> const& p) {
        return turned ? grid.CheckPutVoxelObjectTrim(turned->object, p) : grid.CheckPutVoxelObjectTrim(o, p, *entry.orientation);
    };
    Penalty cur(check(entry.position), 0.0);
    if (m_secondary)
        cur.secondary = m_secondary->GetPenalty(s, entry);
    bool const partWise = !m_secondary || m_secondary->IsPartWise();
    for (int t = 0; t < tries; ++t)
    {
        auto const p = _GetRandomPosition(entry.partIndex, *entry.orientation, engine, height);
        int met = 0;
        if (!_CheckPutWithin(met, grid, {entry.partIndex, entry.orientation, p}, cur.collisions, partWise))
            continue; // more collisions than now: refused whatever the secondary penalty
        // With 10 collisions now and 7 at p, the difference is -3; accepting it brings `cur` to 7,
        // the limit for the next try.
        Penalty c(met - cur.collisions, 0.0);
        if (m_secondary)
            c.secondary = m_secondary->GetAddedPenalty(cur, s, entry.partIndex, entry.position, *entry.orientation, p,
                                                       *entry.orientation);
        if (c < Penalty(0, 0.0) || (c == Penalty(0, 0.0) && m_container->IsFirstPartPlacementInContainerBetter(p, entry.position)))
        {
            cur += c;
            entry.position = p;
        }
    }
}

// Expects a grid without parts and leaves it so. Since a put returns what the cells held before, a
// cell shared by three parts adds 0 + 1 + 2 = 3 collisions.
Nester::Penalty Nester::_GetTotalPenalty(Solution const& s, VoxelGrid& grid) const
{
    Penalty total;
    for (auto const& e : s.parts)
        total.collisions += _Put(grid, e);
    if (m_secondary)
        total.secondary = m_secondary->GetPenalty(s);
    for (auto const& e : s.parts)
        _Remove(grid, e);
    return total;
}

// Does the same as _GetBadPartsLeavingThem, then empties the grid for callers that do not go on
// working with the placed parts.
Nester::Penalty Nester::_GetBadParts(Solution const& s, VoxelGrid& grid, std::vector<std::size_t>& bad) const
{
    Penalty const total = _GetBadPartsLeavingThem(s, grid, bad);
    _RemoveParts(s, grid);
    return total;
}

// Fills the grid with s and appends to `bad` the places in s.parts, not the part indices, of parts
// that overlap others. The parts stay in the grid, so the caller has to take them out or use them
// as a base.
Nester::Penalty Nester::_GetBadPartsLeavingThem(Solution const& s, VoxelGrid& grid, std::vector<std::size_t>& bad) const
{
    Penalty total;
    for (auto const& e : s.parts)
        total.collisions += _Put(grid, e);
    if (m_secondary)
        total.secondary = m_secondary->GetPenalty(s);
    for (std::size_t k = 0; k < s.parts.size(); ++k)
    {
        auto const& e = s.parts[k];
        auto const* t = _Turned(e);
        int const met = t ? grid.CheckPutVoxelObjectTrim(t->object, e.position)
                          : grid.CheckPutVoxelObjectTrim(_Object(e.partIndex), e.position, *e.orientation);
        // All parts are in by now, so a part that overlaps nothing meets its own 1 in each cell,
        // which sums to its volume. A part of 100 voxels sharing two of them with one other meets
        // 102 and is bad. Testing during the puts would miss parts overlapped only by later ones.
        if (met != _Object(e.partIndex).GetVolume())
            bad.push_back(k);
    }
    return total;
}

// Chooses the part to move: a bad one in about 7 of 10 cases, otherwise one out of all, which lets
// good parts make room. It may also change the orientation in s while the position stays, so a
// caller must then find a new place. s must have parts, since n is a divisor.
std::size_t Nester::_PickBadPart(Solution& s, Engine& engine, std::vector<std::size_t> const& bad) const
{
    std::size_t const n = s.parts.size();
    std::size_t k = 0;
    if (bad.empty())
        k = Draw(engine) % n;
    else if (Draw(engine) % 10 <= 2)
        k = Draw(engine) % n;
    else
        k = bad[Draw(engine) % bad.size()];
    auto& entry = s.parts[k];
    // Remainders 0 to 6 pass, so about 7 of 10 picks get a fresh orientation, which can turn out
    // to be the one they had.
    if (Draw(engine) % 10 <= 6)
        entry.orientation = &_GetRandomOrientation(entry.partIndex, engine, s.height);
    return k;
}

// Places the other parts in an empty grid, searches 50 random positions for the picked one and
// empties the grid again. The moved part is not put in, so the second loop leaves it out as well.
void Nester::_PositionToRandomAndRotateBadPart(Solution& s, VoxelGrid& grid, Engine& engine,
                                               std::vector<std::size_t> const& bad) const
{
    std::size_t const n = s.parts.size();
    if (n == 0)
        return;
    std::size_t const k = _PickBadPart(s, engine, bad);
    auto& entry = s.parts[k];
    for (std::size_t j = 0; j < n; ++j)
        if (j != k)
            _Put(grid, s.parts[j]);
    _MoveToBestPosition(entry, grid, engine, s.height, 50, s);
    for (std::size_t j = 0; j < n; ++j)
        if (j != k)
            _Remove(grid, s.parts[j]);
}

// Runs `count` candidates from s and replaces s by one of them. Returns true only for a lower
// penalty; s may also change to an equal one while the result is false, which lets the search
// drift. `kept` carries settled parts from one call to the next.
bool Nester::_Heuristic(Solution& s, Engine& engine, int count, HeuristicBase* kept)
{
    // The previous pass's base, whose settled parts may still hold for s.
    HeuristicBase previous;
    if (kept)
    {
        // Clearing the list marks `kept` as empty, so an early return below does not leave settled
        // parts beside a base that was moved away.
        previous = std::move(*kept);
        kept->settled.clear();
    }
    // The first grid keeps s from here on, as the first worker's base.
    std::vector<std::size_t> bad;
    Penalty const best = _GetBadPartsLeavingThem(s, *m_grids[0], bad);
    if (best == Penalty(0, 0.0) || count <= 0)
    {
        // The bad-part search left s in the first grid; it has to be emptied on this way out too.
        _RemoveParts(s, *m_grids[0]);
        return false;
    }
    std::vector<Engine> engines;
    engines.reserve(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c)
    {
        // Seeds are drawn here, before the threads start, so a candidate's random sequence depends
        // on its index and not on the thread that runs it. The remainder keeps the seed below the
        // modulus, and 0 is replaced because a multiplicative engine cannot run from it.
        unsigned long const seed = (Draw(engine) + 42) % 2147483647UL;
        engines.emplace_back(static_cast<unsigned int>(seed == 0 ? 1 : seed));
    }
    // This has to come before the loop: it takes parts out of the first grid and puts them back,
    // and that grid then belongs to a worker.
    std::vector<SettledPart> settled = _GetSettledPartsInGrid(s, *m_grids[0], &previous);
    // Each candidate copies s on its own thread.
    std::vector<Solution> candidates(static_cast<std::size_t>(count));
    std::vector<Penalty> penalties(static_cast<std::size_t>(count), best);
    // Each thread puts s into its grid once, before its first candidate; the candidates then start from it
    // and turn the grid back to it, instead of putting and taking out every part each time.
    std::vector<char> holdsBase(m_grids.size(), 0);
    std::vector<int> baseCollisions(m_grids.size(), 0);
    // The first grid still holds s. The flags are chars because threads write their own elements
    // at the same time, and a vector of bool would pack several into one byte.
    holdsBase[0] = 1;
    baseCollisions[0] = best.collisions;
    _Loop(m_grids.size(), static_cast<std::size_t>(count), [&](std::size_t c, std::size_t t) {
        VoxelGrid& grid = *m_grids[t];
        if (!holdsBase[t])
        {
            int sum = 0;
            for (auto const& e : s.parts)
                sum += _Put(grid, e);
            baseCollisions[t] = sum;
            holdsBase[t] = 1;
        }
        candidates[c] = s;
        // The engines lie side by side; each candidate draws from a copy of its own, so that threads do
        // not write the same cache lines at every draw.
        Engine own = engines[c];
        penalties[c] = _MoveBadPartAndOptimizeOnBase(candidates[c], s, baseCollisions[t], grid, own, bad, 5,
                                                     settled.empty() ? nullptr : &settled);
        // The state goes back so that the draw for ties below continues the candidate's own
        // sequence.
        engines[c] = own;
        // False tells the loop that this candidate beats the starting penalty.
        return !(penalties[c] < best);
    });
    // The grids hold the old s, so they must be emptied before s is replaced further down.
    _RemoveBase(s, holdsBase);
    bool improved = false;
    std::size_t taken = candidates.size();
    // The scan goes by index and stops at the first better candidate, even if a later one is
    // better still. Without one, the last tie that passes its draw, about 7 in 10, is taken.
    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
        if (penalties[c] < best)
        {
            taken = c;
            improved = true;
            break;
        }
        if (penalties[c] == best && Draw(engines[c]) % 10 <= 6)
            taken = c;
    }
    // The settled parts were found in the old s, so it is stored as their base before the chosen
    // candidate overwrites it.
    if (kept && !settled.empty())
    {
        kept->base = s;
        kept->settled = std::move(settled);
    }
    if (taken < candidates.size())
        s = candidates[taken];
    return improved;
}

void Nester::_RemoveBase(Solution const& s, std::vector<char> const& holdsBase)
{
    // A grid without parts is the same in every worker: when that is cheaper than taking the parts out
    // one by one, the first grid is emptied and the others take its cells.
    long cells = 0;
    for (auto const& e : s.parts)
        cells += _Object(e.partIndex).GetVolume();
    std::size_t holding = 0;
    for (char h : holdsBase)
        holding += h ? 1 : 0;
    VoxelGrid& first = *m_grids[0];
    auto const size = first.GetSize();
    long const gridCells = size.x * size.y * size.z;
    // A grid of 500000 cells is copied when the parts have 40000 voxels, as 16 * 40000 = 640000,
    // but not with 30000, which gives 480000. With a single filled grid there is nothing to copy
    // to.
    bool const copy = holdsBase[0] && holding > 1 && gridCells <= 16 * cells;
    // The order matters: the first grid is emptied at t = 0, before the others copy it.
    for (std::size_t t = 0; t < m_grids.size(); ++t)
    {
        if (!holdsBase[t])
            continue;
        if (copy && t > 0)
            m_grids[t]->CopyCellsFrom(first);
        else
            _RemoveParts(s, *m_grids[t]);
    }
}

// Takes an empty grid, puts s into it and leaves it empty again, as no solution to restore is
// passed on. Settled parts in `from` are compared against its own base, which may differ from s.
Nester::Penalty Nester::_LocalOptimization(Solution& s, VoxelGrid& grid, Engine& engine, int passes,
                                           HeuristicBase const* from) const
{
    std::vector<std::size_t> order(s.parts.size());
    std::iota(order.begin(), order.end(), 0);
    Shuffle(order, engine);
    Penalty total;
    for (auto const& e : s.parts)
        total.collisions += _Put(grid, e);
    if (from && !from->settled.empty())
        return _LocalOptimizationInGrid(s, grid, engine, passes, order, total, nullptr, &from->settled, &from->base);
    return _LocalOptimizationInGrid(s, grid, engine, passes, order, total);
}

// Picks a part, finds it a new place among the others and optimises the whole. The grid is empty
// before and after.
Nester::Penalty Nester::_MoveBadPartAndOptimize(Solution& s, VoxelGrid& grid, Engine& engine,
                                                std::vector<std::size_t> const& bad, int passes) const
{
    std::size_t const n = s.parts.size();
    if (n == 0)
        return _LocalOptimization(s, grid, engine, passes);
    // The draws of _PositionToRandomAndRotateBadPart, in its order.
    std::size_t const k = _PickBadPart(s, engine, bad);
    auto& entry = s.parts[k];
    // A cell's puts return its value, then one more each time, whatever the order of the parts: the
    // collisions of putting the others and then the moved part equal those of putting all in order.
    Penalty total;
    for (std::size_t j = 0; j < n; ++j)
        if (j != k)
            total.collisions += _Put(grid, s.parts[j]);
    _MoveToBestPosition(entry, grid, engine, s.height, 50, s);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    Shuffle(order, engine);
    total.collisions += _Put(grid, entry);
    return _LocalOptimizationInGrid(s, grid, engine, passes, order, total);
}

// Does the work of _MoveBadPartAndOptimize on a grid that already holds `base`, which s must equal
// on entry. Only part k is exchanged, and the grid holds `base` again on return.
Nester::Penalty Nester::_MoveBadPartAndOptimizeOnBase(Solution& s, Solution const& base, int baseCollisions,
                                                      VoxelGrid& grid, Engine& engine,
                                                      std::vector<std::size_t> const& bad, int passes,
                                                      std::vector<SettledPart> const* settled) const
{
    std::size_t const n = s.parts.size();
    if (n == 0)
        return _LocalOptimization(s, grid, engine, passes);
    // The draws of _MoveBadPartAndOptimize, in its order.
    std::size_t const k = _PickBadPart(s, engine, bad);
    auto& entry = s.parts[k];
    // Putting all parts gives the same collisions in any order, so those of the others are the base's
    // less what part k met when put last, which taking it out returns (negated).
    auto const& was = base.parts[k];
    Penalty total;
    // Removal uses the base's entry because the pick may already have turned the one in s. With 12
    // base collisions, 5 of them met by part k, the result is -5 and the total 7; a new place that
    // meets 1 brings it to 8.
    total.collisions = baseCollisions + _Remove(grid, was);
    _MoveToBestPosition(entry, grid, engine, s.height, 50, s);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    Shuffle(order, engine);
    total.collisions += _Put(grid, entry);
    return _LocalOptimizationInGrid(s, grid, engine, passes, order, total, &base, settled);
}

// Counts the collisions of a place into `met`. False means the limit was passed and the count may
// have been cut short, so callers drop the place without reading `met`. Without `early` or a
// turned copy the count is complete and the result true, even above the limit.
bool Nester::_CheckPutWithin(int& met, VoxelGrid const& grid, Solution::PartInfo const& at, int limit, bool early) const
{
    auto const* t = _Turned(at);
    if (early && t && limit < INT_MAX)
        return grid.CheckPutVoxelObjectTrimWithin(met, t->object, at.position, limit);
    met = t ? grid.CheckPutVoxelObjectTrim(t->object, at.position)
            : grid.CheckPutVoxelObjectTrim(_Object(at.partIndex), at.position, *at.orientation);
    return true;
}

// The box around the part where it stands in the container, or a default box when the part has no
// valid one. Callers test it with IsValid before comparing it to others.
M3DBoundingBox<long> Nester::_PlacedHull(Solution::PartInfo const& e) const
{
    auto const* t = _Turned(e);
    VoxelObject const& o = _Object(e.partIndex);
    if (!(t ? t->object.HasHull() : VoxelObject::IsValid(o.GetBoundingBox())))
        return {};
    auto b = t ? t->object.GetHull() : e.orientation->ApplyTo(o.GetBoundingBox());
    for (int k = 0; k < 3; ++k)
    {
        b[2 * k] += e.position[k];
        b[2 * k + 1] += e.position[k];
    }
    return b;
}

// Works out how the penalty changes if the part moves by step ds, reading only the cells it leaves
// and those it enters. The part must be out of the grid. False means the step is impossible or
// gains too many collisions, and `step` is then not set. If `before` is given, it must be the
// secondary value at the present position.
bool Nester::_StepPenalty(Penalty& step, Solution::PartInfo const& e, PartData::Turned const* turned,
                          VoxelGrid const& grid, Penalty const& pk, Solution const& s, std::size_t ds,
                          double const* before) const
{
    auto const& deltas = m_partData[e.partIndex]->deltaObjects;
    MMPoint3dIntegerTypes<long> const d = m_steps[ds];
    if ((m_params.keepPartsOnFloor && d.z != 0) || deltas.empty())
        return false;
    VoxelObject const& o = _Object(e.partIndex);
    auto const p2 = e.position + d;
    int j = 0;
    int gained = 0;
    if (turned)
    {
        if (!grid.CanPutVoxelObject(turned->object, p2))
            return false;
        // `j` is zero or negative, the collisions the step frees. Its size bounds the count of the
        // gained cells, which can be given up as soon as the step cannot pay.
        j = grid.CheckRemoveVoxelObjectTrim(turned->left[ds], p2);
        if (!grid.CanPutVoxelObjectWithPenaltyLessThan(gained, turned->gained[ds], e.position, j < 0 ? -j : j))
            return false;
    }
    else
    {
        // The delta objects are stored for the unturned part, so the step is turned back first. If
        // the orientation turns x into y, a step of +1 in y is +1 in x for the part. The cells
        // left behind are those the opposite step would gain from the new position, hence the
        // negated index and p2.
        auto const t = e.orientation->Inverse().ApplyTo(d);
        std::size_t const a = _StepIndex(t);
        std::size_t const b = _StepIndex({-t.x, -t.y, -t.z});
        if (!grid.CanPutVoxelObject(o, p2, *e.orientation))
            return false;
        j = grid.CheckRemoveVoxelObjectTrim(deltas[b], p2, *e.orientation);
        if (!grid.CanPutVoxelObjectWithPenaltyLessThan(gained, deltas[a], e.position, *e.orientation, j < 0 ? -j : j))
            return false;
    }
    step = Penalty(j + gained, 0.0);
    if (m_secondary)
        step.secondary = before ? m_secondary->GetPartPenalty(e.partIndex, p2, *e.orientation) - *before
                                : m_secondary->GetAddedPenalty(pk, s, e.partIndex, e.position, *e.orientation, p2,
                                                               *e.orientation);
    return true;
}

namespace
{
// True when some axis separates the boxes. The upper bounds are exclusive, so 0 to 4 and 4 to 8
// are apart though they touch.
bool Apart(M3DBoundingBox<long> const& a, M3DBoundingBox<long> const& b)
{
    for (int k = 0; k < 3; ++k)
        if (a[2 * k + 1] <= b[2 * k] || b[2 * k + 1] <= a[2 * k])
            return true;
    return false;
}

// Orientations are compared by address, which suffices as entries point into the part data; two
// equal ones stored separately would count as different and merely cost a reuse.
bool SamePlace(Nester::Solution::PartInfo const& a, Nester::Solution::PartInfo const& b)
{
    return a.partIndex == b.partIndex && a.orientation == b.orientation && a.position.x == b.position.x &&
           a.position.y == b.position.y && a.position.z == b.position.z;
}
} // namespace

std::vector<Nester::SettledPart> Nester::_GetSettledParts(Solution const& s, VoxelGrid& grid,
                                                          HeuristicBase const* previous) const
{
    _PutParts(s, grid);
    auto out = _GetSettledPartsInGrid(s, grid, previous);
    _RemoveParts(s, grid);
    return out;
}

// Finds the parts that no neighbour step would move, along with the region each finding depends
// on. The grid must hold s and holds it again at the end. The result is empty when the secondary
// penalty is not part-wise, since moving one part could then change the finding for another far
// away.
std::vector<Nester::SettledPart> Nester::_GetSettledPartsInGrid(Solution const& s, VoxelGrid& grid,
                                                                HeuristicBase const* previous) const
{
    std::vector<SettledPart> out;
    if (m_secondary && !m_secondary->IsPartWise())
        return out;
    std::size_t const n = s.parts.size();
    out.resize(n);
    // A part at its place in the previous base, whose read cells no part that moved since covers, is as
    // it was there.
    constexpr std::size_t kMaxChanged = 64;
    std::vector<char> known(n, 0);
    if (previous && previous->settled.size() == n && previous->base.parts.size() == n)
    {
        std::vector<M3DBoundingBox<long>> changed;
        // Both the old and the new box of a moved part count, since cells have changed in either.
        // Above 64 boxes the comparison is dropped and the parts are examined afresh.
        for (std::size_t j = 0; j < n && changed.size() <= kMaxChanged; ++j)
            if (!SamePlace(previous->base.parts[j], s.parts[j]))
                for (auto const* e : {&previous->base.parts[j], &s.parts[j]})
                    if (auto const b = _PlacedHull(*e); VoxelObject::IsValid(b))
                        changed.push_back(b);
        if (changed.size() <= kMaxChanged)
            for (std::size_t k = 0; k < n; ++k)
            {
                auto const& reads = previous->settled[k].reads;
                if (!SamePlace(previous->base.parts[k], s.parts[k]))
                    continue;
                bool clear = true;
                if (VoxelObject::IsValid(reads))
                    for (auto const& b : changed)
                        clear = clear && Apart(reads, b);
                if (clear)
                {
                    // Copied whether settled or not: the same surroundings give the same answer
                    // either way.
                    out[k] = previous->settled[k];
                    known[k] = 1;
                }
            }
    }
    if (std::find(known.begin(), known.end(), 0) == known.end())
        return out;
    std::size_t const downIndex = _StepIndex({0, 0, -1});
    for (std::size_t k = 0; k < n; ++k)
    {
        if (known[k])
            continue;
        auto const& e = s.parts[k];
        auto const* turned = _Turned(e);
        // The part has to be out while its steps are examined, so that it does not collide with
        // itself; it goes back in below.
        Penalty pk(-_Remove(grid, e), 0.0);
        if (m_secondary)
            pk.secondary = m_secondary->GetPenalty(s, e);
        // The steps as the local optimisation tries them, each at its first move: a move it would take,
        // or a tie that would draw, makes the part unsettled.
        bool const sinkOnly = pk == Penalty(0, 0.0);
        double const before = m_secondary ? m_secondary->GetPartPenalty(e.partIndex, e.position, *e.orientation) : 0.0;
        double const* const at = m_secondary ? &before : nullptr;
        bool settled = true;
        for (std::size_t si = 0; si < m_steps.size() && settled; ++si)
        {
            Penalty step;
            // An impossible step or one that makes things worse leaves the part settled; a gain or
            // a tie does not.
            if (_StepPenalty(step, e, turned, grid, pk, s, sinkOnly ? downIndex : si, at) && !(Penalty(0, 0.0) < step))
                settled = false;
            if (sinkOnly)
                break;
        }
        _Put(grid, e);
        auto const own = _PlacedHull(e);
        M3DBoundingBox<long> reads = own;
        if (!VoxelObject::IsValid(own))
            reads = own;
        else if (pk.collisions != 0 || sinkOnly || !turned || !m_secondary)
        {
            // Every cell a step reads lies within one cell of the part.
            for (int a = 0; a < 6; ++a)
                reads[a] += (a % 2 == 0) ? -1 : 1;
        }
        else
        {
            // Feasible, so the cells it leaves hold 0 and a step gains no fewer collisions than it leaves:
            // a step that raises the secondary penalty fails whatever it would gain.
            for (std::size_t ds = 0; ds < m_steps.size(); ++ds)
            {
                auto const& d = m_steps[ds];
                if ((m_params.keepPartsOnFloor && d.z != 0) || !turned->gained[ds].HasHull())
                    continue;
                double const change = m_secondary->GetPartPenalty(e.partIndex, e.position + d, *e.orientation) - before;
                if (change > 0.0)
                    continue;
                auto const& g = turned->gained[ds].GetHull();
                for (int a = 0; a < 3; ++a)
                {
                    reads[2 * a] = std::min(reads[2 * a], g[2 * a] + e.position[a]);
                    reads[2 * a + 1] = std::max(reads[2 * a + 1], g[2 * a + 1] + e.position[a]);
                }
            }
        }
        // The penalty is kept so that the local optimisation can retire a feasible part without
        // taking it out of the grid.
        out[k] = {settled, pk, reads};
    }
    return out;
}

// Moves parts by neighbour steps for up to `passes` rounds. The grid must hold s, and
// total.collisions must match it; the secondary part is added here. With `restore` the grid is
// left holding that solution, otherwise without the parts of s.
Nester::Penalty Nester::_LocalOptimizationInGrid(Solution& s, VoxelGrid& grid, Engine& engine, int passes,
                                                 std::vector<std::size_t> const& order, Penalty total,
                                                 Solution const* restore, std::vector<SettledPart> const* settled,
                                                 Solution const* reference) const
{
    std::size_t const n = s.parts.size();
    std::vector<bool> active(n, true);
    if (m_secondary)
        total.secondary = m_secondary->GetPenalty(s);
    std::size_t const downIndex = _StepIndex({0, 0, -1});
    bool const partWise = m_secondary && m_secondary->IsPartWise();
    std::vector<std::size_t> steps(m_steps.size());
    auto differsFrom = [&](Solution const& other, std::size_t j) {
        auto const& a = s.parts[j];
        auto const& b = other.parts[j];
        return a.partIndex != b.partIndex || a.orientation != b.orientation || a.position.x != b.position.x ||
               a.position.y != b.position.y || a.position.z != b.position.z;
    };
    auto differs = [&](std::size_t j) { return differsFrom(*restore, j); };
    // The solution the settled parts were found in (the restored one unless given).
    Solution const* const ref = reference ? reference : restore;
    auto differsRef = [&](std::size_t j) { return differsFrom(*ref, j); };
    // A settled part of the restored solution, at its place there, meets the cells it met there as long
    // as no part that moved came near: the boxes below cover every cell that differs from that solution.
    // Such a part makes only its shuffle's draws. Past kMaxTouched boxes every part is tried.
    constexpr std::size_t kMaxTouched = 64;
    bool const useSettled = ref && settled && settled->size() == n && ref->parts.size() == n;
    std::vector<M3DBoundingBox<long>> touched;
    auto touch = [&](Solution::PartInfo const& e) {
        auto const b = _PlacedHull(e);
        if (VoxelObject::IsValid(b) && touched.size() <= kMaxTouched)
            touched.push_back(b);
    };
    // Cells already differ where s departs from the reference before the first step, so those
    // places count as touched from the start.
    if (useSettled)
        for (std::size_t j = 0; j < n; ++j)
            if (differsRef(j))
            {
                touch(ref->parts[j]);
                touch(s.parts[j]);
            }
    // Tells whether trying part k would repeat the finding recorded for it. It must be at its
    // reference place and no touched box may reach the region it read.
    auto untouched = [&](std::size_t k) {
        if (!useSettled || !(*settled)[k].settled || touched.size() > kMaxTouched || differsRef(k))
            return false;
        auto const& reads = (*settled)[k].reads;
        if (!VoxelObject::IsValid(reads))
            return true;
        for (auto const& b : touched)
            if (!Apart(reads, b))
                return false;
        return true;
    };
    for (int r = 0; r < passes; ++r)
    {
        bool moved = false;
        for (std::size_t m = 0; m < n; ++m)
        {
            std::size_t const k = order[m];
            if (!active[k])
                continue;
            auto& e = s.parts[k];
            if (untouched(k))
            {
                // Trying the part would shuffle the steps and accept none. Passing over the same
                // draws keeps the following parts on the same random sequence as a full run.
                SkipShuffleDraws(engine, steps.size());
                // Matches the end of a full trial, where a feasible part is retired for the
                // remaining rounds.
                if ((*settled)[k].penalty.IsFeasible())
                    active[k] = false;
                continue;
            }
            // The part keeps its orientation here: its turned copy serves every step.
            PartData::Turned const* const turned = _Turned(e);
            Penalty pk(-_Remove(grid, e), 0.0);
            if (m_secondary)
                pk.secondary = m_secondary->GetPenalty(s, e);
            // A part-wise secondary value at the part's place serves all its steps from there.
            double before = 0.0;
            if (partWise)
                before = m_secondary->GetPartPenalty(e.partIndex, e.position, *e.orientation);
            std::iota(steps.begin(), steps.end(), 0);
            Shuffle(steps, engine);
            for (std::size_t si : steps)
            {
                // Evaluated anew for each step, since an earlier one may have brought the penalty
                // to zero. Such a part only sinks, and one attempt at that ends its turn.
                bool const sinkOnly = pk == Penalty(0, 0.0);
                std::size_t const ds = sinkOnly ? downIndex : si;
                // Repeats the same step until it is refused, so a part can slide several cells in
                // one direction.
                for (;;)
                {
                    Penalty step;
                    if (!_StepPenalty(step, e, turned, grid, pk, s, ds, partWise ? &before : nullptr))
                        break;
                    bool accept = false;
                    // Improvements need no draw. A tie makes one even when the part has no penalty
                    // and would be accepted anyway, since the draw stands first in the condition;
                    // swapping the operands would change the random sequence.
                    if (step < Penalty(0, 0.0))
                        accept = true;
                    else if (step == Penalty(0, 0.0))
                        accept = Draw(engine) % 10 < 5 || pk == Penalty(0, 0.0);
                    if (!accept)
                        break;
                    // Both the place left and the place entered are recorded, here and after the
                    // move, because the cells of each may now differ from the reference.
                    if (useSettled)
                        touch(e);
                    pk += step;
                    total += step;
                    e.position = e.position + m_steps[ds];
                    // The next step is measured from the new position, so the stored value has to
                    // follow it.
                    if (partWise)
                        before = m_secondary->GetPartPenalty(e.partIndex, e.position, *e.orientation);
                    if (useSettled)
                        touch(e);
                    moved = true;
                }
                if (sinkOnly)
                    break;
            }
            // Back in at its final place, so the next part collides with it there.
            _Put(grid, e);
            if (pk.IsFeasible())
                active[k] = false;
        }
        // A round without a move ends the search early, even though ties might still be drawn
        // differently in another.
        if (!moved)
            break;
    }
    if (!restore)
    {
        for (auto const& e : s.parts)
            _Remove(grid, e);
        return total;
    }
    // Only the parts that moved change the grid: all of them are taken out before the restored places are
    // filled, so no cell ever holds more than in one of the two solutions.
    for (std::size_t j = 0; j < n; ++j)
        if (differs(j))
            _Remove(grid, s.parts[j]);
    for (std::size_t j = 0; j < n; ++j)
        if (differs(j))
            _Put(grid, restore->parts[j]);
    return total;
}
} // namespace NesterImpl
