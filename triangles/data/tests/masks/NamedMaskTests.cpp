#include "MeshBuildSupport.h"

#include <gtest/gtest.h>

namespace
{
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
    factory().DestroyMask(b);
    EXPECT_EQ("Temp~1", MStlIndexMaskPoints::Create(&mesh, "Temp")->GetMaskID());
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
    auto* clone = dynamic_cast<MStlScalarMaskTriangles*>(factory().CloneNamedMask(a));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Temp~1", clone->GetMaskID());
    EXPECT_EQ("Temp", clone->GetLabel());
    EXPECT_EQ(4.5f, clone->GetInfo(first->element));
    EXPECT_EQ(2, clone->GetUnitDimensions().GetDimensionMm());
    EXPECT_EQ(clone, factory().GetMask("Temp~1"));
}

TEST_F(Masks, CopyToNeedsTheSameClass)
{
    auto* points = MStlScalarMaskPoints::Create(&mesh, "P");
    auto* triangles = MStlScalarMaskTriangles::Create(&mesh, "T");
    EXPECT_FALSE(points->CopyTo(triangles));
    EXPECT_EQ("T", triangles->GetLabel());
    auto* v1 = MStlVectorMaskTriangles::Create(&mesh, "V1");
    auto* v2 = MStlVectorMaskTriangles::Create(&mesh, "V2");
    v1->SetUnitDimensions(MUnitDimensions(1));
    EXPECT_TRUE(v1->CopyTo(v2));
    EXPECT_EQ("V1", v2->GetLabel());
    EXPECT_EQ(0, v2->GetUnitDimensions().GetDimensionMm()); // vector triangle masks keep their own dimensions
}

TEST_F(Masks, IndexDefaults)
{
    auto* t = MStlIndexMaskTriangles::Create(&mesh, "IT");
    auto* p = MStlIndexMaskPoints::Create(&mesh, "IP");
    EXPECT_EQ(~0ul, t->GetInfo(mesh.GetMainSurface()->GetTriangleList().GetHead()->element));
    EXPECT_EQ(0ul, p->GetInfo(*mesh.BeginPoint()));
}

TEST_F(Masks, MainTriangleColourMaskLifecycle)
{
    MStlColorMasks& colors = mesh.GetColorMasks();
    EXPECT_FALSE(colors.HasColorMasks());
    auto* main = MStlColorMaskTriangles::Create(&mesh, "MainTriangleList");
    EXPECT_EQ(main, colors.GetMainTriangleColorMask());
    auto* second = MStlColorMaskTriangles::Create(&mesh, "MainTriangleList");
    EXPECT_EQ("MainTriangleList~1", second->GetMaskID());
    EXPECT_EQ(main, colors.GetMainTriangleColorMask());
    factory().DestroyMask(main);
    EXPECT_EQ(nullptr, colors.GetMainTriangleColorMask());
    IAmANamedStlMask* other = second;
    colors.DestroyColorMask(other);
    EXPECT_FALSE(colors.HasColorMasks());

    mesh.GetMainSurface()->GetTriangleList().GetHead()->element.SetRGB(0x102030);
    ASSERT_NE(nullptr, colors.GetMainTriangleColorMask());
    EXPECT_EQ(1u, colors.GetNumColoredTriangles());
    std::vector<MStlColorMaskSurfaces*> surfaces;
    colors.CreateNewSurfaceColorMask("S");
    factory().GetAllSurfaceColorMasks(surfaces);
    EXPECT_EQ(1u, surfaces.size());
    mesh.ClearStl(true);
    EXPECT_FALSE(colors.HasColorMasks());
    EXPECT_TRUE(factory().GetAllMasks().empty());
}
} // namespace

#include "triangles/data/masks/MStlNamedMaskIterators.h"

namespace
{
TEST_F(Masks, IteratorVisitsOnlyItsClassInOrder)
{
    using It = MStlIteratorNamedStlDataMask<MStlScalarMaskPoints>;
    EXPECT_FALSE(It::Begin(&mesh) != It::End(&mesh));
    MStlScalarMaskPoints::Create(&mesh, "A");
    MStlIndexMaskPoints::Create(&mesh, "B");
    MStlScalarMaskPoints::Create(&mesh, "C");
    std::vector<std::string> seen;
    for (It it = It::Begin(&mesh); it != It::End(&mesh); ++it)
        seen.push_back(it->GetMaskID());
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), seen);
    using ColourIt = MStlIteratorNamedStlColorMask<MStlColorMaskPoints>;
    EXPECT_FALSE(ColourIt::Begin(&mesh) != ColourIt::End(&mesh));
}
} // namespace
