/*
 * Repairs the border of a slice by joining open contours whose ends lie close together, then
 * uniting closed outlines and closing narrow gaps. Operate runs _DoGapFill first, which also
 * brings the border into the output slice, and _DoUnify then changes that output in place. While
 * contours are being joined, m_endIndex points to a grid of their ends, which
 * _FindContourToConnect queries and _AppendContours keeps up to date. An end is joined to a start,
 * so no contour has to be reversed.
 */
#include "slices/processing/M2DSliceOperatorFix.h"

#include "common/shared/MInternalUnits.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSlice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace
{
double Distance(M2DSliceContourPoint const* a, M2DSliceContourPoint const* b)
{
    return std::hypot(static_cast<double>(a->x) - static_cast<double>(b->x),
                      static_cast<double>(a->y) - static_cast<double>(b->y));
}

// Sums signed trapezoids between the edges and the x axis, which is positive for clockwise points
// with y upwards. The ring (0,0), (0,10), (10,10), (10,0) gives 100 and is outer; the reverse
// order gives -100. An area of zero counts as outer.
bool OuterByArea(M2DSliceContour const& c)
{
    double sum = 0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        sum += static_cast<double>(p->next->x - p->x) * static_cast<double>(p->y + p->next->y) / 2.0;
    return sum >= 0.0;
}

// An empty layer counts as closed.
bool AllClosed(M2DSliceContourLayer const& layer)
{
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (!c->IsClosed())
            return false;
    return true;
}
} // namespace

// The first and last points of the open contours of one layer on a grid of cells as wide as the gap
// distance: every end closer than the distance lies in the 3 x 3 cells around the query point. Ties go to
// the contour that comes first in the layer, as a scan of the layer would choose.
class M2DSliceOperatorFix::EndIndex
{
public:
    // A cell is at least 1 unit wide, so a distance of 0 cannot lead to a division by zero in
    // Cell.
    EndIndex(M2DSliceContourLayer& layer, std::int64_t distance) : m_cell(std::max<std::int64_t>(distance, 1))
    {
        std::size_t ordinal = 0;
        for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            // Ordinals are given once. A join keeps the contour c at its place in the layer, so
            // the order stays right while contours merge.
            m_ordinal[c] = ordinal++;
            if (!c->IsClosed() && c->GetNumPoints() > 0)
            {
                Insert(m_starts, c->GetFirstPoint(), c);
                Insert(m_ends, c->GetLastPoint(), c);
            }
        }
    }

    // Nearest contour start to p (starts) or nearest contour end to p (ends), strictly closer than limit.
    M2DSliceContour* Nearest(M2DSliceContourPoint const* p, bool starts, double limit, double& distance) const
    {
        auto const& grid = starts ? m_starts : m_ends;
        std::int64_t const cx = Cell(p->x), cy = Cell(p->y);
        M2DSliceContour* best = nullptr;
        distance = std::numeric_limits<double>::infinity();
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
            {
                auto it = grid.find(Key{cx + dx, cy + dy});
                if (it == grid.end())
                    continue;
                // The contour that p belongs to is a candidate too; finding it means that its own
                // two ends meet.
                for (M2DSliceContour* k : it->second)
                {
                    double const d = Distance(p, starts ? k->GetFirstPoint() : k->GetLastPoint());
                    // Cells are not visited in layer order, so equal distances are settled by the
                    // ordinal.
                    if (d < distance || (d == distance && best != nullptr && m_ordinal.at(k) < m_ordinal.at(best)))
                    {
                        distance = d;
                        best = k;
                    }
                }
            }
        return best != nullptr && distance < limit ? best : nullptr;
    }

    // The cell is worked out from the current end point, so an entry must be removed before that
    // point changes and added again afterwards.
    void RemoveStart(M2DSliceContour* c) { Erase(m_starts, c->GetFirstPoint(), c); }
    void RemoveEnd(M2DSliceContour* c) { Erase(m_ends, c->GetLastPoint(), c); }
    void AddStart(M2DSliceContour* c) { Insert(m_starts, c->GetFirstPoint(), c); }
    void AddEnd(M2DSliceContour* c) { Insert(m_ends, c->GetLastPoint(), c); }

private:
    struct Key
    {
        std::int64_t x, y;
        bool operator==(Key const& o) const { return x == o.x && y == o.y; }
    };
    struct KeyHash
    {
        std::size_t operator()(Key const& k) const
        {
            return std::hash<std::int64_t>()(k.x * 0x9E3779B97F4A7C15LL ^ k.y);
        }
    };
    using Grid = std::unordered_map<Key, std::vector<M2DSliceContour*>, KeyHash>;

    std::int64_t Cell(std::int64_t v) const
    {
        // Division truncates towards zero, which would make cell 0 twice as wide, so negative
        // remainders go one cell lower. With a cell of 10, -1 and -10 give -1, and -11 gives -2.
        std::int64_t q = v / m_cell;
        return (v % m_cell != 0 && v < 0) ? q - 1 : q;
    }
    void Insert(Grid& grid, M2DSliceContourPoint const* p, M2DSliceContour* c)
    {
        grid[Key{Cell(p->x), Cell(p->y)}].push_back(c);
    }
    void Erase(Grid& grid, M2DSliceContourPoint const* p, M2DSliceContour* c)
    {
        auto it = grid.find(Key{Cell(p->x), Cell(p->y)});
        if (it == grid.end())
            return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        if (list.empty())
            grid.erase(it);
    }

    std::int64_t m_cell;
    Grid m_starts, m_ends;
    std::unordered_map<M2DSliceContour const*, std::size_t> m_ordinal;
};

M2DSliceOperatorFix::Parameters::GapFill::GapFill()
    : distance(static_cast<std::int64_t>(
          std::round(0.2 * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm())))
{
}

void M2DSliceOperatorFix::Operate()
{
    if (m_input == nullptr || m_output == nullptr)
        return;
    _DoGapFill();
    _DoUnify();
}

// Finds the contour whose start is nearest to the end of contour, or with atEnd false the one
// whose end is nearest to its start. The result may be contour itself. The limit is strict: a gap
// of exactly that length stays open, and a limit of 0 joins nothing.
M2DSliceContour* M2DSliceOperatorFix::_FindContourToConnect(M2DSliceContour& contour, M2DSliceContourLayer& layer,
                                                            bool atEnd, double& distance) const
{
    distance = 0;
    if (contour.IsClosed() || contour.GetNumPoints() == 0)
        return nullptr;
    if (m_endIndex != nullptr)
        return m_endIndex->Nearest(atEnd ? contour.GetLastPoint() : contour.GetFirstPoint(), atEnd,
                                   static_cast<double>(parameters.gapFill.distance), distance);
    // Without an index the layer is scanned, and the first of several equally near contours wins,
    // as in the index.
    distance = std::numeric_limits<double>::infinity();
    M2DSliceContour* best = nullptr;
    for (M2DSliceContour* k = layer.GetFirstContour(); k != nullptr; k = k->GetNextContour())
    {
        if (k->IsClosed() || k->GetNumPoints() == 0)
            continue;
        double const d = atEnd ? Distance(contour.GetLastPoint(), k->GetFirstPoint())
                               : Distance(k->GetLastPoint(), contour.GetFirstPoint());
        if (d < distance)
        {
            distance = d;
            best = k;
        }
    }
    return best != nullptr && distance < static_cast<double>(parameters.gapFill.distance) ? best : nullptr;
}

bool M2DSliceOperatorFix::_TryToCloseContour(M2DSliceContour& contour) const
{
    if (contour.IsClosed() || contour.GetNumPoints() == 0)
        return false;
    if (!(Distance(contour.GetLastPoint(), contour.GetFirstPoint()) < static_cast<double>(parameters.gapFill.distance)))
        return false;
    contour.SetClosed(true);
    contour.SetOuter(OuterByArea(contour));
    return true;
}

// Adds the points of k to c, or closes c if both are the same contour. A different k is deleted,
// so the caller must not use it afterwards. The points on both sides of the gap stay, and the edge
// between them bridges it.
void M2DSliceOperatorFix::_AppendContours(M2DSliceContourLayer& layer, M2DSliceContour& c, M2DSliceContour& k,
                                          bool atEnd) const
{
    if (m_endIndex != nullptr)
    {
        // Just the end of c that is about to change is taken out; with atEnd its start stays
        // indexed. A different k loses both entries before it is deleted.
        if (&k == &c || atEnd)
            m_endIndex->RemoveEnd(&c);
        if (&k == &c || !atEnd)
            m_endIndex->RemoveStart(&c);
        if (&k != &c)
        {
            m_endIndex->RemoveStart(&k);
            m_endIndex->RemoveEnd(&k);
        }
    }
    if (&k == &c)
    {
        c.SetClosed(true);
        c.SetOuter(OuterByArea(c));
        return;
    }
    std::vector<M2DSliceContourPoint const*> points;
    M2DSliceContourPoint const* p = k.GetFirstPoint();
    for (std::uint64_t i = 0; i < k.GetNumPoints(); ++i, p = p->next)
        points.push_back(p);
    if (atEnd)
        for (M2DSliceContourPoint const* q : points)
            c.AppendPoint(q->x, q->y, q->data);
    else
    {
        M2DSliceContourPoint* oldFirst = c.GetFirstPoint();
        // The points form a ring, so the one before the first is the last. Inserting there and
        // then moving the first point puts k in front: c = 1 2 and k = 8 9 become 8 9 1 2.
        M2DSliceContourPoint* after = oldFirst != nullptr ? oldFirst->prev : nullptr;
        M2DSliceContourPoint* newFirst = nullptr;
        for (M2DSliceContourPoint const* q : points)
        {
            after = c.InsertAfter(after, q->x, q->y, q->data);
            if (newFirst == nullptr)
                newFirst = after;
        }
        if (newFirst != nullptr)
            c._SetFirstPoint(newFirst);
    }
    layer.UnlinkContour(&k);
    delete &k;
    if (m_endIndex != nullptr)
    {
        if (atEnd)
            m_endIndex->AddEnd(&c);
        else
            m_endIndex->AddStart(&c);
    }
}

bool M2DSliceOperatorFix::_ConnectContours(M2DSliceContourLayer& layer) const
{
    bool joined = false;
    EndIndex index(layer, parameters.gapFill.distance);
    m_endIndex = &index;
    // Resets m_endIndex on leaving, also through an exception, so that it does not keep pointing
    // to the destroyed local index.
    struct Detach
    {
        EndIndex*& index;
        ~Detach() { index = nullptr; }
    } detach{m_endIndex};
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // c grows until it closes or neither end finds a partner. The loop reads the next contour
        // after that, so it does not follow one deleted by a join.
        while (!c->IsClosed())
        {
            double d = 0;
            if (M2DSliceContour* k = _FindContourToConnect(*c, layer, true, d))
            {
                _AppendContours(layer, *c, *k, true);
                joined = true;
                continue;
            }
            if (M2DSliceContour* k = _FindContourToConnect(*c, layer, false, d))
            {
                _AppendContours(layer, *c, *k, false);
                joined = true;
                continue;
            }
            break;
        }
    }
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        _TryToCloseContour(*c);
    return joined;
}

void M2DSliceOperatorFix::_DoGapFill()
{
    if (!parameters.gapFill.enabled || AllClosed(m_input->GetBorder()))
    {
        if (m_input != m_output)
        {
            M2DSliceContourLayer copy(m_input->GetBorder());
            auto out = m_output->GetBorderUpdate();
            out->Clear();
            out->Add(copy, true);
        }
        return;
    }
    // Copied before m_output is cleared, since input and output may be the same slice.
    M2DSliceContourLayer local(m_input->GetBorder());
    m_output->Clear();
    auto out = m_output->GetBorderUpdate();
    out->Clear();
    for (M2DSliceContour* c = local.GetFirstContour(); c != nullptr;)
    {
        M2DSliceContour* next = c->GetNextContour();
        if (c->IsClosed())
        {
            local.UnlinkContour(c);
            out->AppendContour(c);
        }
        c = next;
    }
    _ConnectContours(local);
    out->Add(local, true);
    // The union works on closed outlines, so a single contour left open skips it.
    if (AllClosed(*out))
        M2DSliceUtilities::BooleanUnify(*out, 0, nullptr);
}

void M2DSliceOperatorFix::_DoUnify()
{
    auto out = m_output->GetBorderUpdate();
    if (parameters.unify.enabled && AllClosed(*out))
        M2DSliceUtilities::BooleanUnify(*out, 0, nullptr);
    // Depends on the distance alone, not on unify.enabled. Growing and then shrinking by half the
    // distance closes narrow gaps: with 100, outlines 80 apart each grow by 50 and meet. Half is a
    // whole number, so 101 also gives 50 and 1 gives 0.
    if (parameters.unify.distance > 0)
    {
        M2DSliceUtilities::M2dOffsetParameters offset;
        offset.rounded = false;
        offset.miterFactor = 3.0;
        long const half = static_cast<long>(parameters.unify.distance / 2);
        M2DSliceUtilities::Offset2D(*out, -half, &offset);
        M2DSliceUtilities::Offset2D(*out, half, &offset);
    }
}
