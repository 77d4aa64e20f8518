/*
 * Exercises textures on meshes: which triangles a texture covers, the coordinates stored per
 * corner, and the placement (scale, offset, rotation, projection) that turns stored values into
 * presented ones. The factory keeps one chain of entries for each triangle slot, and many tests
 * check that chain after edits, removals, storage switches and mesh copies. Further tests cover
 * texture borders, area preservation, parameter defaults and their elements, and the interpolation
 * used when triangles are split or copied between meshes. Two tests compare results with the
 * outside tools python3 and admesh, and skip that comparison where the tool is absent. Most box
 * tests share the TexturedBox fixture, whose SetUp must make the first texture before the factory
 * can be used.
 */
#include "MeshBuilding.h"
#include "testsupport/Command.h"

#include "SaxFakes.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/attributes/MStlTextureParameters.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
// Lists the triangles in mesh order, so an index names the same triangle in a test and, after a
// full mesh copy, its counterpart in the copy. The pointers lead into the mesh's own list nodes;
// after a storage switch or an index compaction the list has to be made again.
std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// Takes the three u values first and then the three v values; corner k gets u[k] and v[k].
MStlTextureCoordinates Coords(float u0, float u1, float u2, float v0, float v1, float v2)
{
    MStlTextureCoordinates c;
    c.u[0] = u0, c.u[1] = u1, c.u[2] = u2;
    c.v[0] = v0, c.v[1] = v1, c.v[2] = v2;
    return c;
}

// A box of 12 triangles with one texture.
struct TexturedBox : ::testing::Test
{
    MStlBase mesh;
    // Triangles of the box in mesh order, gathered once in SetUp. Tests that change the storage
    // must not go on using these pointers for mesh edits afterwards.
    std::vector<MStlTriangle*> t;
    // Made by the mesh in SetUp; the tests never delete it themselves.
    MStlTexture* texture = nullptr;
    void SetUp() override
    {
        MeshBuild::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        t = TrianglesOf(mesh);
        texture = mesh.AddTexture();
    }
    // Relies on the AddTexture call in SetUp. A mesh that never got a texture can answer null
    // here, as the attribute copy test with a plain box shows.
    MStlTextureFactory& Factory() { return *mesh.GetTextureFactory(); }
};

TEST_F(TexturedBox, NewTextureHasItsDefaults)
{
    EXPECT_EQ(texture->GetScale(0), 1.0f);
    EXPECT_EQ(texture->GetScale(1), 1.0f);
    EXPECT_EQ(texture->GetOffset(0, true), 0.0f);
    EXPECT_EQ(texture->GetRotation(), 0.0f);
    EXPECT_EQ(texture->GetType(), 0u);
    EXPECT_TRUE(texture->GetTileImage());
    EXPECT_TRUE(texture->GetKeepRatio());
    EXPECT_TRUE(texture->IsVisible());
    EXPECT_FALSE(texture->IsSelected());
    // Bitmap sizes are in internal units; at the 10000 units per millimetre in force here, the
    // default is one millimetre each way.
    EXPECT_EQ(texture->GetBitmapSize(0), 10000.0);
    EXPECT_EQ(texture->GetBitmapSize(1), 10000.0);
    EXPECT_EQ(texture->GetNumTriangles(), 0u);
    MStlTextureCoordinates c;
    // An uncovered triangle is reported by the return value, and its entry is null, so callers
    // must check before they read coordinates.
    EXPECT_FALSE(texture->GetCoordinates(t[0], c, true));
    EXPECT_EQ(texture->_GetCoordinatesEx(t[0]), nullptr);
}

TEST_F(TexturedBox, PresentedCoordinatesUseTheBitmapSize)
{
    // The last argument false means the values are in internal units. They are divided by the
    // bitmap size, so 5000 of 10000 is presented as 0.5 when normalised values are asked for.
    ASSERT_TRUE(texture->AddTriangle(t[0], Coords(5000, 10000, 0, 0, 0, 10000), false));
    MStlTextureCoordinates c;
    ASSERT_TRUE(texture->GetCoordinates(t[0], c, true));
    EXPECT_FLOAT_EQ(c.u[0], 0.5f);
    EXPECT_FLOAT_EQ(c.u[1], 1.0f);
    EXPECT_FLOAT_EQ(c.v[2], 1.0f);
    // The scale changes the bitmap size so that presented, non-normalised values stay.
    texture->SetScale(0, 2.0f);
    // Doubling the scale halves the size from 10000 to 5000. The normalised u of 0.5 is now
    // presented as 1.0, and 1.0 times 5000 is the same 5000 as before.
    EXPECT_EQ(texture->GetBitmapSize(0), 5000.0);
    ASSERT_TRUE(texture->GetCoordinates(t[0], c, false));
    EXPECT_FLOAT_EQ(c.u[0], 5000.0f);
    // Zero, NaN and infinity are each ignored, so the scale of 2 set before must survive all three
    // calls.
    texture->SetScale(0, 0.0f);
    texture->SetScale(0, std::nanf(""));
    texture->SetScale(0, INFINITY);
    EXPECT_EQ(texture->GetScale(0), 2.0f);
}

TEST_F(TexturedBox, OffsetAndRotationAndProjectionType)
{
    // The offset follows the same rule as coordinates: given in units, 5000 over a bitmap size of
    // 10000 is kept as 0.5.
    texture->SetOffset(0, 5000.0f, false);
    EXPECT_FLOAT_EQ(texture->GetOffset(0, true), 0.5f);
    EXPECT_FLOAT_EQ(texture->GetOffset(0, false), 5000.0f);
    // Puts the offset back so that the checks below see the rotation alone.
    texture->SetOffset(0, 0.0f, true);

    texture->AddTriangle(t[1], Coords(1, 0, 0, 0, 0, 0), true);
    // Positive degrees turn clockwise in the (u, v) plane, so (1, 0) goes to (0, -1) at 90
    // degrees.
    texture->SetRotation(90.0f);
    MStlTextureCoordinates c;
    ASSERT_TRUE(texture->GetCoordinates(t[1], c, true));
    EXPECT_NEAR(c.u[0], 0.0f, 1e-6);
    EXPECT_NEAR(c.v[0], -1.0f, 1e-6);
    // Written back through the placement, the same stored value returns.
    ASSERT_TRUE(texture->SetCoordinates(t[1], c, true));
    EXPECT_NEAR(texture->_GetCoordinatesEx(t[1])->u[0], 1.0f, 1e-6);
    texture->SetRotation(0.0f);

    // With this projection a triangle whose three u values are all negative is presented one
    // higher: -0.25 becomes 0.75 and -0.75 becomes 0.25.
    texture->SetProjection(1);
    texture->AddTriangle(t[2], Coords(-0.25f, -0.5f, -0.75f, 0, 0, 0), true);
    ASSERT_TRUE(texture->GetCoordinates(t[2], c, true));
    EXPECT_FLOAT_EQ(c.u[0], 0.75f);
    EXPECT_FLOAT_EQ(c.u[2], 0.25f);
    // One positive u among the three is enough to leave the whole triangle unshifted, so -0.25 is
    // presented as it is.
    texture->SetCoordinates(t[2], Coords(-0.25f, 0.5f, -0.75f, 0, 0, 0), true);
    ASSERT_TRUE(texture->GetCoordinates(t[2], c, true));
    EXPECT_FLOAT_EQ(c.u[0], -0.25f);
}

TEST_F(TexturedBox, ListsFollowCoverage)
{
    texture->AddTriangle(t[5], {}, true);
    texture->AddTriangle(t[2], {}, true); // lists invalid: not appended, rebuilt in mesh order
    std::vector<MStlTriangle const*> const expected{t[2], t[5]};
    // Asking for the list rebuilds it and makes it valid; this is why the next added triangle is
    // appended at the end and not sorted into mesh order.
    EXPECT_EQ(texture->GetTriangles(), expected);
    texture->AddTriangle(t[0], {}, true); // lists valid: appended
    EXPECT_EQ(texture->GetTriangles().back(), t[0]);
    EXPECT_TRUE(texture->RemoveTriangle(t[0]));
    // Removing a triangle that is no longer covered changes nothing and says so by returning
    // false.
    EXPECT_FALSE(texture->RemoveTriangle(t[0]));
    texture->RemoveTriangle(t[2]);
    texture->RemoveTriangle(t[5]);
    EXPECT_TRUE(texture->GetTriangles().empty());
    EXPECT_EQ(texture->GetNumTriangles(), 0u);
}

TEST_F(TexturedBox, TemporaryTexturesInvalidateNothingAndAttachBack)
{
    texture->SetName("T");
    texture->AddTriangle(t[3], Coords(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f), true);
    // The temporary copy starts with the source's coverage and coordinates and remembers the
    // source as its origin, which is where attaching writes back to.
    MStlTexture* copy = Factory().AddTemporaryTexture(texture);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsTemporary());
    EXPECT_EQ(copy->GetOrigin(), texture);
    EXPECT_EQ(copy->_GetCoordinatesEx(t[3])->v[2], 0.6f);
    // The bit watches the mesh's Textures field: validating it marks the present state as known,
    // and a later invalidation of that field makes IsValid false. Edits of the temporary copy must
    // not disturb it.
    MValidityBit bit(mesh.GetValidity()._IndexToPtr(MStlValidity::Textures));
    bit.SetValidated();
    copy->SetRotation(30.0f);
    copy->AddTriangle(t[4], Coords(1, 1, 1, 1, 1, 1), true);
    EXPECT_TRUE(bit.IsValid());
    // Attaching writes the rotation and the coverage of the copy into its origin and returns the
    // origin. The list of ordinary textures does not grow, and now the watched bit does go out of
    // date.
    EXPECT_EQ(Factory().AttachTemporaryTexture(copy), texture);
    EXPECT_FALSE(bit.IsValid());
    EXPECT_EQ(Factory().GetTextures().size(), 1u);
    EXPECT_EQ(texture->GetRotation(), 30.0f);
    EXPECT_EQ(texture->GetNumTriangles(), 2u);
    EXPECT_EQ(texture->_GetCoordinatesEx(t[4])->u[0], copy->_GetCoordinatesEx(t[4])->u[0]);
    // An ordinary texture has nothing to be attached to, so the call answers null.
    EXPECT_EQ(Factory().AttachTemporaryTexture(texture), nullptr);
    // Kind queries: writing back made the texture's entry of t[3] anew, so it heads the chain.
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[3], 2), texture);
    // The last argument picks the kind: 0 for ordinary textures, 1 for temporary ones, 2 for both.
    // The copy is still there after attaching and still covers t[3], hence the count of 2 for both
    // kinds.
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[3], 0), texture);
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[3], 1), copy);
    EXPECT_EQ(Factory().GetNumTexturesOnTriangle(t[3], 2), 2u);
    // The temporary texture has to be removed separately; this takes its entry out of the chain
    // and leaves the origin's in place.
    Factory().RemoveTemporaryTexture(copy);
    EXPECT_EQ(Factory().GetNumTexturesOnTriangle(t[3], 2), 1u);
    EXPECT_EQ(Factory().GetTextureWithName("T"), texture);
}

// A triangle's chain holds the newest texture first; the kind queries pick from it in that order.
TEST_F(TexturedBox, ChainsHoldTheNewestTextureFirst)
{
    MStlTexture* second = Factory().AddTexture();
    MStlTexture* temporary = Factory().AddTemporaryTexture();
    texture->AddTriangle(t[2], {}, true);
    second->AddTriangle(t[2], {}, true);
    temporary->AddTriangle(t[2], {}, true);
    std::vector<MStlTexture*> all;
    Factory().GetAllTexturesOnTriangle(all, t[2], 2);
    EXPECT_EQ(all, (std::vector<MStlTexture*>{temporary, second, texture}));
    // The vector still holds three textures from the call before, so a result of two shows that
    // the query replaces the old content and does not append to it.
    Factory().GetAllTexturesOnTriangle(all, t[2], 0);
    EXPECT_EQ(all, (std::vector<MStlTexture*>{second, texture}));
    Factory().GetAllTexturesOnTriangle(all, t[2], 1);
    EXPECT_EQ(all, (std::vector<MStlTexture*>{temporary}));
    // 3 names no kind, so the list comes back empty and the single query further down answers
    // null.
    Factory().GetAllTexturesOnTriangle(all, t[2], 3);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[2], 2), temporary);
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[2], 0), second);
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[2], 1), temporary);
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[2], 3), nullptr);
    EXPECT_EQ(Factory().GetNumTexturesOnTriangle(t[2], 0), 2u);
    EXPECT_EQ(Factory().GetNumTexturesOnTriangle(t[2], 1), 1u);
}

TEST_F(TexturedBox, ClearEmptiesEveryListAndChain)
{
    // One ordinary and one temporary texture beside the fixture's own, so that both lists and a
    // chain of two entries have something to lose.
    MStlTexture* second = Factory().AddTexture();
    MStlTexture* temporary = Factory().AddTemporaryTexture();
    texture->AddTriangle(t[0], {}, true);
    second->AddTriangle(t[0], {}, true);
    temporary->AddTriangle(t[1], {}, true);
    Factory().Clear();
    EXPECT_TRUE(Factory().GetTextures().empty());
    EXPECT_TRUE(Factory().GetTemporaryTextures().empty());
    for (unsigned long i = 0; i < Factory()._GetNumSlots(); ++i)
        EXPECT_EQ(Factory()._GetChain(i), nullptr);
}

// Removing a texture frees its entries in every chain and leaves the other textures, their order and their
// coordinates; a texture not in the list is left alone. Either way the mesh's textures are out of date.
TEST_F(TexturedBox, RemoveTextureFreesItsEntriesAndKeepsTheOthers)
{
    MStlTexture* second = Factory().AddTexture();
    MStlTexture* third = Factory().AddTexture();
    MStlTexture* temporary = Factory().AddTemporaryTexture();
    // On t[0] the second texture heads the chain, on t[1] it comes last behind the third. Removing
    // it therefore tests unlinking at either end of a chain.
    texture->AddTriangle(t[0], Coords(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f), true);
    second->AddTriangle(t[0], Coords(1, 1, 1, 1, 1, 1), true);
    second->AddTriangle(t[1], {}, true);
    third->AddTriangle(t[1], {}, true);
    // A texture whose one entry was made for a slot without covering a triangle: the texture's own
    // clean-up does not find it.
    MStlTexture* bare = Factory().AddTexture();
    // Makes the entry straight in the slot, past AddTriangle, so the texture's own list of
    // triangles knows nothing of it. The factory has to look through the slots itself to free it.
    Factory()._CreateTextureInfo(t[7]->GetMaskIndex(), bare);
    MValidityBit bit(mesh.GetValidity()._IndexToPtr(MStlValidity::Textures));
    bit.SetValidated();

    Factory().RemoveTexture(second);
    Factory().RemoveTexture(bare);
    EXPECT_FALSE(bit.IsValid());
    EXPECT_EQ(Factory().GetTextures(), (std::vector<MStlTexture*>{texture, third}));
    // Walks each chain to its end: an entry still pointing to a removed texture would refer to an
    // object that is gone.
    for (unsigned long i = 0; i < Factory()._GetNumSlots(); ++i)
        for (MStlTextureCoordinatesEx const* e = Factory()._GetChain(i); e != nullptr; e = e->next)
            EXPECT_TRUE(e->texture == texture || e->texture == third) << "slot " << i;
    EXPECT_EQ(Factory()._GetChain(t[7]->GetMaskIndex()), nullptr);
    EXPECT_EQ(Factory().GetNumTexturesOnTriangle(t[0], 2), 1u);
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[1], 2), third);
    EXPECT_EQ(texture->_GetCoordinatesEx(t[0])->v[2], 0.6f);

    // The removals above left the bit out of date, so it is validated again to see the effect of
    // the next call alone.
    bit.SetValidated();
    Factory().RemoveTexture(temporary); // not an ordinary texture: nothing
    EXPECT_FALSE(bit.IsValid());
    EXPECT_EQ(Factory().GetTemporaryTextures().size(), 1u);
    EXPECT_EQ(Factory().GetTextures().size(), 2u);
    Factory().RemoveTemporaryTexture(texture); // not a temporary texture: nothing
    EXPECT_EQ(Factory().GetTextures().size(), 2u);
    EXPECT_EQ(Factory().GetTextureFromTriangle(t[0], 2), texture);
}

TEST_F(TexturedBox, MeshEventsKeepTheChains)
{
    texture->AddTriangle(t[0], Coords(0, 1, 2, 3, 4, 5), true);
    // Inverting swaps corners 0 and 1, and the coordinates have to move with them: u goes from 0,
    // 1, 2 to 1, 0, 2, and v[0] takes the 4 of the old corner 1. Otherwise the image would be
    // mirrored on the turned triangle.
    t[0]->Invert(0);
    MStlTextureCoordinatesEx const* e = texture->_GetCoordinatesEx(t[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->u[0], 1.0f);
    EXPECT_EQ(e->u[1], 0.0f);
    EXPECT_EQ(e->v[0], 4.0f);
    // Taking the triangle out of the mesh also ends its coverage, with no call to the texture.
    mesh.RemoveTriangle(t[0]);
    EXPECT_EQ(texture->GetNumTriangles(), 0u);
}

// After a storage switch, removing a triangle from the mesh removes it from its textures again.
TEST_F(TexturedBox, TriangleRemovalsReachTheTexturesAfterASwitch)
{
    texture->AddTriangle(t[0], {}, true);
    texture->AddTriangle(t[7], {}, true);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Standard));
    ASSERT_EQ(texture->GetNumTriangles(), 2u);
    // The triangles are asked for again after the round trip. The pointers in t date from before
    // the switches and are not used past this point.
    std::vector<MStlTriangle const*> const covered = texture->GetTriangles();
    ASSERT_EQ(covered.size(), 2u);
    // The texture hands out its triangles as const, but the mesh needs a mutable one to remove it.
    mesh.RemoveTriangle(const_cast<MStlTriangle*>(covered[0]));
    EXPECT_EQ(texture->GetNumTriangles(), 1u);
}

TEST_F(TexturedBox, StorageSwitchesKeepTheTextures)
{
    texture->AddTriangle(t[0], {}, true);
    texture->AddTriangle(t[7], {}, true);
    // The lists are made afresh each time they are out of date.
    std::vector<MStlTriangle const*> const triangles = texture->GetTriangles();
    EXPECT_EQ(triangles.size(), 2u);
    // Puts the lists out of date without changing the coverage, so the rebuilt list has to equal
    // the one kept before.
    texture->InvalidateParams();
    EXPECT_EQ(texture->GetTriangles(), triangles);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
    EXPECT_EQ(texture->GetNumTriangles(), 2u);
    // A compact mesh names its triangles by index, so here the texture's coverage is read as
    // indices and not as pointers.
    std::vector<unsigned long> const indices = texture->GetTriangleIndices();
    EXPECT_EQ(indices.size(), 2u);
    texture->InvalidateParams();
    EXPECT_EQ(texture->GetTriangleIndices(), indices);
}

TEST_F(TexturedBox, UntexturedLists)
{
    texture->AddTriangle(t[0], {}, true);
    // Argument 0 asks for the triangles without a texture, 12 - 1 = 11 here. Argument 1 asks for
    // those covered by hidden textures alone, so that list is empty while the one texture is
    // visible.
    EXPECT_EQ(Factory().GetUntexturedTriangles(0).size(), 11u);
    EXPECT_TRUE(Factory().GetUntexturedTriangles(1).empty());
    texture->SetVisible(false);
    EXPECT_EQ(Factory().GetUntexturedTriangles(1), (std::vector<MStlTriangle const*>{t[0]}));
    texture->SetVisible(true);
    EXPECT_TRUE(Factory().GetUntexturedTriangles(1).empty());
    EXPECT_TRUE(Factory().GetUntexturedCompactTriangles(0).empty());
    // A hidden texture's triangle that a visible texture also covers is shown.
    Factory().AddTexture()->AddTriangle(t[0], {}, true);
    texture->SetVisible(false);
    EXPECT_TRUE(Factory().GetUntexturedTriangles(1).empty());
}

TEST_F(TexturedBox, UntexturedListsOfACompactMesh)
{
    // t[0] is covered by both a visible and a hidden texture, t[3] by the hidden one alone.
    // Coverage is set up before the switch, while triangles can still be named by pointer.
    texture->AddTriangle(t[0], {}, true);
    MStlTexture* hidden = mesh.AddTexture();
    hidden->AddTriangle(t[3], {}, true);
    hidden->AddTriangle(t[0], {}, true);
    hidden->SetVisible(false);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
    std::vector<unsigned long> const& bare = Factory().GetUntexturedCompactTriangles(0);
    // Hidden textures count as coverage here: 12 triangles less t[0] and t[3] leave 10.
    EXPECT_EQ(bare.size(), 10u);
    std::vector<unsigned long> const covered = hidden->GetTriangleIndices();
    ASSERT_EQ(covered.size(), 2u);
    for (unsigned long i : covered)
        EXPECT_EQ(std::count(bare.begin(), bare.end(), i), 0) << i;
    // Only the triangle that no visible texture shows.
    std::vector<unsigned long> const onlyHidden = Factory().GetUntexturedCompactTriangles(1);
    // Of the two hidden triangles, the one that was t[0] is shown by the visible texture, which
    // leaves one.
    ASSERT_EQ(onlyHidden.size(), 1u);
    EXPECT_NE(std::find(covered.begin(), covered.end(), onlyHidden[0]), covered.end());
    // The index alone does not tell which of the two it is; being absent from the visible
    // texture's list does.
    EXPECT_EQ(
        std::count(texture->GetTriangleIndices().begin(), texture->GetTriangleIndices().end(), onlyHidden[0]),
        0);
    // The lists of the other storage state are empty.
    EXPECT_TRUE(Factory().GetUntexturedTriangles(0).empty());
    // 2 asks for neither kind of list and gets an empty one.
    EXPECT_TRUE(Factory().GetUntexturedCompactTriangles(2).empty());
}

// When a corner of a triangle is moved to another point, each texture on that triangle looks at
// the other triangles of the new point that it covers too, and takes the coordinates from the last
// of them. Where it covers none, the old coordinates stay.
TEST(TextureUpkeep, AReplacedCornerTakesTheCoordinatesOfTheNewPointsLastTriangleOfTheSameTexture)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, true);
    MStlPoint* b = list.AddPoint(10000, 0, 0, true);
    MStlPoint* c = list.AddPoint(0, 10000, 0, true);
    MStlPoint* d = list.AddPoint(20000, 0, 0, true);
    MStlPoint* e = list.AddPoint(30000, 0, 0, true);
    MStlPoint* f = list.AddPoint(20000, 10000, 0, true);
    MStlPoint* g = list.AddPoint(30000, -10000, 0, true);
    MStlTriangle* moved = mesh.AddTriangle(a, b, c);
    MStlTriangle* first = mesh.AddTriangle(d, e, f);  // d is corner 0
    MStlTriangle* second = mesh.AddTriangle(g, e, d); // d is corner 2
    ASSERT_EQ(d->GetNumTriangles(), 2u);
    // The expected values rest on this order of neighbours, because the last covered triangle
    // decides.
    ASSERT_EQ(&d->GetNeighbour(0)->element, first);
    ASSERT_EQ(&d->GetNeighbour(1)->element, second);
    MStlTexture* both = mesh.AddTexture();
    both->AddTriangle(moved, Coords(0, 1, 2, 3, 4, 5), true);
    both->AddTriangle(first, Coords(10, 11, 12, 13, 14, 15), true);
    both->AddTriangle(second, Coords(20, 21, 22, 23, 24, 25), true);
    MStlTexture* one = mesh.AddTexture();
    one->AddTriangle(moved, Coords(0, 1, 2, 3, 4, 5), true);
    one->AddTriangle(first, Coords(30, 31, 32, 33, 34, 35), true);
    MStlTexture* alone = mesh.AddTexture();
    // Covers no triangle at d, so it has nothing to take coordinates from.
    alone->AddTriangle(moved, Coords(0, 1, 2, 3, 4, 5), true);

    // Corner 0 of the first triangle changes from a to d. For the texture on both triangles the
    // last one is second, where d is corner 2, which gives (22, 25); the texture on first alone
    // reads corner 0 and gets (30, 33).
    ASSERT_TRUE(a->ReplaceByPointInTriangleElement(d, mesh.GetMainSurface()->GetBeginTriangle()));
    ASSERT_EQ(moved->GetPoint(0), d);
    struct Row
    {
        char const* what;
        MStlTexture* texture;
        float u0, v0;
    };
    for (Row const& row : {Row{"last of two triangles", both, 22, 25}, Row{"the one triangle", one, 30, 33},
                           Row{"no other triangle", alone, 0, 3}})
    {
        MStlTextureCoordinatesEx const* entry = row.texture->_GetCoordinatesEx(moved);
        ASSERT_NE(entry, nullptr) << row.what;
        EXPECT_EQ(entry->u[0], row.u0) << row.what;
        EXPECT_EQ(entry->v[0], row.v0) << row.what;
        // Corners 1 and 2 were not replaced and must keep what they had.
        EXPECT_EQ(entry->u[1], 1.0f) << row.what;
        EXPECT_EQ(entry->v[2], 5.0f) << row.what;
    }
}

TEST_F(TexturedBox, CopyImagePropertiesKeepsTheDestinationsOwnParameters)
{
    MStlTexture* other = Factory().AddTexture();
    // The destination has label parameters and the source has none, while the source has
    // displacement parameters. After the copy the destination must have both: its own label and
    // the source's displacement.
    other->GetParametersLabel(true)->m_template = "kept";
    texture->SetName("source");
    texture->GetImage().Create(3, 2);
    texture->GetParametersDisplacement(true)->m_dispWhite = 7;
    other->CopyImageProperties(*texture);
    EXPECT_EQ(other->GetName(), "source");
    EXPECT_EQ(other->GetImage().GetWidth(), 3u);
    EXPECT_EQ(other->GetParametersDisplacement()->m_dispWhite, 7);
    ASSERT_NE(other->GetParametersLabel(), nullptr);
    EXPECT_EQ(other->GetParametersLabel()->m_template, "kept");
}

TEST_F(TexturedBox, CopyTexturesMakesOneTexturePerSourceTexture)
{
    texture->SetName("a");
    Factory().AddTexture()->SetName("b");
    // Covers a source triangle to show below that CopyTextures carries the textures over but not
    // their coverage; the target has no triangles at all.
    texture->AddTriangle(t[0], {}, true);
    MStlBase target;
    MStlTextureUtility::CopyTextures(&target, &mesh);
    ASSERT_EQ(target.GetTextures().size(), 2u);
    EXPECT_EQ(target.GetTextures()[0]->GetName(), "a");
    EXPECT_EQ(target.GetTextures()[1]->GetName(), "b");
    EXPECT_EQ(target.GetTextures()[0]->GetNumTriangles(), 0u);
    // Asked to, the copy first takes the target's own textures away.
    std::map<MStlTexture*, MStlTexture*> map;
    MStlTextureUtility::CopyTextures(map, &target, &mesh, true);
    // The target already held two textures from the first copy; with the last argument true they
    // make way, so the count is 2 again and not 4.
    ASSERT_EQ(target.GetTextures().size(), 2u);
    // Checked before the map is indexed, since operator[] would add a null entry for a missing
    // key.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[texture]->GetName(), "a");
}

TEST_F(TexturedBox, MeshCopyCarriesTexturesWithCoordinates)
{
    texture->AddTriangle(t[4], Coords(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f), true);
    MStlBase copy;
    copy.Copy(mesh);
    ASSERT_EQ(copy.GetTextures().size(), 1u);
    MStlTexture* d = copy.GetTextures()[0];
    ASSERT_EQ(d->GetNumTriangles(), 1u);
    // The copy keeps the triangle order, so ct[4] is the counterpart of t[4]. In contrast to
    // CopyTextures, a copy of the whole mesh brings the coverage and the coordinates along.
    std::vector<MStlTriangle*> ct = TrianglesOf(copy);
    ASSERT_NE(d->_GetCoordinatesEx(ct[4]), nullptr);
    EXPECT_EQ(d->_GetCoordinatesEx(ct[4])->v[2], 0.6f);
}

TEST_F(TexturedBox, BorderOfTexture)
{
    texture->AddTriangle(t[0], {}, true);
    MStlSurfaceBorder* border = texture->GetBorderOfTexture();
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->GetNumContours(), 1u);
    MStlSurfaceBorderContour* c = border->GetFirstContour();
    EXPECT_TRUE(c->IsClosed());
    ASSERT_EQ(c->GetNumPoints(), 3u);
    // A single triangle has its own three edges as border. The contour begins at corner 1 and goes
    // on to corner 2, so the start is fixed and not just the set of points.
    EXPECT_EQ(c->GetFirstPoint()->GetStlPoint(), t[0]->GetPoint(1));
    EXPECT_EQ(c->GetFirstPoint()->GetNext()->GetStlPoint(), t[0]->GetPoint(2));
    // Selecting the texture, and a change of its parameters, clear the border until it is asked for again.
    texture->Select(true);
    // Read through the pointer fetched earlier: the border is emptied in place, and asking the
    // texture again fills it.
    EXPECT_EQ(border->GetNumContours(), 0u);
    EXPECT_EQ(texture->GetBorderOfTexture()->GetNumContours(), 1u);
    texture->InvalidateParams();
    EXPECT_EQ(border->GetNumContours(), 0u);
    EXPECT_EQ(texture->GetBorderOfTexture()->GetNumContours(), 1u);
    // With all 12 triangles covered the surface is closed, so no covered triangle has an uncovered
    // neighbour and no contour is left.
    for (MStlTriangle* x : t)
        texture->AddTriangle(x, {}, true);
    EXPECT_EQ(texture->GetBorderOfTexture()->GetNumContours(), 0u);
    // Taking a triangle away, and giving it back by its index, change the border at once.
    texture->RemoveTriangle(t[5]);
    ASSERT_EQ(texture->GetBorderOfTexture()->GetNumContours(), 1u);
    // The one missing triangle leaves a hole with three points.
    EXPECT_EQ(texture->GetBorderOfTexture()->GetFirstContour()->GetNumPoints(), 3u);
    // This form takes the triangle's mask index in place of its pointer and must put the border
    // out of date just the same.
    texture->AddTriangle(t[5]->GetMaskIndex(), {}, true);
    EXPECT_EQ(texture->GetBorderOfTexture()->GetNumContours(), 0u);
}

TEST(TextureBorder, ContoursOfPatchesOnAnOpenGrid)
{
    // A flat grid of 4 x 4 cells of two triangles each, open at its rim; a cell is (column, row).
    using Cells = std::vector<std::pair<int, int>>;
    struct Row
    {
        char const* what;
        Cells cells;
        std::vector<unsigned long> points; // of each contour, in ascending order
    };
    // The ring holds the 12 cells along the rim and leaves out the 2 x 2 cells in the middle.
    Cells all, ring;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            all.emplace_back(c, r);
            if (c == 0 || c == 3 || r == 0 || r == 3)
                ring.emplace_back(c, r);
        }
    // Point counts follow from the outlines: four sides of four edges give 16 for the whole grid,
    // one cell gives 4, and the hole of 2 x 2 cells gives 8. The diagonal inside a cell never
    // counts, as both of its triangles are covered.
    Row const rows[] = {
        {"whole grid, along the open rim", all, {16}},
        {"two apart cells", {{0, 0}, {3, 3}}, {4, 4}},
        {"a ring around a hole", ring, {8, 16}},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        MStlBase mesh;
        MStlPoint* p[5][5];
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                p[x][y] = mesh.AddPoint(1000 * x, 1000 * y, 0, false);
        std::map<std::pair<int, int>, std::vector<MStlTriangle*>> byCell;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                // Both triangles of a cell run the same way round and share the diagonal from
                // p[c][r] to p[c + 1][r + 1].
                byCell[{c, r}].push_back(mesh.AddTriangle(p[c][r], p[c + 1][r], p[c + 1][r + 1]));
                byCell[{c, r}].push_back(mesh.AddTriangle(p[c][r], p[c + 1][r + 1], p[c][r + 1]));
            }
        MStlTexture* texture = mesh.AddTexture();
        for (auto const& cell : row.cells)
            for (MStlTriangle* x : byCell[cell])
                texture->AddTriangle(x, {}, true);
        MStlSurfaceBorder* border = texture->GetBorderOfTexture();
        ASSERT_NE(border, nullptr);
        std::vector<unsigned long> points;
        for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            EXPECT_TRUE(c->IsClosed());
            points.push_back(c->GetNumPoints());
        }
        // Sorted because the table leaves open which contour comes first, the outer rim or the
        // hole.
        std::sort(points.begin(), points.end());
        EXPECT_EQ(points, row.points);
        // Only edge bits are left in the status bytes, and none on triangles off the border.
        for (MStlTriangle* x : TrianglesOf(mesh))
        {
            EXPECT_EQ(x->GetStatus() & ~7, 0);
            if (texture->_GetCoordinatesEx(x) == nullptr)
            {
                EXPECT_EQ(x->GetStatus(), 0);
            }
        }
    }
    // Without a mesh and a factory there is nothing to trace, and the texture answers null.
    MStlTexture loose(nullptr, nullptr, true);
    EXPECT_EQ(loose.GetBorderOfTexture(), nullptr);
}

TEST_F(TexturedBox, PlaceOfAPointAndPlacementTools)
{
    // Two triangles of the bottom face share the edge from point 0 to point 3 (corners differ in order).
    MStlPoint* shared = t[0]->GetPoint(0);
    ASSERT_EQ(t[1]->GetPoint(0), shared);
    // The shared point is corner 0 of both triangles and has the place (0.5, 0.5) in each, so it
    // has one definite place.
    texture->AddTriangle(t[0], Coords(0.5f, 0, 0, 0.5f, 0, 0), true);
    texture->AddTriangle(t[1], Coords(0.5f, 0, 0, 0.5f, 0, 0), true);
    float u = 0, v = 0;
    // GetUV answers 0 when the covered triangles at the point agree on its place, 1 when none of
    // them is covered and 2 when they disagree.
    EXPECT_EQ(texture->GetUV(shared, u, v, true), 0);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_TRUE(texture->ShiftPointToOrigin(shared));
    EXPECT_EQ(texture->GetUV(shared, u, v, true), 0);
    EXPECT_NEAR(u, 0.0f, 1e-6);
    EXPECT_NEAR(v, 0.0f, 1e-6);
    // A point at the origin has no direction that could be turned onto the axis, so the call
    // refuses.
    EXPECT_FALSE(texture->PutOnUAxis(shared)); // at the origin
    // Writes to the stored entry directly, which makes a seam: the same point now has two places.
    texture->_GetCoordinatesEx(t[1])->u[0] = 0.7f;
    EXPECT_EQ(texture->GetUV(shared, u, v, true), 2);
    // Equal u, another v: different places too.
    texture->_GetCoordinatesEx(t[1])->u[0] = texture->_GetCoordinatesEx(t[0])->u[0];
    texture->_GetCoordinatesEx(t[1])->v[0] = 0.7f;
    EXPECT_EQ(texture->GetUV(shared, u, v, true), 2);
    MStlPoint* far = t[4]->GetPoint(2);
    if (far->GetNumTriangles() > 0 && !texture->HasTriangle(t[4]))
    {
        bool covered = false;
        for (std::uint32_t i = 0; i < far->GetNumTriangles(); ++i)
            covered = covered || texture->HasTriangle(&far->GetNeighbour(i)->element);
        // The answer 1 is due only when none of the triangles at this point is covered; a single
        // covered one would already give it a place.
        if (!covered)
        {
            EXPECT_EQ(texture->GetUV(far, u, v, true), 1);
            // With no place to report, u comes back as the largest finite float and not as the
            // value it held before.
            EXPECT_EQ(u, 3.4028235e38f);
        }
    }
}

struct PutOnAxisCase
{
    // For instance (1, 1) needs a turn of 45 degrees, and (1, -1) the same turn the other way.
    float u, v;      // presented place of the point
    float turn;      // expected change of rotation in degrees
    char const* why; // what the row probes
};

class PutOnUAxis : public ::testing::TestWithParam<PutOnAxisCase>
{
};

TEST_P(PutOnUAxis, ThePointEndsOnThePositiveUAxis)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    std::vector<MStlTriangle*> t = TrianglesOf(mesh);
    MStlTexture* texture = mesh.AddTexture();
    MStlPoint* p = t[0]->GetPoint(0);
    // Covers each triangle around the point and gives the point the same place in all of them.
    // Differing places would make a seam, and PutOnUAxis would refuse the point.
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
    {
        MStlTriangle* x = &p->GetNeighbour(i)->element;
        MStlTextureCoordinates c;
        // The point can be a different corner in each triangle, so its place has to go into the
        // matching slot.
        int const k = x->GetPointIndex(p);
        c.u[k] = GetParam().u;
        c.v[k] = GetParam().v;
        texture->AddTriangle(x, c, true);
    }
    ASSERT_TRUE(texture->PutOnUAxis(p)) << GetParam().why;
    // The rotation starts at 0, so the value after the call is the turn itself.
    EXPECT_NEAR(texture->GetRotation(), GetParam().turn, 1e-4) << GetParam().why;
    float u = 0, v = 0;
    ASSERT_EQ(texture->GetUV(p, u, v, true), 0);
    EXPECT_GT(u, 0.0f) << GetParam().why;
    EXPECT_NEAR(v, 0.0f, 1e-5) << GetParam().why;
    // A pure turn keeps the distance from the origin: (1, 1) ends at u = 1.414 or so.
    EXPECT_NEAR(u, std::hypot(GetParam().u, GetParam().v), 1e-5) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(Places, PutOnUAxis,
                         ::testing::Values(PutOnAxisCase{1, 1, 45, "diagonal: a signed turn, not -acos"},
                                           PutOnAxisCase{-1, 0, 180, "negative u axis: half a turn"},
                                           PutOnAxisCase{1, -1, -45, "below the axis: the other way"},
                                           PutOnAxisCase{2, 0, 0, "on the axis already"}));

TEST_F(TexturedBox, KeepingAPlaceFixedAndBakingThePlacement)
{
    texture->AddTriangle(t[0], Coords(0.5f, 0.1f, 0.9f, 0.5f, 0.2f, 0.7f), true);
    // Doubling the u scale alone would move the place 0.5 to 1.0; the call changes the offset to
    // 0.5 as well, which makes up for it.
    texture->SetScaleAndKeepTransformedValueConstant(0, 2.0f, 0.5f, 0.5f);
    MStlTextureCoordinates c;
    texture->GetCoordinates(t[0], c, true);
    EXPECT_NEAR(c.u[0], 0.5f, 1e-6);
    EXPECT_NEAR(c.v[0], 0.5f, 1e-6);
    EXPECT_NEAR(texture->GetOffset(0, true), 0.5f, 1e-6);
    // Also under a rotation the given place stays where it is.
    texture->SetRotation(30.0f);
    MStlTextureCoordinates turned;
    texture->GetCoordinates(t[0], turned, true);
    // Uses the presented place of corner 1, since the place to hold fixed is given as presented
    // and not as stored.
    texture->SetScaleAndKeepTransformedValueConstant(1, 2.0f, turned.u[1], turned.v[1]);
    texture->GetCoordinates(t[0], c, true);
    EXPECT_NEAR(c.u[1], turned.u[1], 1e-5);
    EXPECT_NEAR(c.v[1], turned.v[1], 1e-5);

    // Rotation, unequal scales and offsets are all set together, so baking has to apply them in
    // the same order as the presentation does.
    texture->SetRotation(30.0f);
    texture->SetScale(1, 3.0f);
    texture->SetOffset(0, 0.1f, true);
    texture->SetOffset(1, 0.2f, true);
    MStlTextureCoordinates before;
    texture->GetCoordinates(t[0], before, true);
    // Moves the placement into the stored coordinates: rotation, scale and offset return to their
    // defaults, and what is presented must not change.
    texture->ResetTransformation();
    EXPECT_EQ(texture->GetRotation(), 0.0f);
    EXPECT_EQ(texture->GetScale(0), 1.0f);
    MStlTextureCoordinates after;
    texture->GetCoordinates(t[0], after, true);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(before.u[k], after.u[k], 1e-6);
        EXPECT_NEAR(before.v[k], after.v[k], 1e-6);
    }
}

// Baking the placement of a type 1 texture keeps the presented places also where the stored u values are
// all negative (presented one higher): the offset moves them across zero.
TEST_F(TexturedBox, BakingAType1PlacementKeepsThePresentedPlaces)
{
    texture->SetProjection(1);
    texture->AddTriangle(t[0], Coords(-0.25f, -0.5f, -0.75f, 0.1f, 0.2f, 0.3f), true);
    // Both directions are tried on the same texture, so the second pass starts from the
    // coordinates that the first baking left stored.
    for (float offset : {-0.5f, 0.5f})
    {
        SCOPED_TRACE(offset);
        texture->SetOffset(0, offset, true);
        MStlTextureCoordinates before;
        ASSERT_TRUE(texture->GetCoordinates(t[0], before, true));
        texture->ResetTransformation();
        EXPECT_EQ(texture->GetOffset(0, true), 0.0f);
        MStlTextureCoordinates after;
        ASSERT_TRUE(texture->GetCoordinates(t[0], after, true));
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(before.u[k], after.u[k], 1e-6) << k;
            EXPECT_NEAR(before.v[k], after.v[k], 1e-6) << k;
        }
    }
}

TEST_F(TexturedBox, MirrorAndStitch)
{
    texture->AddTriangle(t[0], Coords(0, 0.25f, 1, 0, 0, 0), true);
    // Mirrors u about 0.5, so u becomes 1 - u: 0 goes to 1, 0.25 to 0.75 and 1 to 0.
    texture->MirrorCoordinates(0.5f, true);
    MStlTextureCoordinates c;
    texture->GetCoordinates(t[0], c, true);
    EXPECT_FLOAT_EQ(c.u[0], 1.0f);
    EXPECT_FLOAT_EQ(c.u[1], 0.75f);
    EXPECT_FLOAT_EQ(c.u[2], 0.0f);

    MStlPoint* shared = t[0]->GetPoint(0);
    struct Row
    {
        float other;
        bool stitched;
        // Rows that leave this out probe a difference in u alone.
        float otherV = 0.5f;
    };
    // The tolerance below is 0.01. A gap of 0.005 is closed and one of 0.02 stays, and the last
    // two rows show that v counts in the same way as u.
    for (Row row : {Row{0.505f, true}, Row{0.52f, false}, Row{0.5f, true, 0.505f}, Row{0.5f, false, 0.52f}})
    {
        MStlTextureCoordinatesEx* a = texture->_GetCoordinatesEx(t[0]);
        texture->AddTriangle(t[1], {}, true);
        // Fetched after AddTriangle, because covering a triangle again makes its entry anew and a
        // pointer from the row before would be out of date.
        MStlTextureCoordinatesEx* b = texture->_GetCoordinatesEx(t[1]);
        a->u[t[0]->GetPointIndex(shared)] = 0.5f;
        a->v[t[0]->GetPointIndex(shared)] = 0.5f;
        b->u[t[1]->GetPointIndex(shared)] = row.other;
        b->v[t[1]->GetPointIndex(shared)] = row.otherV;
        // Other corners of the two triangles agree so that only the shared point is probed.
        texture->StitchUVCoordinates(0.01f);
        // Compared exactly: stitching gives t[1] the value of t[0] and does not meet halfway
        // between the two.
        bool const stitched =
            b->u[t[1]->GetPointIndex(shared)] == 0.5f && b->v[t[1]->GetPointIndex(shared)] == 0.5f;
        EXPECT_EQ(stitched, row.stitched) << row.other << " " << row.otherV;
    }
}

TEST_F(TexturedBox, AreaPreservationOnAFullyTexturedCube)
{
    // The image size matters for its aspect ratio: 4 to 2 must make the bitmap twice as wide as it
    // is high.
    texture->GetImage().Create(4, 2);
    for (MStlTriangle* x : t)
        texture->AddTriangle(x, Coords(0, 1, 0, 0, 0, 1), true);
    texture->AutoUpdateForAreaPerservation(true);
    EXPECT_NEAR(std::fabs(texture->GetAreaUV(false)) / texture->GetArea3D(), 1.0, 1e-6);
    // Twelve image triangles of half a square each give B = 3 (U / mm)^2 with the reset sizes U / mm and
    // U / mm / 2 (the aspect 2 of the 4 x 2 image), against 6e8 square units of surface: the sizes become
    // sqrt(2e8) and half of it, whatever the internal units.
    EXPECT_NEAR(texture->GetBitmapSize(0), std::sqrt(2e8), 1e-3);
    EXPECT_NEAR(texture->GetBitmapSize(1), std::sqrt(2e8) / 2, 1e-3);
    EXPECT_NEAR(texture->GetArea3D(), 6.0 * 1e8, 1.0);
    texture->SetBitmapSize(20000.0, 20000.0, false);
    texture->AutoUpdateForAreaPerservation(false);
    double area = 0.0;
    for (MStlTriangle* x : t)
    {
        MStlTextureCoordinates c;
        texture->GetCoordinates(x, c, false);
        // Half the cross product of two sides is the signed area of the image triangle; fabs makes
        // it count whichever way round it runs.
        area += std::fabs(0.5 * ((c.v[2] - c.v[0]) * double(c.u[1] - c.u[0]) -
                                 (c.u[2] - c.u[0]) * double(c.v[1] - c.v[0])));
    }
    EXPECT_NEAR(area / texture->GetArea3D(), 1.0, 1e-5);
    // Nothing covered: the factor means nothing and the sizes stay.
    MStlTexture* empty = mesh.AddTexture();
    empty->AutoUpdateForAreaPerservation(true);
    // Without coverage both areas are zero, and their quotient must not reach the sizes as NaN or
    // infinity.
    EXPECT_TRUE(std::isfinite(empty->GetBitmapSize(0)));
}

// Image triangles of either orientation count with their size: a mirrored one does not cancel another.
TEST_F(TexturedBox, AreaPreservationCountsMirroredImageTrianglesByTheirSize)
{
    texture->AddTriangle(t[0], Coords(0, 1, 0, 0, 0, 1), true);
    // With u from 1 to 0 this image triangle runs the other way round: the signed areas are +0.5
    // and -0.5 and would add up to zero.
    texture->AddTriangle(t[1], Coords(1, 0, 0, 0, 0, 1), true);
    // At these sizes the two halves cover 4e8 square units of image against 1e8 of surface, so the
    // update has a factor of four to take out.
    texture->SetBitmapSize(20000.0, 20000.0, false);
    texture->AutoUpdateForAreaPerservation(false);
    double area = 0.0;
    for (MStlTriangle* x : {t[0], t[1]})
    {
        MStlTextureCoordinates c;
        texture->GetCoordinates(x, c, false);
        area += std::fabs(0.5 * ((c.v[2] - c.v[0]) * double(c.u[1] - c.u[0]) -
                                 (c.u[2] - c.u[0]) * double(c.v[1] - c.v[0])));
    }
    EXPECT_NEAR(area / texture->GetArea3D(), 1.0, 1e-5);
}

TEST_F(TexturedBox, BitmapSizeIgnoresSizesThatAreNotPositiveAndFinite)
{
    // Each size is checked for itself; neither the negative one nor the NaN replaces the 10000 in
    // force.
    texture->SetBitmapSize(-1.0, std::nan(""), true);
    EXPECT_EQ(texture->GetBitmapSize(0), 10000.0);
    EXPECT_EQ(texture->GetBitmapSize(1), 10000.0);
    // The last argument true lets the scale follow so that size times scale stays 10000: 20000
    // goes with 0.5 and 5000 with 2. With false the scale is left alone.
    texture->SetBitmapSize(20000.0, 5000.0, true);
    EXPECT_EQ(texture->GetBitmapSize(0), 20000.0);
    EXPECT_FLOAT_EQ(texture->GetScale(0), 0.5f);
    EXPECT_FLOAT_EQ(texture->GetScale(1), 2.0f);
}

TEST(TextureParameters, DefaultsFollowTheInternalUnits)
{
    // At 10000 units per millimetre, 1000 is a tenth of a millimetre and 10000 a whole one.
    MStlTextureParametersDisplacement d;
    EXPECT_TRUE(d.m_enabled);
    EXPECT_EQ(d.m_dispWhite, 1000);
    EXPECT_EQ(d.m_dispBlack, 0);
    EXPECT_EQ(d.m_maxError, 500);
    EXPECT_EQ(d.m_minEdgeLength, 10000);
    MStlTextureParametersLabel l;
    EXPECT_TRUE(l.m_template.empty());
    EXPECT_FALSE(l.m_bold);
    EXPECT_EQ(l.m_maxEdge, 1000);
    EXPECT_EQ(l.m_height, 10000);
}

TEST(TextureParameters, DefaultsAtAThousandUnitsPerMillimetre)
{
    struct UnitsRestored
    {
        // The units object is shared by the whole process. Restoring it in a destructor puts the
        // units back even when an ASSERT leaves the test early, so later tests still find 10000.
        ~UnitsRestored() { TrevSDK::Common::MInternalUnits::GetInstance()->Set(10000); }
    } restore;
    ASSERT_TRUE(TrevSDK::Common::MInternalUnits::GetInstance()->Set(1000));
    // Must be made after the units were set, as the defaults are worked out on construction; each
    // comes out at a tenth of its value in the test above.
    MStlTextureParametersDisplacement d;
    EXPECT_EQ(d.m_dispWhite, 100);
    EXPECT_EQ(d.m_dispBlack, 0);
    EXPECT_EQ(d.m_maxError, 50);
    EXPECT_EQ(d.m_minEdgeLength, 1000);
    MStlTextureParametersLabel l;
    EXPECT_EQ(l.m_maxEdge, 100);
    EXPECT_EQ(l.m_height, 1000);
}

TEST(TextureParameters, EveryMemberIsAnElementReadBackInAnyOrder)
{
    MStlTextureParametersDisplacement d;
    d.m_enabled = false;
    // The values try a negative number and one beyond 32 bits, so a narrower type on the way out
    // or back would show.
    d.m_dispWhite = -7;
    d.m_dispBlack = 12345678901LL;
    d.m_maxError = 3;
    d.m_minEdgeLength = 4;
    TestSax::RecordingWriter dw;
    ASSERT_TRUE(d.Write(dw));
    using Elements = std::vector<TestSax::Element>;
    // Writing keeps this fixed order and leaves out no member, also where the value is false or
    // zero.
    EXPECT_EQ(dw.m_elements, (Elements{{"Enabled", "false"},
                                       {"DispWhite", "-7"},
                                       {"DispBlack", "12345678901"},
                                       {"MaxError", "3"},
                                       {"MinEdgeLength", "4"}}));
    MStlTextureParametersLabel l;
    // The two spaces in a row and the braces must come back unchanged.
    l.m_template = "Part {n} of  {count}";
    l.m_font = "DejaVu Sans";
    l.m_italic = true;
    l.m_strikeout = true;
    l.m_maxEdge = 5;
    l.m_height = 6;
    TestSax::RecordingWriter lw;
    ASSERT_TRUE(l.Write(lw));
    std::vector<std::string> tags;
    for (auto const& e : lw.m_elements)
        tags.push_back(e.first);
    EXPECT_EQ(tags, (std::vector<std::string>{"Enabled", "Template", "Font", "Bold", "Italic", "Underline",
                                              "Strikeout", "MaxEdge", "Height"}));

    // Read back reversed, with an element of neither kind, which is refused.
    TestSax::PlaybackReader reader;
    MStlTextureParametersDisplacement rd;
    Elements backwards(dw.m_elements.rbegin(), dw.m_elements.rend());
    backwards.push_back({"Font", "x"});
    // Play returns how many elements were accepted: five of the six, because Font belongs to the
    // label parameters.
    EXPECT_EQ(reader.Play(backwards, rd), 5);
    EXPECT_FALSE(rd.m_enabled);
    EXPECT_EQ(rd.m_dispWhite, -7);
    EXPECT_EQ(rd.m_dispBlack, 12345678901LL);
    EXPECT_EQ(rd.m_maxError, 3);
    EXPECT_EQ(rd.m_minEdgeLength, 4);
    MStlTextureParametersLabel rl;
    Elements labelBackwards(lw.m_elements.rbegin(), lw.m_elements.rend());
    labelBackwards.push_back({"DispWhite", "1"});
    // Nine of ten, since DispWhite belongs to the displacement parameters.
    EXPECT_EQ(reader.Play(labelBackwards, rl), 9);
    EXPECT_EQ(rl.m_template, "Part {n} of  {count}");
    EXPECT_EQ(rl.m_font, "DejaVu Sans");
    EXPECT_FALSE(rl.m_bold);
    EXPECT_TRUE(rl.m_italic);
    EXPECT_FALSE(rl.m_underline);
    EXPECT_TRUE(rl.m_strikeout);
    EXPECT_EQ(rl.m_maxEdge, 5);
    EXPECT_EQ(rl.m_height, 6);
}

TEST(TextureCoordinatesAtAPoint, CornersCentroidAndAPlaneOfConstantX)
{
    // The triangle lies in the plane x = 0, so coordinate pairs that include x have a zero
    // determinant and the weights must come from y and z.
    MMPoint3d<float> const corners[3] = {{0, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    MStlTextureCoordinates const c = Coords(0, 1, 0, 0, 0, 1);
    float u = -1, v = -1;
    ASSERT_TRUE(
        MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(u, v, corners[1], corners, c));
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
    // Equal weights of one third each give u = v = 1/3.
    MMPoint3d<float> const centroid(0, 4.0f / 3, 4.0f / 3);
    ASSERT_TRUE(
        MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(u, v, centroid, corners, c));
    EXPECT_NEAR(u, 1.0f / 3, 1e-6);
    EXPECT_NEAR(v, 1.0f / 3, 1e-6);
    // Three points on one line have no usable pair of coordinates, so the call reports failure.
    MMPoint3d<float> const flat[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(
        MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(u, v, centroid, flat, c));
}

// A point off a slanted triangle is first projected along the triangle's unit normal: (1, 1, 1) lies in the
// triangle at s = t = 1/4, and the point two units above it along the normal (-1, 0, 1) / sqrt(2) gets the
// same place.
TEST(TextureCoordinatesAtAPoint, APointOffTheTriangleTakesThePlaceOfItsProjection)
{
    MMPoint3d<float> const corners[3] = {{0, 0, 0}, {4, 0, 4}, {0, 4, 0}};
    MStlTextureCoordinates const c = Coords(0, 1, 0, 0, 0, 1);
    // Two units along the normal amount to sqrt(2) down in x and sqrt(2) up in z, which gives the
    // point used below.
    float const h = std::sqrt(2.0f);
    float u = -1, v = -1;
    ASSERT_TRUE(MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(
        u, v, MMPoint3d<float>(1 - h, 1, 1 + h), corners, c));
    EXPECT_NEAR(u, 0.25f, 1e-5);
    EXPECT_NEAR(v, 0.25f, 1e-5);
    // Only a determinant at most the float epsilon makes a pair useless: a triangle of sides 1/100 still
    // has its places.
    MMPoint3d<float> const small[3] = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
    // The determinant is 0.01 * 0.01 = 0.0001, still far above the float epsilon of about 1.2e-7.
    // The point has weights 0.25 and 0.5 for corners 1 and 2.
    ASSERT_TRUE(MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(
        u, v, MMPoint3d<float>(0.0025f, 0.005f, 0), small, c));
    EXPECT_NEAR(u, 0.25f, 1e-4);
    EXPECT_NEAR(v, 0.5f, 1e-4);
}
} // namespace

#include "MeshBuildSupport.h"
#include "triangles/data/attributes/MStlBaseCopyTriangleAttributes.h"
#include "triangles/data/attributes/MStlTextureBorder.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace
{
std::string Shell(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

std::string Temp(std::string const& name)
{
    // The process id keeps test programs that run at the same time from writing to each other's
    // files.
    return ::testing::TempDir() + "texture_" + std::to_string(::getpid()) + "_" + name;
}

// One flat source triangle with coordinates per corner and derived points inside or on it.
struct SplitCase
{
    long x, y;       // the derived corner, in the plane z = 0
    char const* why; // what the row probes
};

class TextureSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(TextureSplit, DerivedCornersMatchExactBarycentricWeights)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(9000, 1000, 0, false);
    MStlPoint* c = mesh.AddPoint(2000, 7000, 0, false);
    MStlTriangle* source = mesh.AddTriangle(a, b, c);
    mesh.UpdateNormals(true);
    MStlTexture* texture = mesh.AddTexture();
    texture->AddTriangle(source, Coords(0.1f, 0.9f, 0.3f, 0.2f, 0.4f, 0.8f), true);
    MStlPoint* q = mesh.AddPoint(GetParam().x, GetParam().y, 0, false);
    // Corners 0 and 2 are those of the source and just corner 1 is new, so the outer two must keep
    // their coordinates exactly while the middle one is interpolated.
    MStlTriangle* derived = mesh.AddTriangle(a, q, c);
    // Copying the state carries the coverage over as well: the derived triangle joins the texture
    // without a call to AddTriangle.
    derived->CopyStateFrom(*source, true, true, true, true);
    MStlTextureCoordinatesEx const* e = texture->_GetCoordinatesEx(derived);
    ASSERT_NE(e, nullptr) << GetParam().why;
    EXPECT_EQ(e->u[0], 0.1f);
    EXPECT_EQ(e->v[2], 0.8f);

    // The same in exact rationals: barycentric weights of q from signed areas.
    if (std::system("python3 -c 'import fractions' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    // The weight of a corner is the area of the triangle with q in that corner's stead, divided by
    // the whole area. For the midpoint (4500, 500) the weights are 0.5, 0.5 and 0, giving u = 0.5
    // and v = 0.3.
    std::ostringstream script;
    script << "from fractions import Fraction as F\n"
           << "a,b,c,q=(0,0),(9000,1000),(2000,7000),(" << GetParam().x << "," << GetParam().y << ")\n"
           << "def area(p,r,s): return F((r[0]-p[0])*(s[1]-p[1])-(s[0]-p[0])*(r[1]-p[1]))\n"
           << "t=area(a,b,c); w=[area(q,b,c)/t, area(a,q,c)/t, area(a,b,q)/t]\n"
           << "u=[F(0.1),F(0.9),F(0.3)]; v=[F(0.2),F(0.4),F(0.8)]\n"
           << "print('%.9f %.9f' % (float(sum(x*y for x,y in zip(w,u))), float(sum(x*y for x,y in "
              "zip(w,v)))))\n";
    std::string const path = Temp("split.py");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before python3 reads it.
    std::ofstream(path) << script.str();
    std::istringstream out(Shell("python3 " + path));
    double u = 0, v = 0;
    ASSERT_TRUE(out >> u >> v);
    EXPECT_NEAR(e->u[1], u, 2e-6) << GetParam().why;
    EXPECT_NEAR(e->v[1], v, 2e-6) << GetParam().why;
    std::remove(path.c_str());

    // The point-in-triangle interpolation agrees with the same weights.
    float pu = 0, pv = 0;
    ASSERT_TRUE(MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(
        pu, pv, MMPoint3d<float>(static_cast<float>(GetParam().x), static_cast<float>(GetParam().y), 0.0f),
        *source, *texture->_GetCoordinatesEx(source)));
    // The tolerance is ten times wider than above, as this way takes the point in float
    // coordinates.
    EXPECT_NEAR(pu, u, 2e-5) << GetParam().why;
    EXPECT_NEAR(pv, v, 2e-5) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(Points, TextureSplit,
                         ::testing::Values(SplitCase{4500, 500,
                                                     "midpoint of edge 0: the mean of its corners"},
                                           SplitCase{3667, 2667, "near the centroid"},
                                           SplitCase{5000, 2500, "an arbitrary inner point"}));

TEST(TextureSplitDegenerate, ZeroWeightSumTakesTheNearestCorner)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(1000, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(2000, 0, 0, false); // collinear: no normal
    MStlTriangle* s = mesh.AddTriangle(a, b, c);
    MStlTextureCoordinates from = Coords(0.1f, 0.5f, 0.9f, 0, 0, 0);
    MStlPoint* q = mesh.AddPoint(1900, 100, 0, false);
    MStlTriangle* d = mesh.AddTriangle(a, b, q);
    MStlTextureCoordinates to;
    // The source triangle has no area, so the weights add up to zero and cannot be divided by
    // their sum. The new corner (1900, 100) lies nearest to corner 2 at (2000, 0) and takes its
    // 0.9.
    MStlTextureFactory::_InterpolateTextureCoordinates(*s, *d, from, to);
    EXPECT_EQ(to.u[2], 0.9f);
    EXPECT_FALSE(std::isnan(to.u[2]));
}

TEST(TriangleAttributeCopy, TargetTriangleJoinsBothTexturesWithInterpolatedCoordinates)
{
    MStlBase source, target;
    MStlPoint* a = source.AddPoint(0, 0, 0, false);
    MStlPoint* b = source.AddPoint(10000, 0, 0, false);
    MStlPoint* c = source.AddPoint(0, 10000, 0, false);
    MStlTriangle* s = source.AddTriangle(a, b, c);
    source.UpdateNormals(true);
    MStlTexture* first = source.AddTexture();
    MStlTexture* second = source.AddTexture();
    first->AddTriangle(s, Coords(0, 1, 0, 0, 0, 1), true);
    // The values run opposite to those of the first texture, so a mix-up of the two would show in
    // the exact check of v[2] further down.
    second->AddTriangle(s, Coords(1, 0, 1, 1, 1, 0), true);
    // The middle point is halfway along the source edge from a to b, so both textures must give it
    // u = 0.5.
    MStlPoint* p[3] = {target.AddPoint(0, 0, 0, false), target.AddPoint(5000, 0, 0, false),
                       target.AddPoint(0, 10000, 0, false)};
    MStlTriangle* t = target.AddTriangle(p[0], p[1], p[2]);
    {
        // While the scope is active it links the two meshes: it makes a target texture for each
        // source texture at once, and each state copy then adds the triangle with its interpolated
        // coordinates.
        MStlBaseCopyTriangleAttributes scope(&source, &target, true);
        ASSERT_EQ(target.GetTextures().size(), 2u);
        t->CopyStateFrom(*s, true, true, true, true);
        scope.Stop();
    }
    MStlTexture* tf = target.GetTextures()[0];
    MStlTexture* ts = target.GetTextures()[1];
    ASSERT_TRUE(tf->HasTriangle(t));
    ASSERT_TRUE(ts->HasTriangle(t));
    EXPECT_NEAR(tf->_GetCoordinatesEx(t)->u[1], 0.5f, 1e-6);
    EXPECT_NEAR(ts->_GetCoordinatesEx(t)->u[1], 0.5f, 1e-6);
    EXPECT_EQ(tf->_GetCoordinatesEx(t)->v[2], 1.0f);
    // After the scope, state copies add nothing.
    MStlTriangle* later = target.AddTriangle(p[1], p[2], target.AddPoint(9000, 9000, 0, false));
    later->CopyStateFrom(*s, true, true, true, true);
    EXPECT_FALSE(tf->HasTriangle(later));
    // A source without textures gives the target no factory.
    MStlBase plain, other;
    MeshBuild::AddBox(plain, 0, 0, 0, 10, 10, 10);
    // With no textures to copy, the scope must not create a factory in the target as a side
    // effect.
    MStlBaseCopyTriangleAttributes none(&plain, &other, true);
    EXPECT_EQ(other.GetTextureFactory(), nullptr);
}

// Source and target the same mesh: the scope copies no texture. A stopped scope copies nothing more at
// once; started again, it copies the textures afresh and serves state copies again.
TEST(TriangleAttributeCopy, SameMeshStopAndRestart)
{
    MStlBase source, target;
    MStlTriangle* s = source.AddTriangle(source.AddPoint(0, 0, 0, false), source.AddPoint(10000, 0, 0, false),
                                         source.AddPoint(0, 10000, 0, false));
    source.UpdateNormals(true);
    source.AddTexture()->AddTriangle(s, Coords(0, 1, 0, 0, 0, 1), true);
    {
        MStlBaseCopyTriangleAttributes same(&source, &source, true);
        EXPECT_EQ(source.GetTextures().size(), 1u);
    }
    // Lies on the source triangle, with corner 1 at the middle of its edge.
    MStlTriangle* t = target.AddTriangle(target.AddPoint(0, 0, 0, false), target.AddPoint(5000, 0, 0, false),
                                         target.AddPoint(0, 10000, 0, false));
    MStlBaseCopyTriangleAttributes scope(&source, &target, true);
    ASSERT_EQ(target.GetTextures().size(), 1u);
    scope.Stop();
    t->CopyStateFrom(*s, true, true, true, true);
    EXPECT_FALSE(target.GetTextures()[0]->HasTriangle(t));
    scope.Start();
    // Starting again does not take up the earlier target texture but makes a new one behind it;
    // the old one stays in the list and gets no more triangles.
    ASSERT_EQ(target.GetTextures().size(), 2u);
    t->CopyStateFrom(*s, true, true, true, true);
    EXPECT_TRUE(target.GetTextures()[1]->HasTriangle(t));
    EXPECT_FALSE(target.GetTextures()[0]->HasTriangle(t));
}

TEST(TriangleAttributeCopy, ATextureMadeAfterTheStartIsPassedOver)
{
    MStlBase source, target;
    MStlTriangle* s = source.AddTriangle(source.AddPoint(0, 0, 0, false), source.AddPoint(10000, 0, 0, false),
                                         source.AddPoint(0, 10000, 0, false));
    source.UpdateNormals(true);
    MStlTexture* known = source.AddTexture();
    MStlTriangle* t = target.AddTriangle(target.AddPoint(0, 0, 0, false), target.AddPoint(10000, 0, 0, false),
                                         target.AddPoint(0, 10000, 0, false));
    MStlBaseCopyTriangleAttributes scope(&source, &target, true);
    MStlTexture* late = source.AddTexture(); // no target texture was made for it
    late->AddTriangle(s, Coords(0, 1, 0, 0, 0, 1), true);
    // Coverage added after the start still counts, because it is read at each state copy. What is
    // fixed at the start is which textures have a counterpart.
    known->AddTriangle(s, Coords(1, 0, 1, 1, 1, 0), true);
    t->CopyStateFrom(*s, true, true, true, true);
    ASSERT_EQ(target.GetTextures().size(), 1u);
    EXPECT_EQ(scope.GetTargetTexture(late), nullptr);
    EXPECT_TRUE(scope.GetTargetTexture(known)->HasTriangle(t));
    // Source and target triangle have the same corners, so the value of corner 0 arrives
    // unchanged.
    EXPECT_EQ(scope.GetTargetTexture(known)->_GetCoordinatesEx(t)->u[0], 1.0f);
}

TEST(TextureUpkeep, IndexCompactionKeepsTheTextures)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    std::vector<MStlTriangle*> t = TrianglesOf(mesh);
    MStlTexture* texture = mesh.AddTexture();
    // The u value of corner 0 records the triangle's original number, by which its entry can be
    // recognised after the indices have changed.
    for (std::size_t i = 6; i < t.size(); ++i)
        texture->AddTriangle(t[i], Coords(float(i), 0, 0, 0, 0, 0), true);
    for (std::size_t i = 0; i < 6; ++i)
        mesh.RemoveTriangle(t[i]);
    // The six removed triangles came first in the mesh and left gaps; closing them gives the
    // remaining triangles new indices, and the factory's slots have to move along.
    mesh.OptimiseMemory();
    std::vector<MStlTriangle*> left = TrianglesOf(mesh);
    ASSERT_EQ(left.size(), 6u);
    EXPECT_EQ(texture->GetNumTriangles(), 6u);
    std::vector<float> us;
    for (MStlTriangle* x : left)
    {
        MStlTextureCoordinatesEx const* e = texture->_GetCoordinatesEx(x);
        ASSERT_NE(e, nullptr);
        us.push_back(e->u[0]);
    }
    std::sort(us.begin(), us.end());
    // Each original number turns up once, so no entry was lost, doubled or left behind in an old
    // slot.
    EXPECT_EQ(us, (std::vector<float>{6, 7, 8, 9, 10, 11}));
}

// Counts the border edges twice: from the texture's contours, and from admesh, which gets the
// covered triangles alone as a mesh of their own. An edge between a covered and an uncovered
// triangle is open in that mesh, so both counts must agree.
TEST(TextureBorderAgainstAdmesh, CoveredTrianglesOpenEdgesEqualTheBorderEdges)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/openscad_example002_ascii.stl";
    MStlBase mesh;
    MeshBuild::AddFacets(mesh, MeshBuild::ReadStl(path));
    MStlTexture* texture = mesh.AddTexture();
    // Summing the three z values and comparing with 3 * zMid picks the triangles whose centroid
    // lies below the middle, with no division and no rounding.
    long const zMid = (mesh.GetZMin() + mesh.GetZMax()) / 2;
    std::vector<MStlTriangle*> covered;
    for (MStlTriangle* x : TrianglesOf(mesh))
        if (x->GetPoint(0)->GetZ() + x->GetPoint(1)->GetZ() + x->GetPoint(2)->GetZ() < 3 * zMid)
        {
            texture->AddTriangle(x, {}, true);
            covered.push_back(x);
        }
    ASSERT_FALSE(covered.empty());
    unsigned long ours = 0;
    MStlSurfaceBorder* border = texture->GetBorderOfTexture();
    for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        EXPECT_TRUE(c->IsClosed());
        ours += c->GetNumEdges();
    }
    // Keeps the comparison at the end from passing with zero on both sides.
    EXPECT_GT(ours, 0u);
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::string const out = Temp("covered.stl");
    {
        // The inner block closes the file before admesh opens it.
        std::ofstream stl(out);
        // 17 digits write a double without loss, so points that differ stay different in the file
        // and edges are matched as they are in the mesh.
        stl.precision(17);
        stl << "solid covered\n";
        for (MStlTriangle* x : covered)
        {
            stl << " facet normal 0 0 0\n  outer loop\n";
            for (int k = 0; k < 3; ++k)
                stl << "   vertex " << x->GetPoint(k)->GetX() / f << ' ' << x->GetPoint(k)->GetY() / f << ' '
                    << x->GetPoint(k)->GetZ() / f << '\n';
            stl << "  endloop\n endfacet\n";
        }
        stl << "endsolid covered\n";
    }
    // The exact mode matches edges by identical vertices and does not join points that merely lie
    // close together.
    std::string const report = Shell("admesh --exact '" + out + "' 2>&1");
    long tool = 0;
    char const* names[3] = {"1 disconnected edge", "2 disconnected edges", "3 disconnected edges"};
    for (int k = 0; k < 3; ++k)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(report, m,
                                      std::regex(std::string("Facets with ") + names[k] + " *: *([0-9]+)")))
            << report;
        // The report counts facets by their number of open edges, so each count is weighted: two
        // facets with three open edges add 6.
        tool += (k + 1) * std::stol(m[1]);
    }
    EXPECT_EQ(tool, static_cast<long>(ours));
    std::remove(out.c_str());
}
} // namespace

// PresentsStoredCoordinates tells whether the placement leaves stored coordinates as they are. The
// test takes each placement in turn, compares that answer with the table, and where it is true
// demands the exact stored values.
TEST_F(TexturedBox, StoredCoordinatesArePresentedOnlyWithoutPlacement)
{
    struct Row
    {
        char const* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*place)(MStlTexture&);
        bool plain;
    };
    // The rows draw the line finely: a rotation of -0 counts as none while an offset of -0 counts
    // as a placement, projection 1 counts while 2 does not, and the bitmap size plays no part.
    Row const rows[] = {
        {"defaults", [](MStlTexture&) {}, true},
        {"other bitmap size", [](MStlTexture& x) { x.SetBitmapSize(3000.0, 7000.0, false); }, true},
        {"rotated", [](MStlTexture& x) { x.SetRotation(10.0f); }, false},
        {"rotated by -0", [](MStlTexture& x) { x.SetRotation(-0.0f); }, true},
        {"scaled v", [](MStlTexture& x) { x.SetScale(1, 0.5f); }, false},
        {"moved u", [](MStlTexture& x) { x.SetOffset(0, 0.25f, true); }, false},
        {"moved by -0", [](MStlTexture& x) { x.SetOffset(1, -0.0f, true); }, false},
        {"projection 1", [](MStlTexture& x) { x.SetProjection(1); }, false},
        {"projection 2", [](MStlTexture& x) { x.SetProjection(2); }, true},
    };
    // All u values are negative, the case in which projection 1 presents something other than what
    // is stored.
    MStlTextureCoordinates const stored = Coords(-0.5f, -0.25f, -0.125f, 0.25f, 0.5f, 0.75f);
    for (Row const& row : rows)
    {
        // A new mesh for each row keeps one placement from carrying over into the next.
        MStlBase box;
        MeshBuild::AddBox(box, 0, 0, 0, 10000, 10000, 10000);
        std::vector<MStlTriangle*> const triangles = TrianglesOf(box);
        MStlTexture* x = box.AddTexture();
        MStlTexture* y = box.AddTexture();
        ASSERT_TRUE(x->AddTriangle(triangles[3], stored, true));
        ASSERT_TRUE(y->AddTriangle(triangles[3], Coords(1, 1, 1, 1, 1, 1), true));
        row.place(*x);
        EXPECT_EQ(x->PresentsStoredCoordinates(), row.plain) << row.what;
        MStlTextureCoordinates c;
        ASSERT_TRUE(x->GetCoordinates(triangles[3], c, true));
        // Plain placements must hand out the stored values as they are.
        if (row.plain)
            for (int k = 0; k < 3; ++k)
            {
                // Compared without tolerance: a plain placement must not even round the values on
                // the way.
                EXPECT_EQ(c.u[k], stored.u[k]) << row.what;
                EXPECT_EQ(c.v[k], stored.v[k]) << row.what;
            }

        // The slots of the factory hold the entries the texture finds, later textures first.
        auto const& slots = box.GetTextureFactory()->GetCoordinatesMask();
        ASSERT_EQ(slots.GetSize(), box.GetTextureFactory()->_GetNumSlots());
        MStlTextureCoordinatesEx const* head = slots.GetInfo(triangles[3]->GetMaskIndex());
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head, y->_GetCoordinatesEx(triangles[3]));
        EXPECT_EQ(head->next, x->_GetCoordinatesEx(triangles[3]));
        // The neighbouring triangle was never covered, so its slot holds no chain.
        EXPECT_EQ(slots.GetInfo(triangles[4]->GetMaskIndex()), nullptr);
    }
}

namespace
{
// Clearing the factory takes every texture away; caches of the mesh's textures learn of it.
TEST(TextureUpkeep, ClearingTheFactoryMarksTheTexturesOutOfDate)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.AddTexture();
    MValidityBit cached(mesh.GetValidity()._IndexToPtr(MStlValidity::Textures));
    // Adding the texture already touched this field, so the bit is validated after it; only then
    // does the last check speak for Clear alone.
    cached.SetValidated();
    mesh.GetTextureFactory()->Clear();
    EXPECT_TRUE(mesh.GetTextures().empty());
    EXPECT_FALSE(cached.IsValid());
}
} // namespace
