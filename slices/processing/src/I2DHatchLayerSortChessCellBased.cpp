/*
 * Reorders hatch layers by the chessboard cell that each one's centre falls in. _Optimize finds
 * column, row and colour, files the layers by column and colour and passes that map to
 * _ApplyInternalSort, which works either colour by colour over the whole board or column by
 * column. Both forms place one seed layer, then let _SortSingleTypeInSingleColumn append the rest
 * by nearest start. They read startColour, which _Optimize takes from the first input layer
 * beforehand. The vector is refilled with the same pointers.
 */
#include "slices/processing/I2DHatchLayerSortChessCellBased.h"

#include <cmath>
#include <limits>

namespace
{
using Meta = I2DHatchLayerSortChessCellBased::HatchLayerMetaInfo;

// The pointer form of any_cast yields null instead of throwing when the entry is empty or holds
// another type. The type must match exactly: a size stored as int reads as 0 here.
template <class T> T Read(I2DHatchLayerSortChessCellBased::ParameterMap& options, char const* key)
{
    boost::any const& value = options[key];
    T const* v = boost::any_cast<T>(&value);
    return v != nullptr ? *v : T(0);
}

// A hatch-frame point in slice coordinates (exact for the axis modes, truncated otherwise).
void ToSlice(MHatchLayer const& layer, std::int64_t u, std::int64_t v, std::int64_t& x, std::int64_t& y)
{
    if (layer.GetMode() == MHatchDirection::Axes)
    {
        x = u;
        y = v;
        return;
    }
    if (layer.GetMode() == MHatchDirection::Rotated90)
    {
        x = v;
        y = -u;
        return;
    }
    double dx = 0, dy = 0;
    layer.ToSliceFrame(static_cast<double>(u), static_cast<double>(v), dx, dy);
    x = static_cast<std::int64_t>(dx);
    y = static_cast<std::int64_t>(dy);
}

// Needs a layer with at least one vector, because it reads through GetFirst(); the sort tests
// GetNumVectors() before calling it.
void FirstStart(MHatchLayer const& layer, double& x, double& y)
{
    MHatchVector const& v = layer.GetFirst()->value;
    std::int64_t ix = 0, iy = 0;
    ToSlice(layer, v.u, v.start, ix, iy);
    x = static_cast<double>(ix);
    y = static_cast<double>(iy);
}
} // namespace

void I2DHatchLayerSortChessCellBased::Operate(ParameterMap& options, std::vector<MHatchLayer*>& layers)
{
    _Optimize(options, layers);
}

void I2DHatchLayerSortChessCellBased::_Optimize(ParameterMap& options, std::vector<MHatchLayer*>& layers)
{
    if (layers.size() < 2)
        return;
    auto const sizeX = Read<std::uint64_t>(options, S_PATTERN_SIZE_X);
    auto const sizeY = Read<std::uint64_t>(options, S_PATTERN_SIZE_Y);
    auto const shiftX = Read<std::uint64_t>(options, S_PATTERN_SHIFT_X);
    auto const shiftY = Read<std::uint64_t>(options, S_PATTERN_SHIFT_Y);
    auto const overlap = Read<std::int64_t>(options, S_PATTERN_OVERLAP);
    // The overlap is signed: size 5000 with overlap -100 puts the cells 4900 apart. The sum is
    // made in double because in unsigned arithmetic a result below zero would wrap to a huge
    // pitch.
    double const pitchX = static_cast<double>(sizeX) + static_cast<double>(overlap);
    double const pitchY = static_cast<double>(sizeY) + static_cast<double>(overlap);
    if (!(pitchX > 0) || !(pitchY > 0))
        return; // no board to place the cells on
    ColumnMap columns;
    bool first = true;
    for (MHatchLayer* layer : layers)
    {
        layer->_RecalculateBoundaries();
        std::int64_t uMin = 0, vMin = 0, uMax = 0, vMax = 0;
        layer->GetBounds(uMin, vMin, uMax, vMax);
        Meta m;
        m.layer = layer;
        ToSlice(*layer, (uMin + uMax) / 2, (vMin + vMax) / 2, m.centreX, m.centreY);
        // With ceil, a centre on a boundary belongs to the lower cell: for pitch 5000 and shift 0,
        // centre 5000 gives 1 and 5001 gives 2.
        m.column = static_cast<std::int64_t>(std::ceil((static_cast<double>(m.centreX) - static_cast<double>(shiftX)) / pitchX));
        m.row = static_cast<std::int64_t>(std::ceil((static_cast<double>(m.centreY) - static_cast<double>(shiftY)) / pitchY));
        // Holds for negative sums too: -3 % 2 is -1, not 0, so the cell counts as odd.
        m.colour = (m.column + m.row) % 2 == 0;
        (m.colour ? columns[m.column].even : columns[m.column].odd).push_back(m);
        if (first)
            startColour = m.colour;
        first = false;
    }
    if (!columns.empty())
        _ApplyInternalSort(columns, layers);
}

void I2DHatchLayerSortChessCellBased::_SortSingleTypeInSingleColumn(std::vector<HatchLayerMetaInfo>& candidates,
                                                                    std::vector<MHatchLayer*>& output,
                                                                    std::vector<HatchLayerMetaInfo>& used)
{
    // Greedy nearest neighbour, measured between the starts of the first vectors, not from where
    // the last layer ends. pick stays 0 when the last layer or the first candidate has no vectors.
    // The strict comparison keeps the earlier candidate on a tie.
    while (!candidates.empty())
    {
        std::size_t pick = 0;
        if (!output.empty())
        {
            MHatchLayer const* last = output.back();
            if (last->GetNumVectors() > 0 && candidates[0].layer->GetNumVectors() > 0)
            {
                double px = 0, py = 0;
                FirstStart(*last, px, py);
                double best = std::numeric_limits<double>::infinity();
                for (std::size_t k = 0; k < candidates.size(); ++k)
                {
                    MHatchLayer const* c = candidates[k].layer;
                    if (c == last || c->GetNumVectors() == 0)
                        continue;
                    double cx = 0, cy = 0;
                    FirstStart(*c, cx, cy);
                    double const d = std::hypot(cx - px, cy - py);
                    if (d < best)
                    {
                        best = d;
                        pick = k;
                    }
                }
            }
        }
        output.push_back(candidates[pick].layer);
        used.push_back(candidates[pick]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}

// Places the start colour of all columns before the other colour. The map comes by value, so its
// lists can be emptied here without changing the caller's.
void M2DHatchLayerSortChessFieldBased::_ApplyInternalSort(ColumnMap columns, std::vector<MHatchLayer*>& layers)
{
    auto own = [this](HatchLayerWhiteBlack& c) -> std::vector<HatchLayerMetaInfo>& { return startColour ? c.even : c.odd; };
    auto other = [this](HatchLayerWhiteBlack& c) -> std::vector<HatchLayerMetaInfo>& { return startColour ? c.odd : c.even; };
    std::vector<MHatchLayer*> output;
    std::vector<HatchLayerMetaInfo> used;
    auto seedFrom = [&](auto list) {
        for (auto& [index, column] : columns)
        {
            std::vector<HatchLayerMetaInfo>& l = list(column);
            if (l.empty())
                continue;
            output.push_back(l.front().layer);
            used.push_back(l.front());
            l.erase(l.begin());
            return true;
        }
        return false;
    };
    if (!seedFrom(own))
        seedFrom(other);
    for (auto& [index, column] : columns)
        _SortSingleTypeInSingleColumn(own(column), output, used);
    for (auto& [index, column] : columns)
        _SortSingleTypeInSingleColumn(other(column), output, used);
    layers = output;
}

void M2DHatchLayerSortChessLineBased::_ApplyInternalSort(ColumnMap columns, std::vector<MHatchLayer*>& layers)
{
    std::vector<MHatchLayer*> output;
    std::vector<HatchLayerMetaInfo> used;
    HatchLayerWhiteBlack& lowest = columns.begin()->second;
    std::vector<HatchLayerMetaInfo>* seed = nullptr;
    // The start colour of the first column seeds the output, or the other colour if that column
    // has none. _Optimize creates a column only together with a layer in it, so the chosen list
    // has a front().
    if (startColour || lowest.odd.empty())
        seed = !lowest.even.empty() ? &lowest.even : &lowest.odd;
    else
        seed = &lowest.odd;
    output.push_back(seed->front().layer);
    used.push_back(seed->front());
    seed->erase(seed->begin());
    for (auto& [index, column] : columns)
    {
        _SortSingleTypeInSingleColumn(startColour ? column.even : column.odd, output, used);
        _SortSingleTypeInSingleColumn(startColour ? column.odd : column.even, output, used);
    }
    layers = output;
}
