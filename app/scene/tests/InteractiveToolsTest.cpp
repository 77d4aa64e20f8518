// The move and rotate pages with their tools in the 3-D view, driven through the application-state
// manager as the view drives them, in the top view of a 400-pixel scene.
#include "PageFixture.h"
#include "KeepingQuickRenderer.h"
#include "SceneTestDoubles.h"

#include "app/scene/InteractiveRotatePage.h"
#include "app/scene/InteractiveTranslatePage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

using PageTest::Fixture;

constexpr double kPi = std::numbers::pi;

class Translate : public Fixture
{
protected:
    InteractiveTranslatePage& Open()
    {
        InteractiveTranslatePage& page = MakePage<InteractiveTranslatePage>();
        page._Activate();
        return page;
    }
    /// The press point on the X arrow of the tool standing at `origin`, `along` arrow units from it (the
    /// shaft runs to 10, the head to 13.3).
    Vector2 OnXArrow(Vector3 const& origin, double along = 5.0)
    {
        double const s = 20.0 * Scene().GetCameraInfo().GetWindowToWorldScale();
        return OnScreen(origin.x + along * s, origin.y, origin.z);
    }
};

TEST_F(Translate, OpeningWithoutSelectionShowsTheOriginAndLeavingPopsTheTool)
{
    std::shared_ptr<Part> box = AddBox(20, 30, 0, 10, 20, 30);
    box->SetIsSelected(false);
    Scene().SetCameraPosition(Top);
    InteractiveTranslatePage& page = Open();
    EXPECT_EQ(0.0, Real("m_x"));
    EXPECT_EQ(0.0, Real("m_y"));
    EXPECT_EQ(0.0, Real("m_z"));
    EXPECT_FALSE(Property<IPropertyBool>("m_has_selection").GetValue())
        << "the page says nothing is selected";
    // The box follows the selection (no transform change alone).
    box->SetIsSelected(true);
    EXPECT_DOUBLE_EQ(25.0, Real("m_x"));
    EXPECT_DOUBLE_EQ(40.0, Real("m_y"));
    EXPECT_TRUE(Property<IPropertyBool>("m_has_selection").GetValue());
    MMTransformMatrix moved = box->GetTransformToWorld();
    moved.AddTranslation(MMPoint3d<double>(5, 0, 0));
    box->SetTransformToWorld(moved);
    EXPECT_DOUBLE_EQ(25.0, Real("m_x"));
    box->SetIsSelected(false);
    EXPECT_FALSE(Property<IPropertyBool>("m_has_selection").GetValue());
    box->SetIsSelected(true);
    // Leaving pops exactly the tool: the default selection state answers clicks again.
    page._Deactivate();
    page._Deactivate();
    Vector2 const beside = OnScreen(-50, -50, 0);
    Release(beside);
    EXPECT_FALSE(box->GetIsSelected());
    EXPECT_DOUBLE_EQ(30.0, Real("m_x")) << "the left tool no longer follows the selection";
}

TEST_F(Translate, TypedPositionPutsTheBottomCentreThereWhicheverAxisIsApplied)
{
    for (char const* action : {"m_apply_x", "m_apply_y", "m_apply_z"})
    {
        std::shared_ptr<Part> box = AddBox(3, 4, 5, 10, 20, 30);
        Open();
        Property<IPropertyReal>("m_x").SetValue(10);
        Property<IPropertyReal>("m_y").SetValue(20);
        Property<IPropertyReal>("m_z").SetValue(0);
        Invoke(action);
        BoundingBox const b = Box(*box);
        EXPECT_NEAR(10.0, (b.minX + b.maxX) / 2, 1e-9) << action;
        EXPECT_NEAR(20.0, (b.minY + b.maxY) / 2, 1e-9) << action;
        EXPECT_NEAR(0.0, b.minZ, 1e-9) << action;
        pages.clear();
        Parts().RemoveItems([](Part const&) { return true; });
    }
}

TEST_F(Translate, DropPutsEveryPartsOwnLowestPointOnThePlatform)
{
    std::shared_ptr<Part> low = AddBox(0, 0, 5, 10, 10, 10);
    std::shared_ptr<Part> high = AddBox(20, 0, 12, 10, 10, 4);
    Open();
    Invoke("m_action_apply");
    EXPECT_NEAR(0.0, Box(*low).minZ, 1e-9);
    EXPECT_NEAR(0.0, Box(*high).minZ, 1e-9);
    EXPECT_NEAR(10.0, Box(*low).maxZ, 1e-9);
    EXPECT_NEAR(4.0, Box(*high).maxZ, 1e-9);
}

TEST_F(Translate, CentreGoesToThePlatformsMiddleWhereverItsCornerIs)
{
    struct Case
    {
        PlatformInfo platform;
        double x, y;
    };
    Case const cases[] = {
        {{{0, 0, 0, 0, 0, 0}}, 0, 0},            // no printer
        {{{0, 200, 0, 100, 0, 150}}, 100, 50},   // corner homed
        {{{-100, 100, -50, 50, 0, 150}}, 0, 0},  // centre homed
        {{{10, 210, 20, 120, 0, 150}}, 110, 70}, // offset
    };
    std::shared_ptr<Part> box = AddBox(3, 4, 7, 10, 20, 30);
    Open();
    for (Case const& c : cases)
    {
        context->GetSelectedPlatform() = c.platform;
        Invoke("m_action_to_center_apply");
        BoundingBox const b = Box(*box);
        EXPECT_NEAR(c.x, (b.minX + b.maxX) / 2, 1e-9);
        EXPECT_NEAR(c.y, (b.minY + b.maxY) / 2, 1e-9);
        EXPECT_NEAR(7.0, b.minZ, 1e-9);
        EXPECT_NEAR(c.x, Real("m_x"), 1e-9);
    }
}

TEST_F(Translate, DraggingTheXArrowFollowsTheMouseAndSnapsFromTheStart)
{
    struct Case
    {
        bool snap;
        int pixels;
    };
    for (Case const c : {Case{false, 100}, Case{true, 100}, Case{true, 37}, Case{false, -60}})
    {
        std::shared_ptr<Part> box = AddBox(2.3, 4, 0, 10, 20, 30);
        Scene().SetCameraPosition(Top);
        Open();
        Property<IPropertyInteger>("m_snap_amount").SetValue(5);
        Property<IPropertyBool>("m_snap").SetValue(c.snap);
        BoundingBox const before = Box(*box);
        Vector3 const origin{(before.minX + before.maxX) / 2, (before.minY + before.maxY) / 2, before.minZ};
        Vector2 const at = OnXArrow(origin);
        Press(at);
        Move({at.x + c.pixels / 2.0, at.y});
        Move({at.x + c.pixels, at.y});
        Release({at.x + c.pixels, at.y});
        double world = c.pixels * MmPerPixel();
        if (c.snap)
            world = std::floor(world / 5.0 + 0.5) * 5.0;
        BoundingBox const after = Box(*box);
        // The boxes come from mesh points in whole units of 0.1 micrometre.
        EXPECT_NEAR(world, after.minX - before.minX, 2e-4) << c.pixels << " px, snap " << c.snap;
        EXPECT_NEAR(before.minY, after.minY, 1e-9);
        EXPECT_NEAR(before.minZ, after.minZ, 1e-9);
        EXPECT_NEAR(origin.x + world, Real("m_x"), 2e-4);
        pages.clear();
        Parts().RemoveItems([](Part const&) { return true; });
    }
    // The nearest whole step: 8 mm with steps of 5 goes 10, 7 mm goes 5.
    for (auto const& [mm, snapped] : {std::pair{8.0, 10.0}, std::pair{7.0, 5.0}})
    {
        std::shared_ptr<Part> box = AddBox(2.3, 4, 0, 10, 20, 30);
        Scene().SetCameraPosition(Top);
        Open();
        Property<IPropertyInteger>("m_snap_amount").SetValue(5);
        Property<IPropertyBool>("m_snap").SetValue(true);
        BoundingBox const before = Box(*box);
        Vector3 const origin{(before.minX + before.maxX) / 2, (before.minY + before.maxY) / 2, before.minZ};
        Vector2 const at = OnXArrow(origin);
        Press(at);
        Move({at.x + mm / MmPerPixel(), at.y});
        Release({at.x + mm / MmPerPixel(), at.y});
        EXPECT_NEAR(snapped, Box(*box).minX - before.minX, 2e-4) << mm << " mm";
        pages.clear();
        Parts().RemoveItems([](Part const&) { return true; });
    }
}

TEST_F(Translate, TheArrowIsTakenByItsShaftAndByItsHead)
{
    for (double const along : {5.0, 12.0})
    {
        std::shared_ptr<Part> box = AddBox(2.3, 4, 0, 10, 20, 30);
        Scene().SetCameraPosition(Top);
        Open();
        Property<IPropertyBool>("m_snap").SetValue(false);
        BoundingBox const before = Box(*box);
        Vector3 const origin{(before.minX + before.maxX) / 2, (before.minY + before.maxY) / 2, before.minZ};
        Vector2 const at = OnXArrow(origin, along);
        Press(at);
        Move({at.x + 40, at.y});
        Release({at.x + 40, at.y});
        EXPECT_NEAR(40 * MmPerPixel(), Box(*box).minX - before.minX, 2e-4) << "pressed at " << along;
        pages.clear();
        Parts().RemoveItems([](Part const&) { return true; });
    }
}

TEST_F(Translate, TheRectangleDragsInThePlatformPlaneUnlessAPartIsInFront)
{
    std::shared_ptr<Part> a = AddBox(0, 0, 0, 10, 10, 10);
    std::shared_ptr<Part> b = AddBox(30, 0, 0, 10, 10, 10);
    Scene().SetCameraPosition(Top);
    Open();
    // Between the parts (and off the tool's arrows at (20, 5, 0)) only the rectangle under the selection
    // is met.
    Vector2 const gap = OnScreen(15, 8, 0);
    Press(gap);
    Move({gap.x + 50, gap.y - 30});
    Release({gap.x + 50, gap.y - 30});
    double const mm = MmPerPixel();
    EXPECT_NEAR(50 * mm, Box(*a).minX, 1e-6);
    EXPECT_NEAR(30 * mm, Box(*a).minY, 1e-6);
    EXPECT_NEAR(30 + 50 * mm, Box(*b).minX, 1e-6);
    EXPECT_NEAR(0.0, Box(*b).minZ, 1e-9);
    // Over a part the part is nearer than the rectangle: no drag, and the release selects it alone.
    BoundingBox const beforeA = Box(*a);
    Vector2 const onA = OnScreen((beforeA.minX + beforeA.maxX) / 2, (beforeA.minY + beforeA.maxY) / 2, 0);
    Press(onA);
    Move({onA.x + 40, onA.y});
    Release({onA.x + 40, onA.y});
    EXPECT_EQ(beforeA, Box(*a));
    EXPECT_TRUE(a->GetIsSelected());
    EXPECT_FALSE(b->GetIsSelected());
    // A click on empty space with Control leaves the selection; without it clears it.
    Vector2 const empty = OnScreen(-80, -80, 0);
    Press(empty);
    Release(empty, IApplicationStateManager::Control);
    EXPECT_TRUE(a->GetIsSelected());
    Press(empty);
    Release(empty);
    EXPECT_FALSE(a->GetIsSelected());
}

// Seen from the isometric corner an axis is drawn foreshortened: a drag along the drawn X or Z arrow moves
// the parts by the world distance under the mouse, and a drag of the rectangle moves them between the
// platform points under the mouse.
TEST_F(Translate, SeenFromTheCornerDragsFollowTheMouseOnTheAxesAndOnThePlatform)
{
    std::shared_ptr<Part> a = AddBox(0, 0, 0, 10, 10, 10);
    std::shared_ptr<Part> b = AddBox(30, 0, 0, 10, 10, 10);
    Scene().SetCameraPosition(Isometric);
    Open();
    Property<IPropertyBool>("m_snap").SetValue(false);
    double const s = 20.0 * Scene().GetCameraInfo().GetWindowToWorldScale();
    Vector3 origin{20, 5, 0};
    struct Step
    {
        char const* what;
        Vector3 press, to; ///< world points under the mouse
        Vector3 moved;     ///< of the parts
    };
    Step const steps[] = {
        {"X arrow", {origin.x + 5 * s, origin.y, 0}, {origin.x + 5 * s + 20, origin.y, 0}, {20, 0, 0}},
        {"Z arrow", {origin.x + 20, origin.y, 5 * s}, {origin.x + 20, origin.y, 5 * s + 7}, {0, 0, 7}},
    };
    for (Step const& step : steps)
    {
        BoundingBox const before = Box(*a);
        Press(OnScreen(step.press.x, step.press.y, step.press.z));
        Move(OnScreen(step.to.x, step.to.y, step.to.z));
        Release(OnScreen(step.to.x, step.to.y, step.to.z));
        BoundingBox const after = Box(*a);
        EXPECT_NEAR(after.minX - before.minX, step.moved.x, 1e-3) << step.what;
        EXPECT_NEAR(after.minY - before.minY, step.moved.y, 1e-3) << step.what;
        EXPECT_NEAR(after.minZ - before.minZ, step.moved.z, 1e-3) << step.what;
    }
    // Now a spans 20..30 and b 50..60 in x, both 7 up: between them only the rectangle under the
    // selection's bottom is met.
    BoundingBox const before = Box(*b);
    Press(OnScreen(40, 2, 7));
    Move(OnScreen(55, -10, 7));
    Release(OnScreen(55, -10, 7));
    BoundingBox const after = Box(*b);
    EXPECT_NEAR(after.minX - before.minX, 15, 1e-3) << "the rectangle";
    EXPECT_NEAR(after.minY - before.minY, -12, 1e-3);
    EXPECT_NEAR(after.minZ - before.minZ, 0, 1e-9);
}

// The arrows are picked as drawn when highlighted, half again as thick: a press just beside the drawn
// shaft still takes the arrow, and the drag moves along it only.
TEST_F(Translate, AnArrowIsTakenJustBesideItsDrawnShaft)
{
    std::shared_ptr<Part> box = AddBox(0, 0, 0, 10, 10, 10);
    Scene().SetCameraPosition(Top);
    Open();
    Property<IPropertyBool>("m_snap").SetValue(false);
    double const s = 20.0 * Scene().GetCameraInfo().GetWindowToWorldScale();
    // The shaft's radius is 0.25 arrow units, picked as 0.375.
    Vector2 const at = OnScreen(5 + 5 * s, 5 + 0.32 * s, 0);
    BoundingBox const before = Box(*box);
    Press(at);
    Move({at.x + 40, at.y + 30});
    Release({at.x + 40, at.y + 30});
    EXPECT_NEAR(Box(*box).minX - before.minX, 40 * MmPerPixel(), 2e-4);
    EXPECT_NEAR(Box(*box).minY - before.minY, 0.0, 1e-9) << "along the arrow only";
}

// Hovering onto an arrow highlights it in the next frame: the scene is asked to redraw.
TEST_F(Translate, HoveringOntoAnArrowRedraws)
{
    AddBox(0, 0, 0, 10, 10, 10);
    Scene().SetCameraPosition(Top);
    Open();
    double const s = 20.0 * Scene().GetCameraInfo().GetWindowToWorldScale();
    Move(OnScreen(-40, -40, 0));
    int redraws = 0;
    Scene().SetRenderer(nullptr, [&redraws] { ++redraws; });
    Move(OnScreen(5 + 5 * s, 5, 0));
    EXPECT_GE(redraws, 1);
    Scene().SetRenderer(nullptr, nullptr);
}

// The move tool draws its arrows from the bottom centre of the selection in the overlay, the one under the
// mouse half as thick again, and outlines the selection's footprint on its bottom with thin tubes in the
// outline's blue-grey.
TEST_F(Translate, TheArrowsStandAtTheBottomCentreAndTheFootprintIsOutlined)
{
    AddBox(0, 0, 0, 10, 10, 10);
    Scene().SetCameraPosition(Top);
    Open();
    double const s = 20.0 * Scene().GetCameraInfo().GetWindowToWorldScale();
    Move(OnScreen(-40, -40, 0));
    auto renderer = std::make_shared<PreviewTest::KeepingQuickRenderer>();
    Scene().SetRenderer(renderer, nullptr);
    TrevSDK::Common::Color const outline(0.5f, 0.5f, 0.9f, 1.0f);
    struct Frame
    {
        std::vector<MMTransformMatrix> overlay; // the arrows X, Y, Z first
        std::vector<MMTransformMatrix> outlined;
    };
    auto frame = [&] {
        auto queue = std::make_shared<SceneTest::RecordingQueue>();
        Scene().Render({}, queue);
        Frame f;
        for (auto const& [renderable, layer] : queue->appended)
        {
            auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(renderable.get());
            if (mesh == nullptr)
                continue;
            if (layer == RenderContext::Overlay)
                f.overlay.push_back(mesh->GetTransformationToWorld());
            auto const* material = dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get());
            if (layer == 0 && material != nullptr && material->front.diffuse == outline)
                f.outlined.push_back(mesh->GetTransformationToWorld());
        }
        return f;
    };
    auto length = [](MMTransformMatrix const& m, MMPoint3d<double> const& p) {
        MMPoint3d<double> const o = m(MMPoint3d<double>(0, 0, 0), false), q = m(p, false);
        return std::hypot(q.x - o.x, q.y - o.y, q.z - o.z);
    };
    Frame const first = frame();
    ASSERT_GE(first.overlay.size(), 3u);
    MMPoint3d<double> const origin = first.overlay[0](MMPoint3d<double>(0, 0, 0), false);
    EXPECT_NEAR(origin.x, 5.0, 1e-9);
    EXPECT_NEAR(origin.y, 5.0, 1e-9);
    EXPECT_NEAR(origin.z, 0.0, 1e-9);
    for (std::size_t axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(length(first.overlay[axis], MMPoint3d<double>(1, 0, 0)), s, 1e-9) << axis;
        EXPECT_NEAR(length(first.overlay[axis], MMPoint3d<double>(0, 1, 0)), s, 1e-9) << axis;
    }
    // The footprint's four sides, corner to corner, one millimetre thick.
    std::vector<std::pair<double, double>> starts;
    for (MMTransformMatrix const& m : first.outlined)
        if (std::abs(length(m, MMPoint3d<double>(1, 0, 0)) - 10.0) < 1e-6)
        {
            MMPoint3d<double> const a = m(MMPoint3d<double>(0, 0, 0), false);
            EXPECT_NEAR(a.z, 0.0, 1e-9);
            EXPECT_NEAR(length(m, MMPoint3d<double>(0, 1, 0)), 1.0, 1e-9);
            starts.emplace_back(std::round(a.x), std::round(a.y));
        }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<std::pair<double, double>>{{0, 0}, {0, 10}, {10, 0}, {10, 10}}));
    Move(OnScreen(5 + 5 * s, 5, 0));
    Frame const hovered = frame();
    ASSERT_GE(hovered.overlay.size(), 3u);
    EXPECT_NEAR(length(hovered.overlay[0], MMPoint3d<double>(0, 1, 0)), 1.5 * s, 1e-9) << "the X arrow thicker";
    EXPECT_NEAR(length(hovered.overlay[0], MMPoint3d<double>(1, 0, 0)), s, 1e-9) << "but no longer";
    EXPECT_NEAR(length(hovered.overlay[1], MMPoint3d<double>(1, 0, 0)), s, 1e-9) << "the Y arrow as it was";
    Scene().SetRenderer(nullptr, nullptr);
}

// Between two selected parts the rectangle under the selection is met from above: hovering there draws
// the footprint's outline twice as thick, and it goes back to thin over a part and off the rectangle. The
// rectangle itself is drawn lit in the outline's colour, 0.01 mm above the selection's bottom, and follows
// the selection when it moves.
TEST_F(Translate, HoveringTheRectangleBetweenThePartsThickensTheOutline)
{
    std::shared_ptr<Part> a = AddBox(0, 0, 0, 10, 10, 10);
    AddBox(30, 0, 0, 10, 10, 10);
    Scene().SetCameraPosition(Top);
    Open();
    Property<IPropertyBool>("m_snap").SetValue(false);
    Move(OnScreen(-80, -80, 0));
    auto renderer = std::make_shared<PreviewTest::KeepingQuickRenderer>();
    Scene().SetRenderer(renderer, nullptr);
    TrevSDK::Common::Color const outline(0.5f, 0.5f, 0.9f, 1.0f), grey(0.1f, 0.1f, 0.1f, 1.0f);
    struct Frame
    {
        std::vector<double> sides; ///< the thickness of each side 40 or 10 long, to a millionth
        std::vector<std::array<double, 6>> rectangles; ///< the boxes of the flat meshes, to 0.1 micrometre
        std::vector<TrevSDK::Rendering::PhongMaterialData> looks; ///< and their materials
    };
    auto frame = [&] {
        auto queue = std::make_shared<SceneTest::RecordingQueue>();
        Scene().Render({}, queue);
        Frame f;
        for (auto const& [renderable, layer] : queue->appended)
        {
            auto* mesh = dynamic_cast<PreviewTest::KeptMesh*>(renderable.get());
            auto const* material = mesh == nullptr
                                       ? nullptr
                                       : dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get());
            if (layer != 0 || material == nullptr || !(material->front.diffuse == outline))
                continue;
            MMTransformMatrix const& m = mesh->GetTransformationToWorld();
            MMPoint3d<double> const o = m(MMPoint3d<double>(0, 0, 0), false);
            MMPoint3d<double> const along = m(MMPoint3d<double>(1, 0, 0), false);
            MMPoint3d<double> const across = m(MMPoint3d<double>(0, 1, 0), false);
            double const l = std::hypot(along.x - o.x, along.y - o.y, along.z - o.z);
            if (std::abs(l - 40.0) < 1e-6 || std::abs(l - 10.0) < 1e-6)
                f.sides.push_back(
                    std::round(1e6 * std::hypot(across.x - o.x, across.y - o.y, across.z - o.z)) / 1e6);
            if (!mesh->GetGeometry())
                continue;
            MBoundingBox3D<float> const b = mesh->GetGeometry()->GetBoundingBox();
            if (b.GetMin(2) == b.GetMax(2)) // flat: the rectangle
            {
                EXPECT_NEAR(std::hypot(o.x, o.y, o.z), 0.0, 1e-12) << "drawn where it is";
                EXPECT_NEAR(l, 1.0, 1e-12);
                std::array<double, 6> box;
                for (short i = 0; i < 3; ++i)
                {
                    box[static_cast<std::size_t>(i)] = std::round(1e4 * b.GetMin(i)) / 1e4;
                    box[static_cast<std::size_t>(i) + 3] = std::round(1e4 * b.GetMax(i)) / 1e4;
                }
                f.rectangles.push_back(box);
                f.looks.push_back(material->front);
            }
        }
        return f;
    };
    std::vector<double> const thin(4, 1.0), thick(4, 2.0);
    Frame const away = frame();
    EXPECT_EQ(away.sides, thin) << "off the rectangle";
    ASSERT_EQ(away.rectangles.size(), 1u);
    EXPECT_EQ(away.rectangles[0], (std::array<double, 6>{0, 0, 0.01, 40, 10, 0.01}));
    EXPECT_EQ(away.looks[0].ambient, grey);
    EXPECT_EQ(away.looks[0].specular, grey);
    Vector2 const gap = OnScreen(15, 8, 0);
    Move(gap);
    EXPECT_EQ(frame().sides, thick) << "over the rectangle between the parts";
    Move(OnScreen(5, 5, 0));
    EXPECT_EQ(frame().sides, thin) << "over a part";
    // Dragged by the rectangle 20 mm along x, the parts take it with them.
    Press(gap);
    Move(OnScreen(35, 8, 0));
    Release(OnScreen(35, 8, 0));
    ASSERT_NEAR(Box(*a).minX, 20.0, 1e-6);
    Frame const moved = frame();
    ASSERT_EQ(moved.rectangles.size(), 1u);
    EXPECT_EQ(moved.rectangles[0], (std::array<double, 6>{20, 0, 0.01, 60, 10, 0.01}));
    Scene().SetRenderer(nullptr, nullptr);
}

class Turn : public Fixture
{
protected:
    void SetUp() override
    {
        box = AddBox(0, 0, 0, 10, 20, 30);
        Scene().SetCameraPosition(Top);
        page = &MakePage<InteractiveRotatePage>();
        page->_Activate();
        ringRadius = 20.0 * 20.0 * Scene().GetCameraInfo().GetWindowToWorldScale();
    }
    /// The view point on the Z ring at `degrees` counter-clockwise from +X (seen from above).
    Vector2 OnZRing(double degrees)
    {
        double const a = degrees * kPi / 180.0;
        return OnScreen(5 + ringRadius * std::cos(a), 10 + ringRadius * std::sin(a), 15);
    }
    /// Drags along the Z ring in one-degree steps, checking the shown total on the way.
    void DragZ(double from, double to)
    {
        Press(OnZRing(from));
        double const step = to > from ? 1.0 : -1.0;
        for (double at = from + step; step > 0 ? at <= to : at >= to; at += step)
            Move(OnZRing(at));
    }
    /// The part's turn about Z in degrees, (-180, 180].
    double TurnAboutZ()
    {
        MMPoint3d<double> x(1, 0, 0);
        box->GetTransformToWorld().Transform(x, true);
        return std::atan2(x.y, x.x) * 180.0 / kPi;
    }

    std::shared_ptr<Part> box;
    InteractiveRotatePage* page = nullptr;
    double ringRadius = 0.0;
};

TEST_F(Turn, DraggingTheZRingAQuarterTurnsTheBoxAndShowsTheTotalUntilRelease)
{
    DragZ(45, 135);
    EXPECT_TRUE(Property<IPropertyBool>("m_dragging").GetValue());
    EXPECT_NEAR(90.0, Real("m_z_delta"), 1e-6);
    EXPECT_EQ(0.0, Real("m_x_delta"));
    Release(OnZRing(135));
    EXPECT_FALSE(Property<IPropertyBool>("m_dragging").GetValue());
    EXPECT_EQ(0.0, Real("m_z_delta"));
    EXPECT_NEAR(90.0, TurnAboutZ(), 1e-6);
    BoundingBox const b = Box(*box);
    EXPECT_NEAR(20.0, b.maxX - b.minX, 1e-6);
    EXPECT_NEAR(10.0, b.maxY - b.minY, 1e-6);
    EXPECT_NEAR(30.0, b.maxZ - b.minZ, 1e-6);
    EXPECT_NEAR(5.0, (b.minX + b.maxX) / 2, 1e-6); // about the centre of the box
    EXPECT_NEAR(10.0, (b.minY + b.maxY) / 2, 1e-6);
    // The next drag counts from its own start.
    DragZ(45, 90);
    Release(OnZRing(90));
    EXPECT_NEAR(135.0, TurnAboutZ(), 1e-6);
}

// A ring is taken by its thick picking tube (radius 0.6 of a ring of 20, the drawn one is 0.3 thick):
// a press just outside the drawn ring still turns the part; and hovering onto a ring redraws.
TEST_F(Turn, ARingIsTakenJustOutsideItsDrawnTubeAndHoveringRedraws)
{
    double const a = 45.0 * kPi / 180.0, r = ringRadius * (20.45 / 20.0);
    Vector2 const outside = OnScreen(5 + r * std::cos(a), 10 + r * std::sin(a), 15);
    Move(OnScreen(-200, -200, 15));
    int redraws = 0;
    Scene().SetRenderer(nullptr, [&redraws] { ++redraws; });
    Move(outside);
    EXPECT_GE(redraws, 1) << "the ring under the mouse is highlighted";
    Scene().SetRenderer(nullptr, nullptr);
    Press(outside);
    for (double at = 46; at <= 135; at += 1)
        Move(OnZRing(at));
    Release(OnZRing(135));
    EXPECT_NEAR(90.0, TurnAboutZ(), 1e-6);
}

// Before its QML turns snapping on, the page starts at 90 degrees per axis with snaps of 45.
TEST_F(Turn, ThePageStartsAtNinetyDegreesWithSnapsOfFortyFive)
{
    for (char const* axis : {"m_x", "m_y", "m_z"})
        EXPECT_EQ(90.0, Real(axis)) << axis;
    EXPECT_FALSE(Property<IPropertyBool>("m_snap").GetValue());
    EXPECT_EQ(45, Property<IPropertyInteger>("m_snap_amount").GetValue());
}

// The part list's picture is made again after a turn: once a drag is released, and after a typed turn.
TEST_F(Turn, ATurnInvalidatesThePartsPictureOnceItEnds)
{
    int invalidations = 0;
    auto const handler = box->AddDataChangedHandler([&invalidations](Part::DataChanged const& change) {
        if (change.thumbnail_invalidated)
            ++invalidations;
    });
    DragZ(45, 90);
    EXPECT_EQ(invalidations, 0) << "not while dragging";
    Release(OnZRing(90));
    EXPECT_EQ(invalidations, 1) << "at the release";
    Invoke("m_apply_z");
    EXPECT_EQ(invalidations, 2) << "after a typed turn";
    box->RemoveDataChangedHandler(handler);
}

TEST_F(Turn, AClockwiseDragShowsTheCounterClockwiseTotal)
{
    DragZ(45, 35);
    EXPECT_NEAR(350.0, Real("m_z_delta"), 1e-6);
    Release(OnZRing(35));
    EXPECT_NEAR(-10.0, TurnAboutZ(), 1e-6);
}

TEST_F(Turn, SnappingTurnsInWholeSteps)
{
    // A step chosen while snapping is off does not snap.
    Property<IPropertyInteger>("m_snap_amount").SetValue(15);
    DragZ(45, 52);
    Release(OnZRing(52));
    EXPECT_NEAR(7.0, TurnAboutZ(), 1e-6) << "not snapped";
    DragZ(52, 45);
    Release(OnZRing(45));
    Property<IPropertyBool>("m_snap").SetValue(true);
    struct Step
    {
        double to, shown;
    };
    Press(OnZRing(45));
    for (Step const s : {Step{45 + 7, 0}, Step{45 + 8, 15}, Step{45 + 22, 15}, Step{45 + 23, 30}})
    {
        Move(OnZRing(s.to));
        EXPECT_NEAR(s.shown, Real("m_z_delta"), 1e-6) << "at " << s.to;
        EXPECT_NEAR(s.shown, TurnAboutZ(), 1e-6) << "at " << s.to;
    }
    Release(OnZRing(45 + 23));
}

TEST_F(Turn, ALockedRingCannotBeTaken)
{
    // Seen from above the Y ring is a line along X through the centre: the edge-on rule drives its drag.
    // Along the line the mouse's X is read and the ring's near side taken as the depth.
    Vector2 const onY = OnScreen(5 + ringRadius / 2, 10, 15);
    Press(onY);
    Move({onY.x + 20, onY.y});
    EXPECT_TRUE(Property<IPropertyBool>("m_dragging").GetValue());
    Release({onY.x + 20, onY.y});
    MMPoint3d<double> z(0, 0, 1);
    box->GetTransformToWorld().Transform(z, true);
    EXPECT_LT(z.z, 0.999) << "the edge-on drag turned the box about Y";
    Property<IPropertyBool>("m_lock_y").SetValue(true);
    Press(onY);
    Move({onY.x, onY.y + 20});
    EXPECT_FALSE(Property<IPropertyBool>("m_dragging").GetValue());
    Release({onY.x, onY.y + 20});
    // The Z lock reaches the Z ring (and not the Y lock), and a lock redraws (the ring disappears).
    Property<IPropertyBool>("m_lock_y").SetValue(false);
    int redraws = 0;
    Scene().SetRenderer(nullptr, [&redraws] { ++redraws; });
    Property<IPropertyBool>("m_lock_z").SetValue(true);
    EXPECT_GE(redraws, 1);
    Scene().SetRenderer(nullptr, nullptr);
    double const before = TurnAboutZ();
    DragZ(45, 90);
    Release(OnZRing(90));
    EXPECT_NEAR(before, TurnAboutZ(), 1e-9) << "the locked Z ring is not taken";
}

TEST_F(Turn, TypedAnglesTurnTheSelectionOrEveryPartAboutItsOwnCentre)
{
    Property<IPropertyReal>("m_x").SetValue(45);
    Invoke("m_apply_x");
    Invoke("m_apply_x");
    BoundingBox b = Box(*box);
    EXPECT_NEAR(10.0, b.maxX - b.minX, 2e-4);
    EXPECT_NEAR(30.0, b.maxY - b.minY, 2e-4);
    EXPECT_NEAR(20.0, b.maxZ - b.minZ, 2e-4);
    EXPECT_NEAR(10.0, (b.minY + b.maxY) / 2, 2e-4);
    EXPECT_NEAR(15.0, (b.minZ + b.maxZ) / 2, 2e-4);

    std::shared_ptr<Part> other = AddBox(50, 0, 0, 10, 20, 30);
    other->SetIsSelected(false);
    Property<IPropertyReal>("m_x").SetValue(0);
    Property<IPropertyReal>("m_y").SetValue(0);
    Property<IPropertyReal>("m_z").SetValue(90);
    Invoke("m_action_apply");
    b = Box(*other);
    EXPECT_NEAR(20.0, b.maxX - b.minX, 2e-4);
    EXPECT_NEAR(10.0, b.maxY - b.minY, 2e-4);
    EXPECT_NEAR(55.0, (b.minX + b.maxX) / 2, 2e-4);
    EXPECT_NEAR(10.0, (b.minY + b.maxY) / 2, 2e-4);
    // About X too each part keeps its centre, its height's middle included.
    Property<IPropertyReal>("m_x").SetValue(90);
    Property<IPropertyReal>("m_z").SetValue(0);
    Invoke("m_action_apply");
    b = Box(*other);
    EXPECT_NEAR(30.0, b.maxY - b.minY, 2e-4);
    EXPECT_NEAR(10.0, (b.minY + b.maxY) / 2, 2e-4);
    EXPECT_NEAR(15.0, (b.minZ + b.maxZ) / 2, 2e-4);
}

// Each axis's apply button turns the selection by that axis's typed angle, about that axis through the
// selection's centre, and leaves the other two axes' sizes alone.
TEST_F(Turn, EachAxisButtonTurnsAboutItsOwnAxis)
{
    struct Row
    {
        char const* axis;
        double sizeX, sizeY, sizeZ; // of the 10 x 20 x 30 box after a quarter turn
    };
    for (Row const& row : {Row{"x", 10, 30, 20}, Row{"y", 30, 20, 10}, Row{"z", 20, 10, 30}})
    {
        SCOPED_TRACE(row.axis);
        std::string const axis = row.axis;
        for (double angle : {90.0, -90.0})
        {
            Property<IPropertyReal>("m_" + axis).SetValue(angle);
            Invoke("m_apply_" + axis);
            BoundingBox const b = Box(*box);
            bool const turned = angle > 0;
            EXPECT_NEAR(turned ? row.sizeX : 10.0, b.maxX - b.minX, 2e-4) << angle;
            EXPECT_NEAR(turned ? row.sizeY : 20.0, b.maxY - b.minY, 2e-4) << angle;
            EXPECT_NEAR(turned ? row.sizeZ : 30.0, b.maxZ - b.minZ, 2e-4) << angle;
            EXPECT_NEAR(5.0, (b.minX + b.maxX) / 2, 2e-4) << angle;
            EXPECT_NEAR(10.0, (b.minY + b.maxY) / 2, 2e-4) << angle;
            EXPECT_NEAR(15.0, (b.minZ + b.maxZ) / 2, 2e-4) << angle;
        }
    }
}

TEST_F(Turn, AClickAwayFromTheRingsSelectsByClick)
{
    Vector2 const away = OnScreen(5 + ringRadius * 2, 10 + ringRadius * 2, 0);
    Press(away);
    Release(away);
    EXPECT_FALSE(box->GetIsSelected());
    Vector2 const onBox = OnScreen(5, 12, 30);
    Press(onBox);
    Release(onBox);
    EXPECT_TRUE(box->GetIsSelected());
    EXPECT_EQ(0.0, TurnAboutZ());
}

// The rings are drawn about the selection's centre with radius 20 view units, each in its axis's colour
// (X green, Y yellow, Z red) around a blue sphere; the ring under the mouse is drawn thick in place of its
// thin one, and a locked ring is not drawn.
TEST_F(Turn, TheRingsAreDrawnInTheirColoursAndTheHoveredOneThick)
{
    auto renderer = std::make_shared<PreviewTest::KeepingQuickRenderer>();
    Scene().SetRenderer(renderer, nullptr);
    using TrevSDK::Common::Color;
    std::vector<Color> const colours = {Color(0, 0.8f, 0, 1), Color(0.8f, 0.8f, 0, 1), Color(0.8f, 0, 0, 1),
                                        Color(0, 0, 0.8f, 1)};
    // The tool's meshes drawn in one frame, by colour (rings X, Y, Z, then the sphere).
    auto frame = [&] {
        auto queue = std::make_shared<SceneTest::RecordingQueue>();
        Scene().Render({}, queue);
        std::vector<std::vector<PreviewTest::KeptMesh const*>> drawn(colours.size());
        for (auto const& [renderable, layer] : queue->appended)
        {
            auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(renderable.get());
            auto const* material =
                mesh != nullptr ? dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get()) : nullptr;
            if (material == nullptr)
                continue;
            for (std::size_t i = 0; i < colours.size(); ++i)
                if (material->front.diffuse == colours[i])
                    drawn[i].push_back(mesh);
        }
        return drawn;
    };
    auto const first = frame();
    for (std::size_t i = 0; i < colours.size(); ++i)
        ASSERT_EQ(first[i].size(), 1u) << i;
    double const s = ringRadius / 20.0;
    MMPoint3d<double> const centre = first[3][0]->GetTransformationToWorld()(MMPoint3d<double>(0, 0, 0), false);
    EXPECT_NEAR(centre.x, 5.0, 1e-9);
    EXPECT_NEAR(centre.y, 10.0, 1e-9);
    EXPECT_NEAR(centre.z, 15.0, 1e-9);
    // Each ring lies across its own axis: a point on the mesh's ring of 20 lands ringRadius from the centre,
    // at the centre's height along the ring's axis.
    for (int axis = 0; axis < 3; ++axis)
    {
        MMTransformMatrix const placed = first[static_cast<std::size_t>(axis)][0]->GetTransformationToWorld();
        for (MMPoint3d<double> const& p : {MMPoint3d<double>(20, 0, 0), MMPoint3d<double>(0, 20, 0)})
        {
            MMPoint3d<double> const q = placed(p, false);
            double const at[3] = {q.x - 5.0, q.y - 10.0, q.z - 15.0};
            EXPECT_NEAR(std::hypot(at[0], at[1], at[2]), ringRadius, 1e-6) << axis;
            EXPECT_NEAR(at[axis], 0.0, 1e-6) << axis;
        }
        MMPoint3d<double> const o = placed(MMPoint3d<double>(0, 0, 0), false);
        MMPoint3d<double> const one = placed(MMPoint3d<double>(1, 0, 0), false);
        EXPECT_NEAR(std::hypot(one.x - o.x, one.y - o.y, one.z - o.z), s, 1e-9) << axis;
    }
    PreviewTest::KeptMesh const* thinZ = first[2][0];
    Move(OnZRing(30));
    auto const hovered = frame();
    ASSERT_EQ(hovered[2].size(), 1u);
    EXPECT_NE(hovered[2][0], thinZ) << "the thick ring in place of the thin one";
    EXPECT_EQ(hovered[0][0], first[0][0]);
    Move(OnScreen(5 + ringRadius * 2, 10 + ringRadius * 2, 15));
    EXPECT_EQ(frame()[2][0], thinZ) << "thin again once the mouse leaves";
    Property<IPropertyBool>("m_lock_x").SetValue(true);
    auto const locked = frame();
    EXPECT_TRUE(locked[0].empty()) << "a locked ring is not drawn";
    EXPECT_EQ(locked[1].size(), 1u);
    Scene().SetRenderer(nullptr, nullptr);
}

// Seen from the front the Z ring stands edge-on: the pointer's sideways position is taken on the ring's
// near half, so a drag to the right across its middle turns counter-clockwise seen from above (+Z).
TEST_F(Turn, AnEdgeOnRingDraggedToTheRightTurnsItsNearHalfThatWay)
{
    Scene().SetCameraPosition(Front);
    ringRadius = 20.0 * 20.0 * Scene().GetCameraInfo().GetWindowToWorldScale();
    ASSERT_GT(Scene().GetCameraInfo().viewDirection.y, 0.99) << "the front view looks along +Y";
    Press(OnScreen(5 - 0.5 * ringRadius, 10, 15));
    for (double at = -0.5; at <= 0.5 + 1e-9; at += 0.05)
        Move(OnScreen(5 + at * ringRadius, 10, 15));
    EXPECT_NEAR(60.0, Real("m_z_delta"), 1e-6);
    Release(OnScreen(5 + 0.5 * ringRadius, 10, 15));
    EXPECT_NEAR(60.0, TurnAboutZ(), 1e-6);
}

// While a ring is dragged, two spokes in the overlay show the angle: from the centre to where the drag
// started and to where the pointer is, each as long as the ring's radius; none before the drag.
TEST_F(Turn, ADragShowsItsAngleAsTwoSpokesFromTheCentre)
{
    auto renderer = std::make_shared<PreviewTest::KeepingQuickRenderer>();
    Scene().SetRenderer(renderer, nullptr);
    // The overlay's segments drawn in one frame, as (start, end).
    auto spokes = [&] {
        auto queue = std::make_shared<SceneTest::RecordingQueue>();
        Scene().Render({}, queue);
        std::vector<std::pair<MMPoint3d<double>, MMPoint3d<double>>> found;
        for (auto const& [renderable, layer] : queue->appended)
        {
            auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(renderable.get());
            if (mesh == nullptr || layer != RenderContext::Overlay)
                continue;
            MMTransformMatrix const m = mesh->GetTransformationToWorld();
            MMPoint3d<double> const a = m(MMPoint3d<double>(0, 0, 0), false), b = m(MMPoint3d<double>(1, 0, 0), false);
            if (std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) > ringRadius / 2)
                found.emplace_back(a, b);
        }
        return found;
    };
    EXPECT_TRUE(spokes().empty());
    DragZ(45, 135);
    auto const shown = spokes();
    ASSERT_EQ(shown.size(), 2u);
    auto near = [](MMPoint3d<double> const& p, double x, double y, double z) {
        return std::hypot(p.x - x, p.y - y, p.z - z) < 1e-6;
    };
    double const r = ringRadius / std::sqrt(2.0);
    EXPECT_TRUE(near(shown[0].first, 5 + r, 10 + r, 15)) << "from the start at 45 degrees";
    EXPECT_TRUE(near(shown[0].second, 5, 10, 15)) << "to the centre";
    EXPECT_TRUE(near(shown[1].first, 5, 10, 15));
    EXPECT_TRUE(near(shown[1].second, 5 - r, 10 + r, 15)) << "to the pointer at 135 degrees";
    Release(OnZRing(135));
    EXPECT_TRUE(spokes().empty()) << "gone with the drag";
    Scene().SetRenderer(nullptr, nullptr);
}

} // namespace
