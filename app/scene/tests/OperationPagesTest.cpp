// The rescale, duplicate, lay-flat and autoplace pages on TrevBuilder's context (no window).
#include "PageFixture.h"

#include "app/coreqt/Preferences.h"
#include "app/scene/AutoPlacementPage.h"
#include "app/scene/BottomTopPage.h"
#include "app/scene/DuplicatePage.h"
#include "app/scene/InteractiveTranslatePage.h"
#include "app/scene/RescalePage.h"

#include "app/frameworkqt/UINotificationService.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{

using PageTest::Fixture;

// Two steps of 1e-4 mm: a size is the difference of two edges, and each may be one step off.
constexpr double kUnit = 2e-4; // part boxes come from mesh points in units of 0.1 micrometre

// Compares sizes and not positions, so a part that moved passes; tests that care about the place
// check the edges themselves.
void ExpectSize(BoundingBox const& b, double x, double y, double z, char const* what)
{
    EXPECT_NEAR(x, b.maxX - b.minX, kUnit) << what;
    EXPECT_NEAR(y, b.maxY - b.minY, kUnit) << what;
    EXPECT_NEAR(z, b.maxZ - b.minZ, kUnit) << what;
}

// Drives the page through its published properties, as its QML would, and reads the result from
// the same fields or from the parts' boxes.
class Rescale : public Fixture
{
protected:
    RescalePage& Open()
    {
        RescalePage& page = MakePage<RescalePage>();
        page._Activate();
        return page;
    }
    IPropertyReal& Field(char const* name) { return Property<IPropertyReal>(name); }
    // Sizes first, then factors in percent, in the order of the expected lists below. The values
    // are read anew at each call, so a copy taken earlier can be compared with the present state.
    std::vector<double> Fields()
    {
        return {Real("m_x"),        Real("m_y"),        Real("m_z"),
                Real("m_x_factor"), Real("m_y_factor"), Real("m_z_factor")};
    }
};

// Editing a size sets the factor and the other way round; with linked scaling the factor then goes
// to all three axes. Nothing is applied, so the part itself stays 10 x 20 x 30 throughout.
TEST_F(Rescale, LinkedFieldsFollowTheEditedOne)
{
    struct Case
    {
        bool uniform;
        char const* field;
        double value;
        std::vector<double> fields; // sizes x, y, z, then factors x, y, z
    };
    // For the 10 x 20 x 30 box, a Y size of 15 is 15 / 20 = 75 %, which linked gives 7.5, 15 and
    // 22.5. Unlinked, a Z size of 15 is 15 / 30 = 50 % and leaves X and Y at 100 %.
    Case const cases[] = {
        {true, "m_x_factor", 200, {20, 40, 60, 200, 200, 200}},
        {true, "m_y", 15, {7.5, 15, 22.5, 75, 75, 75}},
        {false, "m_x_factor", 200, {20, 20, 30, 200, 100, 100}},
        {false, "m_z", 15, {10, 20, 15, 100, 100, 50}},
    };
    AddBox(0, 0, 0, 10, 20, 30);
    Open();
    for (Case const& c : cases)
    {
        // Set before the edit, since it decides whether the other axes follow that edit.
        Property<IPropertyBool>("m_uniform_rescale").SetValue(c.uniform);
        Field(c.field).SetValue(c.value);
        std::vector<double> const now = Fields();
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(c.fields[i], now[i], 1e-9) << c.field << " = " << c.value << ", field " << i;
        // Back to the selection's own size.
        Field("m_x_factor").SetValue(100);
        Field("m_y_factor").SetValue(100);
        Field("m_z_factor").SetValue(100);
    }
}

// Zero, negative, infinite and NaN input is refused, whether typed as a factor or as a size. The
// apply after each refusal shows that nothing of the bad value was kept: the part is still 10 x 20
// x 30.
TEST_F(Rescale, ScalesWithoutFiniteAPositiveScaleAreRefusedAndTheFieldGoesBack)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* field;
        double value;
    };
    std::shared_ptr<Part> flat = AddBox(0, 0, 0, 10, 20, 30);
    Open();
    std::vector<double> const start = Fields();
    for (Case const c : {Case{"m_x_factor", 0}, Case{"m_y_factor", -50}, Case{"m_z_factor", nan},
                         Case{"m_x_factor", inf}, Case{"m_y", 0}, Case{"m_z", -3}, Case{"m_x", inf}})
    {
        Field(c.field).SetValue(c.value);
        // Exact comparison on purpose: the fields return to the very values they had. A NaN left
        // behind fails as well, since NaN equals nothing, itself included.
        EXPECT_EQ(start, Fields()) << c.field << " = " << c.value;
        Invoke("m_action_apply");
        ExpectSize(Box(*flat), 10, 20, 30, c.field);
    }
}

TEST_F(Rescale, ASizeTypedForAFlatAxisIsRefused)
{
    // A sheet without thickness: no size for Z gives a finite factor.
    auto mesh = std::make_unique<MStlBase>();
    // Mesh points count in 0.1 micrometre, so 100000 is 10 mm: one triangle lying in the plane z =
    // 0, with a box of 10 x 10 x 0.
    mesh->AddTriangle(0, 0, 0, 100000, 0, 0, 0, 100000, 0, nullptr);
    auto sheet = std::make_shared<Part>("sheet");
    sheet->AttachStl(mesh, false);
    Parts().AddPart(sheet);
    Open();
    EXPECT_EQ(0.0, Real("m_z"));
    // The factor would be 5 / 0. It must not reach X either, which it could through linked
    // scaling.
    Field("m_z").SetValue(5);
    EXPECT_EQ(0.0, Real("m_z"));
    EXPECT_EQ(100.0, Real("m_z_factor"));
    EXPECT_EQ(100.0, Real("m_x_factor"));
    Invoke("m_action_apply"); // a size of exactly 0 stops the apply
    ExpectSize(Box(*sheet), 10, 10, 0, "sheet");
}

// Covers a single part and a selection of two. In X and Y the centre of the whole selection stays
// put, while in Z each part keeps its own bottom.
TEST_F(Rescale, BottomsKeepTheirHeightAndTheSelectionScalesAboutItsCentre)
{
    std::shared_ptr<Part> standing = AddBox(0, 0, 0, 10, 20, 30);
    int invalidated = 0;
    // Counts only the changes that ask for a new thumbnail. The handler writes to a local
    // variable, so it is removed again once the count is checked.
    EventHandlerId const handler = standing->AddDataChangedHandler(
        [&](Part::DataChanged const& change) { invalidated += change.thumbnail_invalidated ? 1 : 0; });
    Open();
    Field("m_x_factor").SetValue(200);
    Invoke("m_action_apply");
    ExpectSize(Box(*standing), 20, 40, 60, "200 %");
    EXPECT_EQ(1, invalidated) << "the part list's picture is made again";
    standing->RemoveDataChangedHandler(handler);
    EXPECT_NEAR(0.0, Box(*standing).minZ, kUnit);
    EXPECT_NEAR(5.0, (Box(*standing).minX + Box(*standing).maxX) / 2, kUnit);
    // The fields show the new size at 100 %.
    EXPECT_NEAR(20.0, Real("m_x"), kUnit);
    // Back at 100 % after the apply, so that pressing apply again would not double the part a
    // second time.
    EXPECT_EQ(100.0, Real("m_x_factor"));

    // The page goes before the parts, and the second half starts with a new page on an empty list.
    pages.clear();
    Parts().RemoveItems([](Part const&) { return true; });
    std::shared_ptr<Part> left = AddBox(0, 0, 5, 10, 10, 10);
    std::shared_ptr<Part> right = AddBox(30, 0, 2, 10, 10, 4);
    Open();
    Property<IPropertyBool>("m_uniform_rescale").SetValue(false);
    Field("m_x_factor").SetValue(50);
    Field("m_z_factor").SetValue(50);
    Invoke("m_action_apply");
    // About x = 20: the left box's 0..10 becomes 10..15, the right one's 30..40 becomes 25..30.
    EXPECT_NEAR(10.0, Box(*left).minX, kUnit);
    EXPECT_NEAR(15.0, Box(*left).maxX, kUnit);
    EXPECT_NEAR(25.0, Box(*right).minX, kUnit);
    // The left box goes from z 5..15 to 5..10 and the right one from 2..6 to 2..4. Scaling both
    // about one shared height would have lifted or sunk them.
    EXPECT_NEAR(5.0, Box(*left).minZ, kUnit);
    EXPECT_NEAR(2.0, Box(*right).minZ, kUnit);
    EXPECT_NEAR(5.0, Box(*left).maxZ - Box(*left).minZ, kUnit);
}

// An empty selection shows sizes of 0 with factors of 100 %, and applying a factor leaves the
// unselected part alone.
TEST_F(Rescale, WithoutSelectionTheBoxIsZeroAndNothingScales)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 0, 10, 20, 30);
    box->SetIsSelected(false);
    Open();
    EXPECT_EQ((std::vector<double>{0, 0, 0, 100, 100, 100}), Fields());
    Field("m_x_factor").SetValue(300);
    Invoke("m_action_apply");
    ExpectSize(Box(*box), 10, 20, 30, "unselected");
    // Selecting shows the selection's size.
    box->SetIsSelected(true);
    // 30 and not 90: the 300 % typed while nothing was selected is not carried over to the new
    // selection.
    EXPECT_NEAR(30.0, Real("m_z"), kUnit);
}

// An active page listens to the part list, the selection and the meshes; deactivating it ends
// that.
TEST_F(Rescale, TheOpenPageFollowsAddedPartsAndChangedMeshes)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 0, 10, 20, 30);
    RescalePage& page = Open();
    AddBox(40, 0, 0, 10, 20, 50); // new parts come selected
    // The two boxes span x 0..10 and 40..50, so the selection is 50 wide; its height is that of
    // the taller box.
    EXPECT_NEAR(50.0, Real("m_x"), kUnit);
    EXPECT_NEAR(50.0, Real("m_z"), kUnit);

    auto mesh = std::make_unique<MStlBase>();
    double edge = 0.0;
    ASSERT_TRUE(
        TrevSDK::Triangles::Primitives::CreateBox(*mesh, MMPoint3d<double>(5, 10, 40), 10, 20, 80, edge));
    box->AttachStl(mesh, true);
    EXPECT_NEAR(80.0, Real("m_z"), kUnit);

    // Left, the page stops following.
    page._Deactivate();
    AddBox(200, 0, 0, 10, 10, 10);
    // Had the page still listened, the box at x 200..210 would have made this 210.
    EXPECT_NEAR(50.0, Real("m_x"), kUnit);
}

// Checks the cell list on its own, without page or parts. A cell is a pair of steps along X and Y,
// and (0, 0) is the source's own place, so it is left out.
TEST(DuplicateCells, ArrangementsAndCounts)
{
    using Cells = std::vector<std::pair<int, int>>;
    struct Case
    {
        int extra, along;
        Cells cells;
    };
    // The second argument picks a row along X (0), a row along Y (1) or a grid (2); other values,
    // like counts of zero or less, give no cells. The grid counts Y up first: for 5 copies Y takes
    // 0 and 1, then X moves on, up to (2, 1).
    Case const cases[] = {
        {3, 0, {{1, 0}, {2, 0}, {3, 0}}},
        {3, 1, {{0, 1}, {0, 2}, {0, 3}}},
        {3, 2, {{0, 1}, {1, 0}, {1, 1}}},
        {1, 2, {{1, 0}}}, // one row: f = 1
        {5, 2, {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {0, 0, {}},
        {0, 2, {}},
        {-2, 1, {}},
        {4, 3, {}},
        {4, -1, {}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.cells, DuplicatePage::Cells(c.extra, c.along)) << c.extra << " along " << c.along;
    // The grid always has room, and never repeats a cell or uses the source's.
    for (int n = 1; n <= 200; ++n)
    {
        Cells const cells = DuplicatePage::Cells(n, 2);
        // An assertion that stops the loop, as one wrong count would otherwise repeat for up to
        // 200 sizes.
        ASSERT_EQ(static_cast<std::size_t>(n), cells.size()) << n;
        std::set<std::pair<int, int>> const distinct(cells.begin(), cells.end());
        EXPECT_EQ(cells.size(), distinct.size()) << n;
        EXPECT_EQ(0u, distinct.count({0, 0})) << n;
    }
}

class Duplicate : public Fixture
{
};

// Uses the page's starting values, a row along X with a spacing of 5: the step is 10 + 5 = 15, so
// the copies begin at 15, 30 and 45. Colour, nozzle and display mode are taken from the source;
// the ID and the selection are not.
TEST_F(Duplicate, CopiesStepOneWidthPlusTheSpacingAndAreNamedAfterTheirCell)
{
    std::shared_ptr<Part> source = AddBox(0, 0, 0, 10, 10, 10, "bracket");
    source->SetColor(TrevSDK::Common::Color(0.1f, 0.2f, 0.3f, 1.0f));
    source->UpdatePrintInfo(PartInfo::PrintInfo{1});
    source->SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    MakePage<DuplicatePage>();
    Property<IPropertyInteger>("m_number_extra_parts").SetValue(3);
    Invoke("m_action_apply");
    std::vector<std::shared_ptr<Part>> const all = Parts().GetAllParts();
    ASSERT_EQ(4u, all.size());
    for (int j = 1; j <= 3; ++j)
    {
        // The source stays first in the list and the copies follow in cell order, so index j is
        // the copy in cell (j, 0).
        Part const& copy = *all[static_cast<std::size_t>(j)];
        EXPECT_EQ("bracket_" + std::to_string(j) + "_0", copy.GetName());
        EXPECT_NEAR(15.0 * j, Box(copy).minX, kUnit);
        EXPECT_NEAR(0.0, Box(copy).minY, kUnit);
        // Copies come unselected while the source stays selected, so another apply would again
        // start from the source alone.
        EXPECT_FALSE(copy.GetIsSelected());
        EXPECT_EQ(1, copy.GetPrintInfo().nozzleIndex);
        EXPECT_EQ(source->GetColor().GetBlueByte(), copy.GetColor().GetBlueByte());
        EXPECT_TRUE(copy.GetVisualizationMode() == source->GetVisualizationMode()) << "shown as its source";
        EXPECT_NE(source->GetID(), copy.GetID());
    }
    EXPECT_TRUE(source->GetIsSelected());
    EXPECT_NEAR(0.0, Box(*source).minX, kUnit);
}

// The hidden part is selected too, as new parts are, but it is neither copied nor counted in the
// step. With it the boxes would span 60 along X and the step would be 62 instead of 32.
TEST_F(Duplicate, EveryVisibleSelectedPartIsCopiedPerCell)
{
    std::shared_ptr<Part> a = AddBox(0, 0, 0, 10, 10, 10, "a");
    std::shared_ptr<Part> b = AddBox(20, 0, 0, 10, 5, 10, "b");
    std::shared_ptr<Part> hidden = AddBox(50, 0, 0, 10, 10, 10, "hidden");
    hidden->SetIsVisible(false);
    MakePage<DuplicatePage>();
    Property<IPropertyInteger>("m_number_extra_parts").SetValue(3);
    Property<IPropertyInteger>("m_along_options").SetValue(2);
    Property<IPropertyReal>("m_spacing").SetValue(2);
    Invoke("m_action_apply");
    std::vector<std::shared_ptr<Part>> const all = Parts().GetAllParts();
    // Three sources, then two visible parts in each of three cells.
    ASSERT_EQ(3u + 6u, all.size());
    // Steps: the two boxes span 30 x 10, so 32 along X and 12 along Y.
    struct Expected
    {
        char const* name;
        double minX, minY;
    };
    // Cell by cell, and within a cell in the order of the sources. For example b_1_1 starts at x =
    // 20 + 32 = 52 and y = 0 + 12 = 12.
    Expected const expected[] = {{"a_0_1", 0, 12}, {"b_0_1", 20, 12}, {"a_1_0", 32, 0},
                                 {"b_1_0", 52, 0}, {"a_1_1", 32, 12}, {"b_1_1", 52, 12}};
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(expected[i].name, all[3 + i]->GetName());
        EXPECT_NEAR(expected[i].minX, Box(*all[3 + i]).minX, kUnit) << expected[i].name;
        EXPECT_NEAR(expected[i].minY, Box(*all[3 + i]).minY, kUnit) << expected[i].name;
    }
    // Nothing selected: nothing copied.
    for (auto const& part : Parts().GetAllParts())
        part->SetIsSelected(false);
    Invoke("m_action_apply");
    EXPECT_EQ(9u, Parts().GetAllParts().size());
}

// The tests click in the scene as a user does. The page has to be active for that, since its face
// picking works as a tool that is pushed on activation and popped on leaving.
class LayFlat : public Fixture
{
protected:
    BottomTopPage& Open()
    {
        BottomTopPage& page = MakePage<BottomTopPage>();
        page._Activate();
        return page;
    }
    /// Clicks the middle of the front face (y = its minimum) of the part, seen from the front.
    void ClickFront(Part const& part)
    {
        // Set before the point is projected, because the screen position depends on the camera.
        Scene().SetCameraPosition(Front);
        BoundingBox const b = Box(part);
        Vector2 const at = OnScreen((b.minX + b.maxX) / 2, b.minY, (b.minZ + b.maxZ) / 2);
        Press(at);
        Release(at);
    }
    // The mesh is locked only until this expression ends, so it is free again when the page needs
    // it for an apply.
    static unsigned long Marked(Part& part) { return part.GetLockedStlBase()->GetNumberOfMarkedTriangles(); }
    /// The world direction of the mesh's -Y side (the clicked front face's outward normal).
    static MMPoint3d<double> FrontNormal(Part const& part)
    {
        // Turned as a direction: for a box standing at height 5 the tests still expect a z of
        // exactly -1 or 1, so the part's position must not enter.
        MMPoint3d<double> n(0, -1, 0);
        part.GetTransformToWorld().Transform(n, true);
        return n;
    }
};

TEST_F(LayFlat, TheClickedFaceBecomesTheBottomOrTheTop)
{
    struct Case
    {
        bool bottom, keep;
        double translate;
        double minZ;
        double normalZ;
    };
    // The box starts with its bottom at z = 5. Keeping the height gives 5 again and ignores the
    // translate value; otherwise that value becomes the new bottom, 0 or 2.5. The picked face ends
    // up looking down (-1) as the bottom and up (1) as the top.
    Case const cases[] = {
        {true, true, 1.0, 5.0, -1.0},
        {true, false, 0.0, 0.0, -1.0},
        {true, false, 2.5, 2.5, -1.0},
        {false, true, 1.0, 5.0, 1.0},
    };
    for (Case const& c : cases)
    {
        std::shared_ptr<Part> box = AddBox(0, 0, 5, 10, 20, 30);
        Open();
        ClickFront(*box);
        // A box face consists of two triangles, and one click marks both.
        EXPECT_EQ(2u, Marked(*box));
        Property<IPropertyBool>("m_bottom_plane").SetValue(c.bottom);
        Property<IPropertyBool>("m_keep_original_z").SetValue(c.keep);
        Property<IPropertyReal>("m_translate_value").SetValue(c.translate);
        int invalidated = 0;
        EventHandlerId const handler = box->AddDataChangedHandler(
            [&](Part::DataChanged const& change) { invalidated += change.thumbnail_invalidated ? 1 : 0; });
        Invoke("m_action_apply");
        box->RemoveDataChangedHandler(handler);
        EXPECT_EQ(1, invalidated) << "the part list's picture is made again";
        BoundingBox const b = Box(*box);
        // Tipping the box over the X axis swaps its 20 and 30. The centre in X and Y stays at 5
        // and 10, as checked below.
        ExpectSize(b, 10, 30, 20, "laid on its 10 x 30 face");
        EXPECT_NEAR(c.minZ, b.minZ, kUnit);
        EXPECT_NEAR(5.0, (b.minX + b.maxX) / 2, kUnit);
        EXPECT_NEAR(10.0, (b.minY + b.maxY) / 2, kUnit);
        EXPECT_NEAR(c.normalZ, FrontNormal(*box).z, 1e-9);
        // Again with the same plane: the face already lies that way.
        if (c.keep)
        {
            // Compared exactly: repeating the operation may not shift the part by even a rounding
            // step.
            Invoke("m_action_apply");
            EXPECT_EQ(b, Box(*box));
        }
        // The next case puts its box in the same place, where this one would still stand under the
        // click.
        pages.clear();
        Parts().RemoveItems([](Part const&) { return true; });
    }
}

// The picked plane and the marks on the mesh are kept apart: a pick on another part moves both,
// while a newly added part clears the plane and leaves the marks.
TEST_F(LayFlat, APickOnAnotherPartMovesTheMarksAndNewPartsForgetThePlane)
{
    std::shared_ptr<Part> first = AddBox(0, 0, 0, 10, 20, 30);
    std::shared_ptr<Part> second = AddBox(40, 0, 0, 10, 20, 30);
    // New parts come selected; cleared here, so that a later selection can only come from the
    // click.
    first->SetIsSelected(false);
    second->SetIsSelected(false);
    BottomTopPage& page = Open();
    // Looks the property up at each call, so it gives the present state and not the one at the
    // start.
    auto const picked = [&] { return Property<IPropertyBool>("m_face_picked").GetValue(); };
    EXPECT_FALSE(picked()) << "the page says a face is still to be picked";
    ClickFront(*first);
    EXPECT_TRUE(picked());
    EXPECT_EQ(2u, Marked(*first));
    EXPECT_TRUE(first->GetIsSelected());
    ClickFront(*second);
    EXPECT_EQ(0u, Marked(*first));
    EXPECT_EQ(2u, Marked(*second));
    EXPECT_TRUE(first->GetIsSelected()) << "the selection only grows";
    ASSERT_NE(nullptr, page.GetData().GetPickedPlane());
    EXPECT_EQ(second->GetID(), page.GetData().GetPickedPlane()->partId);
    // A click beside the parts changes nothing.
    Vector2 const beside = OnScreen(-80, 0, 15);
    Press(beside);
    Release(beside);
    EXPECT_EQ(second->GetID(), page.GetData().GetPickedPlane()->partId);

    AddBox(100, 0, 0, 5, 5, 5);
    EXPECT_EQ(nullptr, page.GetData().GetPickedPlane());
    EXPECT_FALSE(picked()) << "a forgotten face is to be picked again";
    EXPECT_EQ(2u, Marked(*second)) << "the marks stay";
    // Without a plane the apply changes nothing, even though the face still carries its marks.
    BoundingBox const before = Box(*second);
    Invoke("m_action_apply");
    EXPECT_EQ(before, Box(*second));
    // A deleted part's plane does nothing either.
    ClickFront(*second);
    // The local pointer keeps the object alive, but the list no longer has it, so the plane's part
    // ID leads nowhere. There is nothing left to measure: the test is that the apply returns
    // normally.
    Parts().RemoveItems([&](Part const& p) { return &p == second.get(); });
    Invoke("m_action_apply");
}

// A new transform leaves the mesh as it was, so the face is still there; a geometry change may
// have replaced it, so the plane is given up.
TEST_F(LayFlat, AChangedMeshForgetsThePlaneAndAMoveKeepsIt)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 0, 10, 20, 30);
    BottomTopPage& page = Open();
    ClickFront(*box);
    ASSERT_NE(nullptr, page.GetData().GetPickedPlane());

    MMTransformMatrix moved = box->GetTransformToWorld();
    moved.AddTranslation(MMPoint3d<double>(15, 0, 0));
    box->SetTransformToWorld(moved);
    EXPECT_NE(nullptr, page.GetData().GetPickedPlane()) << "a move keeps the face";

    // The notice alone is enough: the triangles have not changed here, and the plane is dropped
    // all the same.
    box->NotifyGeometryChanged();
    EXPECT_EQ(nullptr, page.GetData().GetPickedPlane());
    EXPECT_EQ(2u, Marked(*box)) << "the marks stay";
    BoundingBox const before = Box(*box);
    Invoke("m_action_apply");
    EXPECT_EQ(before, Box(*box));

    // Left, the page forgets nothing more: only the open tool listens.
    ClickFront(*box);
    page._Deactivate();
    box->NotifyGeometryChanged();
    EXPECT_NE(nullptr, page.GetData().GetPickedPlane());
}

// Two marked triangles at the end, not four, show that the second pick cleared the first one's
// region on the same mesh.
TEST_F(LayFlat, AnotherFaceOfTheSamePartReplacesItsRegion)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 0, 10, 20, 30);
    BottomTopPage& page = Open();
    ClickFront(*box);
    // Copied out at once, because the next pick replaces the plane it is read from.
    MMPoint3d<double> const front = page.GetData().GetPickedPlane()->plane.GetNormal();
    Scene().SetCameraPosition(Top);
    // The middle of the top face, projected after the camera has moved above the part.
    Vector2 const top = OnScreen(5, 10, 30);
    Press(top);
    Release(top);
    EXPECT_EQ(2u, Marked(*box)) << "the front face's marks went, the top face's came";
    MMPoint3d<double> const up = page.GetData().GetPickedPlane()->plane.GetNormal();
    EXPECT_NEAR(-1.0, front.y, 1e-9);
    EXPECT_NEAR(1.0, up.z, 1e-9);
}

TEST_F(LayFlat, ThePageStartsOnTheBottomPlaneAtOneMillimetreKeepingTheHeight)
{
    Open();
    EXPECT_EQ(1.0, Property<IPropertyReal>("m_translate_value").GetValue());
    EXPECT_TRUE(Property<IPropertyBool>("m_bottom_plane").GetValue());
    EXPECT_TRUE(Property<IPropertyBool>("m_keep_original_z").GetValue());
}

class MovePage : public Fixture
{
};

// The move page's lock switches reach the data each for its own axis.
TEST_F(MovePage, TheLocksReachTheirAxes)
{
    // One switch is on in each round and all three axes are read back, so two crossed switches
    // show up as a wrong pair, which switching all of them together would hide.
    InteractiveTranslateData& data = MakePage<InteractiveTranslatePage>().GetData();
    char const* const names[] = {"m_lock_x", "m_lock_y", "m_lock_z"};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int other = 0; other < 3; ++other)
            Property<IPropertyBool>(names[other]).SetValue(other == axis);
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(other == axis, data.IsLocked(other)) << names[axis] << " on, axis " << other;
    }
}

// Leaving twice must pop once. A second pop would also remove the default state under the tool,
// and the clicks after it would no longer select.
TEST_F(LayFlat, OpeningAndLeavingPushesAndPopsOneTool)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 0, 10, 20, 30);
    BottomTopPage& page = Open();
    ClickFront(*box);
    box->SetIsSelected(false);
    ClickFront(*box);
    EXPECT_TRUE(box->GetIsSelected()) << "the tool picks faces instead of selecting by click";
    page._Deactivate();
    page._Deactivate();
    box->SetIsSelected(false);
    ClickFront(*box);
    EXPECT_TRUE(box->GetIsSelected());
    Vector2 const beside = OnScreen(-80, 0, 15);
    // This click tells the two states apart: the default one clears the selection beside the
    // parts, while the picking tool leaves it as it is.
    Press(beside);
    Release(beside);
    EXPECT_FALSE(box->GetIsSelected()) << "the default selection state is back";
}

class Autoplace : public Fixture
{
protected:
    // Returns a reference into the context's preferences, so a test can read what the page stored
    // and also change it past the page.
    AutoplacementPreferences& Preferences()
    {
        return *context->GetPreferences().GetOperationPreferences().GetAutoplacementPreferences();
    }
};

// The second page is a new object that never saw the edits; that it shows 10 and false proves the
// values came from the preferences.
TEST_F(Autoplace, ValuesLiveInThePreferences)
{
    MakePage<AutoPlacementPage>();
    EXPECT_EQ(15.0, Real("m_platform_margin"));
    EXPECT_EQ(5.0, Real("m_part_distance"));
    Property<IPropertyReal>("m_platform_margin").SetValue(10);
    Property<IPropertyBool>("m_parts_all").SetValue(false);
    EXPECT_EQ(10.0, Preferences().m_platform_margin.Get());
    EXPECT_FALSE(Preferences().m_parts_all.Get());
    MakePage<AutoPlacementPage>();
    EXPECT_EQ(10.0, Real("m_platform_margin"));
    EXPECT_FALSE(Property<IPropertyBool>("m_parts_all").GetValue());
}

TEST_F(Autoplace, EveryValueIsStoredAndShownAgain)
{
    struct Flag
    {
        char const* name;
        // A plain function pointer that reads the matching preference. Each row thus ties a
        // property name to its stored value, and a property wired to the wrong preference fails.
        bool (*stored)(AutoplacementPreferences&);
    };
    for (Flag const& f :
         {Flag{"m_single_click", [](AutoplacementPreferences& p) { return p.m_single_click.Get(); }},
          Flag{"m_center", [](AutoplacementPreferences& p) { return p.m_center.Get(); }},
          Flag{"m_parts_all", [](AutoplacementPreferences& p) { return p.m_parts_all.Get(); }}})
    {
        MakePage<AutoPlacementPage>();
        // Each flag starts as true, so storing false is a visible change.
        EXPECT_TRUE(Property<IPropertyBool>(f.name).GetValue()) << f.name;
        Property<IPropertyBool>(f.name).SetValue(false);
        EXPECT_FALSE(f.stored(Preferences())) << f.name;
        MakePage<AutoPlacementPage>();
        EXPECT_FALSE(Property<IPropertyBool>(f.name).GetValue()) << f.name;
    }
    struct Distance
    {
        char const* name;
        double (*stored)(AutoplacementPreferences&);
    };
    for (Distance const& d :
         {Distance{"m_part_distance", [](AutoplacementPreferences& p) { return p.m_part_distance.Get(); }},
          Distance{"m_platform_margin",
                   [](AutoplacementPreferences& p) { return p.m_platform_margin.Get(); }}})
    {
        MakePage<AutoPlacementPage>();
        // Differs from both defaults, 5 and 15, and has an exact binary form, so it can be
        // compared without a tolerance.
        Property<IPropertyReal>(d.name).SetValue(7.25);
        EXPECT_EQ(7.25, d.stored(Preferences())) << d.name;
        MakePage<AutoPlacementPage>();
        EXPECT_EQ(7.25, Real(d.name)) << d.name;
    }
}

// Two boxes far off the bed. With the choice set to selected parts and none selected nothing
// moves; with all parts chosen, both land inside the margins.
TEST_F(Autoplace, PlacesTheChosenPartsOnTheBed)
{
    context->GetSelectedPlatform() = PlatformInfo{{0, 200, 0, 150, 0, 100}};
    std::shared_ptr<Part> a = AddBox(-300, 40, 0, 20, 20, 10);
    std::shared_ptr<Part> b = AddBox(500, -90, 0, 30, 10, 10);
    a->SetIsSelected(false);
    b->SetIsSelected(false);
    MakePage<AutoPlacementPage>();
    Property<IPropertyBool>("m_parts_all").SetValue(false);
    Invoke("m_action_apply");
    EXPECT_NEAR(-300.0, Box(*a).minX, kUnit) << "nothing selected: nothing placed";
    Property<IPropertyBool>("m_parts_all").SetValue(true);
    Invoke("m_action_apply");
    for (auto const& part : {a, b})
    {
        BoundingBox const box = Box(*part);
        // The default margin of 15 leaves x 15..185 on the 200 mm side and y 15..135 on the 150 mm
        // side.
        EXPECT_GE(box.minX, 15.0 - kUnit);
        EXPECT_LE(box.maxX, 185.0 + kUnit);
        EXPECT_GE(box.minY, 15.0 - kUnit);
        EXPECT_LE(box.maxY, 135.0 + kUnit);
    }
    // The distance of 5 has to hold along one axis only: one part is left of, right of, before or
    // behind the other.
    EXPECT_TRUE(Box(*a).maxX <= Box(*b).minX - 5.0 + kUnit || Box(*b).maxX <= Box(*a).minX - 5.0 + kUnit ||
                Box(*a).maxY <= Box(*b).minY - 5.0 + kUnit || Box(*b).maxY <= Box(*a).minY - 5.0 + kUnit)
        << "the parts keep their distance";
}

TEST_F(Autoplace, EachApplyReadsThePreferencesAgain)
{
    context->GetSelectedPlatform() = PlatformInfo{{0, 200, 0, 200, 0, 100}};
    std::shared_ptr<Part> a = AddBox(-300, 40, 0, 20, 20, 10);
    a->SetIsSelected(false);
    MakePage<AutoPlacementPage>();
    // Changed behind the page's back, as another page or a loaded preference file would.
    Preferences().m_parts_all.Set(false);
    Invoke("m_action_apply");
    EXPECT_NEAR(-300.0, Box(*a).minX, kUnit) << "only the selected parts, and none is";
    Preferences().m_parts_all.Set(true);
    Preferences().m_platform_margin.Set(60);
    Invoke("m_action_apply");
    // A margin of 60 on a 200 x 200 bed leaves 60..140 on both axes, which the default margin of
    // 15 would not enforce.
    EXPECT_GE(Box(*a).minX, 60.0 - kUnit);
    EXPECT_LE(Box(*a).maxX, 140.0 + kUnit);
    EXPECT_GE(Box(*a).minY, 60.0 - kUnit);
    EXPECT_LE(Box(*a).maxY, 140.0 + kUnit);
}

// Reads the warning from the notification service's properties, where a window would find it.
TEST_F(Autoplace, TheUserIsWarnedWhenNothingMovesOrAPartFindsNoPlace)
{
    auto* service = dynamic_cast<IPropertyMap*>(
        dynamic_cast<IPropertiesQuery&>(*rootSet)._GetProperty("m_notification_service"));
    ASSERT_NE(service, nullptr);
    auto* code = dynamic_cast<IPropertyInteger*>(service->Get("m_notification_code"));
    ASSERT_NE(code, nullptr);
    auto* detail = dynamic_cast<IPropertyString*>(service->Get("m_notification_detail"));
    ASSERT_NE(detail, nullptr);
    auto* shown = dynamic_cast<IPropertyBool*>(service->Get("m_notification_show"));
    ASSERT_NE(shown, nullptr);
    struct Case
    {
        char const* name;
        PlatformInfo platform;
        bool meshBusy;
        EWarningCode warning;
        char const* detail;
    };
    // One part goes through all cases, so their order matters: the two that may not move it come
    // first, while it still stands at x = -300. The last case is a 10 mm part on a printer 8 mm
    // high, hence the 2 mm in the text.
    Case const cases[] = {
        {"no printer", PlatformInfo{}, false, EWarningCode::PartsOutsidePlatform, ""},
        {"a mesh held by an operation", PlatformInfo{{0, 200, 0, 200, 0, 100}}, true,
         EWarningCode::OperationStillRunning, ""},
        {"placed", PlatformInfo{{0, 200, 0, 200, 0, 100}}, false, EWarningCode::None, ""},
        {"too tall for the printer: placed at the centre, and named", PlatformInfo{{0, 200, 0, 200, 0, 8}},
         false, EWarningCode::PartsOutsidePlatform,
         "Part \"box\" is larger than the build volume: 10 mm tall, 2 mm more than the printer's 8 mm. It "
         "stands "
         "at the platform's centre: scale it down to fit the printer to print it."},
    };
    std::shared_ptr<Part> a = AddBox(-300, 40, 0, 20, 20, 10, "box");
    MakePage<AutoPlacementPage>();
    for (Case const& c : cases)
    {
        // Cleared before each case, so that a warning left by the case before cannot pass for a
        // new one.
        code->SetValue(0);
        // As the window does once the user has read a warning.
        shown->SetValue(false);
        detail->SetValue("");
        context->GetSelectedPlatform() = c.platform;
        {
            // Holds the mesh's lock during the apply if the case asks for it. The inner block
            // gives it back before the checks read the part.
            std::optional<LockedResource<MStlBase>> held;
            if (c.meshBusy)
                held.emplace(a->GetLockedStlBase());
            Invoke("m_action_apply");
        }
        EXPECT_EQ(static_cast<int>(c.warning), code->GetValue()) << c.name;
        EXPECT_EQ(c.detail, detail->GetValue()) << c.name;
        // Expects the part on the platform exactly when there is a printer and the mesh was free.
        // Coming from -300, a positive left edge means that it was placed.
        EXPECT_EQ(c.platform.values[1] > 0.0 && !c.meshBusy, Box(*a).minX > 0.0) << c.name;
    }
}

} // namespace

#include "AdmeshCheck.h"
#include "app/scene/InteractiveRotatePage.h"

namespace
{

/// Each operation's result written out and read back by admesh, against the closed forms.
class AdmeshForms : public Fixture
{
protected:
    struct Extents
    {
        AdmeshCheck::Range x, y, z;
    };
    // Writes the part to a scratch file, has admesh report on it and picks the range of each axis
    // from the text, so the sizes do not rest on the program's own box code. The checks do not
    // stop the test, because a function that returns a value cannot use the asserting forms.
    Extents Read(Part& part, std::string const& name)
    {
        std::string const path = TrevTest::ScratchPath(name + ".stl");
        EXPECT_TRUE(AdmeshCheck::ExportWorld(part, path));
        std::string const report = AdmeshCheck::Report(path);
        EXPECT_FALSE(report.empty()) << "admesh could not read " << path;
        return {AdmeshCheck::Read(report, 'X'), AdmeshCheck::Read(report, 'Y'),
                AdmeshCheck::Read(report, 'Z')};
    }
    // Wider than kUnit, as the coordinates also pass through a written file and a printed report.
    static constexpr double kRead = 1e-3; // admesh prints six decimals
    static void ExpectSizes(Extents const& e, double x, double y, double z)
    {
        EXPECT_NEAR(x, e.x.Extent(), kRead);
        EXPECT_NEAR(y, e.y.Extent(), kRead);
        EXPECT_NEAR(z, e.z.Extent(), kRead);
    }
    /// Closes the pages and removes every part, for the next operation.
    void ClearAll()
    {
        pages.clear();
        Parts().RemoveItems([](Part const&) { return true; });
    }
};

// Runs the operations one after another in one scene, with a clean start for each except the last,
// which places the parts the duplicate step made.
TEST_F(AdmeshForms, TurnLayFlatRescaleDuplicateAndAutoplace)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 0, 10, 20, 30, "box");
    // Only sizes are checked after the turn, so the place of the rotation centre does not matter
    // here.
    MakePage<InteractiveRotatePage>().GetData().UpdateRotationCenter(false, false);
    Property<IPropertyReal>("m_z").SetValue(90);
    Invoke("m_apply_z");
    Extents e = Read(*box, "turned");
    ExpectSizes(e, 20.0, 10.0, 30.0);
    ClearAll();

    // Stands at z = 4, so that ending at 0 shows the height was set and not just left alone. The
    // middle of its front face is at z = 4 + 30 / 2 = 19, where the click goes.
    box = AddBox(0, 0, 4, 10, 20, 30, "box");
    BottomTopPage& flat = MakePage<BottomTopPage>();
    flat._Activate();
    Scene().SetCameraPosition(Front);
    Vector2 const front = OnScreen(5, 0, 19);
    Press(front);
    Release(front);
    Property<IPropertyBool>("m_keep_original_z").SetValue(false);
    Property<IPropertyReal>("m_translate_value").SetValue(0);
    Invoke("m_action_apply");
    e = Read(*box, "laid-flat");
    ExpectSizes(e, 10.0, 30.0, 20.0);
    EXPECT_NEAR(0.0, e.z.min, kRead);
    ClearAll();

    // Only the X factor is typed; linked scaling doubles all three sizes. The bottom stays at 3
    // although the height grows from 30 to 60.
    box = AddBox(0, 0, 3, 10, 20, 30, "box");
    MakePage<RescalePage>()._Activate();
    Property<IPropertyReal>("m_x_factor").SetValue(200);
    Invoke("m_action_apply");
    e = Read(*box, "rescaled");
    ExpectSizes(e, 20.0, 40.0, 60.0);
    EXPECT_NEAR(3.0, e.z.min, kRead);
    ClearAll();

    box = AddBox(0, 0, 0, 10, 10, 10, "part");
    MakePage<DuplicatePage>();
    Property<IPropertyInteger>("m_number_extra_parts").SetValue(3);
    Invoke("m_action_apply");
    // These pointers are used again below, so the parts are not cleared between duplicating and
    // placing.
    std::vector<std::shared_ptr<Part>> const all = Parts().GetAllParts();
    ASSERT_EQ(4u, all.size());
    for (int j = 1; j <= 3; ++j)
    {
        EXPECT_EQ("part_" + std::to_string(j) + "_0", all[static_cast<std::size_t>(j)]->GetName());
        e = Read(*all[static_cast<std::size_t>(j)], "copy-" + std::to_string(j));
        EXPECT_NEAR(15.0 * j, e.x.min, kRead);
        EXPECT_NEAR(10.0, e.x.Extent(), kRead);
    }

    // Less the default margin of 15 on each side, 90 x 70 mm remain, room enough for four 10 mm
    // boxes at a distance of 5. The checks below ask for the platform's edges only, not for the
    // margin.
    context->GetSelectedPlatform() = PlatformInfo{{0, 120, 0, 100, 0, 100}};
    MakePage<AutoPlacementPage>();
    Property<IPropertyBool>("m_parts_all").SetValue(true);
    Invoke("m_action_apply");
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        e = Read(*all[i], "placed-" + std::to_string(i));
        EXPECT_GE(e.x.min, 0.0 - kRead);
        EXPECT_LE(e.x.max, 120.0 + kRead);
        EXPECT_GE(e.y.min, 0.0 - kRead);
        EXPECT_LE(e.y.max, 100.0 + kRead);
        EXPECT_NEAR(0.0, e.z.min, kRead);
    }
}

} // namespace
