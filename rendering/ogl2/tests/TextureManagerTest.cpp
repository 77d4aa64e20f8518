/*
 * Runs the texture, sampler and render-buffer managers against a real headless GL context. Pixels
 * go in through Lock, a write to the returned memory and Unlock, which uploads them; they come
 * back through ExtractImageData in the format, pitch and row order that the caller asks for. Along
 * the way the tests check that the managers leave GL's own bindings, packing and error flag as
 * they found them, and that refused requests give invalid ids instead of GL errors.
 */
#include "rendering/ogl2/PixelTransfer.h"
#include "rendering/ogl2/RenderBufferManager.h"
#include "rendering/ogl2/TextureManager.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using TrevSDK::Rendering::ImageDescription;
using TrevSDK::Rendering::ImageResourceId;
using TrevSDK::Rendering::PixelFormats;
using TrevSDK::Rendering::RenderTargetResourceDescription;
using TrevSDK::Rendering::SamplerStateDescription;
using TrevSDK::Rendering::Size;
using TrevSDK::Rendering::TextureResourceDescription;
using TrevSDK::Rendering::TextureResourceUsage;
using namespace TrevSDK::Rendering::Ogl2;

// Gives each test a context of its own. The managers are locals of the test bodies, so they are
// destroyed while the context is still there.
class ImageManagersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        // Skipping in SetUp also keeps the test body from running, so a machine without a usable
        // context reports skips and not failures.
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
    }
    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
};

// A 4 x 2 B8G8R8A8 texture whose pixel (x, y) of storage row y holds B = x, G = y, R = 10 + x, A = 200.
ImageResourceId MakeTexture(TextureManager& textures, PixelFormats format = PixelFormats::B8G8R8A8)
{
    TextureResourceDescription description;
    description.size = Size{4, 2};
    description.format = format;
    ImageResourceId const id = textures.CreateTextureResource(description);
    ImageDescription const locked = textures.Lock(id);
    auto* bytes = static_cast<unsigned char*>(locked.data);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x)
        {
            // Rows are placed by the pitch that Lock returned. Pixel (3, 1) starts 12 bytes after
            // the start of the second row.
            unsigned char* p = bytes + y * locked.rowPitch + x * 4;
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(10 + x);
            p[3] = 200;
        }
    // The bytes reach GL only here; until then they exist in the lock memory alone.
    textures.Unlock(id);
    return id;
}

// Describes caller memory without owning it: the vector must stay alive and must not grow while
// the target is used. A pitch of 0 stands for packed rows, 16 bytes for four pixels. Row order 1
// keeps the storage order, and 0 puts the top row first, which is the last storage row.
ImageDescription Target(std::vector<unsigned char>& memory, PixelFormats format, std::uint32_t pitch,
                        std::uint32_t rowOrder, Size size = Size{4, 2})
{
    ImageDescription target;
    target.size = size;
    target.format = format;
    target.rowPitch = pitch;
    target.rowOrder = rowOrder;
    target.data = memory.data();
    return target;
}

TEST_F(ImageManagersTest, TexturesAreCreatedWithNearestRepeatOnUnitZero)
{
    TextureManager textures;
    TextureResourceDescription description;
    description.size = Size{8, 8};
    description.usage = TextureResourceUsage::MipMapped;
    ImageResourceId const id = textures.CreateTextureResource(description);
    ASSERT_TRUE(id.IsValid());
    // Both checks are static and work from the id alone, so ids of the two managers can be told
    // apart without asking either instance.
    EXPECT_TRUE(TextureManager::HasCreated(id));
    EXPECT_FALSE(RenderBufferManager::HasCreated(id));
    auto const data = textures.GetData(id);
    EXPECT_TRUE(data.mipMapped);
    // Creating a texture sets no lock memory aside; that comes with Lock.
    EXPECT_TRUE(data.lockBuffer.empty());
    glBindTexture(GL_TEXTURE_2D, data.texture);
    GLint filter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(wrap, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(textures.GetResourceDescription(id).size, (Size{8, 8}));

    // Refused formats and sizes.
    for (auto [format, size] : {std::pair{PixelFormats::D24S8, Size{8, 8}}, std::pair{PixelFormats::B8G8R8A8, Size{0, 8}},
                                std::pair{PixelFormats::B8G8R8A8, Size{8, 0}}})
    {
        TextureResourceDescription bad;
        bad.size = size;
        bad.format = format;
        // A depth format and a zero in either dimension each give an invalid id.
        EXPECT_FALSE(textures.CreateTextureResource(bad).IsValid());
    }
    // From here on the id is stale. Lookups with it return default descriptions (null data, 256 x
    // 256, B8G8R8A8) and raise no GL error, so callers have to check the data pointer.
    textures.DestroyTexture(id);
    ImageDescription const gone = textures.Lock(id);
    EXPECT_EQ(gone.data, nullptr);
    EXPECT_EQ(gone.format, PixelFormats::R8G8B8A8);
    EXPECT_EQ(gone.rowOrder, 1u);
    EXPECT_EQ(textures.GetResourceDescription(id).size, (Size{256, 256}));
    EXPECT_EQ(textures.GetData(id).format, PixelFormats::B8G8R8A8);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageManagersTest, TexturesKeepTheirLevelsSamplingAndGlsPackingAndAreDeletedWithTheirIds)
{
    TextureManager textures;
    auto const get = [](GLenum what) {
        GLint value = -1;
        glGetIntegerv(what, &value);
        return value;
    };
    // Leaves 2D texture 0 bound after each query, which the binding check further down relies on.
    auto const parameter = [](GLuint texture, GLenum what) {
        GLint value = -1;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    };
    // The checks for a restored alignment compare with 4, so that has to be the value at the
    // start.
    ASSERT_EQ(get(GL_UNPACK_ALIGNMENT), 4);
    for (bool mipMapped : {false, true})
    {
        SCOPED_TRACE(mipMapped ? "mip-mapped" : "one level");
        TextureResourceDescription description;
        description.size = Size{8, 8};
        description.usage = mipMapped ? TextureResourceUsage::MipMapped : TextureResourceUsage::Default;
        ImageResourceId const id = textures.CreateTextureResource(description);
        ASSERT_TRUE(id.IsValid());
        // Kept aside because the id no longer leads to the GL name once the texture is destroyed.
        GLuint const name = textures.GetData(id).texture;
        EXPECT_EQ(get(GL_UNPACK_ALIGNMENT), 4) << "restored after the storage";
        // 1000 is GL's own default and leaves the mip chain open. A maximum level of 0 makes a
        // texture with a single level complete under any filter.
        EXPECT_EQ(parameter(name, GL_TEXTURE_MAX_LEVEL), mipMapped ? 1000 : 0);
        EXPECT_EQ(parameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_S), GL_REPEAT);
        ImageDescription const locked = textures.Lock(id);
        ASSERT_NE(locked.data, nullptr);
        // 256 bytes: 8 x 8 pixels of four bytes each.
        std::memset(locked.data, 0x80, 8 * 8 * 4);
        textures.Unlock(id);
        EXPECT_EQ(get(GL_UNPACK_ALIGNMENT), 4) << "restored after the upload";
        EXPECT_EQ(get(GL_TEXTURE_BINDING_2D), 0);
        // The upload of a mip-mapped texture makes its smaller levels.
        GLint width = -1;
        glBindTexture(GL_TEXTURE_2D, name);
        // Level 1 of an 8 pixel wide texture is 4 wide. GL reports a width of 0 for a level that
        // was never defined.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(width, mipMapped ? 4 : 0);
        textures.DestroyTexture(id);
        EXPECT_FALSE(glIsTexture(name));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageManagersTest, TexturesAreWorkedOnOnUnitZeroWhateverUnitIsActive)
{
    // Another renderer's texture on the active unit 3 stays where it is through creation, upload and
    // read-back.
    GLuint own = 0;
    glGenTextures(1, &own);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, own);
    TextureManager textures;
    TextureResourceDescription description;
    description.size = Size{4, 4};
    ImageResourceId const id = textures.CreateTextureResource(description);
    ASSERT_TRUE(id.IsValid());
    // Creation may have left another unit active, so unit 3 is chosen again before each call;
    // otherwise the later steps would not start from a foreign unit.
    glActiveTexture(GL_TEXTURE3);
    ImageDescription const locked = textures.Lock(id);
    ASSERT_NE(locked.data, nullptr);
    textures.Unlock(id);
    glActiveTexture(GL_TEXTURE3);
    std::vector<unsigned char> pixels(4 * 4 * 4);
    ImageDescription target;
    target.size = Size{4, 4};
    target.format = PixelFormats::B8G8R8A8;
    // Four pixels of four bytes, so the rows are packed.
    target.rowPitch = 16;
    target.data = pixels.data();
    EXPECT_TRUE(textures.ExtractImageData(id, target));
    glActiveTexture(GL_TEXTURE3);
    GLint bound = 0;
    // The binding is read for the active unit, which is why unit 3 is selected just before.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(own));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &own);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageManagersTest, FloatFormatsFollowTheCapabilities)
{
    // Hiding GL_ARB_texture_rg from Mesa 22.3 crashes context creation: the capabilities are handed in.
    TextureManager textures(ImageFormatManager(false, true));
    RenderBufferManager buffers(ImageFormatManager(false, true), RenderBufferMetrics());
    TextureResourceDescription description;
    description.size = Size{2, 2};
    description.format = PixelFormats::R32G32F;
    EXPECT_FALSE(textures.CreateTextureResource(description).IsValid());
    description.format = PixelFormats::R16G16B16A16F;
    ImageResourceId const half = textures.CreateTextureResource(description);
    ASSERT_TRUE(half.IsValid());
    GLint internal = 0;
    glBindTexture(GL_TEXTURE_2D, textures.GetData(half).texture);
    // Asks GL what it really stored, since a valid id alone would not show a fallback to another
    // format.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(internal, GL_RGBA16F);
    RenderTargetResourceDescription target;
    target.size = Size{2, 2};
    target.format = PixelFormats::R32G32F;
    // The render buffers get the same capabilities and have to refuse the same format.
    EXPECT_FALSE(buffers.CreateRenderTargetResource(target).IsValid());
    // With both, the two-channel float format is there.
    TextureManager full(ImageFormatManager(true, true));
    // The description still holds the 2 x 2 size, so only the capabilities differ from the refused
    // attempt above.
    description.format = PixelFormats::R32G32F;
    EXPECT_TRUE(full.CreateTextureResource(description).IsValid());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageManagersTest, ExtractImageDataConvertsAndHonoursThePitch)
{
    TextureManager textures;
    ImageResourceId const id = MakeTexture(textures);

    // Into R8G8B8A8, top row first: channels swapped and rows flipped.
    std::vector<unsigned char> rgba(4 * 2 * 4, 0);
    // The first output pixel is (0, 1) in storage: B = 0, G = 1, R = 10, A = 200, written as 10,
    // 1, 0, 200.
    textures.ExtractImageData(id, Target(rgba, PixelFormats::R8G8B8A8, 0, 0));
    EXPECT_EQ((std::array<unsigned char, 4>{rgba[0], rgba[1], rgba[2], rgba[3]}),
              (std::array<unsigned char, 4>{10, 1, 0, 200})); // top row = storage row 1
    EXPECT_EQ(rgba[16 + 4 * 3 + 0], 13);                     // bottom row, x = 3: red 10 + 3
    EXPECT_EQ(rgba[16 + 4 * 3 + 1], 0);

    // Direct into a wider pitch: each row starts at its pitch (no shear), the gap is untouched.
    std::vector<unsigned char> wide(20 * 2, 0xEE);
    textures.ExtractImageData(id, Target(wide, PixelFormats::B8G8R8A8, 20, 1));
    for (unsigned y = 0; y < 2; ++y)
    {
        for (unsigned x = 0; x < 4; ++x)
        {
            EXPECT_EQ(wide[y * 20 + x * 4 + 0], x) << x << "," << y;
            EXPECT_EQ(wide[y * 20 + x * 4 + 1], y) << x << "," << y;
        }
        for (unsigned gap = 16; gap < 20; ++gap)
            EXPECT_EQ(wide[y * 20 + gap], 0xEE);
    }

    // GL's own packing is as it was before a direct read, also one at an alignment of 8 (pitch 24).
    std::vector<unsigned char> aligned(24 * 2, 0xEE);
    EXPECT_TRUE(textures.ExtractImageData(id, Target(aligned, PixelFormats::B8G8R8A8, 24, 1)));
    EXPECT_EQ(aligned[24 + 4 * 3], 3);
    GLint length = -1, alignment = -1;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &length);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // A row length of 0 and an alignment of 4 are GL's defaults; leftovers from the direct read
    // would skew later reads by other code.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(alignment, 4);

    // A pitch of no whole number of pixels (22 bytes) cannot be read directly: the copy path places the
    // rows at it all the same.
    std::vector<unsigned char> odd(22 * 2, 0xEE);
    EXPECT_TRUE(textures.ExtractImageData(id, Target(odd, PixelFormats::B8G8R8A8, 22, 1)));
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x)
        {
            EXPECT_EQ(odd[y * 22 + x * 4 + 0], x) << x << "," << y;
            EXPECT_EQ(odd[y * 22 + x * 4 + 1], y) << x << "," << y;
        }

    // The same through the copy path (packed rows) gives the same pixels.
    std::vector<unsigned char> packed(16 * 2, 0);
    textures.ExtractImageData(id, Target(packed, PixelFormats::B8G8R8A8, 0, 1));
    // Byte 26 is the red of pixel (2, 1): 16 for the first row, 8 for two pixels, 2 for the
    // channel, and 10 + 2 = 12.
    EXPECT_EQ(packed[16 + 4 * 2 + 2], 12);

    // Targets that cannot take the picture are left alone.
    std::vector<unsigned char> small(64, 0x11);
    // The first target is 2 x 2 against a 4 x 2 texture; the second has the right size, but a
    // pitch of 8 where a row needs 16. The vector is large enough for either, so an unwanted write
    // would show up as a changed byte.
    textures.ExtractImageData(id, Target(small, PixelFormats::B8G8R8A8, 0, 1, Size{2, 2}));
    textures.ExtractImageData(id, Target(small, PixelFormats::B8G8R8A8, 8, 1));
    for (unsigned char b : small)
        EXPECT_EQ(b, 0x11);
    // Unlock without Lock does nothing; a new Lock starts from zeros.
    textures.Unlock(id);
    ImageDescription const again = textures.Lock(id);
    EXPECT_EQ(static_cast<unsigned char*>(again.data)[5], 0);
    textures.Unlock(id);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageManagersTest, SamplerStatesAreWrittenIntoTheActiveTexture)
{
    TextureManager textures;
    SamplerStateManager samplers;
    ImageResourceId const texture = MakeTexture(textures);
    // Address and filter go in as plain numbers, and the rest is what GL should then report. One
    // wrap value serves both directions.
    struct Case { std::uint32_t address, filter; GLint min, mag, wrap; };
    // The last row has values outside the known range, which fall back to nearest and repeat. In
    // the first row only the minifying filter uses mip levels, as GL has no such modes for
    // magnifying.
    Case const cases[] = {{3, 2, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_BORDER},
                          {1, 1, GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT},
                          {2, 0, GL_NEAREST, GL_NEAREST, GL_CLAMP},
                          {9, 9, GL_NEAREST, GL_NEAREST, GL_REPEAT}};
    // A unit other than 0, because the sampler manager writes to whatever texture is bound on the
    // active unit and must not switch units itself.
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, textures.GetData(texture).texture);
    for (Case const& c : cases)
    {
        auto const id = samplers.CreateSamplerState(SamplerStateDescription{c.address, c.filter, {}});
        samplers.SetSamplerStateOnActiveTexture(id);
        GLint min = 0, mag = 0, s = 0, t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
        EXPECT_EQ(s, c.wrap);
        EXPECT_EQ(t, c.wrap);
        samplers.DestroySamplerState(id);
        // A destroyed sampler's id has to be unknown at once, or it could still be applied.
        EXPECT_EQ(samplers.Find(id), nullptr);
    }
    // Clamping to the border writes the description's border colour.
    auto const border = samplers.CreateSamplerState(
        SamplerStateDescription{3, 0, TrevSDK::Common::Color(0.25f, 0.5f, 0.75f, 1.0f)});
    samplers.SetSamplerStateOnActiveTexture(border);
    // The four components are sums of powers of two, so they survive the round trip exactly and
    // can be compared with ==.
    GLfloat colour[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[2], 0.75f);
    EXPECT_EQ(colour[3], 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(ImageManagersTest, RenderBuffersWithinTheLimits)
{
    RenderBufferManager buffers;
    RenderBufferMetrics const& metrics = buffers.GetMetrics();
    // Tests both sides of the limit in each dimension: the maximum itself is allowed, and one more
    // is not.
    std::uint32_t const side = metrics.GetMaximumSize();
    EXPECT_TRUE(metrics.AreDimensionsAllowed(Size{side, 1}, 1));
    EXPECT_TRUE(metrics.AreDimensionsAllowed(Size{1, side}, 1));
    EXPECT_FALSE(metrics.AreDimensionsAllowed(Size{side + 1, 1}, 1));
    EXPECT_FALSE(metrics.AreDimensionsAllowed(Size{1, side + 1}, 1));
    // An empty size is refused however small the other dimension is.
    EXPECT_FALSE(metrics.AreDimensionsAllowed(Size{0, 100}, 1));
    EXPECT_FALSE(metrics.AreDimensionsAllowed(Size{4, 4}, metrics.GetMaximumSamples() + 1));

    // GL reports 0 samples for ordinary storage, so a request for one sample is stored as 0, while
    // four are stored as 4.
    struct Case { std::uint32_t samples; GLint stored; };
    for (Case c : {Case{1, 0}, Case{4, 4}})
    {
        RenderTargetResourceDescription description;
        description.size = Size{4, 2};
        description.multiSampling = c.samples;
        ImageResourceId const id = buffers.CreateRenderTargetResource(description);
        ASSERT_TRUE(id.IsValid());
        EXPECT_TRUE(RenderBufferManager::HasCreated(id));
        glBindRenderbuffer(GL_RENDERBUFFER, buffers.GetData(id).renderBuffer);
        // Starts at -1, as 0 is a valid answer here.
        GLint samples = -1;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_EQ(samples, c.stored);
        EXPECT_EQ(buffers.GetResourceDescription(id).multiSampling, c.samples);

        // Cleared through a framebuffer, then read back; the multisampled one is resolved first.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers.GetData(id).renderBuffer);
        glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Only the framebuffer goes; the cleared pixels belong to the render buffer and stay for
        // the read-back.
        glDeleteFramebuffers(1, &framebuffer);
        std::vector<unsigned char> pixels(4 * 2 * 4, 0);
        buffers.ExtractImageData(id, Target(pixels, PixelFormats::R8G8B8A8, 0, 0));
        EXPECT_EQ(pixels[0], 255) << c.samples;
        // Half of 255 is 127.5, and drivers may round it either way, so one step of difference is
        // accepted.
        EXPECT_NEAR(pixels[1], 128, 1) << c.samples;
        EXPECT_EQ(pixels[2], 0) << c.samples;
        // Byte 31 is the alpha of the last of the eight pixels, which shows that the read reached
        // the end of the picture.
        EXPECT_EQ(pixels[31], 255) << c.samples;
        // Fetched before the destruction, after which the manager answers with name 0 and GL can
        // still be asked about the old one.
        GLuint const name = buffers.GetData(id).renderBuffer;
        buffers.DestroyImageResource(id);
        EXPECT_EQ(buffers.GetData(id).renderBuffer, 0u);
        EXPECT_FALSE(glIsRenderbuffer(name));
    }
    RenderTargetResourceDescription depth;
    depth.size = Size{4, 4};
    depth.format = PixelFormats::D24S8;
    // A depth format is no colour target and is refused with an invalid id.
    EXPECT_FALSE(buffers.CreateRenderTargetResource(depth).IsValid());
    // Storage GL refuses: more samples than the metrics admit for this made-up limit.
    RenderBufferManager loose(ImageFormatManager(true, true), RenderBufferMetrics(16384, 1000));
    RenderTargetResourceDescription many;
    many.size = Size{4, 4};
    many.multiSampling = 999;
    EXPECT_FALSE(loose.CreateRenderTargetResource(many).IsValid());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
