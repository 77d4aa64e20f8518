/*
 * Checks how a wanted image size is fitted to a maximum, an aspect limit and, on request, powers
 * of two. The rounding helpers are tested alone, then table rows run the whole adjustment.
 * Together the rows fix the order of steps: clamp, round down, cut the longer side, round down
 * again.
 */
#include "rendering/utilities/TextureSize.h"

#include "testsupport/RowName.h"

#include <gtest/gtest.h>

using TrevSDK::Rendering::AdjustSize;
using TrevSDK::Rendering::Size;
namespace detail = TrevSDK::Rendering::detail;

namespace
{

// Zero is not a power of two, yet rounding turns it into 1. Other values round down, so 0xFFFFFFFF
// gives 0x80000000.
TEST(TextureSizeTest, PowersOfTwoRoundDown)
{
    EXPECT_FALSE(detail::IsPowerOfTwo(0));
    EXPECT_TRUE(detail::IsPowerOfTwo(1));
    EXPECT_TRUE(detail::IsPowerOfTwo(0x80000000u));
    EXPECT_FALSE(detail::IsPowerOfTwo(6));
    EXPECT_EQ(detail::MakePowerOfTwo(0), 1u);
    EXPECT_EQ(detail::MakePowerOfTwo(1), 1u);
    EXPECT_EQ(detail::MakePowerOfTwo(2), 2u);
    EXPECT_EQ(detail::MakePowerOfTwo(3), 2u);
    EXPECT_EQ(detail::MakePowerOfTwo(1024), 1024u);
    EXPECT_EQ(detail::MakePowerOfTwo(1025), 1024u);
    EXPECT_EQ(detail::MakePowerOfTwo(0xFFFFFFFFu), 0x80000000u);
}

// The aspect is the largest allowed quotient of longer by shorter side, taken in whole numbers.
struct SizeRow
{
    char const* what;
    Size wanted;
    Size maximum;
    unsigned aspect;
    bool powerOfTwo;
    Size expected;
};

class AdjustSizeTest : public testing::TestWithParam<SizeRow>
{
};

TEST_P(AdjustSizeTest, FitsTheWantedSize)
{
    auto const& row = GetParam();
    EXPECT_EQ(AdjustSize(row.wanted, row.maximum, row.aspect, row.powerOfTwo), row.expected);
}

// 5000 x 100 is clamped to 4096 x 100; 4096 / 100 is 40, above 16, so the width becomes 100 * 16 =
// 1600. 33 x 2 stays, because 33 / 2 is 16 in whole numbers. A zero side is left uncut without
// powers of two.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AdjustSizeTest,
    testing::Values(SizeRow{"clamp then aspect", {5000, 100}, {4096, 4096}, 16, false, {1600, 100}},
                    // 1000 x 10 becomes 512 x 8, then the aspect cut 128 x 8.
                    SizeRow{"powers of two around the aspect cut", {1000, 10}, {4096, 4096}, 16, true, {128, 8}},
                    SizeRow{"quotient at the limit is kept", {33, 2}, {4096, 4096}, 16, false, {33, 2}},
                    SizeRow{"tall image", {2, 100}, {4096, 4096}, 16, false, {2, 32}},
                    SizeRow{"zero with powers of two", {0, 0}, {4096, 4096}, 16, true, {1, 1}},
                    SizeRow{"zero width without powers of two", {0, 50}, {4096, 4096}, 16, false, {0, 50}},
                    SizeRow{"zero height after clamping", {50, 7}, {4096, 0}, 16, false, {50, 0}},
                    SizeRow{"already powers of two", {256, 64}, {4096, 4096}, 16, true, {256, 64}},
                    SizeRow{"one side a power of two", {256, 100}, {4096, 4096}, 16, true, {256, 64}},
                    SizeRow{"tall at the limit", {2, 33}, {4096, 4096}, 16, false, {2, 33}},
                    // 512 x 8 is cut to 80 x 8 by the aspect 10, which rounds down to 64 x 8.
                    SizeRow{"powers again after the cut", {512, 8}, {4096, 4096}, 10, true, {64, 8}}),
    TrevTest::RowName());

} // namespace
