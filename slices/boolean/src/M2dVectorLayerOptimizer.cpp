/*
 * Collects line segments, merges collinear ones that share an end point, and returns them in an
 * order that keeps the jumps between segments short. Each segment is stored as two end records
 * joined by `partner`, each hanging in the list of the grid cell that covers its point. Adding a
 * segment first tries to extend a stored one and takes new records only if that fails. Output
 * walks the grid greedily from the last point emitted, moving records out of the cell lists into
 * one chain that starts at `_start`. That chain is copied to the caller, and the grid is then
 * reset for the next layer.
 */
#include "slices/boolean/M2dVectorLayerOptimizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr size_t kBlock = 102;
// A grid larger than this many cells is coarsened: an unreasonable cell size
// for the area must not exhaust memory.
constexpr double kMaxCells = 1 << 24;

// Whether X lies on the line from B towards W; `useY` tells which coordinate
// the side tests must use.
bool OnLine(int64_t xx, int64_t xy, int64_t bx, int64_t by, int64_t wx, int64_t wy, bool& useY)
{
    const int64_t dx = wx - bx, dy = wy - by;
    // With B equal to W there is no direction, and both divisions below would be by zero.
    if (dx == 0 && dy == 0)
        return false;
    double dist;
    if (std::llabs(int64_t(int32_t(dx))) <= std::llabs(int64_t(int32_t(dy))) && dy != 0)
    {
        useY = true;
        dist = double(bx - xx) + double(dx) * double(xy - by) / double(dy);
    }
    else
    {
        useY = false;
        dist = double(by - xy) + double(dy) * double(xx - bx) / double(dx);
    }
    // The clamp keeps the conversion to int32_t defined. Truncation accepts any offset below one
    // unit: for B (0,0) and W (10,2), X (4,1) gives -1 + 0.8 = -0.2 and passes, while X (5,2)
    // gives -2 + 1 = -1 and fails.
    return int32_t(std::clamp(dist, -2.0e9, 2.0e9)) == 0;
}
} // namespace

M2dVectorLayerOptimizer::M2dVectorLayerOptimizer(const MLayerArea& a, int64_t cellSize)
    : _cellSize(std::max<int64_t>(1, cellSize))
{
    const double w = double(a.maxX - a.minX), h = double(a.maxY - a.minY);
    // Doubling ends the loop because each extent shrinks towards one or two cells.
    while ((std::ceil(std::max(0.0, w) / double(_cellSize)) + 1) *
               (std::ceil(std::max(0.0, h) / double(_cellSize)) + 1) >
           kMaxCells)
        _cellSize *= 2;
    _columns = uint64_t(std::ceil(std::max(0.0, w) / double(_cellSize))) + 1;
    _rows = uint64_t(std::ceil(std::max(0.0, h) / double(_cellSize))) + 1;
    _count = _rows * _columns;
    // Centres the grid on the area. A width of 10 with cell size 4 gives 4 columns, so the origin
    // lies at minX + (10 - 12) / 2 = minX - 1.
    _originX = a.minX + (a.maxX - a.minX - int64_t(_columns - 1) * _cellSize) / 2;
    _originY = a.minY + (a.maxY - a.minY - int64_t(_rows - 1) * _cellSize) / 2;
    // Records keep raw pointers into this vector, so it must not be resized while any are stored.
    _cells.resize(_count);
}

M2dVectorLayerOptimizer::~M2dVectorLayerOptimizer() = default;

M2dVectorLayerOptimizer::MLayerCell* M2dVectorLayerOptimizer::_GetCell(int64_t x, int64_t y)
{
    // Points outside the grid land in a border cell but keep their true coordinates in the record.
    const int64_t c = std::clamp<int64_t>((x - _originX) / _cellSize, 0, int64_t(_columns) - 1);
    const int64_t r = std::clamp<int64_t>((y - _originY) / _cellSize, 0, int64_t(_rows) - 1);
    return &_cells[size_t(r) * _columns + size_t(c)];
}

M2dVectorLayerOptimizer::MVectorPoint* M2dVectorLayerOptimizer::_NewRecord()
{
    // Blocks are separate arrays, so growing `_blocks` never moves a record and the `next` and
    // `partner` pointers stay valid. With `_used` at 205 this picks block 2, index 1.
    const size_t b = _used / kBlock, i = _used % kBlock;
    if (b == _blocks.size())
        _blocks.push_back(std::make_unique<MVectorPoint[]>(kBlock));
    ++_used;
    MVectorPoint* r = &_blocks[b][i];
    *r = MVectorPoint{};
    return r;
}

// Walks the links rather than the records, so the head needs no special case. `r->cell` is left
// set on purpose: `_ProcessCell` still reads it after unlinking to learn where the path has
// arrived.
void M2dVectorLayerOptimizer::_Unlink(MVectorPoint* r)
{
    MLayerCell* c = r->cell;
    MVectorPoint** pp = &c->head;
    while (*pp && *pp != r)
        pp = &(*pp)->next;
    if (*pp)
        *pp = r->next;
    r->next = nullptr;
}

void M2dVectorLayerOptimizer::_Push(MLayerCell* c, MVectorPoint* r)
{
    r->cell = c;
    r->next = c->head;
    c->head = r;
}

void M2dVectorLayerOptimizer::AddVector(const MMPoint2d<long>& p, const MMPoint2d<long>& q)
{
    MLayerCell* cp = _GetCell(p.x, p.y);
    MLayerCell* cq = _GetCell(q.x, q.y);
    if (_UpdateCells(cp, p.x, p.y, cq, q.x, q.y))
        return;
    MVectorPoint* rp = _NewRecord();
    MVectorPoint* rq = _NewRecord();
    rp->x = p.x;
    rp->y = p.y;
    rq->x = q.x;
    rq->y = q.y;
    rp->partner = rq;
    rq->partner = rp;
    _Push(cp, rp);
    _Push(cq, rq);
}

// Returns true if the new segment PQ is already covered by stored records, so the caller must add
// nothing. Joints at P are tried first, then joints at Q.
bool M2dVectorLayerOptimizer::_UpdateCells(MLayerCell* cp, int64_t px, int64_t py, MLayerCell* cq, int64_t qx,
                                           int64_t qy)
{
    auto farSide = [](bool useY, int64_t sx, int64_t sy, int64_t ax, int64_t ay, int64_t fromX,
                      int64_t fromY) {
        // S on the far side of A, seen from `from`.
        if (useY)
            return ay < fromY ? sy <= ay : sy > ay;
        return ax < fromX ? sx <= ax : sx > ax;
    };
    for (MVectorPoint* e = cp->head; e; e = e->next)
    {
        if (e->x != px || e->y != py)
            continue;
        MVectorPoint* r = e->partner;
        // The same segment is already stored. Because both ends have records, this also catches
        // one added in the opposite direction.
        if (r->x == qx && r->y == qy)
            return true;
        bool useY = false;
        // P must lie between Q and R; a segment folding back over PQ is not merged.
        if (OnLine(px, py, qx, qy, r->x, r->y, useY) && farSide(useY, r->x, r->y, px, py, qx, qy))
        {
            if (cq != cp)
            {
                // Unlinking has to come before the push, which overwrites the `cell` and `next`
                // that it relies on.
                _Unlink(e);
                _Push(cq, e);
            }
            e->x = qx;
            e->y = qy;
            // The extended segment may now touch another one at Q. With (0,0)-(5,0) and
            // (10,0)-(20,0) stored, adding (5,0)-(10,0) moves the first end to (10,0), then joins
            // R and S into (0,0)-(20,0) and drops both middle records.
            for (MVectorPoint* f = cq->head; f; f = f->next)
            {
                if (f == e || f->x != qx || f->y != qy)
                    continue;
                MVectorPoint* s = f->partner;
                bool useY2 = false;
                if (OnLine(qx, qy, px, py, s->x, s->y, useY2) && farSide(useY2, s->x, s->y, qx, qy, px, py))
                {
                    r->partner = s;
                    s->partner = r;
                    _Unlink(e);
                    _Unlink(f);
                    break;
                }
            }
            return true;
        }
    }
    // No joint at P could be merged, so a merge here needs no second join.
    for (MVectorPoint* g = cq->head; g; g = g->next)
    {
        if (g->x != qx || g->y != qy)
            continue;
        MVectorPoint* t = g->partner;
        bool useY = false;
        if (OnLine(qx, qy, px, py, t->x, t->y, useY) && farSide(useY, t->x, t->y, qx, qy, px, py))
        {
            if (cp != cq)
            {
                _Unlink(g);
                _Push(cp, g);
            }
            g->x = px;
            g->y = py;
            return true;
        }
    }
    return false;
}

// Searches square rings of growing radius around the cell and returns null once a ring lies wholly
// outside the grid, which means that every cell is empty.
M2dVectorLayerOptimizer::MLayerCell* M2dVectorLayerOptimizer::_FindClosestNonEmptyCell(MLayerCell* cell)
{
    if (!cell->IsEmpty())
        return cell;
    const int64_t idx = cell - _cells.data();
    const int64_t r = idx / int64_t(_columns), c = idx % int64_t(_columns);
    const int64_t R = int64_t(_rows), C = int64_t(_columns);
    for (int64_t d = 1;; ++d)
    {
        if (r - d < 0 && r + d >= R && c - d < 0 && c + d >= C)
            return nullptr;
        MLayerCell* best = nullptr;
        int64_t bestDist = std::numeric_limits<int64_t>::max();
        auto look = [&](int64_t rr, int64_t cc) {
            if (rr < 0 || rr >= R || cc < 0 || cc >= C)
                return;
            MLayerCell* x = &_cells[size_t(rr * C + cc)];
            if (x->IsEmpty())
                return;
            // Within a ring the smallest row plus column distance wins, so a direct neighbour (1)
            // beats a diagonal one (2).
            const int64_t m = std::llabs(rr - r) + std::llabs(cc - c);
            if (m < bestDist)
            {
                bestDist = m;
                best = x;
            }
        };
        const int64_t r0 = std::max<int64_t>(0, r - d), r1 = std::min<int64_t>(R - 1, r + d);
        const int64_t c0 = std::max<int64_t>(0, c - d), c1 = std::min<int64_t>(C - 1, c + d);
        for (int64_t rr = r0; rr <= r1; ++rr)
            look(rr, c - d);
        for (int64_t rr = r0; rr <= r1; ++rr)
            look(rr, c + d);
        for (int64_t cc = c0; cc <= c1; ++cc)
            look(r - d, cc);
        for (int64_t cc = c0; cc <= c1; ++cc)
            look(r + d, cc);
        if (best)
            return best;
    }
}

// Reuses `next` for the output chain, so the record must be unlinked from its cell first.
void M2dVectorLayerOptimizer::_Emit(MVectorPoint* r)
{
    _current->next = r;
    r->next = nullptr;
    _current = r;
}

// Emits segments from a non-empty cell and follows them from cell to cell until it arrives in an
// empty one, which it returns as the start of the next search. Either end may be taken first, so a
// segment can come out reversed.
M2dVectorLayerOptimizer::MLayerCell* M2dVectorLayerOptimizer::_ProcessCell(MLayerCell* cell)
{
    // Reads `_current` on each call, so distances follow the last point emitted.
    auto dist2 = [&](const MVectorPoint* v) {
        const double dx = double(v->x - _current->x), dy = double(v->y - _current->y);
        return dx * dx + dy * dy;
    };
    for (;;)
    {
        if (cell->IsEmpty())
            return cell;
        if (cell->inner)
        {
            // Segments with both ends in this cell go first, before the path leaves it. A pass
            // that finds none leaves the flag false, and later visits skip the scan.
            cell->inner = false;
            for (;;)
            {
                MVectorPoint* best = nullptr;
                double bd = 1.7976931348623157e308;
                for (MVectorPoint* v = cell->head; v; v = v->next)
                    if (v->partner->cell == cell)
                    {
                        const double d = dist2(v);
                        if (d < bd)
                        {
                            bd = d;
                            best = v;
                        }
                    }
                if (!best)
                    break;
                cell->inner = true;
                MVectorPoint* partner = best->partner;
                _Unlink(best);
                _Unlink(partner);
                _Emit(best);
                _Emit(partner);
            }
        }
        if (cell->IsEmpty())
        {
            MLayerCell* next = _current->cell;
            if (!next || next->IsEmpty())
                return next ? next : cell;
            cell = next;
            continue;
        }
        MVectorPoint* best = nullptr;
        double bd = 1.7976931348623157e308;
        for (MVectorPoint* v = cell->head; v; v = v->next)
        {
            const double d = dist2(v);
            if (d < bd)
            {
                bd = d;
                best = v;
            }
        }
        // What remains here has its other end in a different cell, and the path continues there.
        MVectorPoint* partner = best->partner;
        _Unlink(best);
        _Unlink(partner);
        _Emit(best);
        _Emit(partner);
        cell = partner->cell;
        if (cell->IsEmpty())
            return cell;
    }
}

void M2dVectorLayerOptimizer::CalculateOptimizedVectorLayer(std::vector<MEdge>& out)
{
    out.clear();
    _start = MVectorPoint{};
    _current = &_start;
    MLayerCell* cell = _cells.empty() ? nullptr : _FindClosestNonEmptyCell(&_cells[0]);
    // Each pass empties at least one segment out of the grid, so the search finally returns null.
    while (cell)
    {
        MLayerCell* stop = _ProcessCell(cell);
        cell = _FindClosestNonEmptyCell(stop);
    }
    // Records were emitted in pairs, so every two links form one edge.
    for (MVectorPoint* a = _start.next; a && a->next; a = a->next->next)
        out.push_back(MEdge{MMPoint2d<long>(long(a->x), long(a->y)),
                            MMPoint2d<long>(long(a->next->x), long(a->next->y))});
    // Must follow the copy, since it resets the chain and frees the records for reuse.
    Clear();
}

void M2dVectorLayerOptimizer::Clear()
{
    for (MLayerCell& c : _cells)
    {
        c.head = nullptr;
        c.inner = true;
    }
    // Rewinds the pool but keeps its blocks, so the next layer reuses their memory; pointers to
    // old records must not be used after this.
    _used = 0;
    _start = MVectorPoint{};
    _current = &_start;
}
