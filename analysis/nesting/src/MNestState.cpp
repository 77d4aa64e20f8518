/*
 * Holds one candidate layout: a placement per box in search order, plus running bounds, coordinate
 * sums and a count. AddStep turns a step into a position, FixPartAt moves it out of locked areas
 * and updates the counters, and the permission checks then judge the box placed last. The
 * comparison methods rank layouts by those counters. Within a pass the layout lists the placements
 * it changed, which lets CopyWithinPass and _IsAllowedInPass skip the rest.
 */
#include "analysis/nesting/MNestState.h"

#include "analysis/nesting/MNestObstacleGrid.h"
#include "analysis/nesting/MNestStep.h"
#include "analysis/nesting/MNesterBoundingBox.h"

#include <algorithm>
#include <cmath>
#include <climits>

MNestState::MNestState()
{
    _ResetCounters();
}

MNestState::MNestState(MNesterBoundingBox* nester)
{
    Init(nester);
}

MNestState::MNestState(MNestState const& other) = default;

MNestState& MNestState::operator=(MNestState const& other)
{
    // Assigning a vector from its own iterators is undefined, so self-assignment has to be kept
    // out.
    if (this != &other)
    {
        _nester = other._nester;
        _CopyCounters(other);
        // Layouts of one nester have arrays of one size, so this copies into the existing storage.
        _placements.assign(other._placements.begin(), other._placements.end());
        _touched.assign(other._touched.begin(), other._touched.end());
        _untracked = other._untracked;
    }
    return *this;
}

namespace
{
// Changes a layout notes before it stops noting them; a pass changes one placement per box it places.
constexpr std::size_t MaxTouched = 64;
} // namespace

// Makes the present placements the start of a pass. Layouts that are to use CopyWithinPass on each
// other must hold equal placements at this point, because differences that are not listed
// afterwards are not copied.
void MNestState::BeginPass()
{
    _touched.clear();
    _untracked = false;
}

// Has to be called for every placement that is changed, or CopyWithinPass would leave a stale one
// behind. Duplicates are dropped, which keeps the list short enough for a linear search.
void MNestState::_Touch(unsigned long i)
{
    if (_untracked || std::find(_touched.begin(), _touched.end(), i) != _touched.end())
        return;
    // The 65th distinct change gives up tracking for the rest of the pass; copies and checks then
    // go over all placements.
    if (_touched.size() >= MaxTouched)
    {
        _untracked = true;
        _touched.clear();
        return;
    }
    _touched.push_back(i);
}

void MNestState::CopyWithinPass(MNestState const& other)
{
    if (this == &other)
        return;
    if (_untracked || other._untracked || _nester != other._nester ||
        _placements.size() != other._placements.size())
    {
        *this = other;
        return;
    }
    _CopyCounters(other);
    // Outside both lists of changes both layouts hold the pass's start.
    for (unsigned long i : _touched)
        _placements[i] = other._placements[i];
    // If this layout changed box 2 and the other changed box 5, the first loop returns box 2 to
    // the pass's start and this one takes over box 5. The list then becomes {5}, which again
    // describes what differs from the start.
    for (unsigned long i : other._touched)
        _placements[i] = other._placements[i];
    _touched.assign(other._touched.begin(), other._touched.end());
}

MNestState::~MNestState() = default;

void MNestState::_CopyCounters(MNestState const& other)
{
    _numberPlaced = other._numberPlaced;
    _lastPlaced = other._lastPlaced;
    _xMin = other._xMin;
    _xMax = other._xMax;
    _yMin = other._yMin;
    _yMax = other._yMax;
    _zMin = other._zMin;
    _zMax = other._zMax;
    _xSum = other._xSum;
    _ySum = other._ySum;
    _zSum = other._zSum;
}

void MNestState::_ResetCounters()
{
    _numberPlaced = 0;
    _lastPlaced = None;
    // Reversed extremes, so that the first box placed sets every bound through min and max.
    _xMin = _yMin = _zMin = INT_MAX;
    _xMax = _yMax = _zMax = INT_MIN;
    _xSum = _ySum = _zSum = 0;
}

void MNestState::Init(MNesterBoundingBox* nester)
{
    _nester = nester;
    _ResetCounters();
    _touched.clear();
    // No pass has begun yet, so copies are full and checks visit every box until BeginPass is
    // called.
    _untracked = true;
    _placements.assign(nester != nullptr ? nester->GetNumberOfBoxes() : 0, MNestPlacement());
}

// Needs the extents of the placement to be set already, since both the locked areas and the bounds
// use them. The counters only accumulate, so a box is to be fixed once per layout; a second call
// would count it twice.
void MNestState::FixPartAt(unsigned long i, long x, long y, long z)
{
    _Touch(i);
    MNestPlacement& p = _placements[i];
    p.placed = true;
    // Changes x, y and z in place, so it has to come before they are stored and enter the bounds
    // and sums.
    DistanceBetweenLockedArea(i, x, y, z);
    p.x = x;
    p.y = y;
    p.z = z;
    _xMin = std::min(_xMin, x);
    _xMax = std::max(_xMax, x + p.dx);
    _yMin = std::min(_yMin, y);
    _yMax = std::max(_yMax, y + p.dy);
    _zMin = std::min(_zMin, z);
    _zMax = std::max(_zMax, z + p.dz);
    _xSum += x;
    _ySum += y;
    _zSum += z;
    ++_numberPlaced;
    _lastPlaced = i;
}

void MNestState::DistanceBetweenLockedArea(unsigned long i, long& x, long& y, long& z) const
{
    MNestPlacement const& p = _placements[i];
    bool const zNesting = _nester->IsZNesting();
    bool const towardsY = _nester->GetOptimisationMode() == MNesterBoundingBox::SmallestX;
    // Areas are visited once, in index order, and each one tests the position the earlier ones
    // produced. An area covering y 0 to 10 moves a box at y = 4 to y = 10 when x is being
    // minimised; otherwise the box moves along x.
    for (unsigned long k = 0; k < _nester->GetNumberOfLockedAreas(); ++k)
    {
        MNestBox const& area = _nester->GetLockedArea(k);
        if (x < area.x + area.dx && x + p.dx > area.x && y + p.dy > area.y && y < area.y + area.dy)
        {
            if (towardsY)
                y = area.y + area.dy;
            else
                x = area.x + area.dx;
        }
        if (zNesting && z < area.z + area.dz && z + p.dz > area.z)
            z = area.z + area.dz;
    }
}

void MNestState::_AddStepZAlignAdjustment(MNestStep const& step, long& z)
{
    if (_nester->IsZNesting())
        return;
    long const zm = _nester->GetZMargin();
    long const tallest = _nester->GetTallestBoxHeight();
    long const dz = _placements[step.part].dz;
    // With margin 5, tallest box 40 and own height 20, Centred gives 5 + 10 = 15 and TopsAligned
    // gives 5 + 40 - 20 = 25. An unlisted mode keeps the z that was passed in.
    switch (_nester->GetZAlignMode())
    {
    case MNesterBoundingBox::OnMargin:
        z = zm;
        break;
    case MNesterBoundingBox::Centred:
        z = zm + (tallest - dz) / 2;
        break;
    case MNesterBoundingBox::TopsAligned:
        z = zm + tallest - dz;
        break;
    case MNesterBoundingBox::OwnZ:
        z = _placements[step.part].z;
        break;
    default:
        break;
    }
}

void MNestState::AddStep(MNestStep const& step)
{
    if (step.part == MNestStep::None)
        return;
    MNestBox const& box = _nester->GetBoxInSearchOrder(step.part);
    // Listed here as well as in FixPartAt, because the extents change even when the step returns
    // below without placing the box.
    _Touch(step.part);
    MNestPlacement& p = _placements[step.part];
    p.dx = step.rotated ? box.dy : box.dx;
    p.dy = step.rotated ? box.dx : box.dy;
    p.dz = box.dz;
    p.rotated = step.rotated;
    p.fixed = box.fixed;

    long const w = p.dx, h = p.dy;
    long const zm = _nester->GetZMargin();
    long x = 0, y = 0, z = zm;
    if (step.kind == 1 || step.kind == 2)
    {
        if (step.kind == 1)
        {
            x = _nester->GetContainerXMin() + _nester->GetXYMargin();
            y = _nester->GetContainerYMin() + _nester->GetXYMargin();
        }
        else
        {
            x = _nester->GetContainerCentreX() - w / 2;
            y = _nester->GetContainerCentreY() - h / 2;
        }
        _AddStepZAlignAdjustment(step, z);
        FixPartAt(step.part, x, y, z);
        return;
    }
    if (step.reference == MNestStep::None)
        return;
    // The remaining kinds position the box relative to this one, so it should have been placed by
    // an earlier step.
    MNestPlacement const& r = _placements[step.reference];
    long const d = _nester->GetXYDistance();
    bool onTop = false;
    // Kinds 3 and 4 go to the right of the reference, 7 and 8 beyond it in y, 10 and 11 to the
    // left, 12 and 13 before it in y, 15 and 16 on top. With r.x = 10, r.dx = 20 and d = 5, kind 3
    // gives x = 35; a box of width 8 gets x = -3 from kind 10.
    switch (step.kind)
    {
    case 3: x = r.x + r.dx + d; y = r.y; break;
    case 4: x = r.x + r.dx + d; y = r.y + r.dy / 2 - h / 2; break;
    case 7: x = r.x + r.dx / 2 - w / 2; y = r.y + r.dy + d; break;
    case 8: x = r.x; y = r.y + r.dy + d; break;
    case 10: x = r.x - w - d; y = r.y + r.dy / 2 - h / 2; break;
    case 11: x = r.x - w - d; y = r.y; break;
    case 12: x = r.x; y = r.y - h - d; break;
    case 13: x = r.x + r.dx / 2 - w / 2; y = r.y - h - d; break;
    case 15: x = r.x; y = r.y; onTop = true; break;
    case 16: x = r.x + r.dx / 2 - w / 2; y = r.y + r.dy / 2 - h / 2; onTop = true; break;
    default: return;
    }
    if (onTop)
        z = r.z + r.dz + _nester->GetZDistance();
    else if (_nester->IsZNesting())
        z = r.z;
    else
    {
        switch (_nester->GetZAlignMode())
        {
        case MNesterBoundingBox::OnMargin: z = zm; break;
        case MNesterBoundingBox::Centred: z = zm + (_nester->GetTallestBoxHeight() - p.dz) / 2; break;
        case MNesterBoundingBox::TopsAligned: z = zm + _nester->GetTallestBoxHeight() - p.dz; break;
        // p.z has not been written in this step, so it is still the z the placement held before.
        case MNesterBoundingBox::OwnZ: z = p.z; break;
        default: z = r.z; break;
        }
    }
    FixPartAt(step.part, x, y, z);
}

bool MNestState::CollisionBetweenParts(unsigned long i, unsigned long j) const
{
    MNestPlacement const& p = _placements[i];
    MNestPlacement const& q = _placements[j];
    long const d = _nester->GetXYDistance();
    // Strict comparisons let boxes exactly d apart pass, which is where AddStep puts them. Beside
    // a box from 0 to 20 with d = 5, x = 25 is free and x = 24 is too close.
    if (!(q.x < p.x + p.dx + d && p.x < q.x + q.dx + d && q.y < p.y + p.dy + d && p.y < q.y + q.dy + d))
        return false;
    // In flat nesting overlapping footprints collide whatever their z, so stacking one box on
    // another needs z nesting.
    if (!_nester->IsZNesting())
        return true;
    long const zd = _nester->GetZDistance();
    return q.z < p.z + p.dz + zd && p.z < q.z + q.dz + zd;
}

bool MNestState::_TouchesLockedArea(MNestPlacement const& p) const
{
    bool const zNesting = _nester->IsZNesting();
    for (unsigned long k = 0; k < _nester->GetNumberOfLockedAreas(); ++k)
    {
        MNestBox const& a = _nester->GetLockedArea(k);
        // Sharing an edge is not an overlap, so a box that was moved exactly to the border of an
        // area is accepted.
        bool const footprint = p.x < a.x + a.dx && p.x + p.dx > a.x && p.y < a.y + a.dy && p.y + p.dy > a.y;
        if (footprint && (!zNesting || (p.z < a.z + a.dz && p.z + p.dz > a.z)))
            return true;
    }
    return false;
}

bool MNestState::IS_ALLOWED()
{
    return _AllowedAgainstEveryBox();
}

bool MNestState::_AllowedAgainstEveryBox() const
{
    if (_lastPlaced == None)
        return true;
    // Only the last box is compared with the others. Pairs of earlier boxes are not looked at
    // again, so the check belongs after every single step.
    MNestPlacement const& p = _placements[_lastPlaced];
    if (p.dx < 0 || p.dy < 0 || p.dz < 0)
        return false;

    unsigned long const target = static_cast<unsigned long>(
        std::min<unsigned long long>(_nester->GetTargetCount(), _placements.size()));
    for (unsigned long j = 0; j < target; ++j)
        if (j != _lastPlaced && _placements[j].placed && CollisionBetweenParts(_lastPlaced, j))
            return false;
    return _FitsContainer(p);
}

// The grid must describe the layout at the start of the pass and have a reach of at least the xy
// distance, or a close neighbour could be missed. The lambda reads the current placements, so a
// grid entry is only a candidate.
bool MNestState::_IsAllowedInPass(MNestObstacleGrid const& start) const
{
    // Once tracking has stopped the list of changes is empty, and boxes placed since the start
    // would go unnoticed.
    if (_untracked)
        return _AllowedAgainstEveryBox();
    if (_lastPlaced == None)
        return true;
    MNestPlacement const& p = _placements[_lastPlaced];
    if (p.dx < 0 || p.dy < 0 || p.dz < 0)
        return false;

    // The placed boxes are those the pass started with and those it placed since, all of them touched.
    unsigned long const target = static_cast<unsigned long>(
        std::min<unsigned long long>(_nester->GetTargetCount(), _placements.size()));
    auto const collides = [&](unsigned long j) {
        return j < target && j != _lastPlaced && _placements[j].placed &&
               CollisionBetweenParts(_lastPlaced, j);
    };
    for (unsigned long j : _touched)
        if (collides(j))
            return false;
    if (start.AnyNear(p.x, p.y, p.dx, p.dy, collides))
        return false;
    return _FitsContainer(p);
}

bool MNestState::_FitsContainer(MNestPlacement const& p) const
{
    // The move out of the locked areas visits each area once, so a later area can push a box back into
    // an earlier one: refuse such a position here.
    if (_TouchesLockedArea(p))
        return false;

    long const m = _nester->GetXYMargin();
    switch (_nester->GetContainerType())
    {
    case 1:
    {
        double const cx = static_cast<double>(_nester->GetContainerCentreX());
        double const cy = static_cast<double>(_nester->GetContainerCentreY());
        double const limit = static_cast<double>(_nester->GetContainerRadius());
        long const xs[4] = {p.x, p.x + p.dx, p.x + p.dx, p.x};
        long const ys[4] = {p.y, p.y, p.y + p.dy, p.y + p.dy};
        // A disc is convex, so four corners inside mean the whole footprint is inside. With limit
        // 50 and margin 5, a corner at (27, 36) from the centre lies at 45 and just passes.
        for (int c = 0; c < 4; ++c)
        {
            double const ddx = static_cast<double>(xs[c]) - cx;
            double const ddy = static_cast<double>(ys[c]) - cy;
            if (std::sqrt(ddx * ddx + ddy * ddy) + static_cast<double>(m) > limit)
                return false;
        }
        break;
    }
    case 0:
        // Uses the bounds of the whole layout rather than of p alone, so one earlier box outside
        // the container also refuses the layout.
        if (_xMax + m > _nester->GetContainerXMax() || _yMax + m > _nester->GetContainerYMax() ||
            _xMin - m < _nester->GetContainerXMin() || _yMin - m < _nester->GetContainerYMin())
            return false;
        break;
    default:
        break;
    }
    return _zMax <= _nester->GetContainerHeight();
}

bool MNestState::AllIntermediatePartsArePlaced() const
{
    return _numberPlaced == _nester->GetTargetCount();
}

bool MNestState::HAS_SMALLER_AREA_THAN(MNestState& other)
{
    return GetArea() < other.GetArea();
}

namespace
{
// Lexicographic "smaller wins" over four keys; all equal answers false.
bool SmallerByKeys(long const (&a)[4], long const (&b)[4])
{
    // The first differing key decides, and full equality answers false, so a layout does not beat
    // its equal.
    for (int k = 0; k < 4; ++k)
        if (a[k] != b[k])
            return a[k] < b[k];
    return false;
}
} // namespace

bool MNestState::HAS_SMALLER_X_DIMENSION_THAN(MNestState& other)
{
    // The extent comes first and the coordinate sum breaks ties in favour of boxes lying at
    // smaller x. Two layouts of x extent 100 with sums 150 and 180 are decided for the first,
    // whatever their y.
    long const a[4] = {GetXExtent(), _xSum, GetYExtent(), _ySum};
    long const b[4] = {other.GetXExtent(), other._xSum, other.GetYExtent(), other._ySum};
    return SmallerByKeys(a, b);
}

bool MNestState::HAS_SMALLER_Y_DIMENSION_THAN(MNestState& other)
{
    long const a[4] = {GetYExtent(), _ySum, GetXExtent(), _xSum};
    long const b[4] = {other.GetYExtent(), other._ySum, other.GetXExtent(), other._xSum};
    return SmallerByKeys(a, b);
}

bool MNestState::HAS_SMALLER_Z_DIMENSION_THAN(MNestState& other)
{
    return GetZExtent() < other.GetZExtent();
}

unsigned long MNestState::_FirstUnplaced(unsigned long after) const
{
    unsigned long const target = static_cast<unsigned long>(
        std::min<unsigned long long>(_nester->GetTargetCount(), _placements.size()));
    // The search starts behind the given index, or at 0 for None, which is a marker and not an
    // index. Excluded boxes are passed over.
    for (unsigned long q = after == None ? 0 : after + 1; q < target; ++q)
        if (!_placements[q].placed && !_placements[q].excluded)
            return q;
    return None;
}

unsigned long MNestState::_NextPlaced(unsigned long from) const
{
    unsigned long const target = static_cast<unsigned long>(
        std::min<unsigned long long>(_nester->GetTargetCount(), _placements.size()));
    // Unlike _FirstUnplaced, this includes the starting index, so a walk has to continue from the
    // result plus 1. With boxes 0 and 3 placed, from = 0 gives 0, 1 gives 3 and 4 gives None.
    for (unsigned long q = from; q < target; ++q)
        if (_placements[q].placed)
            return q;
    return None;
}
