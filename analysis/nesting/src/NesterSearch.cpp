/*
 * Searches for places for voxel parts in a container, then lowers the occupied height and reduces
 * a secondary penalty. Operate runs these phases in order on shared state: m_best is the solution
 * kept so far, while m_grids holds walls, fixed parts and blocked height layers. The steps here
 * put movable parts into a grid and take them out again, so the next step starts from the same
 * contents. Layers above m_best.height are blocked in all grids, so a change of height or a return
 * to an earlier solution has to change the layers with it.
 */
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/nesting/voxel/Nester.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace NesterImpl
{
namespace
{
// Takes the secondary-penalty manager out of the nester for one phase and puts it back at the end,
// also when an exception leaves the phase.
class ParameterTemporaryRemover
{
public:
    ParameterTemporaryRemover(std::shared_ptr<Nester::SecondaryPenaltyCalculationManager>& slot, bool remove)
        : m_slot(slot)
    {
        // With remove false nothing is taken and the destructor leaves the slot alone.
        if (remove)
            m_saved = std::exchange(slot, nullptr);
        m_active = remove;
    }
    ~ParameterTemporaryRemover()
    {
        if (m_active)
            m_slot = m_saved;
    }
    ParameterTemporaryRemover(ParameterTemporaryRemover const&) = delete;
    ParameterTemporaryRemover& operator=(ParameterTemporaryRemover const&) = delete;

private:
    std::shared_ptr<Nester::SecondaryPenaltyCalculationManager>& m_slot;
    std::shared_ptr<Nester::SecondaryPenaltyCalculationManager> m_saved;
    bool m_active = false;
};

// Gives the container box in the part's own coordinates by subtracting the part position. The
// container is taken to start at 0 on each axis: with d[1] = 100 and p.x = 30 the x range is -30
// to 70.
M3DBoundingBox<long> FixedCutBox(M3DBoundingBox<long> const& d, MMPoint3dIntegerTypes<long> const& p)
{
    return {0 - p.x, d[1] - p.x, 0 - p.y, d[3] - p.y, 0 - p.z, d[5] - p.z};
}

// An inverted cut range counts as no meeting. Ranges that share just their end value do meet,
// because the comparisons are strict.
bool Meets(M3DBoundingBox<long> const& cut, M3DBoundingBox<long> const& box)
{
    for (int k = 0; k < 3; ++k)
        if (cut[2 * k + 1] < cut[2 * k] || cut[2 * k + 1] < box[2 * k] || box[2 * k + 1] < cut[2 * k])
            return false;
    return true;
}
} // namespace

void Nester::_InitializeBestSolution()
{
    m_best = Solution{};
    m_best.height = m_container->GetMaximalHeight();
}

// Returns 1 when not even one grid could be created and 0 otherwise, also after cancellation, so
// the caller has to look at the solution to see what was placed. A missing container or voxel
// object throws before the state of the last run is cleared.
int Nester::Operate()
{
    if (!m_container)
        throw std::invalid_argument("nester without container");
    for (auto const& p : m_parts)
        if (!p || !p->voxelObject)
            throw std::invalid_argument("nester part without voxel object");
    _InitializeBestSolution();
    m_notPlaced.clear();
    m_grids.clear(); // every run starts from fresh grids
    if (!_InitializeGrids())
        return 1;
    // The search runs many short loops, one thread per grid: the threads are started once for the run.
    struct WorkersReset
    {
        // As a local object's member function, the reset runs on each way out of Operate,
        // exceptions included.
        std::unique_ptr<WorkerThreads>& workers;
        ~WorkersReset() { workers.reset(); }
    } const reset{m_workers};
    try
    {
        m_workers = std::make_unique<WorkerThreads>(m_grids.size());
    }
    catch (std::system_error const&)
    {
        m_workers.reset(); // the loops start their own threads, and report a failure as before
    }
    _InitializePartData();
    if (!_OperateAddPartsToContainer() || m_best.parts.empty())
        return 0;
    if (m_optimizeSecondaryWithHeight)
        _OperateMinimizeHeightAndOptimizeSecCriteria();
    else
        _OperateMinimizeHeight();
    if (m_secondary)
        _OperateOptimizeSecondaryPenalty(0.0);
    return 0;
}

// Builds one grid per thread with equal contents, walls first and then fixed parts. Running out of
// memory after some grids is accepted and the run goes on with fewer; the result is false only
// when none was made.
bool Nester::_InitializeGrids()
{
    std::size_t const n = _GetThreadCount();
    int const maxHeight = m_container->GetMaximalHeight();
    auto const d = m_container->GetDimensions(maxHeight);
    MMPoint3dIntegerTypes<long> const size{d[1], d[3], d[5]};
    MMPoint3dIntegerTypes<long> const border{10, 10, m_params.keepPartsOnFloor ? 0L : 10L};
    VoxelObject walls;
    m_container->GetBorders(walls);
    for (std::size_t i = 0; i < n; ++i)
    {
        try
        {
            auto grid = std::make_shared<VoxelGrid>(size, border);
            if (walls.GetVolume() > 0)
                grid->PutVoxelObjectTrim(walls, {0, 0, 0}, m_orientations.Identity());
            m_grids.push_back(grid);
        }
        catch (std::bad_alloc const&)
        {
            break;
        }
        catch (std::length_error const&)
        {
            break;
        }
    }
    if (m_grids.empty())
        return false;
    for (auto const& part : m_parts)
    {
        if (part->freedomRestrictions != InputPart::Fixed)
            continue;
        VoxelObject copy = *part->voxelObject;
        auto const cut = FixedCutBox(d, part->position);
        if (!Meets(cut, copy.GetBoundingBox()))
            continue;
        copy.CutWithBoundingBox(cut);
        for (auto& g : m_grids)
            g->PutVoxelObjectTrim(copy, part->position, m_orientations.Identity());
    }
    _InitializeGrids_CheckFixedPartsOnIntersection();
    return true;
}

// Reports fixed parts that leave the container or overlap something else. Each part is taken out
// of grid 0 and put back, and a positive count on the way back marks an overlap. The other parts
// are still in, so both partners of an overlapping pair are reported. The set keeps an index found
// by two tests from appearing twice.
void Nester::_InitializeGrids_CheckFixedPartsOnIntersection()
{
    if (!m_onFixedIntersect)
        return;
    auto const d = m_container->GetDimensions(m_container->GetMaximalHeight());
    std::set<std::size_t> bad;
    for (std::size_t i = 0; i < m_parts.size(); ++i)
    {
        auto const& part = m_parts[i];
        if (part->freedomRestrictions != InputPart::Fixed)
            continue;
        VoxelObject copy = *part->voxelObject;
        auto const cut = FixedCutBox(d, part->position);
        if (!Meets(cut, copy.GetBoundingBox()))
        {
            bad.insert(i);
            continue;
        }
        // Volume lost in the cut means that some of the part lies outside the container.
        int const before = copy.GetVolume();
        copy.CutWithBoundingBox(cut);
        if (copy.GetVolume() != before)
            bad.insert(i);
        m_grids[0]->RemoveVoxelObjectTrim(copy, part->position, m_orientations.Identity());
        if (m_grids[0]->PutVoxelObjectTrim(copy, part->position, m_orientations.Identity()) > 0)
            bad.insert(i);
    }
    (*m_onFixedIntersect)(std::vector<std::size_t>(bad.begin(), bad.end()));
}

void Nester::_InitializePartData()
{
    m_partData.clear();
    // The vector gets its full size first, so the parallel loop writes one separate slot per part
    // and nothing is reallocated under it.
    m_partData.resize(m_parts.size());
    _Loop(std::max<std::size_t>(1, _GetThreadCount()), m_parts.size(), [this](std::size_t i, std::size_t) {
        m_partData[i] = std::make_unique<PartData>(*this, *m_parts[i]);
        return true;
    });
}

// Sorts by priority, then volume, then index, all descending. For the (priority, volume) pairs (0,
// 50), (10, 20), (0, 50) the order is 1, 2, 0.
std::vector<std::size_t> Nester::_OperateAddPartsToContainer_PreparePartsOrderExcludingFixed() const
{
    std::vector<std::tuple<int, int, std::size_t>> keys;
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i]->freedomRestrictions != InputPart::Fixed)
            keys.emplace_back(m_parts[i]->priority, m_parts[i]->voxelObject->GetVolume(), i);
    std::sort(keys.begin(), keys.end(), [](auto const& a, auto const& b) { return b < a; });
    std::vector<std::size_t> order;
    for (auto const& k : keys)
        order.push_back(std::get<2>(k));
    return order;
}

// Adds movable parts one by one, then lowers the height as far as possible without moving them.
// After a cancellation inside the loop the loop still goes on, so that the remaining parts are
// listed in m_notPlaced.
bool Nester::_OperateAddPartsToContainer()
{
    ParameterTemporaryRemover remover(m_secondary, !m_secondaryWhileAdding);
    if (_IsCanceled())
        return false;
    bool result = true;
    for (std::size_t i : _OperateAddPartsToContainer_PreparePartsOrderExcludingFixed())
    {
        if (_IsCanceled())
            result = false;
        if (!_OperateAddPartsToContainer_AddPart(i))
            m_notPlaced.push_back(i);
        if (m_controller && !m_controller->IsCanceled())
            m_controller->SolutionUpdated();
    }
    Solution copy = m_best;
    _OperateMinimizeHeight_CheckHeight(copy);
    m_best = copy;
    _Updated();
    return result;
}

// The turned bounding box at the initial position has to lie within the container; touching the
// limits is allowed. Overlap with other parts is not tested here and shows up later in the
// penalty.
bool Nester::_AddPart_CanUseInitialPosition(std::size_t part, int height)
{
    auto const& in = *m_parts[part];
    auto b = in.orientation->ApplyTo(in.voxelObject->GetBoundingBox());
    auto const d = m_container->GetDimensions(height);
    for (int k = 0; k < 3; ++k)
    {
        if (d[2 * k + 1] <= d[2 * k])
            return false;
        if (b[2 * k] + in.position[k] < d[2 * k] || b[2 * k + 1] + in.position[k] > d[2 * k + 1])
            return false;
    }
    return true;
}

// Tries to extend m_best by one part and changes m_best only on success. Each attempt starts from
// m_best again, and the limit for _Optimize grows by 5, so later attempts search longer.
bool Nester::_OperateAddPartsToContainer_AddPart(std::size_t part)
{
    if (m_partData[part]->allowedOrientations.empty())
        return false;
    int const attempts = m_params.thoroughPartAdding ? 15 : 2;
    int limit = 5;
    VoxelGrid& grid = *m_grids[0];
    // The parts of a feasible solution cover distinct empty cells, so a part larger than the cells the
    // best solution leaves empty cannot be added however the others are moved: no repair is tried.
    _PutParts(m_best, grid);
    long const empty = grid.CountEmptyCells();
    _RemoveParts(m_best, grid);
    if (m_parts[part]->voxelObject->GetVolume() > empty)
        return false;
    for (int k = 0; k < attempts; ++k)
    {
        if (_IsCanceled())
            return false;
        Solution candidate = m_best;
        Solution::PartInfo entry;
        entry.partIndex = part;
        candidate.parts.push_back(entry);
        auto& added = candidate.parts.back();
        auto const& in = *m_parts[part];
        if (in.useInitialPlacement && _AddPart_CanUseInitialPosition(part, candidate.height))
        {
            added.position = in.position;
            added.orientation = in.orientation;
        }
        else
        {
            // The placed parts have to be in the grid while the new part looks for its place, and
            // out again before the penalty is computed.
            _PutParts(m_best, grid);
            _MoveToBestPositionAndOrientation(added, grid, m_random, candidate.height, 150, candidate);
            _RemoveParts(m_best, grid);
        }
        if (_GetTotalPenalty(candidate, grid).IsFeasible())
        {
            m_best = candidate;
            return true;
        }
        if (_Optimize(candidate, m_random, limit))
        {
            m_best = candidate;
            return true;
        }
        limit += 5;
    }
    return false;
}

// Alternates the two searches until s is feasible or progress stops. An improvement sets the
// counter to 1, not 0: with limit 5, five rounds without improvement end the search at the start,
// but four do after an improvement. On false, s keeps its changed positions, so callers pass a
// copy of m_best.
bool Nester::_Optimize(Solution& s, Engine& engine, int limit)
{
    int counter = 0;
    HeuristicBase kept; // the grids change only by the parts here
    while (counter < limit)
    {
        if (_IsCanceled())
            return false;
        bool const improved = _Heuristic(s, engine, 50, &kept);
        if (_LocalOptimization(s, *m_grids[0], engine, 5, &kept).IsFeasible())
            return true;
        counter = improved ? 1 : counter + 1;
    }
    return false;
}

// A lower bound for the height: the lowest allowed orientation of each placed part, and the
// largest of these. With heights {30, 50} and {40, 45} and a minimalHeight of 10 the result is 40.
int Nester::_OperateMinimizeHeight_CalcMinPossibleHeight() const
{
    int low = m_params.minimalHeight;
    int const maxHeight = m_container->GetMaximalHeight();
    for (auto const& e : m_best.parts)
    {
        int m = maxHeight;
        for (auto const& [o, h] : m_partData[e.partIndex]->allowedOrientations)
            m = std::min(m, h);
        low = std::max(low, m);
    }
    return low;
}

void Nester::_OperateMinimizeHeight()
{
    if (_IsCanceled())
        return;
    int const low = _OperateMinimizeHeight_CalcMinPossibleHeight();
    while (low < m_best.height)
        if (!_MakeStepOfHeightMinimization(low))
            break;
}

// Aims about 5 % lower, but not below the bound: 50 gives trunc(47.5) = 47, or 48 if lowest is 48.
// While lowest is below height the result is too, so a step always aims lower.
int Nester::_OperateMinimizeHeight_CalcNewHeightWeWillTryReaching(int height, int lowest)
{
    return std::max(std::min(static_cast<int>(std::trunc(height * 0.95)), height - 1), lowest);
}

bool Nester::_MakeStepOfHeightMinimization(int lowest)
{
    int const target = _OperateMinimizeHeight_CalcNewHeightWeWillTryReaching(m_best.height, lowest);
    int const attempts = m_params.limitHeightStepAttempts ? 2 : kUnlimitedHeightAttemptsCap;
    for (int k = 0; k < attempts; ++k)
    {
        if (_IsCanceled())
            return false;
        Solution candidate = m_best;
        candidate.height = target;
        _OperateMinimizeHeight_ReorientPartsForNewHeight(candidate);
        if (_OperateMinimizeHeight_DescreaseToAsMuchAsPossible(candidate, 5 * k + 5))
            return true;
    }
    return false;
}

void Nester::_OperateMinimizeHeight_ReorientPartsForNewHeight(Solution& s)
{
    VoxelGrid& grid = *m_grids[0];
    _PutParts(s, grid);
    for (auto& e : s.parts)
    {
        // An orientation missing from the allowed list leaves this at INT_MAX, which forces a move
        // as well.
        int own = INT_MAX;
        for (auto const& [o, h] : m_partData[e.partIndex]->allowedOrientations)
            if (o == e.orientation)
                own = h;
        if (own <= s.height)
            continue;
        // The part leaves the grid so that it does not collide with itself, and returns at its new
        // place so that the closing _RemoveParts finds matching contents.
        grid.RemoveVoxelObjectTrim(_Object(e.partIndex), e.position, *e.orientation);
        _MoveToBestPositionAndOrientation(e, grid, m_random, s.height, 50, s);
        grid.PutVoxelObjectTrim(_Object(e.partIndex), e.position, *e.orientation);
    }
    _RemoveParts(s, grid);
}

// Blocks or frees one height layer in grids first to end - 1, clipped to the number of grids.
void Nester::_PutLayer(int height, std::size_t first, std::size_t end, bool put)
{
    VoxelObject layer;
    m_container->GetHeightLayer(layer, height);
    if (layer.GetBoxes().empty())
        return;
    for (std::size_t g = first; g < end && g < m_grids.size(); ++g)
    {
        if (put)
            m_grids[g]->PutVoxelObjectTrim(layer, {0, 0, 0}, m_orientations.Identity());
        else
            m_grids[g]->RemoveVoxelObjectTrim(layer, {0, 0, 0}, m_orientations.Identity());
    }
}

// Blocks the layers above the target up to m_best.height, then frees one per failed try. With
// m_best.height 50 and target 47, layers 48 to 50 are put; success at 48 leaves 49 and 50 blocked,
// while failure frees all three. Cancelling skips the search but still runs through the removals,
// or the grids would no longer match m_best.
bool Nester::_OperateMinimizeHeight_DescreaseToAsMuchAsPossible(Solution& s, int limit)
{
    int const b = m_best.height;
    if (s.height >= b)
        return false;
    for (int h = s.height + 1; h <= b; ++h)
        _PutLayer(h, 0, m_grids.size(), true);
    bool cancelled = false;
    for (;;)
    {
        cancelled = cancelled || _IsCanceled();
        if (!cancelled)
        {
            if (_GetTotalPenalty(s, *m_grids[0]).IsFeasible() || (limit > 0 && _Optimize(s, m_random, limit)))
                break;
        }
        s.height += 1;
        _PutLayer(s.height, 0, m_grids.size(), false);
        if (s.height >= b)
            return false;
    }
    _OperateMinimizeHeight_CheckHeight(s);
    m_best = s;
    _Updated();
    return true;
}

// Lowers s.height while s stays feasible with its top layer blocked. Grid 0 is tried first and the
// other grids follow only on success, so all grids agree on return. The caller must then store s
// in m_best, because the layers now fit s.height.
void Nester::_OperateMinimizeHeight_CheckHeight(Solution& s)
{
    while (s.height != 0)
    {
        _PutLayer(s.height, 0, 1, true);
        if (!_GetTotalPenalty(s, *m_grids[0]).IsFeasible())
        {
            _PutLayer(s.height, 0, 1, false);
            return;
        }
        _PutLayer(s.height, 1, m_grids.size(), true);
        s.height -= 1;
    }
}

// Keeps lowering the height until a step makes the penalty worse; saved and psaved describe the
// last accepted step.
void Nester::_OperateMinimizeHeightAndOptimizeSecCriteria()
{
    int const low = _OperateMinimizeHeight_CalcMinPossibleHeight();
    Solution saved = m_best;
    Penalty psaved = _GetTotalPenalty(m_best, *m_grids[0]);
    for (;;)
    {
        if (low >= m_best.height || !_MakeStepOfHeightMinimization(low))
            return;
        Penalty const p = _OperateOptimizeSecondaryPenalty(psaved.secondary);
        if (psaved < p)
        {
            // The layers blocked since the saved solution are freed before m_best goes back to it.
            for (int h = m_best.height + 1; h <= saved.height; ++h)
                _PutLayer(h, 0, m_grids.size(), false);
            m_best = saved;
            return;
        }
        psaved = p;
        saved = m_best;
    }
}

// The starting penalty has 0 as its first value, so m_best must be feasible on entry. An
// improvement resets counter to 0 and the increment below makes it 1, so two further rounds
// without improvement end the loop, against three at the start.
Nester::Penalty Nester::_OperateOptimizeSecondaryPenalty(double threshold)
{
    Penalty best(0, m_secondary ? m_secondary->GetPenalty(m_best) : 0.0);
    Solution work = m_best;
    int counter = 0;
    HeuristicBase kept;
    while (counter < 3)
    {
        if (_IsCanceled())
            break;
        _Heuristic(work, m_random, 50, &kept);
        Penalty const p = _LocalOptimization(work, *m_grids[0], m_random, 5, &kept);
        if (p == Penalty(0, 0.0))
            break;
        if (p < best)
        {
            _OperateMinimizeHeight_CheckHeight(work);
            kept.settled.clear(); // the check may have put layers
            m_best = work;
            _Updated();
            best = p;
            counter = 0;
        }
        // The height phase passes the penalty of its previous step here: once the result is below
        // that, the step is good enough.
        if (threshold > best.secondary)
            break;
        ++counter;
    }
    return best;
}
} // namespace NesterImpl
