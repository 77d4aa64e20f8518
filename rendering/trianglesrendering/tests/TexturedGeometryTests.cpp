/*
 * Checks the lazy textured geometry and image objects, and their static copying counterparts,
 * against a fake renderer that records what it is handed. The fixture covers four triangles of a
 * box with a texture, so an unfiltered draw comes to 4 * 3 = 12 vertices. A test changes settings
 * or mesh data, calls AddCommands with a null queue, then reads the counters of the recorded inner
 * object. The sources read the texture or the bitmap when they are drawn or extracted, so both
 * must stay alive as long as the recorded objects are used.
 */
#include "FakeRenderer.h"
#include "TestMeshes.h"

#include "rendering/trianglesrendering/TextureImages.h"
#include "rendering/trianglesrendering/TexturedGeometries.h"

#include "common/imagebitmap/ImageBitmap.h"
#include "rendering/utilities/Vertices.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
struct TexturedGeometryTest : ::testing::Test
{
    // The mesh and its texture outlive the sources that the recorded inner geometries still hold.
    std::unique_ptr<MStlBase> box = MakeBox();
    // Declared after the box because members are initialised in declaration order and Cover needs
    // the finished mesh.
    MStlTexture* texture = Cover(*box, 4);
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    NullQueue queue;

    // The newest recorded geometry. One must have been made before the call, since there is no
    // check for an empty list.
    RecordingGeometry& Inner() { return *renderer->geometries.back(); }

    /// A texture over the first `count` triangles of the box.
    static MStlTexture* Cover(MStlBase& mesh, int count)
    {
        MStlTexture* texture = mesh.AddTexture();
        int t = 0;
        // Stops at the end of the surface's list or after `count` triangles, whichever comes
        // first, so a count that is too large simply covers the whole surface.
        for (auto* e = mesh.GetSurface(0)->GetBeginTriangle(); e != nullptr && t < count; e = e->next, ++t)
            texture->AddTriangle(&e->element, MStlTextureCoordinates{}, true);
        return texture;
    }
};
} // namespace

TEST_F(TexturedGeometryTest, StartsWithTheDefaultsAndDrawsTheCoveredTrianglesOnly)
{
    auto geometry = MakeTexturedGeometry(*texture, renderer);
    ASSERT_EQ(renderer->geometries.size(), 1u);
    EXPECT_TRUE(geometry->UseNormals());
    EXPECT_DOUBLE_EQ(geometry->GetThresholdAngle(), M_PI / 12);
    EXPECT_TRUE(geometry->ShowVisibleOnly());
    EXPECT_FALSE(geometry->ShowMarkedOnly());
    EXPECT_FALSE(geometry->UseTriangleColors());
    EXPECT_EQ(geometry->GetDefaultTriangleColor(), (TrevSDK::Common::Color{1, 0, 0, 1}));
    EXPECT_FALSE(geometry->GetUseInternalUnits());
    EXPECT_EQ(geometry->GetVertexDescription(), GetVertexPNTDescription());
    geometry->AddCommands(queue, {});
    // Four covered triangles give 12 vertices; the whole box would give 36.
    EXPECT_EQ(Inner().lastDrawnVertices, 12u);

    // A change of setting makes the source again from the texture, not from the whole mesh.
    geometry->SetUseNormals(false);
    EXPECT_EQ(geometry->GetVertexDescription(), GetVertexPTDescription());
    geometry->SetUseTriangleColors(true);
    EXPECT_EQ(geometry->GetVertexDescription(), GetVertexPTCDescription());
    geometry->AddCommands(queue, {});
    EXPECT_EQ(Inner().lastDrawnVertices, 12u);
    // One source from construction and one for each of the two changed settings, all set on the
    // same inner geometry.
    EXPECT_EQ(Inner().sourcesSet, 3);
}

TEST_F(TexturedGeometryTest, MarkedOnlyStillDrawsAndShowsTheMarkedCoveredTrianglesOnceInvalidated)
{
    auto geometry = MakeTexturedGeometry(*texture, renderer);
    geometry->SetShowMarkedOnly(true);
    geometry->AddCommands(queue, {});
    // The draw is still issued while no triangle is marked; the empty selection shows only as zero
    // vertices.
    EXPECT_EQ(Inner().draws, 1) << "no test of marked triangles before drawing";
    EXPECT_EQ(Inner().lastDrawnVertices, 0u);
    // The first triangle is among the four covered ones, so marking it brings exactly one
    // triangle, 3 vertices, into the next draw.
    box->GetSurface(0)->GetBeginTriangle()->element.Mark();
    geometry->Invalidate();
    geometry->AddCommands(queue, {});
    EXPECT_EQ(Inner().lastDrawnVertices, 3u);
}

TEST_F(TexturedGeometryTest, InitializeAgainTakesANewInnerGeometryAndTheDefaults)
{
    auto geometry = std::make_shared<TexturedTriangleGeometry>(*texture, renderer);
    // Both settings leave their defaults first, so that the checks after Initialize can tell a
    // reset from values that never changed.
    geometry->SetUseNormals(false);
    geometry->SetStreaming(true);
    auto other = std::make_shared<FakeRenderer>();
    geometry->Initialize(other);
    ASSERT_EQ(other->geometries.size(), 1u);
    EXPECT_TRUE(geometry->UseNormals());
    EXPECT_FALSE(geometry->GetConfiguration().streaming);
    EXPECT_FALSE(geometry->IsStreaming());
    EXPECT_EQ(other->geometries[0]->sourcesSet, 1);
    geometry->AddCommands(queue, {});
    EXPECT_EQ(other->geometries[0]->lastDrawnVertices, 12u);
    // The geometry made by the first renderer never drew: after Initialize the commands go to the
    // new inner geometry alone.
    EXPECT_EQ(renderer->geometries[0]->draws, 0);
}

TEST_F(TexturedGeometryTest, StaticGeometryCopiesOnceAndIsEmptyOnDisk)
{
    TriangleGeometryConfiguration const c;
    // The cast yields null for anything but a copied geometry, which the assertion catches before
    // the pointer is used.
    auto copied = std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTexturedGeometry(*texture, c, renderer));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->vertices, 12u);
    EXPECT_EQ(copied->description, GetVertexPNTDescription());
    EXPECT_TRUE(renderer->geometries.empty());
    // The configuration given is the one built: without normals and with colours.
    TriangleGeometryConfiguration plain;
    plain.useNormals = false;
    plain.useTriangleColors = true;
    auto flat =
        std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTexturedGeometry(*texture, plain, renderer));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->description, GetVertexPTCDescription());
    ASSERT_TRUE(box->GetHybrid().SwitchToOnDisk()) << box->GetHybrid().GetLastError();
    auto onDisk = std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTexturedGeometry(*texture, c, renderer));
    // With the mesh on disk there is still a geometry object to return, but it holds no vertices.
    EXPECT_EQ(onDisk->vertices, 0u);
}

TEST(TextureImage, ReadsTheBitmapLazilyOrCopiesItAtOnce)
{
    TrevSDK::Common::ImageBitmap bitmap;
    bitmap.Create(3, 2);
    // Pixel i is opaque with red i, green 10 * i and blue 20 * i, so pixel 5 is (5, 50, 100, 255).
    // The largest value, 100, fits a byte, so no channel spills into its neighbour.
    for (int i = 0; i < 6; ++i)
        bitmap.GetPixels()[i] = 0xFF000000u | std::uint64_t(i) << 16 | std::uint64_t(10 * i) << 8 | std::uint64_t(20 * i);
    auto renderer = std::make_shared<FakeRenderer>();

    auto image = MakeImage(bitmap, renderer);
    ASSERT_EQ(renderer->images.size(), 1u);
    RecordingImage& inner = *renderer->images[0];
    ASSERT_EQ(inner.sourcesSet, 1);
    EXPECT_EQ(inner.source->GetSize(), (Size{3, 2}));
    NullQueue queue;
    image->AddCommands(queue, {}, StringId("FrontTexture"), {});
    EXPECT_EQ(inner.bindings, 1);
    EXPECT_EQ(inner.lastSampler, StringId("FrontTexture"));
    image->SetStreaming(true);
    EXPECT_TRUE(image->IsStreaming());
    std::dynamic_pointer_cast<StlTextureImage2d>(image)->Invalidate();
    EXPECT_EQ(inner.invalidations, 1);
    // Read in place: a later change of the bitmap is what the next upload sees.
    bitmap.GetPixels()[0] = 0xFF0000FFu;
    PixelRGBA row[3];
    // The row buffer has to hold the full image width, here 3. Pixel 0 began as opaque black, so a
    // blue of 255 can only come from the later change.
    inner.source->ExtractLine(0, row);
    EXPECT_EQ(row[0].b, 0xFF);

    auto copied = std::dynamic_pointer_cast<CopiedImage>(MakeStaticImage(bitmap, renderer));
    ASSERT_TRUE(copied);
    EXPECT_EQ(renderer->images.size(), 1u) << "no lazy image for the static one";
    // The copy is taken after pixel 0 was changed, so the checks look at pixel 5, which still has
    // its first value.
    ASSERT_EQ(copied->pixels.size(), 6u);
    EXPECT_EQ(copied->pixels[5].r, 5);
    EXPECT_EQ(copied->pixels[5].g, 50);
    EXPECT_EQ(copied->pixels[5].b, 100);
    EXPECT_EQ(copied->pixels[5].a, 255);
}
