/*
 * Runs the image manager against a real GL context and compares what it reports with what GL
 * itself holds. The fixture makes the context first and the manager second; the tests then create
 * images through it, clear, copy or destroy them, and read the result back through the manager or
 * with glReadPixels. Several calls leave a framebuffer bound, which the tests use for their reads,
 * so they bind framebuffer 0 again when done. GL keeps an error until it is asked for, so one
 * glGetError at the end of a test covers the calls before it.
 */
#include "rendering/ogl2/ImageResourceManager.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{

using TrevSDK::Rendering::ImageDescription;
using TrevSDK::Rendering::ImageResourceId;
using TrevSDK::Rendering::PixelFormats;
using TrevSDK::Rendering::RenderTargetConfiguration;
using TrevSDK::Rendering::RenderTargetResourceDescription;
using TrevSDK::Rendering::Size;
using TrevSDK::Rendering::TextureResourceDescription;
using namespace TrevSDK::Rendering::Ogl2;

// The context must be current before the manager is made, and where there is none the tests are
// skipped: a skip in SetUp keeps the test body from running, so no test meets the null _images.
class ImageResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        _images = std::make_unique<ImageResourceManager>();
    }

    // Makes a colour or a depth-stencil buffer, depending on the format. The defaults give a
    // single-sampled 4 x 4 image, the same size as Texture gives, so that the two can be copied
    // into each other.
    ImageResourceId Target(PixelFormats format, std::uint32_t samples = 1, Size size = Size{4, 4})
    {
        RenderTargetResourceDescription description;
        description.size = size;
        description.format = format;
        description.multiSampling = samples;
        return _images->CreateRenderTargetResource(description);
    }

    ImageResourceId Texture(Size size = Size{4, 4})
    {
        TextureResourceDescription description;
        description.size = size;
        return _images->CreateTextureResource(description);
    }

    // Reads the whole image back as four bytes per pixel and picks one. Row order 1 puts the
    // bottom row first, so y counts upwards as in GL: (2, 2) of a 4 x 4 image starts at byte (2 *
    // 4 + 2) * 4 = 40. The buffer starts as zeros, so a read that writes nothing gives {0, 0, 0,
    // 0}, which matches none of the expected opaque colours.
    std::array<unsigned char, 4> Pixel(ImageResourceId id, unsigned x, unsigned y)
    {
        Size const size = _images->GetResourceDescription(id).size;
        std::vector<unsigned char> pixels(size.width * size.height * 4);
        ImageDescription target;
        target.size = size;
        target.format = PixelFormats::R8G8B8A8;
        target.rowOrder = 1;
        target.data = pixels.data();
        _images->ExtractImageData(id, target);
        unsigned char const* p = pixels.data() + (y * size.width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Declared before _images so that it is destroyed after it: the manager goes while the context
    // is still current.
    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
    std::unique_ptr<ImageResourceManager> _images;
};

TEST_F(ImageResourceManagerTest, DepthFormatsMakeDepthStencilBuffers)
{
    ASSERT_TRUE(ImageResourceManager::IsSupported());
    EXPECT_GE(_images->GetMaximumNumberOfSimultaneousRenderTargets(), 4u);
    ImageResourceId const multi = Target(PixelFormats::D24S8, 4);
    ASSERT_TRUE(multi.IsValid());
    // Depth-stencil ids are of kind 3, which puts their index in the range 0x30000000 to
    // 0x3FFFFFFF.
    EXPECT_GE(multi.index, 0x30000000u);
    EXPECT_LE(multi.index, 0x3FFFFFFFu);
    EXPECT_EQ(_images->GetResourceDescription(multi).format, PixelFormats::D24S8);
    EXPECT_EQ(_images->GetResourceDescription(multi).multiSampling, 4u);
    ImageResourceId const single = Target(PixelFormats::D24S8, 1);
    // Starts at -1 so that a query that writes nothing cannot pass for 0. One sample in the
    // description has to become a GL buffer with 0 samples, while the description goes on saying
    // 1.
    GLint samples = -1;
    glBindRenderbuffer(GL_RENDERBUFFER, _images->GetOglId(single));
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(_images->GetResourceDescription(single).multiSampling, 1u);
    EXPECT_EQ(_images->GetOglId(ImageResourceId::Invalid()), 0u);
    // Taken before the destruction, since the test needs the GL name afterwards to ask whether the
    // object is gone.
    GLuint const name = _images->GetOglId(single);
    ASSERT_TRUE(glIsRenderbuffer(name));
    _images->DestroyImageResource(single);
    EXPECT_FALSE(glIsRenderbuffer(name));
    // The buffer was made as D24S8, so D16 shows that the stale id gets default data and not what
    // the slot held before.
    EXPECT_EQ(_images->GetDepthStencils().GetData(single).format, PixelFormats::D16);
    EXPECT_EQ(_images->GetResourceDescription(ImageResourceId::Invalid()).size, (Size{256, 256}));
    // A destroyed buffer of either kind describes itself as the default 256 x 256.
    EXPECT_EQ(_images->GetResourceDescription(single).size, (Size{256, 256}));
    ImageResourceId const colour = Target(PixelFormats::B8G8R8A8);
    _images->DestroyImageResource(colour);
    EXPECT_EQ(_images->GetResourceDescription(colour).size, (Size{256, 256}));
}

TEST_F(ImageResourceManagerTest, IdsOfOneSlotInDifferentTablesStayApart)
{
    // The first texture, render buffer and depth-stencil buffer share slot 0 and generation 0.
    ImageResourceId const colour = Target(PixelFormats::B8G8R8A8);
    ImageResourceId const depth = Target(PixelFormats::D16);
    ImageResourceId const texture = Texture();
    // GetIndex leaves out the kind bits, so the two ids agree here although their full indices
    // differ.
    ASSERT_EQ(colour.GetIndex(), texture.GetIndex());
    GLuint const textureName = _images->GetTextures().GetData(texture).texture;
    EXPECT_EQ(_images->GetOglId(texture), textureName);
    // Render buffer slot 0 is live with the same generation, so a lookup by slot and generation
    // alone would find the colour buffer. The kind has to be compared as well for a texture id to
    // give 0 here.
    EXPECT_EQ(_images->GetRenderBuffers().GetData(texture).renderBuffer, 0u);
    EXPECT_EQ(_images->GetDepthStencils().GetData(colour).renderBuffer, 0u);
    EXPECT_EQ(_images->GetOglId(depth), _images->GetDepthStencils().GetData(depth).renderBuffer);
    // Destroying the texture leaves the render buffer of the same slot alone.
    _images->GetRenderBuffers().DestroyImageResource(texture);
    EXPECT_NE(_images->GetRenderBuffers().GetData(colour).renderBuffer, 0u);
}

TEST_F(ImageResourceManagerTest, FramebuffersAreCachedUntilAnImageGoes)
{
    ImageResourceId const colour = Target(PixelFormats::B8G8R8A8);
    ImageResourceId const depth = Target(PixelFormats::D24S8);
    RenderTargetConfiguration configuration;
    configuration.colorTargets[0] = colour;
    configuration.depthStencilTarget = depth;
    auto const first = _images->GetFBO(configuration);
    ASSERT_NE(first.framebuffer, 0u);
    EXPECT_EQ(first.width, 4u);
    EXPECT_EQ(_images->GetFBO(configuration).framebuffer, first.framebuffer);
    EXPECT_EQ(_images->GetFramebuffers().GetCount(), 1u);
    // Destroying one attachment is enough to drop the cached framebuffer, even though the colour
    // buffer in it lives on.
    _images->DestroyImageResource(depth);
    EXPECT_EQ(_images->GetFramebuffers().GetCount(), 0u);
    EXPECT_FALSE(glIsFramebuffer(first.framebuffer));

    // A render buffer in slot 2 only draws to attachment 2.
    RenderTargetConfiguration third;
    // Slots 0 and 1 stay empty on purpose: a target keeps its slot number and is not moved down to
    // the first free attachment, so the unused draw buffers read GL_NONE.
    third.colorTargets[2] = colour;
    auto const slot2 = _images->GetFBO(third);
    ASSERT_NE(slot2.framebuffer, 0u);
    glBindFramebuffer(GL_FRAMEBUFFER, slot2.framebuffer);
    std::array<GLint, 4> drawBuffers{};
    for (int i = 0; i < 4; ++i)
        glGetIntegerv(GL_DRAW_BUFFER0 + i, &drawBuffers[static_cast<std::size_t>(i)]);
    EXPECT_EQ(drawBuffers, (std::array<GLint, 4>{GL_NONE, GL_NONE, GL_COLOR_ATTACHMENT2, GL_NONE}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // No images at all: the default framebuffer, never cached.
    EXPECT_EQ(_images->GetFBO(RenderTargetConfiguration()).framebuffer, 0u);
    // The one entry is the framebuffer for slot 2; the request without images added none.
    EXPECT_EQ(_images->GetFramebuffers().GetCount(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageResourceManagerTest, ClearsAndCopies)
{
    ImageResourceId const multi = Target(PixelFormats::B8G8R8A8, 4);
    ImageResourceId const texture = Texture();
    _images->Clear(multi, 0.0f, 1.0f, 0.0f, 1.0f);
    _images->Copy(multi, texture); // resolves the samples into the texture
    EXPECT_EQ(Pixel(texture, 2, 2), (std::array<unsigned char, 4>{0, 255, 0, 255}));
    // A texture of another size is not written.
    ImageResourceId const other = Texture(Size{2, 2});
    _images->Clear(other, 0.0f, 0.0f, 1.0f, 1.0f);
    _images->Copy(multi, other);
    EXPECT_EQ(Pixel(other, 1, 1), (std::array<unsigned char, 4>{0, 0, 255, 255}));

    // Depth-stencil buffers copy only between equal formats and sizes.
    ImageResourceId const d16 = Target(PixelFormats::D16);
    ImageResourceId const d24s8 = Target(PixelFormats::D24S8);
    ImageResourceId const d24s8b = Target(PixelFormats::D24S8);
    // The two buffers of equal format get different contents, 0.25 with 7 and 1.0 with 0, so the
    // values read further down can only have come through the copy.
    _images->Clear(ImageResourceId::Invalid(), d24s8, 0.25f, std::uint8_t{7});
    _images->Clear(ImageResourceId::Invalid(), d24s8b, 1.0f, std::uint8_t{0});
    // GL raises GL_INVALID_OPERATION for a depth blit between different formats, so this copy must
    // be left out. The next copy overwrites the same buffer, which leaves the error check at the
    // end of the test to notice a blit made here.
    _images->Copy(d16, d24s8b);
    _images->Copy(d24s8, d24s8b);
    // CreateFBO leaves the new framebuffer bound, which the glReadPixels calls below rely on. It
    // belongs to the caller, who unbinds and deletes it.
    GLuint framebuffer = _images->CreateFBO([&] {
        RenderTargetConfiguration c;
        c.colorTargets[0] = texture;
        c.depthStencilTarget = d24s8b;
        return c;
    }());
    ASSERT_NE(framebuffer, 0u);
    float depth = 0;
    GLint stencil = 0;
    glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glReadPixels(1, 1, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    // A 24-bit depth value cannot hold 0.25 exactly: 0.25 * 16777215 is 4194303.75 and is stored
    // as a whole number, so the comparison needs a tolerance.
    EXPECT_NEAR(depth, 0.25f, 1e-5);
    EXPECT_EQ(stencil, 7);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);

    // A colour render buffer is attached to the frame-buffer object as well as a texture is.
    ImageResourceId const buffer = Target(PixelFormats::B8G8R8A8);
    _images->Clear(buffer, 0.0f, 1.0f, 0.0f, 1.0f);
    GLuint withBuffer = _images->CreateFBO([&] {
        RenderTargetConfiguration c;
        c.colorTargets[0] = buffer;
        return c;
    }());
    ASSERT_NE(withBuffer, 0u);
    std::array<unsigned char, 4> read{};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, (std::array<unsigned char, 4>{0, 255, 0, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &withBuffer);

    // Each target at its own attachment and draw buffer: the render buffer in slot 0, the texture in slot 1.
    GLuint const both = _images->CreateFBO([&] {
        RenderTargetConfiguration c;
        c.colorTargets[0] = buffer;
        c.colorTargets[1] = texture;
        return c;
    }());
    ASSERT_NE(both, 0u);
    // Asks GL which object sits at an attachment point of the framebuffer bound at the time, so it
    // must run before framebuffer 0 is bound again.
    auto const attached = [](GLenum point) {
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &name);
        return static_cast<GLuint>(name);
    };
    EXPECT_EQ(attached(GL_COLOR_ATTACHMENT0), _images->GetOglId(buffer));
    EXPECT_EQ(attached(GL_COLOR_ATTACHMENT1), _images->GetOglId(texture));
    // Goes one slot past the two targets: slots 0 and 1 draw to their own attachments, and slot 2
    // must be GL_NONE.
    for (GLenum slot = 0; slot < 3; ++slot)
    {
        GLint drawn = 0;
        glGetIntegerv(GL_DRAW_BUFFER0 + slot, &drawn);
        EXPECT_EQ(drawn, slot < 2 ? static_cast<GLint>(GL_COLOR_ATTACHMENT0 + slot) : GL_NONE) << slot;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &both);

    // Lock of a render buffer gives the empty description.
    ImageDescription const locked = _images->Lock(multi);
    EXPECT_EQ(locked.data, nullptr);
    // The buffer itself is B8G8R8A8, so this format is that of the empty description. The Unlock
    // that follows such a Lock must raise no GL error.
    EXPECT_EQ(locked.format, PixelFormats::R8G8B8A8);
    _images->Unlock(multi);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageResourceManagerTest, TheGeneralClearClearsOnlyTheChosenPartsAndStaysBound)
{
    ImageResourceId const colour = Target(PixelFormats::B8G8R8A8);
    ImageResourceId const depthStencil = Target(PixelFormats::D24S8);
    RenderTargetConfiguration configuration;
    configuration.colorTargets[0] = colour;
    configuration.depthStencilTarget = depthStencil;
    using Rgba = std::array<unsigned char, 4>;
    Rgba const red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // The flags choose what the second clear may touch; a part left out must keep the value from
    // the first.
    struct Case
    {
        char const* what;
        bool colour, depth, stencil;
    } const cases[] = {{"colour", true, false, false},  {"depth", false, true, false},
                       {"stencil", false, false, true}, {"depth and stencil", false, true, true},
                       {"all", true, true, true},       {"nothing", false, false, false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share their images, so each one first sets all parts to known values: red,
        // 0.25 and 7. The second clear uses blue, 1.0 and 3, which differ in every part, so a part
        // cleared or kept by mistake shows.
        _images->Clear(colour, depthStencil, true, 1.0f, 0.0f, 0.0f, 1.0f, true, 0.25f, true,
                       std::uint8_t{7});
        _images->Clear(colour, depthStencil, c.colour, 0.0f, 0.0f, 1.0f, 1.0f, c.depth, 1.0f, c.stencil,
                       std::uint8_t{3});
        // Read before GetFBO is called below, so it is the binding that Clear left behind. It must
        // be the cached framebuffer of these two images, even when nothing was chosen, and the
        // reads below take their pixels from it.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), _images->GetFBO(configuration).framebuffer);
        Rgba pixel{};
        float depth = 0;
        GLint stencil = 0;
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        glReadPixels(1, 1, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
        EXPECT_EQ(pixel, c.colour ? blue : red);
        EXPECT_NEAR(depth, c.depth ? 1.0f : 0.25f, 1e-5);
        EXPECT_EQ(stencil, c.stencil ? 3 : 7);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageResourceManagerTest, LabelsReachEveryKindOfImage)
{
    if (!glewIsSupported("GL_KHR_debug"))
        GTEST_SKIP() << "labels need GL_KHR_debug";
    // Textures and render buffers have separate name spaces in GL, so a texture and a render
    // buffer may share a number. The kind is therefore needed along with the name to find the
    // right label.
    struct Case
    {
        char const* label;
        ImageResourceId id;
        GLenum kind;
    } const cases[] = {{"texture", Texture(), GL_TEXTURE},
                       {"colour buffer", Target(PixelFormats::B8G8R8A8), GL_RENDERBUFFER},
                       {"depth-stencil buffer", Target(PixelFormats::D24S8), GL_RENDERBUFFER}};
    for (Case const& c : cases)
    {
        _images->SetLabel(c.id, c.label);
        // Zero-filled, so a label that was never set reads as an empty string and fails the
        // comparison.
        char text[64] = {};
        GLsizei length = 0;
        glGetObjectLabel(c.kind, _images->GetOglId(c.id), sizeof text, &length, text);
        EXPECT_STREQ(text, c.label);
    }
    _images->SetLabel(ImageResourceId::Invalid(), "nothing"); // no image: no call
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageResourceManagerTest, ACopyIntoATextureOfAnotherSizeCopiesNothing)
{
    // Red render buffers of 4 x 4; textures of 4 x 4, 4 x 2 and 2 x 4 cleared to blue beforehand.
    ImageResourceId const source = Target(PixelFormats::B8G8R8A8);
    _images->Clear(source, 1.0f, 0.0f, 0.0f, 1.0f);
    struct Case
    {
        Size size;
        bool copied;
    };
    // The two refused sizes each differ from the source in one dimension only, so a check of the
    // width alone or of the height alone would let one of them through. Pixel (1, 1) lies inside
    // all three sizes.
    for (Case const c : {Case{Size{4, 4}, true}, Case{Size{4, 2}, false}, Case{Size{2, 4}, false}})
    {
        ImageResourceId const texture = Texture(c.size);
        _images->Clear(texture, 0.0f, 0.0f, 1.0f, 1.0f);
        _images->Copy(source, texture);
        EXPECT_EQ(Pixel(texture, 1, 1), c.copied ? (std::array<unsigned char, 4>{255, 0, 0, 255})
                                                 : (std::array<unsigned char, 4>{0, 0, 255, 255}))
            << c.size.width << " x " << c.size.height;
    }
}

TEST_F(ImageResourceManagerTest, CopyToNoImageBlitsToTheBackBuffer)
{
    // One pixel is enough, as the context's pbuffer is 1 x 1.
    ImageResourceId const colour = Target(PixelFormats::B8G8R8A8, 1, Size{1, 1});
    _images->Clear(colour, 1.0f, 0.0f, 1.0f, 1.0f);
    // The back buffer is cleared to zeros first, so red and blue at 255 must come from the copy.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    _images->Copy(colour, ImageResourceId::Invalid());
    glReadBuffer(GL_BACK);
    std::array<unsigned char, 4> pixel{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // A single-buffered context has no back buffer to draw to or read from, so the pixel counts
    // only when there are two.
    if (doubleBuffered)
    {
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[2], 255);
    }
}

} // namespace

// Checks the result of ExtractImageData, which tells a caller whether the target was filled:
// colour images of the same size are read, while depth-stencil buffers, the invalid id and a
// target of another size are refused.
TEST_F(ImageResourceManagerTest, ReadBackReportsWhetherItRead)
{
    // Holds 4 x 4 pixels of four bytes, the largest size among the cases; they all share it, as
    // the result is checked and not the pixels.
    std::vector<unsigned char> pixels(4 * 4 * 4);
    ImageDescription target;
    target.format = PixelFormats::R8G8B8A8;
    target.rowOrder = 1;
    target.data = pixels.data();
    struct Case
    {
        char const* what;
        ImageResourceId id;
        Size size;
        bool read;
    };
    Case const cases[] = {
        {"texture", Texture(), Size{4, 4}, true},
        {"colour render buffer", Target(PixelFormats::B8G8R8A8), Size{4, 4}, true},
        {"depth-stencil buffer", Target(PixelFormats::D24S8), Size{4, 4}, false},
        {"no image", ImageResourceId::Invalid(), Size{4, 4}, false},
        {"target of another size", Texture(), Size{2, 2}, false},
    };
    for (Case const& c : cases)
    {
        // The size is the one field that changes between cases. In the last case it is 2 x 2 for a
        // 4 x 4 texture, which must be refused and not scaled or cropped.
        target.size = c.size;
        EXPECT_EQ(_images->ExtractImageData(c.id, target), c.read) << c.what;
    }
}
