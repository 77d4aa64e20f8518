// Chess orders of hatch layers: the 2 x 2 board in field and line order, nearest-start chaining inside
// one column and colour, rotated frames, and the options (missing keys inserted, bad pitch refused).

#include "slices/processing/I2DHatchLayerSortChessCellBased.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using Map = I2DHatchLayerOperatorPostProcess::ParameterMap;

// A hatch layer of two short lines around the slice point (x, y), in the axis frame.
std::unique_ptr<MHatchLayer> Cell(std::int64_t x, std::int64_t y)
{
    auto l = std::make_unique<MHatchLayer>();
    l->AddVector({x - 1, y - 2, y + 2});
    l->AddVector({x + 1, y + 2, y - 2});
    return l;
}

Map Options(std::uint64_t size, std::int64_t overlap = 0)
{
    Map m;
    m[I2DHatchLayerSortChessCellBased::S_PATTERN_SIZE_X] = size;
    m[I2DHatchLayerSortChessCellBased::S_PATTERN_SIZE_Y] = size;
    m[I2DHatchLayerSortChessCellBased::S_PATTERN_OVERLAP] = overlap;
    m[I2DHatchLayerSortChessCellBased::S_PATTERN_SHIFT_X] = std::uint64_t(0);
    m[I2DHatchLayerSortChessCellBased::S_PATTERN_SHIFT_Y] = std::uint64_t(0);
    return m;
}

struct ChessRow
{
    bool lineBased;
    std::vector<std::pair<std::int64_t, std::int64_t>> centres; // input order
    std::string expected;                                       // letters of the input order
    char const* what;
};

class ChessOrder : public ::testing::TestWithParam<ChessRow>
{
};
} // namespace

TEST_P(ChessOrder, FromTheBoard)
{
    ChessRow const& r = GetParam();
    std::vector<std::unique_ptr<MHatchLayer>> owned;
    std::vector<MHatchLayer*> layers;
    for (auto const& [x, y] : r.centres)
    {
        owned.push_back(Cell(x, y));
        layers.push_back(owned.back().get());
    }
    std::unique_ptr<I2DHatchLayerSortChessCellBased> sorter;
    if (r.lineBased)
        sorter = std::make_unique<M2DHatchLayerSortChessLineBased>();
    else
        sorter = std::make_unique<M2DHatchLayerSortChessFieldBased>();
    Map options = Options(10);
    sorter->Operate(options, layers);
    std::string got;
    for (MHatchLayer* l : layers)
        for (std::size_t i = 0; i < owned.size(); ++i)
            if (owned[i].get() == l)
                got += char('A' + i);
    EXPECT_EQ(got, r.expected) << r.what;
}

// Cell size 10: the centre (5, 5) lies in column 1, row 1 (even), (15, 5) in column 2, row 1 (odd).
INSTANTIATE_TEST_SUITE_P(
    Rows, ChessOrder,
    ::testing::Values(ChessRow{false, {{5, 5}, {15, 5}, {5, 15}, {15, 15}}, "ADCB", "field: even cells, then odd"},
                      ChessRow{true, {{5, 5}, {15, 5}, {5, 15}, {15, 15}}, "ACDB", "line: column by column"},
                      ChessRow{false, {{15, 5}, {5, 5}, {5, 15}, {15, 15}}, "CABD", "field: first cell odd starts odd"},
                      ChessRow{true, {{15, 5}, {5, 5}, {5, 15}, {15, 15}}, "CBAD", "line: odd first in every column"},
                      ChessRow{false, {{5, 45}, {5, 5}, {5, 25}}, "ACB", "nearest start chains a column"},
                      ChessRow{false, {{5, 5}, {5, 45}, {5, -35}}, "ABC", "the first of equally near starts"},
                      ChessRow{true, {{5, 5}}, "A", "one layer"}));

TEST(ChessSort, ReadsOptionsLeniently)
{
    auto a = Cell(15, 5), b = Cell(5, 5);
    std::vector<MHatchLayer*> layers{a.get(), b.get()};
    M2DHatchLayerSortChessFieldBased sorter;
    Map none; // every key missing: pitch 0, order kept
    sorter.Operate(none, layers);
    EXPECT_EQ(layers[0], a.get());
    EXPECT_EQ(none.count("pattern_shift_x"), 1u);
    EXPECT_TRUE(none.at("pattern_shift_x").empty());
    Map negative = Options(10, -10); // size + overlap = 0
    sorter.Operate(negative, layers);
    EXPECT_EQ(layers[0], a.get());
    Map mistyped = Options(10);
    mistyped[I2DHatchLayerSortChessCellBased::S_PATTERN_SIZE_X] = 10; // an int, not unsigned 64-bit
    sorter.Operate(mistyped, layers);
    EXPECT_EQ(layers[0], a.get());
    // Without a board, cells are not chained by their starts either: (0, 0), (100, 0), (1, 0) stay so.
    auto c0 = Cell(0, 0), c100 = Cell(100, 0), c1 = Cell(1, 0);
    std::vector<MHatchLayer*> row{c0.get(), c100.get(), c1.get()};
    Map zero = Options(10);
    zero[I2DHatchLayerSortChessCellBased::S_PATTERN_SIZE_X] = std::uint64_t(0); // no column pitch alone is enough
    sorter.Operate(zero, row);
    EXPECT_EQ(row, (std::vector<MHatchLayer*>{c0.get(), c100.get(), c1.get()}));
}

TEST(ChessSort, PlacesRotatedFramesInSliceCoordinates)
{
    // a quarter-turned frame: hatch (u, v) is slice (v, -u); the layer around slice (5, 5) is even
    auto even = std::make_unique<MHatchLayer>();
    even->SetDirection(MHatchDirection::Rotated90);
    even->AddVector({-5, 3, 7});
    auto odd = Cell(15, 5);
    std::vector<MHatchLayer*> layers{odd.get(), even.get()};
    M2DHatchLayerSortChessLineBased sorter;
    Map options = Options(10);
    sorter.Operate(options, layers);
    EXPECT_FALSE(sorter.startColour);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], even.get()); // the lowest column (1) has no odd cell: its even cell starts
    EXPECT_EQ(layers[1], odd.get());
}
