#include "MeshBuilding.h"

#include "triangles/data/editing/MStlGrowBorder.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

// A seed triangle makes one contour of its three corners; with no neighbour the walk ends where it began.
TEST(GrowBorder, SeedMakesOneContourAndCounts)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    MStlTriangle* t = &mesh.GetSurface(0)->GetTriangleList().GetHead()->element;
    MStlGrowBorder border;
    border.SetStl(&mesh);
    border.StartWithTriangle(t);
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 3u);
    EXPECT_EQ(border.GetCurrentPoint()->data.meshPoint, t->GetPoint(0));
    EXPECT_EQ(border.GetStopPoint(), border.GetCurrentPoint());
    EXPECT_EQ(t->GetStatus(), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(border.GetBorderCount(t->GetPoint(k)), 1u);
    // No neighbour on any edge: three shifts end the walk where it started.
    for (int k = 0; k < 3; ++k)
    {
        ASSERT_NE(border.GetCurrentPoint(), nullptr);
        EXPECT_FALSE(border.FindExpansionTriangleAndPoint());
        border.ShiftCurrentEdge();
    }
    EXPECT_EQ(border.GetCurrentPoint(), nullptr);
    // A new walk starts at the first contour's head.
    border.InitCurrentEdge();
    EXPECT_EQ(border.GetCurrentContour(), border.GetFirstContour());
    EXPECT_EQ(border.GetCurrentPoint(), border.GetFirstContour()->GetFirstPoint());
    EXPECT_EQ(border.GetStopPoint(), border.GetCurrentPoint());
    border.DeleteAllContours();
    EXPECT_EQ(border.GetBorderCount(t->GetPoint(0)), 0u);
    border.InitCurrentEdge();
    EXPECT_EQ(border.GetCurrentContour(), nullptr);
    EXPECT_EQ(border.GetCurrentPoint(), nullptr);
    EXPECT_EQ(border.GetStopPoint(), nullptr);
}

// Growing over a closed box ends with an empty border after the last triangle closes it.
TEST(GrowBorder, ClosedBoxIsTakenInCompletely)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.InitStatusOfTriangles(0);
    MStlGrowBorder border;
    border.SetStl(&mesh);
    border.StartWithTriangle(&mesh.GetSurface(0)->GetTriangleList().GetHead()->element);
    int types[8] = {};
    int taken = 1;
    while (border.GetCurrentPoint() != nullptr)
    {
        if (border.FindExpansionTriangleAndPoint() && border.GetExpansionTriangle()->GetStatus() == 0)
        {
            border.DetermineExpansionType();
            ++types[border.GetExpansionType()];
            ASSERT_TRUE(border.Expand());
            ++taken;
        }
        else
            border.ShiftCurrentEdge();
    }
    EXPECT_EQ(taken, 12);
    EXPECT_EQ(border.GetNumContours(), 0u);
    EXPECT_EQ(types[2], 5); // the five corners beyond the seed's three
    EXPECT_EQ(types[7], 1); // the last triangle closes the border
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        EXPECT_EQ(border.GetBorderCount(&*it), 0u);
}
