/*
 * Checks the bitmap's size handling, alpha pass, generated pictures and copy behaviour through its
 * public interface. Cases that differ only in data are parameterised: a small struct holds input
 * and expected word, and a fixture class without members ties it to the test body. Each parameter
 * set builds a new bitmap, so the cases do not depend on one another.
 */
#include "common/imagebitmap/ImageBitmap.h"

#include <gtest/gtest.h>

#include <stdexcept>

using TrevSDK::Common::ImageBitmap;

TEST(ImageBitmap, NewBitmapIsEmpty)
{
    ImageBitmap bitmap;
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 0u);
    EXPECT_EQ(bitmap.GetHeight(), 0u);
    EXPECT_FLOAT_EQ(bitmap.GetAspect(), 1.0f);
}

TEST(ImageBitmap, CreateSetsSizeAndKeepsContentWhenUnchanged)
{
    ImageBitmap bitmap;
    bitmap.Create(4, 2);
    ASSERT_NE(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetWidth() * bitmap.GetHeight(), 8u);
    EXPECT_FLOAT_EQ(bitmap.GetAspect(), 2.0f);
    // Each value encodes its position, so (3, 1) holds 3 + 10 = 13 and a mix-up of rows and
    // columns would show.
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x)
            bitmap.SetPixel(x, y, x + 10 * y);
    std::uint64_t const* before = bitmap.GetPixels();
    bitmap.Create(4, 2);
    EXPECT_EQ(bitmap.GetPixels(), before);
    EXPECT_EQ(bitmap.GetPixel(3, 1), 13u);
    // The pixel count stays 8, but width and height are compared separately, so this counts as a
    // new size and the aspect becomes 2 / 4.
    bitmap.Create(2, 4);
    EXPECT_FLOAT_EQ(bitmap.GetAspect(), 0.5f);
}

TEST(ImageBitmap, CreateRefusesSizesThatOverflow)
{
    ImageBitmap bitmap;
    bitmap.Create(2, 2);
    // The product would be 2^80 pixels. The old width must survive, because the size check throws
    // before any field is written.
    EXPECT_THROW(bitmap.Create(1ul << 40, 1ul << 40), std::length_error);
    EXPECT_EQ(bitmap.GetWidth(), 2u);
}

struct AlphaCase
{
    std::uint64_t pixel;
    unsigned long alpha;
    std::uint64_t expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter in its messages.
void PrintTo(AlphaCase const& c, std::ostream* os)
{
    *os << std::hex << "pixel 0x" << c.pixel << " alpha 0x" << c.alpha;
}

class ImageBitmapAlpha : public testing::TestWithParam<AlphaCase>
{
};

TEST_P(ImageBitmapAlpha, OrsTheLowByteIntoBits24To31)
{
    ImageBitmap bitmap;
    bitmap.Create(3, 1);
    // Three pixels with the same value show that the pass reaches the whole row and not just the
    // first word.
    for (unsigned x = 0; x < 3; ++x)
        bitmap.SetPixel(x, 0, GetParam().pixel);
    bitmap.SetAlphaForAllPixels(GetParam().alpha);
    for (unsigned x = 0; x < 3; ++x)
        EXPECT_EQ(bitmap.GetPixel(x, 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageBitmapAlpha,
                         testing::Values(AlphaCase{0x00123456, 255, 0xFF123456},     // opaque
                                         AlphaCase{0x10123456, 0x01, 0x11123456},    // bits stay set
                                         AlphaCase{0x00123456, 0x1FF, 0xFF123456})); // only low byte

struct PixelCase
{
    unsigned x;
    unsigned y;
    std::uint64_t expected;
};

void PrintTo(PixelCase const& c, std::ostream* os)
{
    *os << "(" << c.x << ", " << c.y << ")";
}

class ImageBitmapTestPattern : public testing::TestWithParam<PixelCase>
{
};

TEST_P(ImageBitmapTestPattern, Pixel)
{
    ImageBitmap bitmap;
    bitmap.FillTestBitmap();
    ASSERT_EQ(bitmap.GetWidth(), 128u);
    ASSERT_EQ(bitmap.GetHeight(), 128u);
    EXPECT_FLOAT_EQ(bitmap.GetAspect(), 1.0f);
    EXPECT_EQ(bitmap.GetPixel(GetParam().x, GetParam().y), GetParam().expected);
}

// The values cover both stripes and alpha. At (4, 0) the cell sum is 1, giving green, and the
// alpha is 4 * 256 / 127, truncated to 8. At (4, 4) the sum is 2, giving the third colour. Columns
// 126 and 127 lie in the same cell and differ only in alpha, which wraps from 0xFD to 0.
INSTANTIATE_TEST_SUITE_P(Cases, ImageBitmapTestPattern,
                         testing::Values(PixelCase{0, 0, 0x000000FF}, PixelCase{4, 0, 0x0800FF00},
                                         PixelCase{126, 0, 0xFD00FF00}, PixelCase{127, 0, 0x0000FF00},
                                         PixelCase{0, 4, 0x0000FF00}, PixelCase{4, 4, 0x08FF0000}));

class ImageBitmapGrid : public testing::TestWithParam<PixelCase>
{
};

TEST_P(ImageBitmapGrid, Pixel)
{
    ImageBitmap bitmap;
    bitmap.CreateGridBitmap(2, 2, 5);
    ASSERT_EQ(bitmap.GetWidth(), 5u);
    EXPECT_FLOAT_EQ(bitmap.GetAspect(), 1.0f);
    EXPECT_EQ(bitmap.GetPixel(GetParam().x, GetParam().y), GetParam().expected);
}

// Besides the corner, one pixel each from the first row and first column is checked at index 3,
// where the border colour must win over the grey of the cell.
INSTANTIATE_TEST_SUITE_P(Cases, ImageBitmapGrid,
                         testing::Values(PixelCase{0, 0, 0xF00000FF}, PixelCase{1, 1, 0xF0818181},
                                         PixelCase{2, 1, 0xF0F0F0F0}, PixelCase{3, 0, 0xF0FF0000},
                                         PixelCase{0, 3, 0xF0FFFF00}, PixelCase{2, 2, 0xF0818181}));

TEST(ImageBitmap, GridCellsTakeTheirWidthAcrossAndTheirHeightDown)
{
    ImageBitmap bitmap;
    // Unequal cell sides are needed here: with square cells, swapping width and height would go
    // unnoticed.
    bitmap.CreateGridBitmap(3, 1, 6);
    EXPECT_EQ(bitmap.GetPixel(2, 1), 0xF0F0F0F0u); // column cell 0, row cell 1
    EXPECT_EQ(bitmap.GetPixel(1, 2), 0xF0818181u); // column cell 0, row cell 2
    EXPECT_EQ(bitmap.GetPixel(4, 2), 0xF0F0F0F0u); // column cell 1, row cell 2
    EXPECT_EQ(bitmap.GetPixel(5, 1), 0xF0818181u); // column cell 1, row cell 1
}

TEST(ImageBitmap, GridOfSizeOnePaintsTheCornerOnly)
{
    ImageBitmap bitmap;
    // A 1 x 1 bitmap has no further row or column, so painting stops after the corner.
    bitmap.CreateGridBitmap(1, 1, 1);
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xF00000FFu);
}

TEST(ImageBitmap, GridRefusesZeroSizes)
{
    ImageBitmap bitmap;
    EXPECT_THROW(bitmap.CreateGridBitmap(0, 1, 4), std::invalid_argument);
    EXPECT_THROW(bitmap.CreateGridBitmap(1, 0, 4), std::invalid_argument);
    EXPECT_THROW(bitmap.CreateGridBitmap(1, 1, 0), std::invalid_argument);
}

TEST(ImageBitmap, CopiesAreDeepAndSwapExchangesEverything)
{
    ImageBitmap empty;
    ImageBitmap emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetPixels(), nullptr);

    ImageBitmap a;
    a.Create(4, 2);
    a.SetPixel(1, 1, 42);
    ImageBitmap b(a);
    EXPECT_NE(b.GetPixels(), a.GetPixels());
    EXPECT_EQ(b.GetPixel(1, 1), 42u);
    b.SetPixel(1, 1, 7);
    EXPECT_EQ(a.GetPixel(1, 1), 42u);

    ImageBitmap c;
    // Starting from another size makes the assignment replace an existing array rather than fill
    // an empty bitmap.
    c.Create(1, 3);
    c = a;
    EXPECT_EQ(c.GetWidth(), 4u);
    EXPECT_EQ(c.GetPixel(1, 1), 42u);
    c = empty;
    EXPECT_EQ(c.GetPixels(), nullptr);

    // The unqualified call reaches the free function through argument-dependent lookup. As c was
    // emptied just before, a must end up with size 0 x 0 and aspect 1.0.
    swap(a, c);
    EXPECT_EQ(c.GetWidth(), 4u);
    EXPECT_EQ(c.GetHeight(), 2u);
    EXPECT_FLOAT_EQ(c.GetAspect(), 2.0f);
    EXPECT_EQ(a.GetWidth(), 0u);
    EXPECT_EQ(a.GetHeight(), 0u);
    EXPECT_FLOAT_EQ(a.GetAspect(), 1.0f);
}
