/*
 * Checks masks that carry an ID and a label and are held by the factory of their mesh. Creation
 * makes the ID unique within the factory while the label keeps the requested name; cloning starts
 * from that label, and copying needs a target of the same class. Colour masks add a main triangle
 * mask, which is recognised by its ID and also comes into being when a triangle is coloured. A
 * registered mask is deleted through the factory, so pointers to it end there; a mask the factory
 * did not accept stays with its creator.
 */
#include "MeshBuildSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a new mesh with one cube, so its factory starts without masks and the IDs do not
// depend on other tests.
struct Masks : ::testing::Test
{
    MStlBase mesh;
    MStlMaskFactory& factory() { return mesh.GetMaskFactory(); }
    void SetUp() override { MeshBuild::AddCube(mesh, 0, 0, 0, 1000); }
};

TEST_F(Masks, IdsAreMadeUniqueAndReused)
{
    auto* a = MStlScalarMaskPoints::Create(&mesh, "Temp");
    auto* b = MStlScalarMaskPoints::Create(&mesh, "Temp");
    EXPECT_EQ("Temp", a->GetMaskID());
    EXPECT_EQ("Temp~1", b->GetMaskID());
    EXPECT_EQ("Temp", b->GetLabel());
    // Deletes b and frees its ID, so b must not be used after this.
    factory().DestroyMask(b);
    // IDs are shared by all mask classes: an index mask takes over the ID that a scalar mask had.
    EXPECT_EQ("Temp~1", MStlIndexMaskPoints::Create(&mesh, "Temp")->GetMaskID());
    // The suffix is added to the whole requested name, even if that already ends in one, so this
    // gives Temp~1~1 and not Temp~2.
    EXPECT_EQ("Temp~1~1", MStlIndexMaskPoints::Create(&mesh, "Temp~1")->GetMaskID());
    EXPECT_EQ(nullptr, factory().GetMask("Temp~9"));
    EXPECT_EQ(a, factory().GetMask("Temp"));
}

TEST_F(Masks, CloneCopiesClassLabelAndValues)
{
    auto* a = MStlScalarMaskTriangles::Create(&mesh, "Temp");
    a->SetUnitDimensions(MUnitDimensions(2));
    DLIST_ELEMENT<MStlTriangle>* first = mesh.GetMainSurface()->GetTriangleList().GetHead();
    a->SetInfo(first->element, 4.5f);
    // The factory returns the base type. The cast succeeds only if the clone has the class of its
    // source.
    auto* clone = dynamic_cast<MStlScalarMaskTriangles*>(factory().CloneNamedMask(a));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Temp~1", clone->GetMaskID());
    EXPECT_EQ("Temp", clone->GetLabel());
    EXPECT_EQ(4.5f, clone->GetInfo(first->element));
    EXPECT_EQ(2, clone->GetUnitDimensions().GetDimensionMm());
    EXPECT_EQ(clone, factory().GetMask("Temp~1"));
}

// A clone's ID is made from the source's label, not from its ID: a clone of Temp~1 is Temp~2.
TEST_F(Masks, CloneOfARenamedMaskStartsFromItsLabel)
{
    MStlScalarMaskPoints::Create(&mesh, "Temp");
    auto* renamed = MStlScalarMaskPoints::Create(&mesh, "Temp");
    ASSERT_EQ("Temp~1", renamed->GetMaskID());
    IAmANamedStlMask* clone = factory().CloneNamedMask(renamed);
    ASSERT_NE(nullptr, clone);
    // Temp and Temp~1 are taken, so the count goes on to 2. Starting from the ID would have given
    // Temp~1~1.
    EXPECT_EQ("Temp~2", clone->GetMaskID());
    EXPECT_EQ("Temp", clone->GetLabel());
}

TEST_F(Masks, CopyToNeedsTheSameClass)
{
    auto* points = MStlScalarMaskPoints::Create(&mesh, "P");
    auto* triangles = MStlScalarMaskTriangles::Create(&mesh, "T");
    // A refused copy changes nothing in the target, not even its label.
    EXPECT_FALSE(points->CopyTo(triangles));
    EXPECT_EQ("T", triangles->GetLabel());
    auto* v1 = MStlVectorMaskTriangles::Create(&mesh, "V1");
    auto* v2 = MStlVectorMaskTriangles::Create(&mesh, "V2");
    v1->SetUnitDimensions(MUnitDimensions(1));
    // The copy counts as successful although the dimensions stay behind, so true does not mean
    // that the target equals the source.
    EXPECT_TRUE(v1->CopyTo(v2));
    EXPECT_EQ("V1", v2->GetLabel());
    EXPECT_EQ(0, v2->GetUnitDimensions().GetDimensionMm()); // vector triangle masks keep their own dimensions
}

TEST_F(Masks, IndexDefaults)
{
    auto* t = MStlIndexMaskTriangles::Create(&mesh, "IT");
    auto* p = MStlIndexMaskPoints::Create(&mesh, "IP");
    // Unwritten triangle slots have all bits set while point slots hold 0, so code that looks for
    // unwritten slots cannot use one test for both.
    EXPECT_EQ(~0ul, t->GetInfo(mesh.GetMainSurface()->GetTriangleList().GetHead()->element));
    EXPECT_EQ(0ul, p->GetInfo(*mesh.BeginPoint()));
}

TEST_F(Masks, MainTriangleColourMaskLifecycle)
{
    MStlColorMasks& colors = mesh.GetColorMasks();
    EXPECT_FALSE(colors.HasColorMasks());
    // The ordinary Create is enough to make this the main mask, because the ID decides.
    auto* main = MStlColorMaskTriangles::Create(&mesh, "MainTriangleList");
    EXPECT_EQ(main, colors.GetMainTriangleColorMask());
    // The ID is taken and this mask is renamed, so it does not replace the main one.
    auto* second = MStlColorMaskTriangles::Create(&mesh, "MainTriangleList");
    EXPECT_EQ("MainTriangleList~1", second->GetMaskID());
    EXPECT_EQ(main, colors.GetMainTriangleColorMask());
    // The colour masks must forget the pointer even when the mask is destroyed through the factory
    // and not through them.
    factory().DestroyMask(main);
    EXPECT_EQ(nullptr, colors.GetMainTriangleColorMask());
    IAmANamedStlMask* other = second;
    colors.DestroyColorMask(other);
    EXPECT_FALSE(colors.HasColorMasks());

    // Colouring a triangle creates the main mask when there is none.
    mesh.GetMainSurface()->GetTriangleList().GetHead()->element.SetRGB(0x102030);
    ASSERT_NE(nullptr, colors.GetMainTriangleColorMask());
    EXPECT_EQ(1u, colors.GetNumColoredTriangles());
    std::vector<MStlColorMaskSurfaces*> surfaces;
    colors.CreateNewSurfaceColorMask("S");
    factory().GetAllSurfaceColorMasks(surfaces);
    EXPECT_EQ(1u, surfaces.size());
    // Clearing the mesh destroys its named masks, so main and surface mask pointers fetched
    // earlier are no longer valid.
    mesh.ClearStl(true);
    EXPECT_FALSE(colors.HasColorMasks());
    EXPECT_TRUE(factory().GetAllMasks().empty());
}
} // namespace

#include "triangles/data/masks/MStlNamedMaskIterators.h"

namespace
{
// Destroying the main mask through the colour masks leaves none; destroying another colour mask there
// leaves the main mask in place.
TEST_F(Masks, DestroyingColourMasksTouchesTheMainMaskOnlyWhenItIsTheOne)
{
    MStlColorMasks& colors = mesh.GetColorMasks();
    MStlColorMaskTriangles* main = colors.CreateMainTriangleColorMask();
    ASSERT_NE(nullptr, main);
    // Created beside the main mask under its own ID, so destroying it must leave the pointer to
    // the main mask alone.
    IAmANamedStlMask* other = colors.CreateNewTriangleColorMask("Other");
    colors.DestroyColorMask(other);
    EXPECT_EQ(main, colors.GetMainTriangleColorMask());
    colors.DestroyMainTriangleColorMask();
    EXPECT_EQ(nullptr, colors.GetMainTriangleColorMask());
    EXPECT_EQ(nullptr, factory().GetMask("MainTriangleList"));
}

TEST_F(Masks, IteratorVisitsOnlyItsClassInOrder)
{
    using It = MStlIteratorNamedStlDataMask<MStlScalarMaskPoints>;
    // The iterator is compared with != only, so an empty range is one where begin and end do not
    // differ.
    EXPECT_FALSE(It::Begin(&mesh) != It::End(&mesh));
    MStlScalarMaskPoints::Create(&mesh, "A");
    // Placed between the two scalar masks, so the iterator has to step over a mask of another
    // class.
    MStlIndexMaskPoints::Create(&mesh, "B");
    MStlScalarMaskPoints::Create(&mesh, "C");
    std::vector<std::string> seen;
    for (It it = It::Begin(&mesh); it != It::End(&mesh); ++it)
        seen.push_back(it->GetMaskID());
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), seen);
    using ColourIt = MStlIteratorNamedStlColorMask<MStlColorMaskPoints>;
    // The data masks made above do not appear when iterating over colour masks.
    EXPECT_FALSE(ColourIt::Begin(&mesh) != ColourIt::End(&mesh));
}
} // namespace

#include "triangles/data/mesh/MValidity.h"
#include "triangles/data/storage/MStlHybrid.h"

namespace
{
// A mask given an ID that is taken stays outside the factory: the factory neither finds it nor deletes it.
// Every registration and destruction marks the mesh's field of named masks out of date.
TEST_F(Masks, ATakenIdLeavesTheMaskOutsideAndEveryChangeMarksTheMaskField)
{
    MValidityBit named(mesh.GetValidity()._IndexToPtr(6));
    // Set again before each step, so that every check below shows the effect of that one step.
    named.SetValidated();
    auto* first = MStlScalarMaskPoints::Create(&mesh, "Dup");
    EXPECT_FALSE(named.IsValid()) << "created";
    named.SetValidated();
    // Built directly, without Create and its search for a unique ID, so that it can ask for one
    // already in use.
    auto* outside = new MStlScalarMaskPoints(&mesh, "Dup", "other");
    IAmANamedStlMask::_RegisterMask(outside, &mesh);
    EXPECT_FALSE(named.IsValid()) << "registered under a taken ID";
    EXPECT_EQ(first, factory().GetMask("Dup"));
    EXPECT_EQ((std::vector<IAmANamedStlMask*>{first}), factory().GetAllMasks());
    EXPECT_EQ((std::vector<IAmANamedStlMask*>{first}), factory().GetDataMasks());

    named.SetValidated();
    // For a mask the factory does not hold, this still marks the field but deletes nothing, which
    // the next read of the label relies on.
    factory().DestroyMask(outside);
    EXPECT_FALSE(named.IsValid()) << "destroyed";
    EXPECT_EQ("other", outside->GetLabel()) << "a mask the factory does not hold is not deleted";
    EXPECT_EQ(first, factory().GetMask("Dup")) << "nor does it take the registered mask's entry along";
    // The factory never took ownership, so the mask has to be deleted here.
    delete outside;

    named.SetValidated();
    factory().DestroyMask(first);
    EXPECT_FALSE(named.IsValid());
    EXPECT_EQ(nullptr, factory().GetMask("Dup"));
    EXPECT_TRUE(factory().GetAllMasks().empty());
}

// Values are copied slot by slot, also between meshes; the target keeps as many slots as its own mesh
// needs (the source's default fills those the source lacks), its ID and its mesh.
TEST(NamedMaskCopy, ToAMeshOfAnotherSizeCopiesSlotsAndKeepsTheTargetsSize)
{
    MStlBase small, large;
    MeshBuild::AddCube(small, 0, 0, 0, 1000);
    MStlPoint* last = nullptr;
    for (long i = 0; i < 1500; ++i)
        last = large.AddPoint(i, 0, 0, false);
    auto* source = MStlVectorMaskPoints::Create(&small, "Directions");
    auto* target = MStlVectorMaskPoints::Create(&large, "Target");
    source->SetUnitDimensions(MUnitDimensions(1));
    // Fill writes the slots but leaves the default as it was. The check for the last point depends
    // on that difference.
    source->Fill(MMPoint3d<float>(1, 2, 3));
    MStlPoint const& firstSmall = *small.BeginPoint();
    MStlPoint const& firstLarge = *large.BeginPoint();
    // Values are copied by index, so the two first points can be compared only if they have the
    // same index.
    ASSERT_EQ(firstSmall.GetMaskIndex(), firstLarge.GetMaskIndex());
    source->SetInfo(firstSmall, MMPoint3d<float>(7, 8, 9));
    // Puts a value in a slot the source does not have, to show that the copy overwrites it with
    // the default of the source.
    target->SetInfo(*last, MMPoint3d<float>(5, 5, 5));
    unsigned long const size = target->GetSize();
    ASSERT_GT(size, source->GetSize());
    ASSERT_LT(last->GetMaskIndex(), size);

    EXPECT_FALSE(source->CopyTo(nullptr));
    ASSERT_TRUE(source->CopyTo(target));
    EXPECT_EQ("Target", target->GetMaskID());
    EXPECT_EQ("Directions", target->GetLabel());
    EXPECT_EQ(&large, target->GetStl());
    // Vector masks on points do take over the dimensions, unlike those on triangles.
    EXPECT_EQ(1, target->GetUnitDimensions().GetDimensionMm());
    EXPECT_EQ(size, target->GetSize()) << "every point of the target's mesh keeps its slot";
    EXPECT_EQ(MMPoint3d<float>(7, 8, 9), target->GetInfo(firstLarge));
    EXPECT_EQ(MMPoint3d<float>(), target->GetInfo(*last)) << "beyond the source's slots: its default";

    // Back the other way the source keeps its own size as well.
    unsigned long const smallSize = source->GetSize();
    // Copying from the larger mask fills only the slots the smaller one has and drops the rest.
    ASSERT_TRUE(target->CopyTo(source));
    EXPECT_EQ(smallSize, source->GetSize());
    EXPECT_EQ(MMPoint3d<float>(7, 8, 9), source->GetInfo(firstSmall));
}

// The coloured triangles are counted in standard and compact storage; on disk none are.
TEST(ColouredTriangles, AreCountedInStandardAndCompactStorage)
{
    for (auto const state : {MStlHybrid::Standard, MStlHybrid::Compact, MStlHybrid::OnDisk})
    {
        MStlBase mesh;
        MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
        DLIST_ELEMENT<MStlTriangle>* node = mesh.GetMainSurface()->GetTriangleList().GetHead();
        node->element.SetRGB(0x102030);
        // Colours the third triangle of the list, which together with the first makes the expected
        // count of 2.
        node->next->next->element.SetRGB(0x405060);
        // The switch comes after the colouring, so in compact storage the colours must have been
        // carried over to be counted.
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state));
        unsigned long const expected = state == MStlHybrid::OnDisk ? 0 : 2;
        EXPECT_EQ(expected, mesh.GetColorMasks().GetNumColoredTriangles()) << "state " << state;
        EXPECT_EQ(expected != 0, mesh.HasColoredTriangles()) << "state " << state;
    }
}
} // namespace
