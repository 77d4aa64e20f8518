/*
 * Pins down the format tables and the row arithmetic behind pixel transfers, with numbered cases
 * and their expected results. The format manager is built from two flags for the available
 * extensions, and the GL names serve as constants only, so these tests need no GL context. The
 * transfer tests cover the alignment of a row and the choice between a direct read and an
 * intermediate copy.
 */
#include "rendering/ogl2/ImageFormatManager.h"
#include "rendering/ogl2/PixelTransfer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace
{

using TrevSDK::Rendering::ImageFormatDescription;
using TrevSDK::Rendering::PixelFormats;
using TrevSDK::Rendering::Size;
using namespace TrevSDK::Rendering::Ogl2;

// Lets the cases give formats as plain numbers, so loops can run over them and a value such as 12,
// which gets the fallback results below, can be passed.
PixelFormats F(unsigned value)
{
    return static_cast<PixelFormats>(value);
}

TEST(ImageFormatManagerTest, SupportFollowsTheExtensions)
{
    // Format 4 needs the float flag and format 5 needs both flags; 0 to 3 need neither. Formats 6
    // to 9 are refused as internal formats whatever the flags are.
    struct Case { bool rg, floats; bool supported[10]; };
    Case const cases[] = {
        {true, true, {true, true, true, true, true, true, false, false, false, false}},
        {false, true, {true, true, true, true, true, false, false, false, false, false}},
        {true, false, {true, true, true, true, false, false, false, false, false, false}},
    };
    for (Case const& c : cases)
    {
        ImageFormatManager const formats(c.rg, c.floats);
        for (unsigned f = 0; f < 10; ++f)
            EXPECT_EQ(formats.SupportsInternalFormat(F(f)), c.supported[f]) << f << " rg " << c.rg;
        EXPECT_FALSE(formats.SupportsInternalFormat(F(12)));
    }
}

TEST(ImageFormatManagerTest, GlFormatsByTheTable)
{
    ImageFormatManager const formats(true, true);
    struct Case { unsigned format; GLenum internal, pixel, type; };
    Case const cases[] = {
        {0, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE},      {1, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {2, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},    {3, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {4, GL_RGBA16F, GL_RGBA, GL_FLOAT},          {5, GL_RG32F, GL_RG, GL_FLOAT},
        {7, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},    {12, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(formats.GetInternalFormat(F(c.format)), c.internal) << c.format;
        EXPECT_EQ(formats.GetFormat(F(c.format)), c.pixel) << c.format;
        EXPECT_EQ(formats.GetType(F(c.format)), c.type) << c.format;
    }
    // Depth formats have a lookup of their own: 7 is GL_RGBA8 in the colour table above but
    // GL_DEPTH24_STENCIL8 here. Numbers without a depth entry, such as 2 and 12, fall back to 16
    // bits.
    struct Depth { unsigned format; GLenum internal; };
    for (Depth d : {Depth{6, GL_DEPTH_COMPONENT32}, Depth{7, GL_DEPTH24_STENCIL8}, Depth{8, GL_DEPTH_COMPONENT24},
                    Depth{9, GL_DEPTH_COMPONENT16}, Depth{2, GL_DEPTH_COMPONENT16}, Depth{12, GL_DEPTH_COMPONENT16}})
        EXPECT_EQ(GetDepthInternalFormat(F(d.format)), d.internal) << d.format;
}

TEST(PixelTransferTest, AlignmentsAndReadPaths)
{
    struct Case
    {
        Size size;
        unsigned format;
        std::uint32_t pitch;
        std::uint32_t rowOrder;
        unsigned resource;
        int alignment;
        bool copy;
    };
    // The alignment is the largest of 8, 4, 2 and 1 that divides the row's length in bytes, where
    // a pitch of 0 means a packed row: 3 pixels of 3 bytes give 9 and so 1, a pitch of 20 gives 4,
    // a pitch of 18 gives 2. In the two direct cases the formats agree, the row order is 1 and the
    // pitch leaves room for one more pixel: 20 - 16 = 4 and 18 - 15 = 3 bytes.
    Case const cases[] = {
        {{3, 2}, 0, 0, 1, 0, 1, true},   // 9 row bytes
        {{3, 2}, 1, 0, 1, 1, 4, true},   // 12 row bytes, packed: always the copy
        {{2, 1}, 1, 0, 1, 1, 8, true},
        {{4, 1}, 2, 16, 1, 2, 8, true},  // pitch exactly one row
        {{4, 1}, 2, 20, 1, 2, 4, false}, // one pixel more: direct
        {{4, 1}, 2, 20, 0, 2, 4, true},  // top row first
        {{4, 1}, 2, 20, 1, 1, 4, true},  // another format
        {{5, 1}, 0, 18, 1, 0, 2, false},
        {{4, 1}, 2, 19, 1, 2, 1, true},  // spare bytes less than a pixel
    };
    for (Case const& c : cases)
    {
        ImageFormatDescription d;
        d.size = c.size;
        d.format = F(c.format);
        d.rowPitch = c.pitch;
        d.rowOrder = c.rowOrder;
        EXPECT_EQ(GetAlignment(d), c.alignment) << c.size.width << "x" << c.size.height << " f" << c.format;
        EXPECT_EQ(NeedsIntermediateCopy(F(c.resource), d), c.copy)
            << c.size.width << " f" << c.format << " pitch " << c.pitch;
    }
    std::uint32_t const bytes[] = {3, 4, 4, 4, 8, 8, 4, 4, 4, 2, 0};
    for (unsigned f = 0; f < 11; ++f)
        EXPECT_EQ(GetBytesPerPixel(F(f)), bytes[f]);
}

} // namespace
