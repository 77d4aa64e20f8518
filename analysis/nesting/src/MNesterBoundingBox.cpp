/*
 * Holds the boxes, the container and the settings of a nesting run, and answers questions about
 * its result. Boxes are owned in the order they were added, and that index is the caller's handle;
 * the search works on its own sorted order, and each box's searchPosition links the two. Choosing
 * a container or an optimisation mode stores member function pointers that the search later calls,
 * so both must be set before it runs. Results are read from _best.
 */
#include "analysis/nesting/MNesterBoundingBox.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace
{
// `millimetres` in the internal unit of this moment, rounded half away from zero.
long FromMillimetres(double millimetres)
{
    return std::lround(millimetres * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}
} // namespace

MNesterBoundingBox::MNesterBoundingBox()
    : _xyDistance(FromMillimetres(10.0)), _zDistance(FromMillimetres(10.0)), _xyMargin(FromMillimetres(10.0)),
      _zMargin(FromMillimetres(10.0)), _best(std::make_unique<MNestState>(this))
{
    // The default container is a cube of 250 mm with a corner at the origin. Setting it here also
    // sets the step functions, so a search has them even if the caller chooses no container.
    long const size = FromMillimetres(250.0);
    SetRectangularContainer(0, 0, size, size, size);
    EnableOptimisationMode(SmallestArea);
}

MNesterBoundingBox::~MNesterBoundingBox()
{
    ClearNester();
}

void MNesterBoundingBox::_FreeSearchData()
{
    _steps.clear();
    _states.clear();
    _passStart.Clear();
}

void MNesterBoundingBox::ClearNester()
{
    _FreeSearchData();
    // The search order holds plain pointers into _boxes, so it is emptied before the boxes are
    // destroyed.
    _searchOrder.clear();
    _boxes.clear();
    _best->Init(this);
    _resultCount = 0;
    _depth = -1;
    // Action 2 ends the loop in Search; with nothing prepared there is nothing to continue.
    _nextAction = 2;
    _fixedCount = _targetCount = 0;
}

void MNesterBoundingBox::SetRectangularContainer(long xmin, long ymin, long xmax, long ymax, long height)
{
    _containerType = 0;
    _xMin = xmin;
    _yMin = ymin;
    _xMax = xmax;
    _yMax = ymax;
    _height = height;
    _radius = 0;
    _centreX = (xmin + xmax) / 2;
    _centreY = (ymin + ymax) / 2;
    _stepInit = &MNestStep::RECTANGLE_INIT;
    _stepIncrement = &MNestStep::RECTANGLE_INCREMENT;
}

void MNesterBoundingBox::SetCylindricalContainer(long cx, long cy, long radius, long height)
{
    _containerType = 1;
    _centreX = cx;
    _centreY = cy;
    _radius = radius;
    _height = height;
    _xMin = cx - radius;
    _yMin = cy - radius;
    _xMax = cx + radius;
    _yMax = cy + radius;
    _stepInit = &MNestStep::CIRCLE_INIT;
    _stepIncrement = &MNestStep::CIRCLE_INCREMENT;
}

void MNesterBoundingBox::EnableOptimisationMode(MOptimisationMode mode)
{
    _optimisationMode = mode;
    // FirstSolution falls into the last branch and gets the area comparison too, so the pointer is
    // set for each mode.
    if (mode == SmallestX)
        _layoutComparison = &MNestState::HAS_SMALLER_X_DIMENSION_THAN;
    else if (mode == SmallestY)
        _layoutComparison = &MNestState::HAS_SMALLER_Y_DIMENSION_THAN;
    else
        _layoutComparison = &MNestState::HAS_SMALLER_AREA_THAN;
}

MNestBox* MNesterBoundingBox::_NewNestBox()
{
    return new MNestBox();
}

long MNesterBoundingBox::_AddBox(MNestBox* box)
{
    // Takes ownership before the vector can grow, so a failing push_back does not leak the box.
    // The raw pointer stays valid for the return, as only the owner moves.
    std::unique_ptr<MNestBox> owned(box);
    owned->index = static_cast<long>(_boxes.size());
    _boxes.push_back(std::move(owned));
    return box->index;
}

long MNesterBoundingBox::AddBoxToPlace(long dx, long dy, long dz, long priority)
{
    MNestBox* box = _NewNestBox();
    box->dx = dx;
    box->dy = dy;
    box->dz = dz;
    box->priority = priority;
    return _AddBox(box);
}

long MNesterBoundingBox::AddFixedBox(long dx, long dy, long dz, long x, long y, long z, bool lockedArea)
{
    std::unique_ptr<MNestBox> box(_NewNestBox());
    box->fixed = true;
    box->dx = dx;
    box->dy = dy;
    box->dz = dz;
    box->x = x;
    box->y = y;
    box->z = z;
    if (!lockedArea)
        return _AddBox(box.release());
    // Locked areas live in their own list and take no box index: the value returned is the number
    // of locked areas so far, not a handle for the result queries.
    _lockedAreas.push_back(std::move(box));
    return static_cast<long>(_lockedAreas.size());
}

int MNesterBoundingBox::SORTEER_STL_PTR(MNestBox* const* a, MNestBox* const* b)
{
    MNestBox const& p = **a;
    MNestBox const& q = **b;
    if (p.priority != q.priority)
        return p.priority > q.priority ? -1 : 1;
    if (p.fixed != q.fixed)
        return p.fixed ? -1 : 1;
    // The larger footprint goes first: 30 x 20 = 600 comes before 25 x 20 = 500. The product is
    // taken in double because it could overflow a long.
    double const fp = static_cast<double>(p.dx) * static_cast<double>(p.dy);
    double const fq = static_cast<double>(q.dx) * static_cast<double>(q.dy);
    return fp > fq ? -1 : 1;
}

MNestPlacement const* MNesterBoundingBox::_ResultOf(unsigned long index) const
{
    // Boxes added after the last PrepareSearch lie at or beyond _resultCount and have no result
    // yet.
    if (index >= _resultCount || index >= _boxes.size())
        return nullptr;
    long const position = _boxes[index]->searchPosition;
    if (position < 0 || static_cast<unsigned long>(position) >= _best->GetPlacementCount())
        return nullptr;
    return &_best->GetPlacement(static_cast<unsigned long>(position));
}

bool MNesterBoundingBox::PartIsPlaced(unsigned long index) const
{
    MNestPlacement const* p = _ResultOf(index);
    return p != nullptr && p->placed;
}

long MNesterBoundingBox::GetXPositionOfPart(unsigned long index) const
{
    // 0 is also a real coordinate, so a caller must ask PartIsPlaced to tell the two apart.
    MNestPlacement const* p = _ResultOf(index);
    return p != nullptr && p->placed ? p->x : 0;
}

long MNesterBoundingBox::GetYPositionOfPart(unsigned long index) const
{
    MNestPlacement const* p = _ResultOf(index);
    return p != nullptr && p->placed ? p->y : 0;
}

long MNesterBoundingBox::GetZPositionOfPart(unsigned long index) const
{
    MNestPlacement const* p = _ResultOf(index);
    return p != nullptr && p->placed ? p->z : 0;
}

bool MNesterBoundingBox::GetPartIsRotated(unsigned long index) const
{
    MNestPlacement const* p = _ResultOf(index);
    return p != nullptr && p->placed && p->rotated;
}

bool MNesterBoundingBox::AllPartsInPriorityRangeArePlaced(long low, long high) const
{
    // Both bounds are inclusive, and a range that holds no box counts as placed.
    for (unsigned long i = 0; i < _boxes.size(); ++i)
        if (_boxes[i]->priority >= low && _boxes[i]->priority <= high && !PartIsPlaced(i))
            return false;
    return true;
}

bool MNesterBoundingBox::AllPartsArePlaced() const
{
    // A differing count means the box list has changed since the search was prepared, so the old
    // result cannot vouch for it.
    if (_resultCount != _boxes.size())
        return _boxes.empty();
    return _best->GetNumberPlaced() == _boxes.size();
}
