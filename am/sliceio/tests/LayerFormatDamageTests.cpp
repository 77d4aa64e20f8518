// Damaged layer files (seeded byte flips and truncations of small valid files) are read through the
// container and the lazy iterator of every format: each read ends with a result, never a crash, a read
// out of range or an allocation for counts the file does not hold (run under the sanitizers too).

#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceContainerIterator.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
std::string SmallFile(unsigned short code, long resolution)
{
    auto stack = NewStack();
    for (long i = 0; i < 3; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 * (i + 1));
        AddContour(s, SquarePoints(10000, 10000, 20000));
        AddContour(s, {{12000, 12000}, {12000, 18000}, {18000, 18000}}, true, false);
        AddContour(s, {{40000, 1000}, {45000, 3000}, {50000, 1000}}, false, false);
        AddBlock(s, {{11000, 11000, 29000, 11000}, {11000, 13000, 29000, 13000}},
                 BlockType{e2DSliceVectorTypeHatching});
    }
    std::string const path = TrevTest::ScratchPath("source.layers");
    M2DSliceContainerIO io(code);
    EXPECT_TRUE(io.WriteContainer(*stack, path, 10000, resolution, nullptr));
    return ReadAll(path);
}

void ReadEveryWay(unsigned short code, std::string const& path)
{
    auto stack = ReadStack(code, path);
    M2DSliceContainerIterator it(path, code, true, 128, true);
    for (unsigned long i = it.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        it.GetSlice(slice, i);
    }
}
} // namespace

class LayerFileDamage : public ::testing::TestWithParam<unsigned short>
{
};

TEST_P(LayerFileDamage, FlipsAndTruncationsEndWithAResult)
{
    unsigned short const code = GetParam();
    std::string const original = SmallFile(code, code == 4 ? 1 : 1000);
    ASSERT_FALSE(original.empty());
    std::string const path = TrevTest::ScratchPath("damaged.layers");
    std::mt19937 random(54 + code);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = original;
        std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
        int const flips = 1 + round % 4;
        for (int k = 0; k < flips; ++k)
            bytes[at(random)] = char(random() & 0xFF);
        if (round % 5 == 0)
            bytes.resize(at(random));
        TrevTest::WriteBytes(path, bytes);
        ReadEveryWay(code, path);
    }
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Codes, LayerFileDamage, ::testing::Values(0, 35, 4, 3));
