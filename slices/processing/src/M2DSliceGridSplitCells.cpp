// The grid split's work on the cells after the passes: split into single areas, filter, merge, order and
// move into cell coordinates.

#include "slices/processing/M2DSliceGridSplitGrids.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOperatorMerge.h"
#include "slices/slicedata/M2DSliceOperatorDetermineAreas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace
{
using Area = M2DSliceOperatorGridSplit::Area;
using P = M2DSliceGridSplitParameters;

// Comparison happens on insertion into the multiset, so an area's order and sortData must be set
// before it goes in.
struct ByKeys
{
    bool operator()(Area const& a, Area const& b) const { return a < b; }
};

// Returns false for a layer without points, in which case the four coordinates are no usable box
// and the callers skip the area.
bool Extremes(M2DSliceContourLayer const& layer, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1)
{
    M2DSliceUtilities::GetExtremes(layer, x0, y0, x1, y1);
    return layer.GetNumPointsTotal() > 0;
}
} // namespace

// The cell is the one under the centre of the bounding box, not the centroid: a box from 100 to
// 300 in x is looked up at 200. Areas of one cell are told apart by that centre x, and the third
// key stays constant. With no grid each area gets cell 0.
void M2DSliceOperatorGridSplit::_CalculateSortDataOfAreaCellIndexAndXBased(Area& area, Area::AreaSortData& keys) const
{
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    _GridExtremes(*area.GetData(), x0, y0, x1, y1);
    std::int64_t const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    area.cellIndex = m_grid != nullptr ? m_grid->GetCellIndex(cx, cy) : 0;
    keys.keys[0] = static_cast<double>(area.cellIndex);
    keys.keys[1] = static_cast<double>(cx);
    keys.keys[2] = 0;
}

// Turns the one area per pass in output into one area per island, sorted by cell. Contours are
// moved from the pass layer, not copied. The cellIndex stored here is what _MergeCells,
// _OrderAreas and _TransformToCellCoordinates work from, so this step has to run before them.
void M2DSliceOperatorGridSplit::_SplitUp()
{
    std::vector<Area> passes;
    passes.swap(*output);
    std::multiset<Area, ByKeys> sorted;
    std::vector<std::unique_ptr<Area::AreaSortData>> keyStore;
    std::size_t b = 0;
    for (Area& a : passes)
    {
        M2DSliceContourLayer& data = *a.GetData();
        // Pointers are gathered for all islands first and d goes out of scope, because emit then
        // takes those same contours out of the layer that was analysed.
        std::vector<std::vector<M2DSliceContour const*>> regions;
        {
            // When the islands cannot be determined (the reason is logged) `areas` stays empty and the
            // contours stay together as one area below.
            M2DSliceOperatorDetermineAreas d;
            if (!d.DetermineAreas(&data))
                d.areas.clear();
            for (auto const& island : d.areas)
            {
                regions.emplace_back();
                for (auto const& pair : island.contours)
                    regions.back().push_back(pair.contour);
            }
        }
        // A contour may be listed by more than one island. The first island to claim it keeps it,
        // since it can be unlinked from data only once.
        std::set<M2DSliceContour const*> placed;
        auto emit = [&](std::vector<M2DSliceContour const*> const& contours) {
            Area r;
            r.SetTransformation(a.GetTransformation());
            for (M2DSliceContour const* c : contours)
            {
                if (!placed.insert(c).second)
                    continue;
                auto* m = const_cast<M2DSliceContour*>(c);
                // Unlink before append: a contour hangs in one layer's linked list at a time, and
                // its links are rewritten by the move.
                data.UnlinkContour(m);
                r.GetData()->AppendContour(m);
            }
            // Happens when earlier islands already took every contour of this one; no empty area
            // is produced.
            if (r.GetData()->GetNumContours() == 0)
                return;
            // Each key set has its own heap block, so the sortData pointers held by areas already
            // in the multiset stay valid when keyStore grows.
            keyStore.push_back(std::make_unique<Area::AreaSortData>());
            _CalculateSortDataOfAreaCellIndexAndXBased(r, *keyStore.back());
            // Brick-wall cell indices count half pitches, so their parity says nothing about the
            // chessboard. The pass number decides instead: passes 0 and 1 draw the two diagonal
            // classes and share one colour, passes 2 and 3 get the other.
            if (options.colour && m_grid != nullptr)
                r.colour = parameters.GetBrickWallFactor() > 0 ? m_grid->GetBlackWhiteIndex(b > 1 ? 1 : 0)
                                                                : m_grid->GetBlackWhiteIndex(r.cellIndex);
            r.order = sorted.size();
            r.sortData = keyStore.back().get();
            sorted.insert(r);
        };
        for (auto const& region : regions)
            emit(region);
        // contours no island claimed stay together rather than being lost
        std::vector<M2DSliceContour const*> rest;
        // By now emit has unlinked all claimed contours, so what is left in data is unclaimed. The
        // list is collected before emit runs, as unlinking during the walk would lose the next
        // pointer.
        for (M2DSliceContour const* c = data.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            rest.push_back(c);
        if (!rest.empty())
            emit(rest);
        ++b;
    }
    output->clear();
    for (Area const& a : sorted)
    {
        output->push_back(a);
        // The keys die with keyStore at the end of this method, so the pointer must not leave it.
        output->back().sortData = nullptr;
    }
}

// Empties areas whose box is below the limit in both directions; a box of 90 by 150 survives
// limits of 100 by 100. The area itself stays in output with its cell index, so later steps must
// cope with areas without contours.
void M2DSliceOperatorGridSplit::_FilterCells()
{
    auto const& f = parameters.CellFilter;
    if (!f.Enabled)
        return;
    for (Area& a : *output)
    {
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (Extremes(*a.GetData(), x0, y0, x1, y1) && x1 - x0 < f.X && y1 - y0 < f.Y)
            a.GetData()->Clear();
    }
}

// Tries to join each small area to an area in a neighbouring cell. It needs whole-cell numbering,
// which is why it does nothing with a brick wall or on grids other than squares. As in the filter,
// both width and height must be under the limit.
void M2DSliceOperatorGridSplit::_MergeCells()
{
    auto const& m = parameters.CellMerge;
    if (!m.Enabled || !m_squares || parameters.GetBrickWallFactor() != 0)
        return;
    GridSquares const& g = *m_squares;
    std::uint64_t const cells = g.GetMaxCellIndex();
    // Positions in output grouped by cell, so that a candidate cell leads straight to its areas.
    // The positions hold because nothing is added to or removed from output below.
    std::vector<std::vector<std::size_t>> byCell(static_cast<std::size_t>(cells));
    for (std::size_t i = 0; i < output->size(); ++i)
        if ((*output)[i].cellIndex < cells) // areas outside the grid have no list
            byCell[static_cast<std::size_t>((*output)[i].cellIndex)].push_back(i);
    std::vector<std::uint64_t> candidates;
    std::vector<eMergeDirection> directions;
    for (std::size_t k = 0; k < output->size(); ++k)
    {
        Area& K = (*output)[k];
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (K.cellIndex >= cells || !Extremes(*K.GetData(), x0, y0, x1, y1) || !(x1 - x0 < m.X && y1 - y0 < m.Y))
            continue;
        std::int64_t kx1 = 0, ky1 = 0, kx2 = 0, ky2 = 0;
        g.GetCellExtremes(K.cellIndex, kx1, ky1, kx2, ky2);
        g.GetMergeCandidates(K.cellIndex, candidates, directions);
        bool merged = false;
        for (std::size_t c = 0; c < candidates.size() && !merged; ++c)
        {
            std::int64_t cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
            g.GetCellExtremes(candidates[c], cx1, cy1, cx2, cy2);
            // The two facing cell edges: a belongs to K's cell, bb to the neighbour. With origin
            // 0, pitch 1000 and margin 5, a merge from column 0 towards plus x gets a = 995 and bb
            // = 1005.
            long a = 0, bb = 0;
            switch (directions[c])
            {
            case eMergePlusX:
                a = kx2, bb = cx1;
                break;
            case eMergeMinusX:
                a = kx1, bb = cx2;
                break;
            case eMergeMinusY:
                a = ky1, bb = cy2;
                break;
            case eMergePlusY:
                a = ky2, bb = cy1;
                break;
            }
            for (std::size_t j : byCell[static_cast<std::size_t>(candidates[c])])
            {
                // Areas emptied by the filter offer nothing to merge with.
                if (j == k || (*output)[j].GetData()->GetNumContours() == 0)
                    continue;
                Area& J = (*output)[j];
                M2DSliceOperatorMergeAtCloseEdges op;
                op.SetBorder1(K.GetData().get());
                op.SetBorder2(J.GetData().get());
                // The cast needs eMergeDirection and the operator's eDirection to use the same
                // numeric values; change them only together.
                op.SetDirection(static_cast<M2DSliceOperatorMergeAtCloseEdges::eDirection>(directions[c]), a, bb);
                if (!op.Operate())
                    continue;
                // The merged outline is cut to the trimming again. The result needs a layer of its
                // own, since J is still being read as an input.
                M2DSliceContourLayer trimmed;
                M2DSliceUtilities::BooleanIntersect(*J.GetData(), _Trimming(), trimmed);
                J.GetData()->Clear();
                J.GetData()->Add(trimmed, true);
                // Ends both loops, so an area is merged at most once, with the first neighbour
                // that accepts it.
                merged = true;
                break;
            }
        }
    }
}

// Sorts the areas of a squares grid by three keys chosen by mode. The test for m_squares comes
// first, so eFurthest also has no effect on other grids.
void M2DSliceOperatorGridSplit::_OrderAreas(std::int32_t mode)
{
    if (mode == 0 || !m_squares)
        return;
    if (mode == P::CellOrder::eFurthest)
    {
        _OrderAreasFurthest();
        return;
    }
    GridSquares const& g = *m_squares;
    bool const brick = parameters.GetBrickWallFactor() > 0;
    auto const R = static_cast<std::int64_t>(g.rows), C = static_cast<std::int64_t>(g.columns);
    // Brick-wall indices have 2 * R rows and 2 * C columns of half cells, so their centre lies at
    // R and C.
    double const centreRow = brick ? double(R) : double(R / 2), centreColumn = brick ? double(C) : double(C / 2);
    // Sized once up front, because the areas keep pointers to its elements during the sort.
    std::vector<Area::AreaSortData> keys(output->size());
    for (std::size_t i = 0; i < output->size(); ++i)
    {
        Area& a = (*output)[i];
        std::uint64_t const idx = a.cellIndex, rows = static_cast<std::uint64_t>(brick ? 2 * R : R);
        double const row = rows == 0 ? 0.0 : double(idx % rows), column = rows == 0 ? 0.0 : double(idx / rows);
        // The larger of the two distances gives square rings. In a grid of 4 by 4 with its centre
        // at 2, the cell in row 0, column 1 has max(1.5, 0.5) = 1.5, the outer ring.
        double const ring = std::max(std::fabs(centreRow - (row + 0.5)), std::fabs(centreColumn - (column + 0.5)));
        double const angle = std::atan2(row + 0.5 - centreRow + 0.001, column + 0.5 - centreColumn + 0.001);
        double const colour = a.colour;
        double* k = keys[i].keys;
        switch (mode)
        {
        case P::CellOrder::eColourRingsOutwards:
            // The negated ring reverses the ring order of the default case.
            k[0] = colour, k[1] = -ring, k[2] = angle;
            break;
        case P::CellOrder::eColumnColourRow:
            k[0] = column, k[1] = colour, k[2] = row;
            break;
        case P::CellOrder::eColourColumnRow:
            k[0] = colour, k[1] = column, k[2] = row;
            break;
        case P::CellOrder::eColumnsMeander:
            // Odd columns use the negated row, so neighbouring columns are run through in opposite
            // directions.
            k[0] = column, k[1] = static_cast<std::int64_t>(column) % 2 == 0 ? row : -row, k[2] = 0;
            break;
        default: // 1, 5 and any value above 7
            k[0] = colour, k[1] = ring, k[2] = angle;
            break;
        }
        a.order = i;
        a.sortData = &keys[i];
    }
    std::stable_sort(output->begin(), output->end(), [](Area const& a, Area const& b) { return a < b; });
    for (Area& a : *output)
        a.sortData = nullptr;
}

// Greedy chain: starting from the first area, the remaining area whose cell origin is furthest
// from the last placed one comes next. Origins at x = 0, 100, 200, 300 give 0, 300, 100, 200. On
// equal distances the earlier area wins. The effort grows with the square of the number of areas.
void M2DSliceOperatorGridSplit::_OrderAreasFurthest()
{
    if (output->size() < 2 || m_grid == nullptr)
        return;
    std::vector<Area> rest(output->begin() + 1, output->end());
    std::vector<Area> placed{output->front()};
    while (!rest.empty())
    {
        std::int64_t lx = 0, ly = 0;
        m_grid->GetOriginOfCell(placed.back().cellIndex, lx, ly);
        // This is the smallest positive normal double, not a negative number, so an area in the
        // same cell (distance 0) is never picked as furthest.
        double best = std::numeric_limits<double>::min();
        std::size_t pick = 0;
        bool found = false;
        for (std::size_t i = 0; i < rest.size(); ++i)
        {
            if (rest[i].GetData()->GetNumContours() == 0)
                continue;
            std::int64_t x = 0, y = 0;
            m_grid->GetOriginOfCell(rest[i].cellIndex, x, y);
            double const d = std::hypot(double(x - lx), double(y - ly));
            if (d > best)
            {
                best = d;
                pick = i;
                found = true;
            }
        }
        // Only empty areas or areas of the same cell are left. Taking the first one still shortens
        // rest, so the loop ends and no area is dropped.
        if (!found)
            pick = 0;
        placed.push_back(rest[pick]);
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    output->swap(placed);
}

// Moves each area so that its cell origin becomes 0,0 and records the way back. With origin (1000,
// 2000) the point (1010, 2020) becomes (10, 20), and the translation in the chain restores it.
void M2DSliceOperatorGridSplit::_TransformToCellCoordinates()
{
    if (!options.cellCoordinates || m_grid == nullptr)
        return;
    for (Area& a : *output)
    {
        std::int64_t ox = 0, oy = 0;
        m_grid->GetOriginOfCell(a.cellIndex, ox, oy);
        M2DSliceUtilities::Translate(*a.GetData(), -ox, -oy);
        // Each area gets a new chain, because areas split from one pass were given the same
        // transformation while their cell origins differ.
        auto chain = boost::shared_ptr<M2DSliceUtilities::TransformationVector>(new M2DSliceUtilities::TransformationVector());
        M2DSliceUtilities::TransformationMatrix shift;
        shift.MakeTranslation(static_cast<double>(ox), static_cast<double>(oy));
        // The shift goes in ahead of the existing transformation, which expects points in the grid
        // frame and not in cell coordinates.
        chain->AddTransformation(shift);
        if (a.GetTransformation())
            chain->AddTransformation(*a.GetTransformation());
        a.SetTransformation(chain);
    }
}
