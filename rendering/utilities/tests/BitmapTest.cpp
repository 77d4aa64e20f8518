/*
 * Pins down how Bitmap lays out its pixels and what a move leaves behind. Pixels are addressed by
 * row, then column, and stored as four bytes each without gaps between rows.
 */
#include "rendering/utilities/Bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

using TrevSDK::Rendering::Bitmap;
using TrevSDK::Rendering::Size;

namespace
{

TEST(BitmapTest, DefaultHoldsNothing)
{
    Bitmap const bitmap;
    EXPECT_TRUE(bitmap.empty());
    EXPECT_EQ(bitmap.GetSize(), (Size{0, 0}));
    // One zero side is enough to make a bitmap empty.
    EXPECT_TRUE(Bitmap(Size{0, 5}).empty());
}

TEST(BitmapTest, SizedBitmapStartsZeroAndAddressesRowsTopFirst)
{
    Bitmap bitmap(Size{3, 2});
    ASSERT_FALSE(bitmap.empty());
    for (int i = 0; i < 3 * 2 * 4; ++i)
        EXPECT_EQ(bitmap.GetPixels()[i], 0);
    // The right-hand pixel is written before its left neighbour, so a write of more than four
    // bytes at column 1 would damage column 2 and be noticed.
    bitmap.SetPixel(0, 2, {50, 60, 70, 80});
    bitmap.SetPixel(0, 1, {1, 2, 3, 4});
    EXPECT_EQ(bitmap.GetPixel(0, 2), (std::array<unsigned char, 4>{50, 60, 70, 80}))
        << "the next pixel is left alone";
    bitmap.SetPixel(1, 2, {10, 20, 30, 40});
    EXPECT_EQ(bitmap.GetPixel(1, 2), (std::array<unsigned char, 4>{10, 20, 30, 40}));
    // Row 1, column 2 of a 3-wide image starts at byte (1 * 3 + 2) * 4.
    EXPECT_EQ(bitmap.GetPixels()[20], 10);
    EXPECT_EQ(bitmap.GetPixels()[23], 40);
    EXPECT_EQ(bitmap.GetPixel(0, 0), (std::array<unsigned char, 4>{0, 0, 0, 0}));
}

TEST(BitmapTest, MoveTakesThePixelsAndLeavesTheSize)
{
    Bitmap source(Size{2, 2});
    source.SetPixel(0, 1, {1, 2, 3, 4});
    Bitmap target(std::move(source));
    // Reading the source after the move is intended: it loses its pixels but still reports 2 x 2,
    // so callers have to ask empty() and not the size.
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.GetSize(), (Size{2, 2}));
    EXPECT_EQ(target.GetPixel(0, 1), (std::array<unsigned char, 4>{1, 2, 3, 4}));

    Bitmap other;
    other = std::move(target);
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(other.GetSize(), (Size{2, 2}));
    EXPECT_EQ(other.GetPixel(0, 1)[3], 4);

    // Moved into a bitmap that holds pixels: the source is left without any.
    Bitmap filled(Size{1, 1});
    filled = std::move(other);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(filled.GetPixel(0, 1)[3], 4);
}

} // namespace
