/*
 * Checks the default marking strategy on a cube of 12 triangles, from the mark byte of one
 * triangle up to the mesh-wide count and list. A mark changed through a strategy, triangle, mesh
 * or surface call writes the byte and puts the strategy's validity field out of date; the
 * marked-triangles info watches that field and recounts on the next CountMarked. A byte written
 * with SetMarkByte skips the field, so the tests call InvalidateMarks before they expect such a
 * change to be counted.
 */
#include "TopologyTestSupport.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"

#include <vector>

using namespace TopologyTest;

namespace
{
// The pointers are in mesh order, so an index here also tells where a triangle comes in the info's
// list. They point into the mesh's own list nodes and are of use only while those triangles stay
// in the mesh.
std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// One row: the strategy operation, the mark byte before, and what the byte and the field are afterwards.
struct DefaultCase
{
    char const* what;
    unsigned char before;
    // A plain function pointer, so the lambdas in the table can't capture anything; all they need
    // comes in as arguments.
    void (*apply)(IStlMarkTriangles&, MStlTriangle&);
    unsigned char after;
    // True exactly in the rows where before and after differ.
    bool invalidates;
};

// Mode n is bit 1 << n of the byte: 0x85 holds modes 0, 2 and 7, and marking mode 3 on top of 1
// gives 1 | 8 = 9. Marking without a mode replaces the byte with 1 instead of adding to it. Of
// 0x105 only the low byte is stored, 5. Each changing operation is followed by the same one with
// nothing to change.
DefaultCase const defaultCases[] = {
    {"mark drops other modes", 8, [](IStlMarkTriangles& s, MStlTriangle& t) { s.MarkTriangle(t); }, 1, true},
    {"mark of a marked triangle", 1, [](IStlMarkTriangles& s, MStlTriangle& t) { s.MarkTriangle(t); }, 1,
     false},
    {"unmark clears every mode", 0x85, [](IStlMarkTriangles& s, MStlTriangle& t) { s.UnmarkTriangle(t); }, 0,
     true},
    {"unmark of an unmarked triangle", 0, [](IStlMarkTriangles& s, MStlTriangle& t) { s.UnmarkTriangle(t); },
     0, false},
    {"mark in mode 3 adds bit 8", 1,
     [](IStlMarkTriangles& s, MStlTriangle& t) { s.MarkTriangleInMode(t, 3); }, 9, true},
    {"mark in a mode already set", 8,
     [](IStlMarkTriangles& s, MStlTriangle& t) { s.MarkTriangleInMode(t, 3); }, 8, false},
    {"set bits keeps the low byte", 0,
     [](IStlMarkTriangles& s, MStlTriangle& t) { s.SetTriangleBits(t, 0x105); }, 5, true},
    {"set the same bits", 5, [](IStlMarkTriangles& s, MStlTriangle& t) { s.SetTriangleBits(t, 5); }, 5,
     false},
};

class DefaultStrategy : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P(DefaultStrategy, ChangesTheByteAndTheFieldOnlyWhenAMarkChanges)
{
    DefaultCase const& c = GetParam();
    MStlBase mesh;
    AddCube(mesh, 10);
    MStlTriangle& t = *TrianglesOf(mesh)[0];
    t.SetMarkByte(c.before);
    IStlMarkTriangles& strategy = mesh.GetMarkTriangles();
    // The starting byte is set before the watcher is validated, so only the operation of the row
    // can put it out of date.
    MValidityBit watcher(&strategy.GetValidityField());
    watcher.SetValidated();
    c.apply(strategy, t);
    EXPECT_EQ(t.GetMarkByte(), c.after) << c.what;
    EXPECT_EQ(watcher.IsValid(), !c.invalidates) << c.what;
    EXPECT_EQ(strategy.GetTriangleBits(t), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Marks, DefaultStrategy, ::testing::ValuesIn(defaultCases));

TEST(MarkingStrategy, HiddenTriangleIsMarkedInItsModeButNotMarked)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    MStlTriangle& t = *TrianglesOf(mesh)[0];
    IStlMarkTriangles& strategy = mesh.GetMarkTriangles();
    strategy.MarkTriangle(t);
    EXPECT_TRUE(strategy.IsTriangleMarked(t));
    EXPECT_TRUE(t.IsMarked());
    // SetVisibleFlag leaves the mark byte alone, whereas MakeInvisible clears it. The mark in mode
    // 0 is therefore still there for the per-mode query, which doesn't look at visibility.
    t.SetVisibleFlag(false);
    EXPECT_FALSE(strategy.IsTriangleMarked(t));
    EXPECT_FALSE(t.IsMarked());
    EXPECT_TRUE(strategy.IsTriangleMarkedInMode(t, 0));
    EXPECT_FALSE(strategy.IsTriangleMarkedInMode(t, 1));
}

TEST(MarkingStrategy, TriangleMarkFollowsTheMeshMarkMode)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    MStlTriangle& t = *TrianglesOf(mesh)[0];
    t.Mark();
    EXPECT_EQ(t.GetMarkByte(), 1);
    mesh.SetMarkMode(2);
    EXPECT_FALSE(t.IsMarked());
    // In mode 2 the mark is added to the one of mode 0: 1 | 4 = 5.
    t.Mark();
    EXPECT_EQ(t.GetMarkByte(), 5);
    EXPECT_TRUE(t.IsMarked());
    t.Unmark(); // only mode 2 goes
    EXPECT_EQ(t.GetMarkByte(), 1);
    mesh.SetMarkMode(0);
    t.Unmark();
    EXPECT_EQ(t.GetMarkByte(), 0);
}

TEST(MarkingStrategy, TriangleWithoutMeshChangesItsByteDirectly)
{
    MStlTriangle t;
    t.Mark();
    EXPECT_TRUE(t.IsMarked());
    EXPECT_EQ(t.GetMarkByte(), 1);
    t.Unmark();
    EXPECT_FALSE(t.IsMarked());
    t.ToggleMark();
    EXPECT_EQ(t.GetMarkByte(), 1);
    t.ToggleMark();
    EXPECT_EQ(t.GetMarkByte(), 0);
    // Hiding it clears its marks too.
    t.Mark();
    t.MakeInvisible();
    EXPECT_FALSE(t.IsVisible());
    EXPECT_EQ(t.GetMarkByte(), 0);
}

TEST(MarkingStrategy, ShowingAndHidingInvalidateTheMeshsVisibilityField)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    MStlTriangle* t = TrianglesOf(mesh)[0];
    MValidityBit bit;
    bit.Register(mesh.GetValidity()._IndexToPtr(MStlValidity::Visibility));
    // Hide, show, then toggle, which hides again: every step is a real change. The bit is
    // validated anew each time, or the first step alone would satisfy the later checks.
    for (int step = 0; step < 3; ++step)
    {
        bit.SetValidated();
        ASSERT_TRUE(bit.IsValid());
        if (step == 0)
            t->MakeInvisible();
        else if (step == 1)
            t->MakeVisible();
        else
            t->ToggleVisibility();
        EXPECT_FALSE(bit.IsValid()) << step;
    }
}

TEST(MarkedTrianglesInfo, CountsListsAndRecountsOnlyWhenOutOfDate)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    auto triangles = TrianglesOf(mesh);
    MStlMarkedTrianglesInfo& info = mesh.GetMarkedTrianglesInfo();
    EXPECT_EQ(&info, &mesh.GetMarkTriangles().GetMarkedTrianglesInfo());
    EXPECT_EQ(info.CountMarked(), 0u);
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetMarkedTriangle(0), nullptr);

    triangles[7]->Mark();
    triangles[2]->Mark();
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(info.CountMarked(), 2u);
    // Mesh order, not marking order.
    EXPECT_EQ(&info.GetMarkedTriangle(0)->element, triangles[2]);
    EXPECT_EQ(&info.GetMarkedTriangle(1)->element, triangles[7]);
    EXPECT_EQ(info.GetMarkedTriangle(2), nullptr);

    // A byte written from outside is seen once the strategy's field is marked.
    triangles[0]->SetMarkByte(1);
    // Three bytes are set now, but the field wasn't touched, so the info still counts as valid and
    // returns the old 2.
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.CountMarked(), 2u);
    mesh.GetMarkTriangles().InvalidateMarks();
    EXPECT_EQ(info.CountMarked(), 3u);

    // Hidden triangles do not count with the default strategy.
    triangles[0]->SetVisibleFlag(false);
    mesh.GetMarkTriangles().InvalidateMarks();
    EXPECT_EQ(info.CountMarked(), 2u);

    // A topology change (field 1) puts the count out of date too.
    mesh.RemoveTriangle(triangles[7]);
    EXPECT_FALSE(info.IsValid());
    // Triangle 0 is hidden and 7 is removed, which leaves 2.
    EXPECT_EQ(info.CountMarked(), 1u);
}

TEST(MarkedTrianglesInfo, MeshAndSurfaceMarkingGoThroughTheStrategy)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    MStlMarkedTrianglesInfo& info = mesh.GetMarkedTrianglesInfo();
    mesh.Mark();
    EXPECT_EQ(info.CountMarked(), 12u);
    mesh.UnMark();
    EXPECT_EQ(info.CountMarked(), 0u);
    mesh.GetSurface(0)->Mark();
    EXPECT_EQ(info.CountMarked(), 12u);
    mesh.GetSurface(0)->UnMark();
    EXPECT_EQ(info.CountMarked(), 0u);
}

TEST(MarkedTrianglesInfo, CopiedStateMarksTheFieldOutOfDate)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    auto triangles = TrianglesOf(mesh);
    MStlMarkedTrianglesInfo& info = mesh.GetMarkedTrianglesInfo();
    triangles[0]->Mark();
    EXPECT_EQ(info.CountMarked(), 1u);
    // Of the four flags only the second is set, and it brings the mark over.
    triangles[1]->CopyStateFrom(*triangles[0], false, true, false, false);
    EXPECT_EQ(info.CountMarked(), 2u);
}

TEST(MarkedTrianglesInfo, CompactStorageCountsTheStoredMarks)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    auto triangles = TrianglesOf(mesh);
    triangles[3]->Mark();
    triangles[5]->Mark();
    MStlMarkedTrianglesInfo& info = mesh.GetMarkedTrianglesInfo();
    EXPECT_EQ(info.CountMarked(), 2u);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
    // In compact storage the marks are counted but no triangles are listed; the list is filled
    // again by the count after the switch back.
    info._CountMarked();
    EXPECT_EQ(info.GetNumMarkedTriangles(), 2u);
    EXPECT_EQ(info.GetNumListedTriangles(), 0u);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
    EXPECT_EQ(info.CountMarked(), 2u);
    EXPECT_EQ(info.GetNumListedTriangles(), 2u);
}

TEST(MarkedTrianglesInfo, LargeSelectionListsEveryMarkedTriangleInOrder)
{
    MStlBase mesh;
    std::vector<Corner> pts;
    std::vector<std::array<int, 3>> tris;
    // Separate triangles with three points of their own: triangle i uses points 3i to 3i + 2.
    for (int i = 0; i < 3000; ++i)
    {
        pts.push_back({10L * i, 0, 0});
        pts.push_back({10L * i + 5, 10, 0});
        pts.push_back({10L * i, 0, 10});
        tris.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    AddMesh(mesh, pts, tris);
    mesh.Mark();
    MStlMarkedTrianglesInfo& info = mesh.GetMarkedTrianglesInfo();
    EXPECT_EQ(info.CountMarked(), 3000u);
    EXPECT_EQ(info.GetNumListedTriangles(), 3000u);
    mesh.UnMark();
    auto triangles = TrianglesOf(mesh);
    triangles[2999]->Mark();
    // The list shrinks from 3000 entries to one, and its first entry must be the last triangle,
    // not a leftover of the earlier selection.
    EXPECT_EQ(info.CountMarked(), 1u);
    EXPECT_EQ(&info.GetMarkedTriangle(0)->element, triangles[2999]);
}
} // namespace
