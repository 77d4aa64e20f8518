// The order in which the contour formats write a layer's contours and vectors: each slice's source decides
// whether its contours or its vector blocks go first.

#include "LayerFormatTestSupport.h"
#include "SliceIOTestSupport.h"

#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The kinds of the items of a file's first layer in file order: C a contour, V vectors.
using Kinds = std::function<std::string(std::string const& bytes)>;

std::string SlcKinds(std::string const& bytes)
{
    std::size_t o = 163 + 3 + 256 + 1 + 16 + 4; // header text, terminator, reserved, table; z
    unsigned const boundaries = At<unsigned>(bytes, o);
    o += 4;
    std::string kinds;
    for (unsigned b = 0; b < boundaries && o + 8 <= bytes.size(); ++b)
    {
        unsigned const vertices = At<unsigned>(bytes, o);
        kinds += vertices == 2 ? 'V' : 'C';
        o += 8 + 8 * std::size_t(vertices);
    }
    return kinds;
}

std::string SliKinds(std::string const& bytes)
{
    std::string const marker("\x01\x02\x01\x02\x03\x04\x7f", 7);
    std::size_t o = bytes.find(marker) + marker.size() + 3; // layer start byte and z
    std::string kinds;
    while (o + 3 <= bytes.size() && bytes[o] != 0)
    {
        kinds += bytes[o] == 1 ? 'C' : 'V';
        o += 3 + 2 * std::size_t(At<unsigned short>(bytes, o + 1));
    }
    return kinds;
}

std::string CliKinds(std::string const& bytes)
{
    std::size_t o = 240 + 6; // header and the layer command
    std::string kinds;
    while (o + 2 <= bytes.size())
    {
        unsigned short const code = At<unsigned short>(bytes, o);
        if (code == 130)
        {
            kinds += 'C';
            o += 2 + 12 + 8 * std::size_t(At<int>(bytes, o + 10));
        }
        else if (code == 132)
        {
            kinds += 'V';
            o += 2 + 8 + 16 * std::size_t(At<int>(bytes, o + 6));
        }
        else
            break;
    }
    return kinds;
}

// One layer of a closed square and one hatch vector, its source writing contours first or not.
std::unique_ptr<M2DSliceStack> SquareAndVector(bool contoursFirst)
{
    auto stack = NewStack();
    M2DSlice& slice = *stack->AddSlicePosition(1000);
    AddContour(slice, SquarePoints(0, 0, 10000));
    AddBlock(slice, {{2000, 2000, 8000, 2000}}, BlockType{e2DSliceVectorTypeHatching});
    M2DSliceIOParameters parameters;
    parameters.m_writeContours = contoursFirst;
    stack->SetSliceIOParameters(parameters);
    return stack;
}

struct OrderRow
{
    std::string what;
    unsigned short code;
    long resolution;
    Kinds kinds;
};

class LayerItemOrder : public ::testing::TestWithParam<OrderRow>
{
};

TEST_P(LayerItemOrder, EachSourceDecidesWhetherContoursOrVectorsGoFirst)
{
    OrderRow const& row = GetParam();
    std::string const path = TrevTest::ScratchPath("order." + row.what);
    auto const first = SquareAndVector(true);
    auto const second = SquareAndVector(false);
    M2DSliceContainerIO io(row.code);
    ASSERT_TRUE(io.WriteContainer(*second, path, 10000, row.resolution, nullptr));
    EXPECT_EQ(row.kinds(ReadAll(path)), "VC");
    ASSERT_TRUE(io.WriteContainers({first.get(), second.get()}, path, 10000, row.resolution, nullptr));
    EXPECT_EQ(row.kinds(ReadAll(path)), "CVVC");
    ASSERT_TRUE(io.WriteContainers({second.get(), first.get()}, path, 10000, row.resolution, nullptr));
    EXPECT_EQ(row.kinds(ReadAll(path)), "VCCV");
}

INSTANTIATE_TEST_SUITE_P(Formats, LayerItemOrder,
                         ::testing::Values(OrderRow{"slc", 4, 1, SlcKinds}, OrderRow{"sli", 3, 200, SliKinds},
                                           OrderRow{"cli", 0, 1000, CliKinds}),
                         TrevTest::RowName());
} // namespace
