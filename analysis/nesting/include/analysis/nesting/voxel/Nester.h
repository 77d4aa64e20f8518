#pragma once

#include "analysis/nesting/voxel/Container.h"
#include "analysis/nesting/voxel/Orientation.h"
#include "analysis/nesting/voxel/TurnedObject.h"
#include "analysis/nesting/voxel/VoxelGrid.h"
#include "analysis/nesting/voxel/VoxelObject.h"
#include "analysis/nesting/voxel/WorkerThreads.h"

#include <boost/random/linear_congruential.hpp>

#include <array>
#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace NesterImpl
{
/// The voxel nester: places voxelized parts in a container, each in one of the 24 quarter-turn
/// orientations at an integer cell position, with no two parts and no part and wall sharing a cell,
/// while lowering the level the packing needs. This header holds its records, its configuration and the
/// per-part data it prepares; the search itself is not built yet.
class Nester
{
public:
    /// The set of orientations every nester record refers to.
    static Orientation::Orientations const& m_orientations;

    struct MParams
    {
        bool thoroughPartAdding = true;      ///< 15 attempts per added part instead of 2
        bool limitHeightStepAttempts = true; ///< at most 2 attempts per height step
        int minimalHeight = 0;               ///< height minimisation never goes below this
        bool keepPartsOnFloor = false;       ///< parts stay at the lowest z; no z border in the grids
    };

    struct InputPart
    {
        /// Which orientations a part may take (values 0 to 6; 6 marks a fixed part).
        enum FreedomRestrictions : int
        {
            AnyOrientation = 0,
            VerticalAxisKept = 1,
            UprightQuarterTurns = 2,
            HalfTurnsUprightOrFlipped = 3,
            UprightHalfTurns = 4,
            IdentityOnly = 5,
            Fixed = 6,
        };

        VoxelObject const* voxelObject = nullptr;      ///< the part's cells (not owned)
        MMPoint3dIntegerTypes<long> position;          ///< fixed position, or the initial one
        Orientation const* orientation = &GetOrientations().Identity(); ///< initial orientation
        bool useInitialPlacement = false;
        int priority = 0;                              ///< higher priorities are added first
        FreedomRestrictions freedomRestrictions = AnyOrientation;
    };

    struct Solution
    {
        struct PartInfo
        {
            std::size_t partIndex = 0;
            Orientation const* orientation = &GetOrientations().Identity();
            MMPoint3dIntegerTypes<long> position;
        };
        std::vector<PartInfo> parts;
        int height = 0;

        /// Height, part count, then "index orientation (x,y,z)" per part, one per line.
        std::wstring _DebugSerialize() const;
    };

    struct OutputSolution
    {
        using PartInfo = Solution::PartInfo;
        std::vector<PartInfo> parts;            ///< fixed parts first (input order), then the placed parts
        int height = 0;
        std::vector<std::size_t> notPlacedParts; ///< in the order adding them failed
    };

    /// Two-level penalty: collisions first, then the secondary value.
    struct Penalty
    {
        Penalty() = default;
        Penalty(int c, double s) : collisions(c), secondary(s) {}
        bool IsFeasible() const { return collisions == 0; }
        bool operator<(Penalty const& o) const
        {
            return collisions < o.collisions || (collisions == o.collisions && o.secondary > secondary);
        }
        bool operator==(Penalty const& o) const { return collisions == o.collisions && secondary == o.secondary; }
        Penalty& operator+=(Penalty const& o)
        {
            collisions += o.collisions;
            secondary += o.secondary;
            return *this;
        }
        Penalty& operator-=(Penalty const& o)
        {
            collisions -= o.collisions;
            secondary -= o.secondary;
            return *this;
        }

        int collisions = 0;
        double secondary = 0.0;
    };

    using SolutionPenaltyFunction = std::function<double(Solution const&)>;
    using PartPenaltyFunction = std::function<double(std::size_t, MMPoint3dIntegerTypes<long> const&, Orientation const&)>;

    /// Turns the caller's secondary-penalty function (solution-wise or part-wise) into the values the
    /// search needs. Read-only after construction; its function may be called from several threads.
    class SecondaryPenaltyCalculationManager
    {
    public:
        explicit SecondaryPenaltyCalculationManager(SolutionPenaltyFunction f) : m_solution(std::move(f)) {}
        explicit SecondaryPenaltyCalculationManager(PartPenaltyFunction f) : m_part(std::move(f)) {}

        double GetPenalty(Solution const& s) const;
        double GetPenalty(Solution const& s, Solution::PartInfo const& entry) const;
        /// The change when `part` moves from (p, r) to (p2, r2); the solution-wise form subtracts the
        /// current penalty's secondary value from the function of the modified solution.
        double GetAddedPenalty(Penalty const& current, Solution const& s, std::size_t part,
                               MMPoint3dIntegerTypes<long> const& p, Orientation const& r,
                               MMPoint3dIntegerTypes<long> const& p2, Orientation const& r2) const;
        /// True when the penalty is a sum of per-part values (each depending on the part's place only).
        bool IsPartWise() const { return !m_solution; }
        /// The part-wise function's value (only when IsPartWise).
        double GetPartPenalty(std::size_t part, MMPoint3dIntegerTypes<long> const& p, Orientation const& r) const
        {
            return m_part(part, p, r);
        }
        static Solution _GetModifiedSolution(Solution const& s, std::size_t part, MMPoint3dIntegerTypes<long> const& p,
                                             Orientation const& r);

    private:
        SolutionPenaltyFunction m_solution;
        PartPenaltyFunction m_part;
    };

    class ProgressController
    {
    public:
        virtual void SolutionUpdated() = 0;
        virtual bool IsCanceled() = 0;
        virtual ~ProgressController() = default;
    };

    /// What the nester prepares per input part: the orientations that fit the container with the lowest
    /// height each fits at, and the cells gained by each of the 18 neighbour steps.
    struct PartData
    {
        /// The part in one orientation, turned once: its cells and, per neighbour step in container axes
        /// (the order of GetNeighbourSteps), the cells a step gains and those it leaves.
        struct Turned
        {
            Orientation const* orientation = nullptr;
            TurnedObject object;
            std::vector<TurnedObject> gained;
            std::vector<TurnedObject> left;
        };

        PartData(Nester& nester, InputPart const& part);
        /// The turned part for r, or nullptr when it was not prepared (the search then turns the part's
        /// objects at each use, with the same results).
        Turned const* GetTurned(Orientation const& r) const
        {
            auto const id = r.GetId();
            if (id >= turned.size() || !turned[id] || turned[id]->orientation != &r)
                return nullptr;
            return turned[id].get();
        }

        std::vector<std::pair<Orientation const*, int>> allowedOrientations;
        std::vector<VoxelObject> deltaObjects;
        /// Per orientation id: the allowed orientations and the initial one, while the turned boxes stay
        /// below kMaxTurnedBoxes; empty for the others.
        std::array<std::unique_ptr<Turned>, Orientation::Orientations::Count> turned;
        /// Boxes a part's turned copies may hold in all (bounds the memory of parts of many boxes).
        static constexpr std::size_t kMaxTurnedBoxes = 1u << 16;
    };

    Nester();
    Nester(Nester const&) = delete;
    Nester& operator=(Nester const&) = delete;

    void SetParams(MParams const& params) { m_params = params; }
    MParams const& GetParams() const { return m_params; }
    void SetMaxNumThreads(int n) { m_maxThreads = n; }
    std::size_t AddPart(std::shared_ptr<InputPart> const& part);
    void SetContainer(std::shared_ptr<Container> const& container) { m_container = container; }
    std::shared_ptr<Container> const& GetContainer() const { return m_container; }
    /// Once set, `Operate` checks the fixed parts and reports those that leave the container or overlap;
    /// the function must be callable (an empty one makes that report throw std::bad_function_call).
    void SetOnFixedPartsIntersect(std::function<void(std::vector<std::size_t> const&)> const& f) { m_onFixedIntersect = f; }
    void SetProgressController(std::shared_ptr<ProgressController> const& c) { m_controller = c; }
    /// An empty function counts as none: no manager is installed.
    void SetSecondaryPenaltyCalculator(PartPenaltyFunction const& f, bool optimizeSecondaryWithHeight, bool secondaryWhileAdding);
    void SetSecondaryPenaltyCalculator(SolutionPenaltyFunction const& f, bool optimizeSecondaryWithHeight,
                                       bool secondaryWhileAdding);
    std::shared_ptr<SecondaryPenaltyCalculationManager> const& GetSecondaryPenaltyManager() const { return m_secondary; }

    /// The best solution: fixed parts with the identity at their input positions, then the placed parts.
    OutputSolution GetSolution() const;

    /// The orientations a restriction value allows, in the order the nester keeps them; none for 6 and
    /// for values above 6.
    static std::vector<Orientation const*> _GetAllowedOrientations(InputPart::FreedomRestrictions r);
    /// The 18 face and edge steps, x outermost, then y, then z.
    std::vector<MMPoint3dIntegerTypes<long>> const& GetNeighbourSteps() const { return m_steps; }
    /// The number of worker threads: the smaller of the limit and the hardware concurrency, as unsigned.
    std::size_t _GetThreadCount() const;

    using Engine = boost::random::linear_congruential_engine<unsigned int, 48271, 0, 2147483647>;

    /// Runs the search: adds the parts in priority order, then lowers the height and, with a secondary
    /// penalty, lowers that. 0 when it ran (also when cancelled or nothing was placed), 1 when not a single
    /// worker grid could be made. Each call starts from fresh grids and an empty best solution.
    int Operate();

    /// Height attempts per step when they are not limited: a run that nothing cancels still ends.
    static constexpr int kUnlimitedHeightAttemptsCap = 1000;
    /// The height a height step first tries from `height`: about 5 % lower, at least one layer lower,
    /// never below `lowest`.
    static int _OperateMinimizeHeight_CalcNewHeightWeWillTryReaching(int height, int lowest);

    // Search moves, public for tests.
    Orientation const& _GetRandomOrientation(std::size_t part, Engine& engine, int height) const;
    MMPoint3dIntegerTypes<long> _GetRandomPosition(std::size_t part, Orientation const& r, Engine& engine, int height) const;
    void _MoveToBestPositionAndOrientation(Solution::PartInfo& entry, VoxelGrid& grid, Engine& engine, int height,
                                           int tries, Solution const& s) const;
    void _MoveToBestPosition(Solution::PartInfo& entry, VoxelGrid& grid, Engine& engine, int height, int tries,
                             Solution const& s) const;
    Penalty _GetTotalPenalty(Solution const& s, VoxelGrid& grid) const;
    Penalty _GetBadParts(Solution const& s, VoxelGrid& grid, std::vector<std::size_t>& bad) const;
    /// Draws the part to move (any part, or one of `bad` if there are some) and maybe a new orientation
    /// for it; s must have parts. Returns its index.
    std::size_t _PickBadPart(Solution& s, Engine& engine, std::vector<std::size_t> const& bad) const;
    void _PositionToRandomAndRotateBadPart(Solution& s, VoxelGrid& grid, Engine& engine,
                                           std::vector<std::size_t> const& bad) const;
    /// _PositionToRandomAndRotateBadPart followed by _LocalOptimization, with the same draws and result,
    /// the parts left in the grid between the two instead of taken out and put back.
    Penalty _MoveBadPartAndOptimize(Solution& s, VoxelGrid& grid, Engine& engine, std::vector<std::size_t> const& bad,
                                    int passes) const;
    /// What a part of a solution meets in the local optimisation when the others lie as in that solution:
    /// its penalty once taken out, and whether every step it could try then fails at its first move
    /// without a draw (a settled part does not move, whatever the order of its steps).
    struct SettledPart
    {
        bool settled = false;
        Penalty penalty;
        /// The cells (container cells) whose values can change that outcome. Cell values are occupant
        /// counts, never negative: a feasible part's step away from a lower secondary penalty fails
        /// whatever the cells it would gain hold, so only its own cells and those of its other steps count.
        M3DBoundingBox<long> reads;
    };
    struct HeuristicBase;
    /// The parts of s (in its order) as the local optimisation finds them in a grid holding s; empty when
    /// the secondary penalty depends on the whole solution. The grid is left as it was. With `previous`
    /// (found on the same grid) the parts that are as they were there are taken from it.
    std::vector<SettledPart> _GetSettledParts(Solution const& s, VoxelGrid& grid,
                                              HeuristicBase const* previous = nullptr) const;
    /// The same on a grid that already holds s (and still does on return).
    std::vector<SettledPart> _GetSettledPartsInGrid(Solution const& s, VoxelGrid& grid,
                                                    HeuristicBase const* previous) const;
    /// _GetBadParts leaving the parts in the grid.
    Penalty _GetBadPartsLeavingThem(Solution const& s, VoxelGrid& grid, std::vector<std::size_t>& bad) const;
    /// _MoveBadPartAndOptimize on a grid that already holds `base` (whose puts gave `baseCollisions`), with
    /// s a copy of base: same draws and result; the grid holds base again on return. With `settled` (of
    /// base, from _GetSettledParts) the settled parts that nothing has come near are not tried again.
    Penalty _MoveBadPartAndOptimizeOnBase(Solution& s, Solution const& base, int baseCollisions, VoxelGrid& grid,
                                          Engine& engine, std::vector<std::size_t> const& bad, int passes,
                                          std::vector<SettledPart> const* settled = nullptr) const;
    /// _LocalOptimization after its order and puts: every part of s in the grid, `total` their collisions.
    /// At the end the parts leave the grid, or with `restore` the grid is turned back to hold that solution
    /// (s with other placements); `settled` as for _MoveBadPartAndOptimizeOnBase, of `reference` when
    /// given, else of restore.
    Penalty _LocalOptimizationInGrid(Solution& s, VoxelGrid& grid, Engine& engine, int passes,
                                     std::vector<std::size_t> const& order, Penalty total,
                                     Solution const* restore = nullptr,
                                     std::vector<SettledPart> const* settled = nullptr,
                                     Solution const* reference = nullptr) const;
    /// The penalty change of the entry's first move by neighbour step `ds`, the part being out of the grid
    /// with penalty pk; false when the step is not tried or the move fails (does not fit, or gains more
    /// collisions than it leaves). `before`, when given, is the part-wise secondary value at its place.
    bool _StepPenalty(Penalty& step, Solution::PartInfo const& e, PartData::Turned const* turned, VoxelGrid const& grid,
                      Penalty const& pk, Solution const& s, std::size_t ds, double const* before = nullptr) const;
    /// The collisions of putting the entry's part at its place; with `early`, false as soon as they pass
    /// the limit (met then holds the sum reached).
    bool _CheckPutWithin(int& met, VoxelGrid const& grid, Solution::PartInfo const& at, int limit, bool early) const;
    /// What a heuristic pass leaves for the local optimisation after it, and for the next pass on the same
    /// grids: the solution it started from and that solution's settled parts (none when it found none to
    /// compute). Empty it when the grids change otherwise (a layer put or taken).
    struct HeuristicBase
    {
        Solution base;
        std::vector<SettledPart> settled;
    };
    bool _Heuristic(Solution& s, Engine& engine, int candidates, HeuristicBase* kept = nullptr);
    /// With `from` (of a solution that s differs from in a few parts) the settled parts nothing came near
    /// are not tried again; same draws and result.
    Penalty _LocalOptimization(Solution& s, VoxelGrid& grid, Engine& engine, int passes,
                               HeuristicBase const* from = nullptr) const;
    /// The cells a placed entry covers, as a box in container cells (empty box for an empty part).
    M3DBoundingBox<long> _PlacedHull(Solution::PartInfo const& e) const;
    std::vector<std::shared_ptr<VoxelGrid>> const& GetGrids() const { return m_grids; }
    Solution const& GetBestSolution() const { return m_best; }

private:
    bool _InitializeGrids();
    void _InitializeGrids_CheckFixedPartsOnIntersection();
    void _InitializePartData();
    void _InitializeBestSolution();
    bool _OperateAddPartsToContainer();
    std::vector<std::size_t> _OperateAddPartsToContainer_PreparePartsOrderExcludingFixed() const;
    bool _OperateAddPartsToContainer_AddPart(std::size_t part);
    bool _AddPart_CanUseInitialPosition(std::size_t part, int height);
    bool _Optimize(Solution& s, Engine& engine, int limit);
    void _OperateMinimizeHeight();
    int _OperateMinimizeHeight_CalcMinPossibleHeight() const;
    bool _MakeStepOfHeightMinimization(int lowest);
    void _OperateMinimizeHeight_ReorientPartsForNewHeight(Solution& s);
    bool _OperateMinimizeHeight_DescreaseToAsMuchAsPossible(Solution& s, int limit);
    void _OperateMinimizeHeight_CheckHeight(Solution& s);
    void _OperateMinimizeHeightAndOptimizeSecCriteria();
    Penalty _OperateOptimizeSecondaryPenalty(double threshold);
    bool _IsCanceled() const { return m_controller && m_controller->IsCanceled(); }
    void _Updated() const
    {
        if (m_controller)
            m_controller->SolutionUpdated();
    }
    /// The entry's part turned once, or nullptr when not prepared.
    PartData::Turned const* _Turned(Solution::PartInfo const& e) const
    {
        if (e.partIndex >= m_partData.size() || !m_partData[e.partIndex])
            return nullptr;
        return m_partData[e.partIndex]->GetTurned(*e.orientation);
    }
    // Grid operations on a solution entry, through its turned copy when there is one.
    int _Put(VoxelGrid& grid, Solution::PartInfo const& e) const;
    int _Remove(VoxelGrid& grid, Solution::PartInfo const& e) const;
    /// Takes the heuristic's base solution out of the worker grids that hold it.
    void _RemoveBase(Solution const& s, std::vector<char> const& holdsBase);
    void _PutParts(Solution const& s, VoxelGrid& grid) const;
    void _RemoveParts(Solution const& s, VoxelGrid& grid) const;
    void _PutLayer(int height, std::size_t firstGrid, std::size_t endGrid, bool put);
    VoxelObject const& _Object(std::size_t part) const { return *m_parts[part]->voxelObject; }
    std::size_t _StepIndex(MMPoint3dIntegerTypes<long> const& step) const;
    static std::size_t _StepKey(long x, long y, long z) { return static_cast<std::size_t>((x + 1) + 3 * (y + 1) + 9 * (z + 1)); }
    /// PerformMultithreadedLoop, on the run's kept threads when it has as many.
    void _Loop(std::size_t threads, std::size_t count, WorkerThreads::Function const& f);

    Engine m_random{1};
    std::vector<std::shared_ptr<InputPart>> m_parts;
    std::vector<std::unique_ptr<PartData>> m_partData;
    std::vector<MMPoint3dIntegerTypes<long>> m_steps;
    std::array<int, 27> m_stepIndex{}; // index in m_steps of each step in [-1, 1]^3, or -1
    std::shared_ptr<Container> m_container;
    std::vector<std::shared_ptr<VoxelGrid>> m_grids;
    std::unique_ptr<WorkerThreads> m_workers; // one per grid, for the length of a run
    Solution m_best;
    MParams m_params;
    std::shared_ptr<ProgressController> m_controller;
    std::shared_ptr<SecondaryPenaltyCalculationManager> m_secondary;
    bool m_optimizeSecondaryWithHeight = false;
    bool m_secondaryWhileAdding = true;
    int m_maxThreads = INT_MAX;
    std::vector<std::size_t> m_notPlaced;
    std::optional<std::function<void(std::vector<std::size_t> const&)>> m_onFixedIntersect;
};
} // namespace NesterImpl
