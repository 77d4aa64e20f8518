#pragma once
// Cuts the contours of one layer into pattern cells (rectangles, diamonds, hexagons or stripes): the
// pattern is laid over the layer pass by pass (one colour class each, or cells and then the lines between
// them), each pass is intersected with the layer, split into single areas assigned to their cells, and
// the cells are then filtered, merged, ordered and optionally moved into cell coordinates. The pattern
// lives in the grid frame: the slice turned by minus the grid angle.

#include "slices/processing/M2DSliceGridSplitParameters.h"
#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <cstdint>
#include <memory>
#include <vector>

class M2DSliceOperatorGridSplit
{
public:
    // Where a small cell is merged: its neighbour towards +x, -x, -y or +y.
    enum eMergeDirection : std::int32_t
    {
        eMergePlusX = 0,
        eMergeMinusX = 1,
        eMergeMinusY = 2,
        eMergePlusY = 3,
    };

    // A cell grid in the grid frame.
    class IGrid
    {
    public:
        // The cell of a grid-frame point (internal units); outside the grid: -1 as unsigned for squares.
        virtual std::uint64_t GetCellIndex(std::int64_t x, std::int64_t y) const = 0;
        // 0 or 1 for the two colours of a chess board; -1 when the grid has no colours.
        virtual std::int32_t GetBlackWhiteIndex(std::uint64_t cell) const = 0;
        // The cell's origin in the grid frame ((0, 0) when the grid has none).
        virtual void GetOriginOfCell(std::uint64_t cell, std::int64_t& x, std::int64_t& y) const = 0;
        // Appends the cell's outline to the contour (nothing when the grid has no outlines).
        virtual void CreateCellContour(std::uint64_t cell, M2DSliceContour& contour) const = 0;
        virtual ~IGrid() = default;
    };
    class GridSquares;
    class GridStripes;
    class GridHexagons;

    // One cell area: its contours (shared) with the transformation back to slice coordinates (none when
    // the area is in slice coordinates already).
    struct Area : M2DSliceTransformedTemplate<M2DSliceContourLayer>
    {
        struct AreaSortData
        {
            double keys[3] = {0, 0, 0};
        };
        std::uint64_t cellIndex = 0;
        std::int32_t colour = -1; // 0 or 1; -1: none
        std::uint64_t order = 0;
        AreaSortData const* sortData = nullptr; // set only while ordering

        // By the sort keys when both have them, then by cell index, then by order.
        bool operator<(Area const& other) const;
    };

    struct Options
    {
        bool colour = false;          // give every area the chess colour of its cell
        bool workInGridFrame = false; // areas stay in the grid frame and carry the back rotation
        bool cellCoordinates = false; // move every area into the coordinates of its cell
    };

    M2DSliceOperatorGridSplit();
    virtual ~M2DSliceOperatorGridSplit();
    M2DSliceOperatorGridSplit(M2DSliceOperatorGridSplit const&) = delete;
    M2DSliceOperatorGridSplit& operator=(M2DSliceOperatorGridSplit const&) = delete;

    // Appends the cell areas of the input to the output (which should be empty). False, with nothing
    // appended, without input or output, or when a size, the shift factor or a step derived from the
    // sizes (diamond s/sqrt 2, hexagon s/2 and s*sqrt 3/2, brick wall half pitches) would be 0; rectangles
    // need a size y. An empty input gives one empty area per pass.
    bool Operate();
    // The outline of a cell of the current grid in slice coordinates (squares only; nothing otherwise).
    void CreateCellContour(std::uint64_t cell, M2DSliceContour& contour) const;

    M2DSliceContourLayer const* input = nullptr;
    std::vector<Area>* output = nullptr;
    Options options;
    M2DSliceGridSplitParameters parameters;
    std::uint64_t layerIndex = 0;
    // Set: cells are cut from the input by boolean intersection; clear: by trimming and connecting.
    bool booleanTrimming = true;

    // The grid the areas' cell indices refer to after Operate (null before).
    IGrid const* GetCurrentGrid() const { return m_grid; }

    // Steps of Operate, in order.
    bool _AreInputParametersCorrect() const;
    void _CorrectInputParameters();
    void _InitGrid();
    void _MakeTransformation();
    void _CreateGridPass(std::uint32_t pass, Area& area);
    void _CreateGridPassTemplate(std::uint32_t pass, std::int64_t xmin, std::int64_t ymin, std::int64_t xmax,
                                 std::int64_t ymax, M2DSliceContourLayer& pattern);
    bool _NeedSplitUp() const;
    void _SplitUp();
    void _FilterCells();
    void _MergeCells();
    void _OrderAreas(std::int32_t mode);
    void _OrderAreasFurthest();
    void _TransformToCellCoordinates();
    void _CalculateSortDataOfAreaCellIndexAndXBased(Area& area, Area::AreaSortData& keys) const;
    void _TrimWithInput(M2DSliceContourLayer const& pattern, M2DSliceContourLayer& result, bool trimAndConnect) const;
    void _ExportForDebug() const {}

private:
    // Pattern drawing (one colour class or all of them with one margin).
    void _DrawRectangles(std::uint32_t pass, std::int64_t margin, std::int64_t xmin, std::int64_t ymin,
                         std::int64_t xmax, std::int64_t ymax, M2DSliceContourLayer& pattern);
    void _DrawDiamonds(std::uint32_t pass, std::int64_t margin, std::int64_t xmin, std::int64_t ymin,
                       std::int64_t xmax, std::int64_t ymax, M2DSliceContourLayer& pattern);
    void _DrawHexagons(std::uint32_t pass, std::int64_t margin, std::int64_t xmin, std::int64_t ymin,
                       std::int64_t xmax, std::int64_t ymax, M2DSliceContourLayer& pattern);
    void _DrawStripes(std::uint32_t pass, std::int64_t xmin, std::int64_t ymin, std::int64_t xmax, std::int64_t ymax,
                      M2DSliceContourLayer& pattern);
    // The extremes of an area's contours in the grid frame.
    void _GridExtremes(M2DSliceContourLayer const& layer, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                       std::int64_t& y1) const;
    M2DSliceContourLayer const& _Trimming() const { return m_rotated ? *m_rotated : *input; }

    M2DSliceUtilities::TransformationMatrix m_gridMatrix;
    M2DSliceUtilities::TransformationMatrix m_backMatrix;
    IGrid* m_grid = nullptr;
    std::unique_ptr<GridHexagons> m_hexagons;
    std::unique_ptr<GridSquares> m_squares;
    std::unique_ptr<GridStripes> m_stripes;
    std::unique_ptr<M2DSliceContourLayer> m_rotated;
};
