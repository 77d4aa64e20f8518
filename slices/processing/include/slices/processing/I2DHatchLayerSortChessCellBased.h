#pragma once
// Chessboard scan order of the hatch layers of pattern cells: each layer is placed on the cell board by
// its centre (pitch = cell size + overlap, shifted by the grid shift), then the cells are taken colour by
// colour (field-based) or column by column, colour by colour (line-based); within one column and colour
// the next layer is the one whose first vector starts nearest to where the previous one starts.

#include "slices/processing/I2DHatchLayerOperatorSort.h"

#include <cstdint>
#include <map>
#include <vector>

class I2DHatchLayerSortChessCellBased : public I2DHatchLayerOperatorSort
{
public:
    static constexpr char const* S_PATTERN_OVERLAP = I2DHatchLayerOperatorPostProcess::S_PATTERN_OVERLAP;
    static constexpr char const* S_PATTERN_SIZE_X = I2DHatchLayerOperatorPostProcess::S_PATTERN_SIZE_X;
    static constexpr char const* S_PATTERN_SIZE_Y = I2DHatchLayerOperatorPostProcess::S_PATTERN_SIZE_Y;
    static constexpr char const* S_HATCHING_GASFLOW_ENABLED = I2DHatchLayerOperatorPostProcess::S_HATCHING_GASFLOW_ENABLED;
    static constexpr char const* S_PATTERN_SHIFT_X = I2DHatchLayerOperatorPostProcess::S_PATTERN_SHIFT_X;
    static constexpr char const* S_PATTERN_SHIFT_Y = I2DHatchLayerOperatorPostProcess::S_PATTERN_SHIFT_Y;

    // One hatch layer on the board.
    struct HatchLayerMetaInfo
    {
        bool colour = false;        // column + row even
        std::int64_t centreX = 0;   // slice coordinates, internal units
        std::int64_t centreY = 0;
        MHatchLayer* layer = nullptr; // not owned
        std::int64_t column = 0;
        std::int64_t row = 0;
    };
    // The layers of one column: cells whose column + row is even, then odd.
    struct HatchLayerWhiteBlack
    {
        std::vector<HatchLayerMetaInfo> even;
        std::vector<HatchLayerMetaInfo> odd;
    };
    using ColumnMap = std::map<std::int64_t, HatchLayerWhiteBlack>;

    // Fewer than two layers, or a pitch (size + overlap) that is not positive along x or y, leave the
    // order unchanged. Options read: size x and y and shift x and y (unsigned 64-bit), overlap (signed
    // 64-bit); a missing or mistyped one reads as 0 and a missing one is inserted empty.
    void Operate(ParameterMap& options, std::vector<MHatchLayer*>& layers) override;

    bool startColour = true; // the colour of the first layer of the last run

protected:
    void _Optimize(ParameterMap& options, std::vector<MHatchLayer*>& layers);
    virtual void _ApplyInternalSort(ColumnMap columns, std::vector<MHatchLayer*>& layers) = 0;
    // Appends the candidates to `output` in nearest-start order from the last layer of `output` (which
    // must not be empty; when it is, the first candidate starts it) and records them in `used`.
    static void _SortSingleTypeInSingleColumn(std::vector<HatchLayerMetaInfo>& candidates,
                                              std::vector<MHatchLayer*>& output, std::vector<HatchLayerMetaInfo>& used);
};

// All cells of the start colour (columns ascending), then all of the other colour.
class M2DHatchLayerSortChessFieldBased : public I2DHatchLayerSortChessCellBased
{
protected:
    void _ApplyInternalSort(ColumnMap columns, std::vector<MHatchLayer*>& layers) override;
};

// Column by column: the cells of the start colour, then the others.
class M2DHatchLayerSortChessLineBased : public I2DHatchLayerSortChessCellBased
{
protected:
    void _ApplyInternalSort(ColumnMap columns, std::vector<MHatchLayer*>& layers) override;
};
