#include "triangles/data/editing/MStlGrowBorder.h"

#include "triangles/data/mesh/MStlBase.h"

namespace
{
constexpr std::size_t kPointsPerBlock = 4096;
} // namespace

MStlGrowBorder::MStlGrowBorder() = default;

MStlGrowBorder::~MStlGrowBorder()
{
    // The contours go without count upkeep; the count mask then leaves the mesh (which must still exist).
    while (_firstContour != nullptr)
    {
        MStlGrowBorderContour* next = _firstContour->_next;
        delete _firstContour;
        _firstContour = next;
    }
}

void MStlGrowBorder::SetStl(MStlBase* mesh)
{
    DeleteAllContours();
    _borderCounts.reset();
    _mesh = mesh;
    if (_mesh != nullptr)
        _borderCounts = std::make_unique<MDataMask<MStlPoint, std::uint32_t>>(_mesh->GetMasks(), 0u);
}

MStlGrowBorderPoint* MStlGrowBorder::_AllocatePoint()
{
    if (_freePoints != nullptr)
    {
        MStlGrowBorderPoint* p = _freePoints;
        _freePoints = p->next;
        *p = MStlGrowBorderPoint{};
        return p;
    }
    if (_blocks.empty() || _usedInLastBlock == kPointsPerBlock)
    {
        _blocks.push_back(std::make_unique<MStlGrowBorderPoint[]>(kPointsPerBlock));
        _usedInLastBlock = 0;
    }
    return &_blocks.back()[_usedInLastBlock++];
}

void MStlGrowBorder::_FreePoint(MStlGrowBorderPoint* point)
{
    point->point = nullptr;
    point->prev = nullptr;
    point->next = _freePoints;
    _freePoints = point;
}

MStlGrowBorderContour* MStlGrowBorder::_CreateNewContour()
{
    return new MStlGrowBorderContour();
}

MStlGrowBorderContour* MStlGrowBorder::_AddNewContour()
{
    MStlGrowBorderContour* c = _CreateNewContour();
    c->_prev = _lastContour;
    if (_lastContour != nullptr)
        _lastContour->_next = c;
    else
        _firstContour = c;
    _lastContour = c;
    ++_numContours;
    return c;
}

void MStlGrowBorder::_DeleteContour(MStlGrowBorderContour* contour)
{
    if (contour->_prev != nullptr)
        contour->_prev->_next = contour->_next;
    else
        _firstContour = contour->_next;
    if (contour->_next != nullptr)
        contour->_next->_prev = contour->_prev;
    else
        _lastContour = contour->_prev;
    --_numContours;
    if (_currentContour == contour)
        _currentContour = nullptr;
    if (_foundContour == contour)
        _foundContour = nullptr;
    delete contour;
}

void MStlGrowBorder::DeleteAllContours()
{
    while (_firstContour != nullptr)
    {
        MStlGrowBorderContour* c = _firstContour;
        while (c->_first != nullptr)
            _RemoveBorderPoint(c, c->_first);
        _DeleteContour(c);
    }
    _currentContour = nullptr;
    _currentPoint = nullptr;
    _stopPoint = nullptr;
    _foundPoint = nullptr;
    _foundContour = nullptr;
}

void MStlGrowBorder::_Link(MStlGrowBorderContour* contour, MStlGrowBorderPoint* after,
                           MStlGrowBorderPoint* point)
{
    if (contour->_first == nullptr)
    {
        point->next = point->prev = point;
        contour->_first = point;
    }
    else
    {
        if (after == nullptr)
            after = contour->_first->prev;
        point->prev = after;
        point->next = after->next;
        after->next->prev = point;
        after->next = point;
    }
    ++contour->_count;
}

void MStlGrowBorder::_Unlink(MStlGrowBorderContour* contour, MStlGrowBorderPoint* point)
{
    if (point->next == point)
        contour->_first = nullptr;
    else
    {
        if (contour->_first == point)
            contour->_first = point->next;
        point->prev->next = point->next;
        point->next->prev = point->prev;
    }
    point->next = point->prev = nullptr;
    --contour->_count;
}

MStlGrowBorderPoint* MStlGrowBorder::_InsertNewPoint(MStlGrowBorderContour* contour,
                                                     MStlGrowBorderPoint* after, MStlPoint* point)
{
    MStlGrowBorderPoint* p = _AllocatePoint();
    p->point = point;
    _Link(contour, after, p);
    AddPoint(point);
    return p;
}

void MStlGrowBorder::_RemoveBorderPoint(MStlGrowBorderContour* contour, MStlGrowBorderPoint* point)
{
    _Unlink(contour, point);
    RemovePoint(point->point);
    if (_currentPoint == point)
        _currentPoint = nullptr;
    if (_stopPoint == point)
        _stopPoint = nullptr;
    if (_foundPoint == point)
        _foundPoint = nullptr;
    _FreePoint(point);
}

void MStlGrowBorder::AddPoint(MStlPoint* point)
{
    if (_borderCounts != nullptr && point != nullptr)
        ++_borderCounts->GetInfo(*point);
}

void MStlGrowBorder::RemovePoint(MStlPoint* point)
{
    if (_borderCounts == nullptr || point == nullptr)
        return;
    std::uint32_t& count = _borderCounts->GetInfo(*point);
    if (count > 0)
        --count;
}

std::uint32_t MStlGrowBorder::GetBorderCount(MStlPoint const* point) const
{
    if (_borderCounts == nullptr || point == nullptr || point->GetMaskIndex() >= _borderCounts->GetSize())
        return 0;
    return _borderCounts->GetInfo(*point);
}

void MStlGrowBorder::AddTriangleElement(MStlTriangle* triangle)
{
    if (triangle != nullptr)
        triangle->SetStatus(1);
}

void MStlGrowBorder::StartWithTriangle(MStlTriangle* triangle)
{
    DeleteAllContours();
    MStlGrowBorderContour* c = _AddNewContour();
    for (int k = 0; k < 3; ++k)
        _InsertNewPoint(c, nullptr, triangle->GetPoint(k));
    AddTriangleElement(triangle);
    _currentContour = _firstContour;
    _currentPoint = _currentContour->_first;
    _stopPoint = _currentPoint;
}

bool MStlGrowBorder::FindExpansionTriangleAndPoint()
{
    _expansionTriangle = nullptr;
    _expansionPoint = nullptr;
    if (_currentPoint == nullptr)
        return false;
    MStlPoint* h = _currentPoint->point;
    MStlPoint* n = _currentPoint->next->point;
    MStlTriangle* found = nullptr;
    MStlPoint* x = nullptr;
    std::uint32_t const fan = h->HasNeighbourArray() ? h->GetNumTriangles() : 0;
    for (std::uint32_t i = 0; i < fan; ++i)
    {
        MStlTriangle* t = TriangleOf(h->GetNeighbour(i));
        int const k = t->GetPointIndex(h);
        if (k < 0 || t->GetPoint((k + 2) % 3) != n)
            continue;
        if (found != nullptr)
            return false;
        found = t;
        x = t->GetPoint((k + 1) % 3);
    }
    if (found == nullptr)
        return false;
    _expansionTriangle = found;
    _expansionPoint = x;
    return true;
}

void MStlGrowBorder::_FindPointOnContour()
{
    _foundPoint = nullptr;
    if (_currentPoint == nullptr)
        return;
    MStlGrowBorderPoint* const h = _currentPoint;
    for (MStlGrowBorderPoint* p = h->next->next; p != h; p = p->next)
        if (p->point == _expansionPoint)
        {
            _foundPoint = p;
            return;
        }
}

void MStlGrowBorder::_FindPointOnBorder()
{
    _foundPoint = nullptr;
    _foundContour = nullptr;
    for (MStlGrowBorderContour* c = _firstContour; c != nullptr; c = c->_next)
    {
        MStlGrowBorderPoint* const first = c->_first;
        if (first == nullptr)
            continue;
        MStlGrowBorderPoint* p = first;
        do
        {
            if (p->point == _expansionPoint)
            {
                _foundPoint = p;
                _foundContour = c;
                return;
            }
            p = p->next;
        } while (p != first);
    }
}

void MStlGrowBorder::DetermineExpansionType()
{
    _foundPoint = nullptr;
    _foundContour = nullptr;
    if (_currentPoint == nullptr || _expansionPoint == nullptr)
    {
        _expansionType = eExpandNone;
        return;
    }
    MStlGrowBorderPoint* const h = _currentPoint;
    MStlGrowBorderPoint* const n = h->next;
    if (GetBorderCount(_expansionPoint) == 0)
        _expansionType = eExpandNewPoint;
    else if (_currentContour->_count == 3 && h->prev->point == _expansionPoint)
        _expansionType = eExpandClose;
    else if (n->next->point == _expansionPoint)
        _expansionType = eExpandNextPoint;
    else if (h->prev->point == _expansionPoint)
        _expansionType = eExpandPreviousPoint;
    else
    {
        _FindPointOnContour();
        if (_foundPoint != nullptr)
        {
            _foundContour = _currentContour;
            _expansionType = eExpandSplit;
            return;
        }
        _FindPointOnBorder();
        _expansionType = _foundPoint != nullptr ? eExpandMerge : eExpandNone;
    }
}

bool MStlGrowBorder::Expand()
{
    if (_expansionType < eExpandNewPoint || _expansionType > eExpandClose || _currentPoint == nullptr)
        return false;
    MStlGrowBorderContour* const contour = _currentContour;
    MStlGrowBorderPoint* const h = _currentPoint;
    MStlGrowBorderPoint* const n = h->next;
    MStlPoint* const x = _expansionPoint;
    switch (_expansionType)
    {
    case eExpandNewPoint: {
        MStlGrowBorderPoint* added = _InsertNewPoint(contour, h, x);
        if (_advance)
            _currentPoint = added;
        break;
    }
    case eExpandNextPoint: {
        MStlGrowBorderPoint* after = n->next;
        _RemoveBorderPoint(contour, n);
        _currentPoint = _advance ? after : h;
        break;
    }
    case eExpandPreviousPoint: {
        MStlGrowBorderPoint* before = h->prev;
        _RemoveBorderPoint(contour, h);
        _currentPoint = _advance ? n : before;
        break;
    }
    case eExpandSplit: {
        MStlGrowBorderPoint* const found = _foundPoint;
        MStlGrowBorderContour* split = _AddNewContour();
        _InsertNewPoint(split, nullptr, x);
        for (MStlGrowBorderPoint* p = n; p != found;)
        {
            MStlGrowBorderPoint* next = p->next;
            _Unlink(contour, p);
            _Link(split, nullptr, p);
            p = next;
        }
        _currentContour = split;
        _currentPoint = split->_first;
        break;
    }
    case eExpandMerge: {
        MStlGrowBorderContour* const other = _foundContour;
        MStlGrowBorderPoint* const found = _foundPoint;
        _InsertNewPoint(contour, h, x);
        MStlGrowBorderPoint* at = h;
        MStlGrowBorderPoint* p = found;
        for (std::uint64_t left = other->_count; left > 0; --left)
        {
            MStlGrowBorderPoint* next = p->next;
            _Unlink(other, p);
            _Link(contour, at, p);
            at = p;
            p = next;
        }
        _DeleteContour(other);
        _currentPoint = at;
        break;
    }
    case eExpandClose:
    default: {
        while (contour->_first != nullptr)
            _RemoveBorderPoint(contour, contour->_first);
        MStlGrowBorderContour* next = contour->_next != nullptr ? contour->_next : _firstContour;
        if (next == contour)
            next = nullptr;
        _DeleteContour(contour);
        _currentContour = next;
        _currentPoint = next != nullptr ? next->_first : nullptr;
        break;
    }
    }
    _foundPoint = nullptr;
    _foundContour = nullptr;
    AddTriangleElement(_expansionTriangle);
    _stopPoint = _currentPoint;
    return true;
}

void MStlGrowBorder::ShiftCurrentEdge()
{
    if (_currentPoint == nullptr)
        return;
    _currentPoint = _currentPoint->next;
    if (_currentPoint == _currentContour->_first)
    {
        _currentContour = _currentContour->_next != nullptr ? _currentContour->_next : _firstContour;
        _currentPoint = _currentContour->_first;
    }
    if (_currentPoint == _stopPoint)
        _currentPoint = nullptr;
}

MStlGrowBorderPoint* MStlGrowBorder::_GetPointWithIndex(unsigned long index,
                                                        MStlGrowBorderContour*& contour) const
{
    for (MStlGrowBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (index < c->GetNumPoints())
        {
            MStlGrowBorderPoint* p = c->GetFirstPoint();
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
