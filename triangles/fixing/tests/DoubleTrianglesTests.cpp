// Duplicate-triangle removal over meshes, features, surfaces, lists and marked triangles, and the
// triangle walks it offers.
#include "FixingTestSupport.h"
#include "TriangleSoupSupport.h"
#include "triangles/fixing/MStlBaseOperatorDoubleTriangleRemover.h"
#include "triangles/fixing/MStlOperatorDoubleTrianglesRemover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{
using FixingTest::Corners;
using Remover = MStlOperatorDoubleTrianglesRemover;

using FixingTest::AddSoup;
using FixingTest::Index;
using FixingTest::Left;

// One row of the table: soup lists the triangles by corner index, and left lists those expected to
// remain, in mesh order. The operations are plain numbers: 0 leaves copies alone, 1 keeps the
// first and 2 removes all of them. same applies to copies with the same orientation, opposite to
// reversed ones.
struct Case
{
    char const* what;
    std::vector<Corners> soup;
    std::uint32_t same, opposite;
    std::vector<Corners> left;
};

// A rotated corner list is the same triangle, so {1, 5, 0} is a copy of {0, 1, 5}, while {0, 5, 1}
// is its reverse. The classes also act together: with same 2 and opposite 1, a triangle, its
// reverse and its rotated copy all disappear.
std::vector<Case> const kCases = {
    {"three copies, keep the first", {{0, 1, 5}, {0, 1, 5}, {1, 5, 0}, {1, 2, 6}}, 1, 0, {{0, 1, 5}, {1, 2, 6}}},
    {"three copies, remove all", {{0, 1, 5}, {0, 1, 5}, {5, 0, 1}, {1, 2, 6}}, 2, 0, {{1, 2, 6}}},
    {"reversed copy, keep the first", {{1, 2, 6}, {0, 1, 5}, {0, 5, 1}}, 0, 1, {{1, 2, 6}, {0, 1, 5}}},
    {"reversed copy, remove both", {{1, 2, 6}, {0, 5, 1}, {0, 1, 5}}, 0, 2, {{1, 2, 6}}},
    {"reversed copy left alone by the same class", {{0, 1, 5}, {0, 5, 1}}, 2, 0, {{0, 1, 5}, {0, 5, 1}}},
    {"both classes, keep first", {{0, 1, 5}, {0, 5, 1}, {1, 5, 0}}, 1, 1, {{0, 1, 5}}},
    {"both classes, same removes all", {{0, 1, 5}, {0, 5, 1}, {1, 5, 0}}, 2, 1, {}},
    {"operation out of range acts as 0", {{0, 1, 5}, {0, 1, 5}}, 7, 9, {{0, 1, 5}, {0, 1, 5}}},
    {"no duplicates", {{0, 1, 5}, {1, 6, 5}, {1, 2, 6}}, 2, 2, {{0, 1, 5}, {1, 6, 5}, {1, 2, 6}}},
};

class DuplicateRemoval : public ::testing::TestWithParam<Case>
{
};

TEST_P(DuplicateRemoval, LeavesTheExpectedTrianglesOfAMesh)
{
    Case const& c = GetParam();
    MStlBase mesh;
    AddSoup(mesh, c.soup);
    MStlItem item(&mesh);
    // The casts let a row pass numbers such as 7 and 9 that are outside the range of operations.
    Remover remover(item, {static_cast<Remover::MParams::MOperationType>(c.same),
                           static_cast<Remover::MParams::MOperationType>(c.opposite)});
    // The answer tells that the operator ran, not that it removed something: rows without
    // duplicates expect true as well.
    EXPECT_TRUE(remover.Operate(nullptr));
    EXPECT_EQ(Left(mesh), c.left);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateRemoval, ::testing::ValuesIn(kCases));

TEST(DuplicateRemovalFrontEnd, BothOperationsZeroDoNotEvenMergePoints)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    unsigned long const points = mesh.GetPointList().GetNumberOfPoints();
    MStlItem item(&mesh);
    EXPECT_TRUE(Remover(item, {}).Operate(nullptr));
    // The two triangles come with separate points at equal places, so a merge would have lowered
    // this count.
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), points);
    EXPECT_EQ(Left(mesh).size(), 2u);
}

TEST(DuplicateRemovalFrontEnd, CoincidentButSeparatePointsBecomeDuplicatesThroughTheMerge)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    // Before the merge the two triangles share no point object.
    auto first = Left(mesh);
    ASSERT_EQ(first.size(), 2u);
    MStlItem item(&mesh);
    EXPECT_TRUE(Remover(item, {Remover::MParams::KeepFirst, Remover::MParams::Leave}).Operate(nullptr));
    // Only joining the coincident points can make these two triangles match, so a single remaining
    // triangle shows that the merge took place before the search.
    EXPECT_EQ(Left(mesh).size(), 1u);
}

TEST(DuplicateRemovalFrontEnd, ReportsProgressOverTheRangesTriangles)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}, {1, 2, 6}});
    MStlItem item(&mesh);
    auto delegate = std::make_shared<FixingTest::StartRecordingDelegate>();
    EXPECT_TRUE(Remover(item, {Remover::MParams::KeepFirst, Remover::MParams::Leave}).Operate(delegate));
    ASSERT_EQ(delegate->ids.size(), 1u);
    EXPECT_EQ(delegate->ids[0], "Triangles.Fixing.MStlBaseOperatorDoubleTriangleRemover.Operate");
    // The maximum is the number of triangles in the range, 3 here, including the one that has no
    // copy.
    EXPECT_EQ(delegate->maxima[0], 3u);
}

TEST(DuplicateRemovalFrontEnd, OtherItemTypesAnswerFalseWithoutWork)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    // A surface item and an empty item both end in the default branch of Operate, so even
    // RemoveAll leaves the two copies in place.
    MStlItem item(mesh.GetSurface(0));
    EXPECT_FALSE(Remover(item, {Remover::MParams::RemoveAll, Remover::MParams::RemoveAll}).Operate(nullptr));
    EXPECT_FALSE(Remover(MStlItem(), {Remover::MParams::RemoveAll, Remover::MParams::RemoveAll}).Operate(nullptr));
    EXPECT_EQ(Left(mesh).size(), 2u);
    // A feature item without a feature, or of a feature without a mesh, has nothing to work on.
    MStlFeature orphan(nullptr, true, true, true, true);
    // The null feature and the orphan exercise the two halves of the check in the feature branch.
    // The cast gives the list one element type, so that MStlItem is built from a feature pointer
    // in both rounds.
    for (MStlFeature* feature : {static_cast<MStlFeature*>(nullptr), &orphan})
        EXPECT_FALSE(Remover(MStlItem(feature), {Remover::MParams::RemoveAll, Remover::MParams::RemoveAll})
                         .Operate(nullptr));
}

// Surface 0 holds one copy pair, surface 1 (in a sub-feature) the other; a duplicate across the two is
// found only when both are in the range.
TEST(DuplicateRemovalRanges, AFeatureFindsOnlyItsOwnDuplicates)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {1, 2, 6}});
    MStlFeature* sub = mesh.GetMainFeature()->AddNewFeature();
    ASSERT_NE(sub, nullptr);
    MStlSurface* inside = sub->AddNewSurface();
    ASSERT_NE(inside, nullptr);
    AddSoup(mesh, {{1, 2, 6}, {1, 2, 6}, {0, 1, 5}}, inside);
    MStlItem item(sub);
    EXPECT_TRUE(Remover(item, {Remover::MParams::RemoveAll, Remover::MParams::Leave}).Operate(nullptr));
    // Inside the sub-feature the pair (1, 2, 6) goes; (0, 1, 5) there has its copy outside: it stays,
    // and so do both triangles of the main surface.
    EXPECT_EQ(Left(mesh), (std::vector<Corners>{{0, 1, 5}, {1, 2, 6}, {0, 1, 5}}));
}

TEST(DuplicateRemovalRanges, AFeatureWithoutSurfacesIsAnEmptyRange)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    MStlFeature* empty = mesh.GetMainFeature()->AddNewFeature();
    MStlFeatureContainer container(empty);
    EXPECT_EQ(container.GetNumberOfTriangles(), 0u);
    MStlIteratorFeatureTriangle it;
    it.Begin(empty);
    EXPECT_TRUE(it.AtEnd());
    // An empty range is a success, unlike a null feature, which answers false. The copies in the
    // main feature lie outside the range and stay.
    EXPECT_TRUE(Remover(MStlItem(empty), {Remover::MParams::RemoveAll, Remover::MParams::RemoveAll}).Operate(nullptr));
    EXPECT_EQ(Left(mesh).size(), 2u);
}

TEST(DuplicateRemovalRanges, SurfaceListAndMarkedContainers)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}, {1, 2, 6}, {1, 2, 6}, {2, 3, 7}, {2, 3, 7}});
    // Surface: everything; remove all copies in the surface.
    {
        // Each block works on its own copy of the mesh, so what one removes does not change the
        // input of the next.
        MStlBase copy(mesh);
        MStlSurfaceContainer container(copy.GetSurface(0));
        // The same operation is 1 here, so one triangle of each of the three pairs stays and six
        // become three.
        MStlBaseOperatorDoubleTriangleRemover<MStlSurfaceContainer> worker(&copy, container, 1, 0);
        EXPECT_TRUE(worker.Operate(nullptr));
        EXPECT_EQ(Left(copy).size(), 3u);
    }
    // List: the surface's list.
    {
        MStlBase copy(mesh);
        MStlTriangleListContainer container(&copy.GetSurface(0)->GetTriangleList());
        // With operation 2 both triangles of each pair go, which leaves nothing of the six.
        MStlBaseOperatorDoubleTriangleRemover<MStlTriangleListContainer> worker(&copy, container, 2, 0);
        EXPECT_TRUE(worker.Operate(nullptr));
        EXPECT_TRUE(Left(copy).empty());
    }
    // Marked: only the pair (1, 2, 6) is marked.
    {
        MStlBase copy(mesh);
        copy.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* n) {
            // The third corner tells the pairs apart: it is 5, 6 or 7, so just the two triangles
            // (1, 2, 6) get a mark.
            if (Index(n->element.GetPoint(2)) == 6)
                n->element.Mark();
        });
        MStlMarkedTrianglesContainer container(&copy);
        EXPECT_EQ(container.GetNumberOfTriangles(), 2u);
        MStlBaseOperatorDoubleTriangleRemover<MStlMarkedTrianglesContainer> worker(&copy, container, 2, 0);
        EXPECT_TRUE(worker.Operate(nullptr));
        // The unmarked pairs are duplicates too, yet they stay because the worker sees only what
        // its container offers.
        EXPECT_EQ(Left(copy), (std::vector<Corners>{{0, 1, 5}, {0, 1, 5}, {2, 3, 7}, {2, 3, 7}}));
    }
}

TEST(TriangleWalks, MarkedTrianglesInMeshOrderAndFeatureTrianglesAcrossSubFeatures)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {1, 2, 6}, {2, 3, 7}});
    MStlFeature* sub = mesh.GetMainFeature()->AddNewFeature();
    sub->AddNewSurface(); // empty surface is skipped
    AddSoup(mesh, {{4, 5, 9}}, sub->AddNewSurface());
    std::vector<int> seen;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        // Leaves (1, 2, 6) unmarked, so the marked walk has to step over a triangle in the middle
        // of the mesh and still go on to the sub-feature's (4, 5, 9).
        if (Index(n->element.GetPoint(0)) != 1)
            n->element.Mark();
    });
    MStlIteratorStlMarkedTriangle marked;
    for (marked.Begin(&mesh); !marked.AtEnd(); ++marked)
        seen.push_back(Index((*marked)->element.GetPoint(0)));
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 4}));
    seen.clear();
    MStlIteratorFeatureTriangle all;
    for (all.Begin(mesh.GetMainFeature()); !all.AtEnd(); ++all)
        seen.push_back(Index((*all)->element.GetPoint(0)));
    // The feature walk takes no notice of marks, so 1 appears again, and the sub-feature's
    // triangle follows those of the main surface.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4}));
}


} // namespace
