/*
 * Grows a region of triangles outward from a seed by walking its border. A border point stands for
 * the edge from itself to the next point; for the current edge the grower finds the triangle on
 * the other side, classifies how it would change the border, and lets Expand rewrite the contours.
 * Grow ends when a full round brings no further step. Triangle status tells which triangles are
 * used, and a count per mesh point tells how often it lies on the border. The mesh has to be set
 * before a seed is started.
 */
#include "triangles/data/editing/MStlGrowBorder.h"

#include "triangles/data/mesh/MStlBase.h"

MStlGrowBorder::MStlGrowBorder() = default;

MStlGrowBorder::~MStlGrowBorder()
{
    // The contours go without count upkeep; the count mask then leaves the mesh (which must still exist).
    Clear();
}

// The contours go first because removing their points lowers counts in the old mask. That mask
// belongs to the old mesh, so it is dropped before the pointer changes.
void MStlGrowBorder::SetStl(MStlBase* mesh)
{
    DeleteAllContours();
    _borderCounts.reset();
    _mesh = mesh;
}

std::uint32_t& MStlGrowBorder::_Count(MStlPoint& point)
{
    // Made on first use, so that binding a grower to a large mesh costs nothing until it grows.
    if (_borderCounts == nullptr)
        _borderCounts = std::make_unique<MDataMask<MStlPoint, std::uint32_t>>(_mesh->GetMasks(), 0u);
    return _borderCounts->GetInfo(point);
}

MStlBorderContour* MStlGrowBorder::_CreateNewContour()
{
    // The grower's contours share one point pool, which lives as long as the grower.
    if (_pool == nullptr)
        _pool.reset(new MStlBorderContour::Pool());
    return new MStlBorderContour(_pool);
}

void MStlGrowBorder::SetMode(bool collectPoints, bool collectTriangles, bool onlyMarked, bool markTriangles)
{
    _modeFlags.collectPoints = collectPoints;
    _modeFlags.collectTriangles = collectTriangles;
    _modeFlags.onlyMarked = onlyMarked;
    _modeFlags.markTriangles = markTriangles;
}

// Called before a border point is freed, so that the walking pointers cannot refer to it any more.
// Code that removes the current point must therefore choose a new one afterwards.
void MStlGrowBorder::_ForgetPoint(MStlBorderPoint const* point)
{
    if (_currentPoint == point)
        _currentPoint = nullptr;
    if (_stopPoint == point)
        _stopPoint = nullptr;
    if (_foundPoint == point)
        _foundPoint = nullptr;
}

// Leaves the border count alone. Split and merge use it for points that move to another contour,
// where the mesh point stays on the border; _RemoveBorderPoint is for points that really leave it.
void MStlGrowBorder::_FreeBorderPoint(MStlBorderContour* contour, MStlBorderPoint* point)
{
    _ForgetPoint(point);
    contour->RemovePoint(point);
}

void MStlGrowBorder::_RemoveBorderPoint(MStlBorderContour* contour, MStlBorderPoint* point)
{
    RemovePoint(point->data.meshPoint);
    _FreeBorderPoint(contour, point);
}

// Does not lower counts, so callers do that first where the points leave the border. Pointers into
// the contour are cleared while its points can still be walked.
void MStlGrowBorder::_DeleteContour(MStlBorderContour* contour)
{
    if (_currentContour == contour)
        _currentContour = nullptr;
    if (_foundContour == contour)
        _foundContour = nullptr;
    MStlBorderPoint* p = contour->GetFirstPoint();
    for (std::uint64_t i = 0; i < contour->GetNumPoints(); ++i, p = p->next)
        _ForgetPoint(p);
    UnlinkContour(contour);
    delete contour;
}

MStlBorderPoint* MStlGrowBorder::_InsertNewPoint(MStlBorderContour* contour, MStlBorderPoint* after,
                                                 MStlPoint* point)
{
    return contour->InsertAfter(after, 0.0, 0.0, MStlBorderPointData(point));
}

void MStlGrowBorder::DeleteAllContours()
{
    while (MStlBorderContour* c = GetFirstContour())
    {
        while (c->GetFirstPoint() != nullptr)
            _RemoveBorderPoint(c, c->GetFirstPoint());
        _DeleteContour(c);
    }
    _currentContour = nullptr;
    _currentPoint = nullptr;
    _stopPoint = nullptr;
    _foundPoint = nullptr;
    _foundContour = nullptr;
}

// Also empties the collected lists. StartWithTriangle only deletes the contours, so points and
// triangles from several seeds add up until this is called.
void MStlGrowBorder::ClearGrowBorder()
{
    DeleteAllContours();
    _points.clear();
    _triangles.clear();
}

void MStlGrowBorder::InitStatusOfPointsAndTrianglesAsNotUsed(bool triangles, bool points)
{
    if (_mesh == nullptr)
        return;
    if (triangles)
        _mesh->InitStatusOfTriangles(0);
    if (points && _borderCounts != nullptr)
        for (unsigned long i = 0; i < _borderCounts->GetSize(); ++i)
            _borderCounts->GetInfo(i) = 0;
}

void MStlGrowBorder::ProcessNewBorderPoint(MStlBorderPoint*) {}

void MStlGrowBorder::OnNewExpandTest(MStlBorderPoint*, MStlBorderContour*) {}

void MStlGrowBorder::OnRemoveExpandTest(MStlBorderPoint*, MStlBorderContour*) {}

// Counts one more place on the border. The point is collected only when its count leaves 0, so a
// second place on the border, as after a split, does not list it twice.
void MStlGrowBorder::AddPoint(MStlPoint* point)
{
    if (_mesh == nullptr || point == nullptr)
        return;
    std::uint32_t& count = _Count(*point);
    if (_modeFlags.collectPoints && count == 0)
        _points.push_back(point);
    ++count;
}

void MStlGrowBorder::RemovePoint(MStlPoint* point)
{
    if (_borderCounts == nullptr || point == nullptr)
        return;
    std::uint32_t& count = _borderCounts->GetInfo(*point);
    // The count is unsigned, so taking 1 from 0 would wrap to a huge value and the point would
    // look occupied.
    if (count > 0)
        --count;
}

// A point whose mask index lies beyond the mask counts as not on the border.
std::uint32_t MStlGrowBorder::GetBorderCount(MStlPoint const* point) const
{
    if (_borderCounts == nullptr || point == nullptr || point->GetMaskIndex() >= _borderCounts->GetSize())
        return 0;
    return _borderCounts->GetInfo(*point);
}

void MStlGrowBorder::AddTriangleElement(DLIST_ELEMENT<MStlTriangle>* element)
{
    if (element == nullptr)
        return;
    MStlTriangle& t = element->element;
    // The status is read before it is set to 1, which keeps a triangle from being listed twice.
    // CurrentPointIsExpandable later rejects triangles by this same status.
    if (_modeFlags.collectTriangles && t.GetStatus() == 0)
        _triangles.push_back(element);
    t.SetStatus(1);
    if (_modeFlags.markTriangles)
        t.Mark();
}

bool MStlGrowBorder::TriangleIsSuited(MStlTriangle& triangle)
{
    if (_modeFlags.onlyMarked && !triangle.IsMarked())
        return false;
    return _modeFlags.includeHidden || triangle.IsVisible();
}

// Replaces the old contours by the ring of the seed's three corners. The edges are announced in a
// second loop, when the ring is complete and each point has its real successor. The seed is not
// checked with TriangleIsSuited.
void MStlGrowBorder::StartWithTriangle(MStlTriangle* triangle)
{
    DeleteAllContours();
    MStlBorderContour* c = AddNewContour();
    for (int k = 0; k < 3; ++k)
    {
        MStlBorderPoint* p = _InsertNewPoint(c, nullptr, triangle->GetPoint(k));
        ProcessNewBorderPoint(p);
        AddPoint(triangle->GetPoint(k));
    }
    MStlBorderPoint* p = c->GetFirstPoint();
    for (int k = 0; k < 3; ++k, p = p->next)
        OnNewExpandTest(p, c);
    AddTriangleElement(DListNodeOf(triangle));
    _currentContour = c;
    _currentPoint = c->GetFirstPoint();
    _stopPoint = _currentPoint;
}

void MStlGrowBorder::GrowFromTriangle(MStlTriangle* triangle)
{
    if (triangle == nullptr)
        return;
    StartWithTriangle(triangle);
    Grow();
}

void MStlGrowBorder::InitCurrentEdge()
{
    _currentContour = GetFirstContour();
    _currentPoint = _currentContour != nullptr ? _currentContour->GetFirstPoint() : nullptr;
    // The walk ends on coming back to this point, so it starts out equal to the current one.
    _stopPoint = _currentPoint;
}

// Searches the triangles around h for the one that holds the edge to n in the required direction.
// With grow set, the neighbour runs the edge from n to h: if h is corner 1, n must be corner (1 +
// 2) % 3 = 0, and the expansion point is corner 2. Without grow the triangle runs from h to n, so
// those two corners change places. A point without a neighbour array yields nothing.
bool MStlGrowBorder::FindExpansionTriangleAndPoint()
{
    _expansionTriangle = nullptr;
    _expansionPoint = nullptr;
    if (_currentPoint == nullptr)
        return false;
    MStlPoint* h = _currentPoint->data.meshPoint;
    MStlPoint* n = _currentPoint->next->data.meshPoint;
    MStlTriangle* found = nullptr;
    MStlPoint* x = nullptr;
    int const toN = _modeFlags.grow ? 2 : 1;
    int const toX = _modeFlags.grow ? 1 : 2;
    std::uint32_t const fan = h->HasNeighbourArray() ? h->GetNumTriangles() : 0;
    for (std::uint32_t i = 0; i < fan; ++i)
    {
        MStlTriangle* t = TriangleOf(h->GetNeighbour(i));
        int const k = t->GetPointIndex(h);
        if (k < 0 || t->GetPoint((k + toN) % 3) != n)
            continue;
        // Two triangles on the same side make the continuation ambiguous, so the edge counts as
        // having none.
        if (found != nullptr)
            return false;
        found = t;
        x = t->GetPoint((k + toX) % 3);
    }
    if (found == nullptr)
        return false;
    _expansionTriangle = found;
    _expansionPoint = x;
    return true;
}

bool MStlGrowBorder::_FindPointOnContour()
{
    _foundPoint = nullptr;
    if (_currentPoint == nullptr)
        return false;
    MStlBorderPoint* const h = _currentPoint;
    // Starts two points on, since h and its successor are the ends of the current edge and cannot
    // be the third corner.
    for (MStlBorderPoint* p = h->next->next; p != h; p = p->next)
        if (p->data.meshPoint == _expansionPoint)
        {
            _foundPoint = p;
            return true;
        }
    return false;
}

bool MStlGrowBorder::_FindPointOnBorder()
{
    _foundPoint = nullptr;
    _foundContour = nullptr;
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlBorderPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            if (p->data.meshPoint == _expansionPoint)
            {
                _foundPoint = p;
                _foundContour = c;
                return true;
            }
    }
    return false;
}

// Chooses the way the border changes, cheap tests first: a count of 0 means a new point without a
// search. The closing case must come before the two neighbour cases, because in a ring of three
// the point after n is also the one before h. A point that is counted but found on no contour
// gives eExpandNone.
void MStlGrowBorder::DetermineExpansionType()
{
    _foundPoint = nullptr;
    _foundContour = nullptr;
    if (_currentPoint == nullptr || _expansionPoint == nullptr)
    {
        _expansionType = eExpandNone;
        return;
    }
    MStlBorderPoint* const h = _currentPoint;
    MStlBorderPoint* const n = h->next;
    if (GetBorderCount(_expansionPoint) == 0)
        _expansionType = eExpandNewPoint;
    else if (_currentContour->GetNumPoints() == 3 && h->prev->data.meshPoint == _expansionPoint)
        _expansionType = eExpandClose;
    else if (n->next->data.meshPoint == _expansionPoint)
        _expansionType = eExpandNextPoint;
    else if (h->prev->data.meshPoint == _expansionPoint)
        _expansionType = eExpandPreviousPoint;
    else if (_FindPointOnContour())
    {
        _foundContour = _currentContour;
        _expansionType = eExpandSplit;
    }
    else
        _expansionType = _FindPointOnBorder() ? eExpandMerge : eExpandNone;
}

bool MStlGrowBorder::CurrentPointIsExpandable()
{
    if (_currentPoint == nullptr || _currentPoint->data.growStatus != 0)
        return false;
    if (!FindExpansionTriangleAndPoint())
    {
        // Remembers that this edge has no single neighbour triangle, so later visits stop at the
        // first test.
        _currentPoint->data.growStatus = 2;
        return false;
    }
    if (_expansionTriangle->GetStatus() != 0 || !TriangleIsSuited(*_expansionTriangle))
        return false;
    DetermineExpansionType();
    // The range test relies on the expansion types lying next to each other in the enum, with
    // eExpandNone outside them.
    return _expansionType >= eExpandNewPoint && _expansionType <= eExpandClose;
}

// Carries out the step that DetermineExpansionType chose, so it must directly follow a successful
// CurrentPointIsExpandable. Contour and points are copied to locals because freeing a point can
// clear _currentPoint.
bool MStlGrowBorder::Expand()
{
    if (_expansionType < eExpandNewPoint || _expansionType > eExpandClose || _currentPoint == nullptr)
        return false;
    MStlBorderContour* const contour = _currentContour;
    MStlBorderPoint* const h = _currentPoint;
    MStlBorderPoint* const n = h->next;
    MStlPoint* const x = _expansionPoint;
    bool const advance = _modeFlags.advanceAfterExpansion;
    switch (_expansionType)
    {
    case eExpandNewPoint: {
        // The edge from h now ends at x instead of n, so its old test is withdrawn and it is
        // announced again along with the new edge from x to n.
        OnRemoveExpandTest(h, contour);
        MStlBorderPoint* added = _InsertNewPoint(contour, h, x);
        OnNewExpandTest(h, contour);
        OnNewExpandTest(added, contour);
        ProcessNewBorderPoint(added);
        if (advance)
            _currentPoint = added;
        AddPoint(x);
        break;
    }
    // The triangle fills the corner at n: h, n, x becomes h, x. Only n leaves the border, and x
    // keeps its count because it stays in one place.
    case eExpandNextPoint: {
        MStlBorderPoint* after = n->next;
        OnRemoveExpandTest(h, contour);
        OnRemoveExpandTest(n, contour);
        _RemoveBorderPoint(contour, n);
        OnNewExpandTest(h, contour);
        _currentPoint = advance ? after : h;
        break;
    }
    // Mirror of the case above: x, h, n becomes x, n, and the edge that changes belongs to the
    // point before h.
    case eExpandPreviousPoint: {
        MStlBorderPoint* before = h->prev;
        OnRemoveExpandTest(before, contour);
        OnRemoveExpandTest(h, contour);
        _RemoveBorderPoint(contour, h);
        OnNewExpandTest(before, contour);
        _currentPoint = advance ? n : before;
        break;
    }
    // The border touches itself at x and falls into two rings. From h, n, a, x, b the new contour
    // receives x, n, a and the old one keeps h, x, b. Since x is now on the border twice its count
    // goes up, while the moved points keep theirs. The walk goes on in the new ring.
    case eExpandSplit: {
        MStlBorderPoint* const found = _foundPoint;
        MStlBorderContour* split = AddNewContour();
        MStlBorderPoint* first = _InsertNewPoint(split, nullptr, x);
        OnNewExpandTest(first, split);
        ProcessNewBorderPoint(first);
        AddPoint(x);
        for (MStlBorderPoint* p = n; p != found;)
        {
            MStlBorderPoint* next = p->next;
            OnRemoveExpandTest(p, contour);
            MStlBorderPoint* copy = split->AppendCopy(*p);
            _FreeBorderPoint(contour, p);
            OnNewExpandTest(copy, split);
            p = next;
        }
        _currentContour = split;
        _currentPoint = first;
        break;
    }
    // Joins another contour at x. With h, n, a and a second ring x, b, c the result is h, x, b, c,
    // x, n, a. The extra x goes in first, so that the points moved in directly after h end up in
    // front of it. The ring has to begin at the found point, which is why its head is set before
    // the loop empties it.
    case eExpandMerge: {
        MStlBorderContour* const other = _foundContour;
        AddPoint(x);
        ProcessNewBorderPoint(_InsertNewPoint(contour, h, x));
        other->_SetFirstPoint(_foundPoint);
        MStlBorderPoint* at = h;
        while (MStlBorderPoint* f = other->GetFirstPoint())
        {
            OnRemoveExpandTest(f, other);
            MStlBorderPoint* copy = contour->InsertAfter(at, f->x, f->y, f->data, f->value);
            _FreeBorderPoint(other, f);
            OnNewExpandTest(copy, contour);
            at = copy;
        }
        _DeleteContour(other);
        _currentPoint = at;
        break;
    }
    // The triangle fills the last three edges of this contour. Deleting a contour does not touch
    // the counts, so its three points are released by hand. The successor is looked up while the
    // contour is still linked; if it wraps round to the contour itself, none is left and the null
    // current point ends Grow.
    case eExpandClose:
    default: {
        RemovePoint(x);
        RemovePoint(h->data.meshPoint);
        RemovePoint(n->data.meshPoint);
        MStlBorderContour* next = contour->GetNextContour() != nullptr ? contour->GetNextContour()
                                                                       : GetFirstContour();
        if (next == contour)
            next = nullptr;
        MStlBorderPoint* p = contour->GetFirstPoint();
        for (int k = 0; k < 3; ++k, p = p->next)
            OnRemoveExpandTest(p, contour);
        _DeleteContour(contour);
        _currentContour = next;
        _currentPoint = next != nullptr ? next->GetFirstPoint() : nullptr;
        break;
    }
    }
    _foundPoint = nullptr;
    _foundContour = nullptr;
    AddTriangleElement(_expansionTriangle != nullptr ? DListNodeOf(_expansionTriangle) : nullptr);
    // After a change the round starts anew, so the other edges are looked at again before growth
    // ends.
    _stopPoint = _currentPoint;
    return true;
}

// Steps to the next edge, going on to the next contour at the end of a ring and from the last to
// the first. For one ring a, b, c with the stop at b, the edges b, c and a are tested, then the
// step back to b gives null.
MStlBorderPoint* MStlGrowBorder::ShiftCurrentEdge()
{
    if (_currentPoint == nullptr)
        return nullptr;
    _currentPoint = _currentPoint->next;
    if (_currentPoint == _currentContour->GetFirstPoint())
    {
        _currentContour =
            _currentContour->GetNextContour() != nullptr ? _currentContour->GetNextContour() : GetFirstContour();
        _currentPoint = _currentContour->GetFirstPoint();
    }
    if (_currentPoint == _stopPoint)
        _currentPoint = nullptr;
    return _currentPoint;
}

void MStlGrowBorder::Grow()
{
    if (GetFirstContour() == nullptr)
        return;
    // Each expansion uses up a triangle, so the number of successful steps is limited by the mesh.
    while (_currentPoint != nullptr)
    {
        if (CurrentPointIsExpandable() && Expand())
            continue;
        ShiftCurrentEdge();
    }
}

// Builds the border of the whole mesh, one connected region after another. Triangle status is kept
// between regions, so a triangle already used cannot become a seed again. The contours are
// gathered in a separate border, since the next seed deletes those held here.
void MStlGrowBorder::GrowComplete()
{
    if (_mesh == nullptr)
        return;
    MStlBorder collected;
    InitStatusOfPointsAndTrianglesAsNotUsed(true, true);
    DeleteAllContours();
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        if (t.GetStatus() != 0 || !TriangleIsSuited(t))
            return;
        GrowFromTriangle(&t);
        // Only the points on the region's border still count; the next region starts with all at 0.
        for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            MStlBorderPoint* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                if (p->data.meshPoint != nullptr)
                    _borderCounts->GetInfo(*p->data.meshPoint) = 0;
        }
        // Dropped before the contours are handed over, so that no walking pointer refers to a
        // contour of the finished region.
        _currentContour = nullptr;
        _currentPoint = _stopPoint = _foundPoint = nullptr;
        _foundContour = nullptr;
        collected.Add(this);
    });
    Add(&collected);
    RemoveDoubleEdges();
    // From here the counts are 0 although the border has points. RemovePoint stops at 0, so
    // deleting these contours later does not wrap them.
    InitStatusOfPointsAndTrianglesAsNotUsed(true, true);
}

// Numbers the points through all contours in list order. With contours of 4 and 3 points, index 5
// leaves 5 - 4 = 1, the second point of the second contour. An index past the end gives null for
// both results.
MStlBorderPoint* MStlGrowBorder::_GetPointWithIndex(unsigned long index, MStlBorderContour*& contour) const
{
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (index < c->GetNumPoints())
        {
            MStlBorderPoint* p = c->GetFirstPoint();
            while (index-- > 0)
                p = p->next;
            contour = c;
            return p;
        }
        index -= static_cast<unsigned long>(c->GetNumPoints());
    }
    contour = nullptr;
    return nullptr;
}
