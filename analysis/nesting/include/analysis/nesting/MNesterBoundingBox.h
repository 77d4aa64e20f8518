#pragma once

#include "analysis/nesting/MNestBox.h"
#include "analysis/nesting/MNestObstacleGrid.h"
#include "analysis/nesting/MNestState.h"
#include "analysis/nesting/MNestStep.h"

#include <memory>
#include <vector>

namespace TrevSDK::Common
{
class IProgressDelegate;
class IncrementalProgressReporter;
} // namespace TrevSDK::Common

/// Places axis-aligned boxes (the bounding boxes of parts) in a build volume whose floor is a rectangle
/// or a circle: configure, add boxes, run Search, then read for each box (by the index that adding it
/// returned) whether it was placed, where its minimum corner lies and whether it was turned by 90 degrees
/// about z. x and y span the floor, z is up; all lengths and positions are internal units.
///
/// The search is greedy across passes and exhaustive within one: each pass takes the next few boxes of
/// the search order (6, then 5, then 4) and keeps the best layout of them, under a budget of proposals
/// per pass (SetPassProposalBudget) that keeps large sets affordable. It stops when every box is placed
/// or at the first pass that cannot place all of its boxes.
///
/// The nester owns its boxes and search data, runs on the caller's thread and must not be used by two
/// threads at once. Nothing is thrown of its own; a failed allocation propagates.
class MNesterBoundingBox
{
public:
    /// 0 first complete layout of each pass; 1 smallest footprint area; 2 smallest x extent; 3 smallest
    /// y extent.
    enum MOptimisationMode : int
    {
        FirstSolution = 0,
        SmallestArea = 1,
        SmallestX = 2,
        SmallestY = 3
    };
    /// How boxes stand in z without Z nesting: 0 on the Z margin, 1 centred in the height of the
    /// tallest box to place, 2 tops aligned with it, 3 at the box's own z.
    enum MAlignMode : int
    {
        OnMargin = 0,
        Centred = 1,
        TopsAligned = 2,
        OwnZ = 3
    };
    using MLayoutComparison = bool (MNestState::*)(MNestState&);
    using MStepFunction = void (MNestStep::*)(MNestState&);

    /// The proposals a pass may make before it ends with its best layout, unless set otherwise. On the
    /// fallback's seeded sets of 20 to 100 boxes (bench/nesting) it keeps a whole search under half a
    /// second; a quarter of it leaves the layouts up to 28 % larger, and 2.5 times as many make them
    /// at most 3.5 % smaller at 2.5 times the time.
    static constexpr unsigned long long DefaultPassProposalBudget = 40000;

    /// Mode 1, rectangle 0..250 mm square and 250 mm high, distances and margins 10 mm (from the
    /// internal unit at this moment), no Z nesting, no rotation.
    MNesterBoundingBox();
    ~MNesterBoundingBox();
    MNesterBoundingBox(MNesterBoundingBox const&) = delete;
    MNesterBoundingBox& operator=(MNesterBoundingBox const&) = delete;

    /// Deletes every box and the search data; settings, container and locked areas stay. Results of
    /// earlier searches are gone: every query answers "not placed" until the next search.
    void ClearNester();

    // --- Configuration ---

    /// Rectangular floor [xmin, xmax] x [ymin, ymax]; `height` is the highest z a box top may reach.
    void SetRectangularContainer(long xmin, long ymin, long xmax, long ymax, long height);
    /// Cylindrical floor: centre and radius; the bounds become the centre +- the radius.
    void SetCylindricalContainer(long cx, long cy, long radius, long height);
    void SetXYDistance(long distance) { _xyDistance = distance; }
    void SetZDistance(long distance) { _zDistance = distance; }
    void SetXYMargin(long margin) { _xyMargin = margin; }
    /// The z at which boxes stand on the floor.
    void SetZMargin(long margin) { _zMargin = margin; }
    void SetZAlignMode(MAlignMode mode) { _zAlignMode = mode; }
    void EnableZNesting() { _zNesting = true; }
    void DisableZNesting() { _zNesting = false; }
    void SetAllowRotation(bool allow) { _rotationAllowed = allow; }
    /// Stores the mode and its layout order (x order for 2, y order for 3, area for every other value).
    void EnableOptimisationMode(MOptimisationMode mode);
    /// Mode 0; the layout order stays.
    void DisableOptimisationMode() { _optimisationMode = FirstSolution; }
    void SetStartFromCenter(bool startFromCenter) { _startFromCenter = startFromCenter; }
    /// The proposals one pass may make; once spent, the pass ends with the best layout it found as soon
    /// as it has found one of all its boxes, and in any case at ten times the budget or the default
    /// budget, whichever is more. 0 means no limit
    /// (the whole pass is searched, which can take hours for many boxes).
    void SetPassProposalBudget(unsigned long long proposals) { _passBudget = proposals; }

    // --- Boxes ---

    /// Adds a box to place; returns its index.
    long AddBoxToPlace(long dx, long dy, long dz, long priority);
    /// Adds a box fixed at (x, y, z). Without `lockedArea` it is a box of the layout (an obstacle that
    /// counts as placed) and its index is returned; with it, an obstacle only, and the number of locked
    /// areas now held is returned.
    long AddFixedBox(long dx, long dy, long dz, long x, long y, long z, bool lockedArea);
    /// Takes ownership of a caller-made box, gives it the next index and appends it; returns the index.
    long _AddBox(MNestBox* box);
    /// The factory of boxes; a derived nester may return a derived box.
    virtual MNestBox* _NewNestBox();

    // --- Search ---

    /// Runs a whole search with progress (scope "BoundingBoxAutoplacement") on `progress` (may be
    /// empty); returns true when cancelled (the best layout found so far stays readable), false when
    /// finished.
    bool Search(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    /// Starts a search: sorts the boxes, places the fixed ones, chooses the first action.
    void PrepareSearch();
    /// Performs one action (start a pass, or one proposal of the pass) and chooses the next one.
    void ContinueSearch();
    /// 0 start a pass, 1 look further, 2 finished.
    int GetNextAction() const { return _nextAction; }

    void _DetermineNextAction();
    bool HasToGoOnForIntermediateSolution() const;
    bool PartsCanBeAdded() const;
    void _AddPartsToPlace();
    void _PrepareStatesAndSteps();
    void _LookFurtherForAnySolution();
    void _LookFurtherForBestSolution();
    /// More boxes; then with Z nesting the lower; then by the mode's layout order.
    bool IS_A_BETTER_SOLUTION_THAN(MNestState& a, MNestState& b);
    /// The progress estimate of a whole search.
    unsigned long long _GetOperationCount() const;
    /// Advances the progress after one action, ever more slowly past 60 % of the estimate.
    void _IncrementProgressController(TrevSDK::Common::IncrementalProgressReporter& reporter,
                                      long long& calls, long long& reported) const;

    /// The box order: -1 when the first goes before the second, else 1 (never 0).
    static int SORTEER_STL_PTR(MNestBox* const* a, MNestBox* const* b);

    // --- Results of the last search (index as returned by adding the box). An index without a result
    // (no search yet, cleared, added later, out of range) answers not placed, position 0. ---

    bool PartIsPlaced(unsigned long index) const;
    long GetXPositionOfPart(unsigned long index) const;
    long GetYPositionOfPart(unsigned long index) const;
    long GetZPositionOfPart(unsigned long index) const;
    bool GetPartIsRotated(unsigned long index) const;
    /// True when every box with low <= priority <= high is placed (true when there is none).
    bool AllPartsInPriorityRangeArePlaced(long low, long high) const;
    /// True when the best layout places every box of the box list (fixed boxes count as placed).
    bool AllPartsArePlaced() const;
    /// The number of boxes the best layout places.
    unsigned long GetNumberOfPlacedParts() const { return _best->GetNumberPlaced(); }
    /// The best layout of the last search.
    MNestState const& GetBestState() const { return *_best; }

    // --- Settings as stored ---

    MOptimisationMode GetOptimisationMode() const { return _optimisationMode; }
    int GetContainerType() const { return _containerType; }
    long GetXYDistance() const { return _xyDistance; }
    long GetZDistance() const { return _zDistance; }
    long GetXYMargin() const { return _xyMargin; }
    long GetZMargin() const { return _zMargin; }
    bool IsZNesting() const { return _zNesting; }
    bool IsRotationAllowed() const { return _rotationAllowed; }
    MAlignMode GetZAlignMode() const { return _zAlignMode; }
    long GetContainerXMin() const { return _xMin; }
    long GetContainerYMin() const { return _yMin; }
    long GetContainerXMax() const { return _xMax; }
    long GetContainerYMax() const { return _yMax; }
    long GetContainerHeight() const { return _height; }
    long GetContainerCentreX() const { return _centreX; }
    long GetContainerCentreY() const { return _centreY; }
    long GetContainerRadius() const { return _radius; }
    long GetTallestBoxHeight() const { return _tallestBoxHeight; }
    bool IsStartFromCenter() const { return _startFromCenter; }
    unsigned long long GetPassProposalBudget() const { return _passBudget; }
    MLayoutComparison GetLayoutComparison() const { return _layoutComparison; }
    unsigned long long GetTargetCount() const { return _targetCount; }
    unsigned long long GetFixedCount() const { return _fixedCount; }
    unsigned long GetNumberOfBoxes() const { return static_cast<unsigned long>(_boxes.size()); }
    unsigned long GetNumberOfLockedAreas() const { return static_cast<unsigned long>(_lockedAreas.size()); }
    /// Box `index` of the box list, locked area `i`, box at search position `i` (each below its count).
    MNestBox const& GetBox(unsigned long index) const { return *_boxes[index]; }
    MNestBox const& GetLockedArea(unsigned long i) const { return *_lockedAreas[i]; }
    MNestBox const& GetBoxInSearchOrder(unsigned long i) const { return *_searchOrder[i]; }
    /// Search positions of the boxes in search order (rebuilt by each preparation).
    unsigned long GetSearchOrderSize() const { return static_cast<unsigned long>(_searchOrder.size()); }

private:
    // Whether the current pass has spent its proposals (see SetPassProposalBudget).
    bool _PassBudgetIsSpent() const;
    // The placement of box `index` in the best layout, or null when it has no result.
    MNestPlacement const* _ResultOf(unsigned long index) const;
    void _FreeSearchData();

    MOptimisationMode _optimisationMode = SmallestArea;
    int _containerType = 0;
    long _xyDistance, _zDistance, _xyMargin, _zMargin;
    bool _zNesting = false;
    bool _rotationAllowed = false;
    long _partsOfFirstPass = 6;
    long _xMin = 0, _yMin = 0, _xMax = 0, _yMax = 0, _height = 0;
    long _centreX = 0, _centreY = 0, _radius = 0;
    MAlignMode _zAlignMode = OnMargin;
    long _tallestBoxHeight = 0;
    std::vector<std::unique_ptr<MNestBox>> _boxes;
    std::vector<std::unique_ptr<MNestBox>> _lockedAreas;
    // The search order: the boxes sorted by SORTEER_STL_PTR, rebuilt by each preparation.
    std::vector<MNestBox*> _searchOrder;
    unsigned long long _fixedCount = 0;
    unsigned long long _targetCount = 0;
    std::unique_ptr<MNestState> _best;
    std::vector<MNestState> _states;
    // The boxes placed when the current pass started, by footprint.
    MNestObstacleGrid _passStart;
    long _passSize = 0;
    long _depth = -1;
    std::vector<MNestStep> _steps;
    int _nextAction = 2;
    bool _startFromCenter = false;
    MLayoutComparison _layoutComparison = &MNestState::HAS_SMALLER_AREA_THAN;
    MStepFunction _stepInit = &MNestStep::RECTANGLE_INIT;
    MStepFunction _stepIncrement = &MNestStep::RECTANGLE_INCREMENT;
    long _passCounter = 0;
    unsigned long long _passBudget = DefaultPassProposalBudget;
    unsigned long long _passProposals = 0;
    // Boxes of the box list when the best layout was made; indices at or above it have no result.
    unsigned long _resultCount = 0;
};
