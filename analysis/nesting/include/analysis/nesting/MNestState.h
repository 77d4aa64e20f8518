#pragma once

#include "analysis/nesting/MNestBox.h"

#include <vector>

class MNestObstacleGrid;
class MNesterBoundingBox;
class MNestStep;

/// One layout of the bounding-box nester: for every box (by search position) whether and where it is
/// placed, with the bounds and position sums of the placed boxes. It tests the box placed last and
/// compares itself with other layouts. All values are internal units.
class MNestState
{
public:
    /// The "none" value of the last placed box.
    static constexpr unsigned long None = 4294967295ul;

    /// No nester, nothing placed, no placements.
    MNestState();
    /// The empty layout of `nester` (not owned), with one placement per box of its box list.
    explicit MNestState(MNesterBoundingBox* nester);
    MNestState(MNestState const& other);
    /// Copies another layout of the same nester.
    MNestState& operator=(MNestState const& other);
    ~MNestState();

    /// Makes this the empty layout of `nester`.
    void Init(MNesterBoundingBox* nester);

    /// Places box i at (x, y, z) after moving the position out of the locked areas.
    void FixPartAt(unsigned long i, long x, long y, long z);
    /// Moves a proposed position of box i past the locked areas, each visited once in the order added.
    void DistanceBetweenLockedArea(unsigned long i, long& x, long& y, long& z) const;
    /// Places the step's box where the step proposes; nothing for a step without a part.
    void AddStep(MNestStep const& step);
    /// Sets z of a container-start position (kinds 1 and 2) by the nester's Z align mode; z stays as
    /// it is with Z nesting and for modes other than 0 to 3.
    void _AddStepZAlignAdjustment(MNestStep const& step, long& z);

    /// Whether the box placed last is feasible: no box of the candidate range too close, no locked area
    /// touched, inside the container and below its height, no negative size. True when none was placed.
    bool IS_ALLOWED();
    /// IS_ALLOWED for a layout of the current pass (see BeginPass), with the boxes the pass started with
    /// looked up in `start`, the grid of them, and the boxes placed since among the touched ones.
    bool _IsAllowedInPass(MNestObstacleGrid const& start) const;
    /// Whether placements i and j are closer than the XY distance (and, with Z nesting, the Z distance).
    bool CollisionBetweenParts(unsigned long i, unsigned long j) const;
    /// Makes the layout as it is the start of a pass: from now on it notes which placements it changes.
    void BeginPass();
    /// Copies `other`, a layout of the same pass: both hold the pass's start but for the placements each
    /// has changed since, so only those are copied. A layout that notes no changes is copied whole.
    void CopyWithinPass(MNestState const& other);

    /// Whether the number placed equals the nester's target count.
    bool AllIntermediatePartsArePlaced() const;

    /// Whether this layout is better than `other` by footprint area, by x extent (then sums of x, y
    /// extent, sum of y), by y extent (the same with x and y exchanged) or by z extent.
    bool HAS_SMALLER_AREA_THAN(MNestState& other);
    bool HAS_SMALLER_X_DIMENSION_THAN(MNestState& other);
    bool HAS_SMALLER_Y_DIMENSION_THAN(MNestState& other);
    bool HAS_SMALLER_Z_DIMENSION_THAN(MNestState& other);

    MNesterBoundingBox* GetNester() const { return _nester; }
    unsigned long GetNumberPlaced() const { return _numberPlaced; }
    unsigned long GetLastPlaced() const { return _lastPlaced; }
    /// Bounds over the placed boxes (minima start at 2147483647, maxima at -2147483648).
    long GetXMin() const { return _xMin; }
    long GetXMax() const { return _xMax; }
    long GetYMin() const { return _yMin; }
    long GetYMax() const { return _yMax; }
    long GetZMin() const { return _zMin; }
    long GetZMax() const { return _zMax; }
    long GetXExtent() const { return _xMax - _xMin; }
    long GetYExtent() const { return _yMax - _yMin; }
    long GetZExtent() const { return _zMax - _zMin; }
    /// Footprint area, the extents multiplied as doubles.
    double GetArea() const { return static_cast<double>(GetXExtent()) * static_cast<double>(GetYExtent()); }
    long GetXSum() const { return _xSum; }
    long GetYSum() const { return _ySum; }
    long GetZSum() const { return _zSum; }

    /// The number of placements (boxes of the nester's list when the layout was made).
    unsigned long GetPlacementCount() const { return static_cast<unsigned long>(_placements.size()); }
    /// Placement i; i below GetPlacementCount().
    MNestPlacement const& GetPlacement(unsigned long i) const { return _placements[i]; }
    MNestPlacement& _GetPlacement(unsigned long i) { return _placements[i]; }

    /// Lowest search position below the target count that is a candidate (not placed, not excluded);
    /// from `after` + 1 on when given. None when there is none.
    unsigned long _FirstUnplaced(unsigned long after = None) const;
    /// Lowest placed search position from `from` on below the target count; None when there is none.
    unsigned long _NextPlaced(unsigned long from) const;

private:
    void _ResetCounters();
    // Copies the counters and extremes of another layout, not its placements.
    void _CopyCounters(MNestState const& other);
    bool _TouchesLockedArea(MNestPlacement const& p) const;
    bool _AllowedAgainstEveryBox() const;
    // The tests of IS_ALLOWED after the one against the other boxes.
    bool _FitsContainer(MNestPlacement const& p) const;
    // Notes that placement i may differ from the pass's start.
    void _Touch(unsigned long i);

    MNesterBoundingBox* _nester = nullptr;
    unsigned long _numberPlaced = 0;
    unsigned long _lastPlaced = None;
    long _xMin, _xMax, _yMin, _yMax, _zMin, _zMax;
    long _xSum, _ySum, _zSum;
    std::vector<MNestPlacement> _placements;
    // The placements changed since BeginPass; with `_untracked` the changes are not known (no pass
    // begun, or too many changes to note).
    std::vector<unsigned long> _touched;
    bool _untracked = true;
};
