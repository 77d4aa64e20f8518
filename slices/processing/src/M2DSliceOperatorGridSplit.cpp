/*
 * Cuts a layer into areas along a grid of cells. Operate checks and normalises the parameters,
 * sets up the rotation for the layer, and for each pass builds a pattern over the extent of the
 * input, trims it with the input and stores it in an Area. Depending on the grid type the areas
 * are then split up, before the steps that filter, merge and order them. Patterns are created in
 * the unrotated grid frame, which m_gridMatrix leads into and m_backMatrix out of.
 */
#include "slices/processing/M2DSliceOperatorGridSplit.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceGridSplitGrids.h"
#include "slices/processing/M2DSliceOperatorTrimAndConnect.h"

#include <cmath>

namespace
{
using P = M2DSliceGridSplitParameters;

// v into [0, size).
std::int64_t Normalise(std::int64_t v, std::int64_t size)
{
    // Needs a size above 0, or the loop would not end for a negative v. With size 5, -7 becomes -2
    // and then 3, and 12 gives 2.
    while (v < 0)
        v += size;
    return v % size;
}
} // namespace

// Sort keys count first if both areas have them, then the cell index, and order settles ties
// within a cell.
bool M2DSliceOperatorGridSplit::Area::operator<(Area const& other) const
{
    if (sortData != nullptr && other.sortData != nullptr)
        for (int i = 0; i < 3; ++i)
            if (sortData->keys[i] != other.sortData->keys[i])
                return sortData->keys[i] < other.sortData->keys[i];
    if (cellIndex != other.cellIndex)
        return cellIndex < other.cellIndex;
    return order < other.order;
}

M2DSliceOperatorGridSplit::M2DSliceOperatorGridSplit() = default;
M2DSliceOperatorGridSplit::~M2DSliceOperatorGridSplit() = default;

bool M2DSliceOperatorGridSplit::_AreInputParametersCorrect() const
{
    P const& p = parameters;
    if (p.Size <= 0 || p.ShiftFactor == 0)
        return false;
    switch (p.Type)
    {
    case P::Rectangular:
        if (p.SizeY <= 0)
            return false;
        if (p.GetBrickWallFactor() != 0 && (p.Size / 2 == 0 || p.SizeY / 2 == 0))
            return false;
        return true;
    case P::Diamond:
        // The truncated measure must not be 0: a Size of 1 gives 0 and is refused, while 2 gives
        // 1.
        return static_cast<std::int64_t>(static_cast<double>(p.Size) / 1.4142135623730951) > 0;
    case P::Hexagonal:
        return p.Size / 2 > 0 && static_cast<std::int64_t>(static_cast<double>(p.Size) * 0.8660254037844387) > 0;
    case P::Stripe:
    case P::StripeHexagons:
    case P::StripeSquares:
    case P::StripeBricks:
        return true;
    }
    return false;
}

void M2DSliceOperatorGridSplit::_CorrectInputParameters()
{
    P& p = parameters;
    p.ShiftX = Normalise(p.ShiftX, p.Size);
    if (p.SizeY > 0)
    {
        p.ShiftY = Normalise(p.ShiftY, p.SizeY);
        // A factor above 1 is reduced to its fraction, so 2.25 becomes 0.25, while exactly 1
        // stays.
        double const phi = p.GetBrickWallFactor();
        if (phi > 1)
            p.SetBrickWallParams(p.IsBrickWallXBased(), phi - std::floor(phi));
    }
}

void M2DSliceOperatorGridSplit::_InitGrid()
{
    if (parameters.Type != P::Hexagonal)
        return;
    if (!m_hexagons)
        m_hexagons = std::make_unique<GridHexagons>();
    // A plain pointer to the object that m_hexagons owns and keeps for later runs.
    m_grid = m_hexagons.get();
}

void M2DSliceOperatorGridSplit::_MakeTransformation()
{
    // The angle advances with the layer: Rotation 10 and an increment of 67 give 144 at layerIndex
    // 2.
    double const theta = parameters.Rotation + static_cast<double>(layerIndex) * parameters.RotationIncrement;
    m_gridMatrix.MakeRotation(-theta);
    m_backMatrix.MakeRotation(theta);
    m_rotated.reset();
    if (options.workInGridFrame)
    {
        m_rotated = std::make_unique<M2DSliceContourLayer>(*input);
        M2DSliceUtilities::Transform(*m_rotated, m_gridMatrix, M2DSliceUtilities::TransformOptions());
    }
}

void M2DSliceOperatorGridSplit::_GridExtremes(M2DSliceContourLayer const& layer, std::int64_t& x0, std::int64_t& y0,
                                              std::int64_t& x1, std::int64_t& y1) const
{
    // Both branches measure in the grid frame: here the layer is already rotated, below the matrix
    // is applied while measuring.
    if (options.workInGridFrame)
        M2DSliceUtilities::GetExtremes(layer, x0, y0, x1, y1);
    else
        M2DSliceUtilities::GetExtremes(layer, x0, y0, x1, y1, m_gridMatrix);
}

void M2DSliceOperatorGridSplit::_TrimWithInput(M2DSliceContourLayer const& pattern, M2DSliceContourLayer& result,
                                               bool trimAndConnect) const
{
    if (trimAndConnect)
    {
        // The operator takes pointers to layers it may change, so it gets copies.
        M2DSliceContourLayer toTrim(pattern), trimming(_Trimming());
        M2DSliceOperatorTrimAndConnect t;
        t.firstLayer = &toTrim;
        t.secondLayer = &trimming;
        t.resultLayer = &result;
        t.Operate();
        return;
    }
    M2DSliceUtilities::M2DBooleanOptions noReduction;
    noReduction.reduceResult = false;
    M2DSliceUtilities::BooleanIntersect(_Trimming(), pattern, result, m_rotated ? &noReduction : nullptr);
}

void M2DSliceOperatorGridSplit::_CreateGridPass(std::uint32_t pass, Area& area)
{
    std::int64_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    _GridExtremes(m_rotated ? *m_rotated : *input, xmin, ymin, xmax, ymax);
    M2DSliceContourLayer pattern;
    _CreateGridPassTemplate(pass, xmin, ymin, xmax, ymax, pattern);
    // Pattern and input must share a frame before trimming. Either the pattern is turned back
    // here, or both stay in the grid frame and the area carries its own copy of the back matrix.
    if (!options.workInGridFrame)
        M2DSliceUtilities::Transform(pattern, m_backMatrix, M2DSliceUtilities::TransformOptions());
    _TrimWithInput(pattern, *area.GetData(), !booleanTrimming);
    if (options.workInGridFrame)
        area.SetTransformation(boost::shared_ptr<M2DSliceUtilities::iTransformation>(m_backMatrix.Clone()));
}

bool M2DSliceOperatorGridSplit::Operate()
{
    if (input == nullptr || output == nullptr || !_AreInputParametersCorrect())
        return false;
    // Must follow the check, which ensures the positive Size that Normalise needs.
    _CorrectInputParameters();
    _InitGrid();
    _MakeTransformation();
    std::uint32_t const passes = parameters.GetNumPasses();
    bool const empty = input->GetNumPointsTotal() == 0;
    for (std::uint32_t k = 0; k < passes; ++k)
    {
        // Each pass adds an area even for an empty input, and output is not cleared first.
        output->push_back(Area());
        if (!empty)
            _CreateGridPass(k, output->back());
    }
    if (!empty && _NeedSplitUp())
        _SplitUp();
    _FilterCells();
    _MergeCells();
    _OrderAreas(parameters.CellOrder.Mode);
    _TransformToCellCoordinates();
    _ExportForDebug();
    return true;
}

bool M2DSliceOperatorGridSplit::_NeedSplitUp() const
{
    switch (parameters.Type)
    {
    case P::Rectangular:
        return m_squares != nullptr;
    case P::Hexagonal:
        return m_hexagons != nullptr && m_hexagons->GetNumColumns() > 0;
    case P::Stripe:
        return booleanTrimming;
    default:
        return false;
    }
}

// Uses the back matrix that Operate sets for the layer; without a grid the contour is left
// unchanged.
void M2DSliceOperatorGridSplit::CreateCellContour(std::uint64_t cell, M2DSliceContour& contour) const
{
    if (m_grid == nullptr)
        return;
    m_grid->CreateCellContour(cell, contour);
    M2DSliceUtilities::Transform(contour, m_backMatrix, M2DSliceUtilities::TransformOptions());
}
