/*
 * Checks that images are compared as pictures, whatever their byte order, row order or row pitch,
 * and that unusable descriptions are refused. PaintPicture draws the same picture into images of
 * different formats; the tests then change single bytes or description fields and look at IsEqual,
 * which wants exact channels, and IsVerySimilar, which allows a step of one. The last test covers
 * the factories that describe existing memory.
 */
#include "rendering/utilities/ImageDescription.h"

#include "ImageTestImages.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace TrevSDK::Rendering;
using TrevRenderingTest::TestImage;

namespace
{

using LayoutOf = std::tuple<PixelFormats, std::uint32_t, std::uint32_t>;

// A description's pixel format, row pitch and row order.
LayoutOf Layout(ImageFormatDescription const& d)
{
    return {d.format, d.rowPitch, d.rowOrder};
}

// Builds the same tuple as Layout, so one EXPECT_EQ covers the three fields.
LayoutOf Expected(PixelFormats format, std::uint32_t rowPitch, std::uint32_t rowOrder)
{
    return {format, rowPitch, rowOrder};
}

// The same colours in B8G8R8A8 and R8G8B8A8.
void Paint(TestImage& image, std::uint32_t x, std::uint32_t y, unsigned char r, unsigned char g, unsigned char b,
           unsigned char a)
{
    unsigned char* p = image.Pixel(x, y);
    switch (image.format.format)
    {
    case PixelFormats::R8G8B8A8:
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        break;
    // Pixels are three bytes apart here, so writing alpha as well would run into the next pixel.
    case PixelFormats::B8G8R8:
        p[0] = b, p[1] = g, p[2] = r;
        break;
    // Takes B8G8R8A8 and also B8G8R8X8, whose fourth byte is filled although it does not count as
    // alpha.
    default:
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        break;
    }
}

// The channels depend on the position, so mixed-up rows, columns or channels show as a difference.
// The images painted here are at most 4 x 4, which keeps the values within a byte: red reaches 10
// * 3 + 3 = 33.
void PaintPicture(TestImage& image)
{
    for (std::uint32_t y = 0; y < image.format.size.height; ++y)
    {
        // `y` counts rows of the picture from the top. With a nonzero row order they are stored
        // bottom first: in an image 4 high, picture row 0 goes to stored row 3.
        std::uint32_t const stored = image.format.rowOrder == 0 ? y : image.format.size.height - 1 - y;
        for (std::uint32_t x = 0; x < image.format.size.width; ++x)
            Paint(image, x, stored, static_cast<unsigned char>(10 * x + y), static_cast<unsigned char>(50 + y),
                  static_cast<unsigned char>(200 - x), static_cast<unsigned char>(100 + x + y));
    }
}

TEST(ImageComparisonTest, SameColoursInOtherByteOrdersAreEqual)
{
    TestImage bgra(PixelFormats::B8G8R8A8, 4, 3);
    TestImage rgba(PixelFormats::R8G8B8A8, 4, 3);
    PaintPicture(bgra);
    PaintPicture(rgba);
    EXPECT_TRUE(IsEqual(bgra.ReadOnly(), rgba.ReadOnly()));
    // Alpha at (2, 1) is 100 + 2 + 1 = 103, and flipping its lowest bit makes it 102: too much for
    // IsEqual, but within the single step that IsVerySimilar allows.
    rgba.Pixel(2, 1)[3] ^= 1;
    EXPECT_FALSE(IsEqual(bgra.ReadOnly(), rgba.ReadOnly()));
    EXPECT_TRUE(IsVerySimilar(bgra.ReadOnly(), rgba.ReadOnly()));
}

TEST(ImageComparisonTest, AlphaIsComparedOnlyWhereBothCarryIt)
{
    TestImage bgra(PixelFormats::B8G8R8A8, 3, 2);
    TestImage bgr(PixelFormats::B8G8R8, 3, 2);
    TestImage bgrx(PixelFormats::B8G8R8X8, 3, 2);
    PaintPicture(bgra);
    PaintPicture(bgr);
    PaintPicture(bgrx);
    // The alpha of this pixel now differs from what was painted, yet neither comparison below may
    // notice, as the other image has no alpha.
    bgra.Pixel(0, 0)[3] = 0;
    bgrx.Pixel(1, 1)[3] = 77; // the fourth byte is no alpha
    EXPECT_TRUE(IsEqual(bgra.ReadOnly(), bgr.ReadOnly()));
    EXPECT_TRUE(IsEqual(bgrx.ReadOnly(), bgra.ReadOnly()));
    // Green is present in both formats, so a single step here has to count.
    bgr.Pixel(2, 1)[1] += 1;
    EXPECT_FALSE(IsEqual(bgra.ReadOnly(), bgr.ReadOnly()));
}

TEST(ImageComparisonTest, EachChannelAloneMakesADifference)
{
    TestImage a(PixelFormats::R8G8B8A8, 2, 2);
    PaintPicture(a);
    for (int channel = 0; channel < 4; ++channel)
    {
        TestImage b = a;
        b.Pixel(1, 1)[channel] += 1;
        EXPECT_FALSE(IsEqual(a.ReadOnly(), b.ReadOnly())) << channel;
        // The comparison is also made with the arguments swapped, as the result must not depend on
        // their order.
        EXPECT_FALSE(IsEqual(b.ReadOnly(), a.ReadOnly())) << channel;
    }
}

TEST(ImageComparisonTest, ToleranceIsOneStepPerChannel)
{
    TestImage a(PixelFormats::R8G8B8A8, 2, 2), b(PixelFormats::R8G8B8A8, 2, 2);
    PaintPicture(a);
    PaintPicture(b);
    // Two pixels are off by one, in opposite directions and different channels. They still pass as
    // similar, so deviations are judged one by one and not added up.
    b.Pixel(1, 0)[0] += 1;
    b.Pixel(0, 1)[3] -= 1;
    EXPECT_FALSE(IsEqual(a.ReadOnly(), b.ReadOnly()));
    EXPECT_TRUE(IsVerySimilar(a.ReadOnly(), b.ReadOnly()));
    // Blue goes from 199 to 201, and two steps in a single channel are enough to fail.
    b.Pixel(1, 1)[2] += 2;
    EXPECT_FALSE(IsVerySimilar(a.ReadOnly(), b.ReadOnly()));
}

TEST(ImageComparisonTest, RowOrdersAreMatchedAsPictures)
{
    TestImage top(PixelFormats::R8G8B8A8, 3, 4, 0);
    TestImage bottom(PixelFormats::B8G8R8, 3, 4, 1);
    PaintPicture(top);
    PaintPicture(bottom);
    EXPECT_TRUE(IsEqual(top.ReadOnly(), bottom.ReadOnly()));
    // The same bytes read in one row order only are the picture upside down.
    auto flipped = bottom.ReadOnly();
    // Only the description changes, not the bytes, so the difference has to come from the row
    // order alone.
    flipped.rowOrder = 0;
    EXPECT_FALSE(IsEqual(top.ReadOnly(), flipped));
}

TEST(ImageComparisonTest, PackedAndPaddedRowsAreAddressedByTheirPitch)
{
    TestImage packed(PixelFormats::B8G8R8, 3, 3);      // rows 9 bytes apart
    TestImage padded(PixelFormats::B8G8R8, 3, 3, 0, 12); // rows 12 bytes apart, 3 bytes of padding
    PaintPicture(packed);
    PaintPicture(padded);
    for (std::uint32_t y = 0; y < 3; ++y)
        padded.bytes[y * 12 + 9] = 0xEE; // padding is never read
    EXPECT_TRUE(IsEqual(packed.ReadOnly(), padded.ReadOnly()));
    // 3 pixels of 3 bytes make 9, the smallest pitch that still holds a row, and it has to be
    // accepted.
    TestImage exact(PixelFormats::B8G8R8, 3, 3, 0, 9); // a pitch of exactly one row
    PaintPicture(exact);
    EXPECT_TRUE(IsEqual(exact.ReadOnly(), packed.ReadOnly()));
}

TEST(ImageComparisonTest, RefusedDescriptionsNeverCompareEqual)
{
    TestImage depth(PixelFormats::D24S8, 2, 2);
    // A depth format is refused even when compared with itself, so identical descriptions must not
    // be taken as equal before the format is checked.
    EXPECT_FALSE(IsEqual(depth.ReadOnly(), depth.ReadOnly()));
    TestImage black(PixelFormats::R8G8B8A8, 2, 2); // the same zero bytes as the depth image
    EXPECT_FALSE(IsEqual(black.ReadOnly(), depth.ReadOnly()));
    EXPECT_FALSE(IsVerySimilar(black.ReadOnly(), depth.ReadOnly()));
    TestImage a(PixelFormats::R8G8B8A8, 2, 2), wider(PixelFormats::R8G8B8A8, 3, 2), taller(PixelFormats::R8G8B8A8, 2, 3);
    EXPECT_FALSE(IsEqual(a.ReadOnly(), wider.ReadOnly()));
    EXPECT_FALSE(IsEqual(a.ReadOnly(), taller.ReadOnly()));
    // A pitch below one row would walk rows into each other.
    auto shortPitch = a.ReadOnly();
    // A row of 2 pixels needs 2 * 4 = 8 bytes, so a pitch of 4 is refused, although both
    // descriptions refer to the same image.
    shortPitch.rowPitch = 4;
    EXPECT_FALSE(IsEqual(shortPitch, a.ReadOnly()));
    // Null data is refused when there are pixels to read; the picture without rows further down
    // also has null data and is accepted, because nothing is read from it.
    EXPECT_FALSE(IsEqual(ReadOnlyImageDescription({{2, 2}, PixelFormats::R8G8B8A8, 0, 0}, nullptr), a.ReadOnly()));
    // Empty pictures of equal sizes are equal.
    TestImage empty(PixelFormats::B8G8R8, 0, 5), empty2(PixelFormats::R8G8B8A8, 0, 5);
    EXPECT_TRUE(IsEqual(empty.ReadOnly(), empty2.ReadOnly()));
    ReadOnlyImageDescription const noRows({{5, 0}, PixelFormats::R8G8B8A8, 0, 0}, nullptr);
    EXPECT_TRUE(IsEqual(noRows, noRows));
}

// The factories copy nothing: `data` has to be the caller's own pointer. Plain pixel arrays are
// described with row order 1 and a Bitmap with 0, so passing a bitmap's pixels as an array would
// turn the picture over. The pitches are those of packed rows: 3 * 4 = 12, 3 * 3 = 9 and 5 * 4 =
// 20.
TEST(ImageDescriptionTest, FactoriesDescribeTheirMemory)
{
    std::vector<PixelRGBA> rgba(6);
    auto const d = CreateImageDescription(rgba.data(), Size{3, 2});
    EXPECT_EQ(Layout(d), Expected(PixelFormats::R8G8B8A8, 12, 1));
    EXPECT_EQ(d.data, rgba.data());
    auto const readOnly = CreateImageDescription(static_cast<PixelRGBA const*>(rgba.data()), Size{3, 2});
    EXPECT_EQ(Layout(readOnly), Expected(PixelFormats::R8G8B8A8, 12, 1));
    EXPECT_EQ(readOnly.data, rgba.data());
    std::vector<PixelBGR> const bgr(6);
    auto const r = CreateImageDescription(bgr.data(), Size{3, 2});
    EXPECT_EQ(Layout(r), Expected(PixelFormats::B8G8R8, 9, 1));
    std::vector<PixelBGR> writableBgr(6);
    auto const w = CreateImageDescription(writableBgr.data(), Size{3, 2});
    EXPECT_EQ(Layout(w), Expected(PixelFormats::B8G8R8, 9, 1));
    EXPECT_EQ(w.data, writableBgr.data());
    Bitmap bitmap(Size{5, 4});
    auto const b = CreateImageDescription(bitmap);
    EXPECT_EQ(b.size, (Size{5, 4}));
    EXPECT_EQ(Layout(b), Expected(PixelFormats::R8G8B8A8, 20, 0));
    EXPECT_EQ(b.data, bitmap.GetPixels());
    // The const reference selects the overload for read-only bitmaps, which has to describe the
    // same memory in the same way.
    Bitmap const& constBitmap = bitmap;
    auto const c = CreateImageDescription(constBitmap);
    EXPECT_EQ(c.data, bitmap.GetPixels());
    EXPECT_EQ(Layout(c), Expected(PixelFormats::R8G8B8A8, 20, 0));
}

} // namespace
