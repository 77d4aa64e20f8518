// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "PreviewRenderDoubles.h"
#include "SceneTestDoubles.h"

#include "app/core/ApplicationStateSelection.h"
#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/core/Selection.h"
#include "app/frameworkqt/IResourceLoader.h"
#include "app/scene/OrientationIndicator.h"
#include "app/scene/PartDatabaseListeners.h"
#include "app/scene/PartMeshItem.h"
#include "app/scene/PartSelection.h"
#include "app/scene/PartThumbnailRendering.h"
#include "app/scene/Picking.h"
#include "app/scene/Polyline3D.h"
#include "app/scene/Scene3D.h"
#include "app/scene/TextureResourceLoader.h"
#include "app/scene/VisualizationModeModel.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>

using namespace SceneTest;

namespace
{

// x and y give the box's minimum corner, while the box is built around its centre, so half of each
// size is added. The base rests on z = 0: MakeBoxPart(100, 0, 10, 10, 10) has its centre at (105,
// 5, 5) and spans x 100 to 110, y 0 to 10, z 0 to 10. The picking rays and screen points in the
// tests below rely on this placement.
std::shared_ptr<Part> MakeBoxPart(double x, double y, double sx, double sy, double sz)
{
    auto mesh = std::make_unique<MStlBase>();
    double edge = 0.0;
    // An EXPECT and not an ASSERT: the fatal form returns without a value, which does not compile
    // in a function that returns a part.
    EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(
        *mesh, MMPoint3d<double>(x + sx / 2, y + sy / 2, sz / 2), sx, sy, sz, edge));
    auto part = std::make_shared<Part>("box");
    part->AttachStl(mesh, false);
    return part;
}

/// The scene, the display-mode model and the listeners over one part database, as the program ties them.
class Wired : public testing::Test
{
protected:
    Wired()
        : scene(CreateScene3D(logger)), modes(CreateVisualisationModeModel(*scene, parts, logger)),
          listeners(AddDatabaseListeners(parts, *scene, *modes, logger))
    {
        // The camera needs a size before OnScreen can give pixels. Tests compare against this 200
        // as well, so a change here must be carried over to them.
        scene->GetCameraInteraction().SetViewportSize(200, 200);
    }

    // The part goes through the database, so the listeners put it into the scene and refit the
    // camera. A test that needs a certain camera position must therefore set it after its last
    // Add.
    std::shared_ptr<Part> Add(double x, double y, double sx = 10, double sy = 10, double sz = 10)
    {
        auto part = MakeBoxPart(x, y, sx, sy, sz);
        parts.AddPart(part);
        return part;
    }

    /// Where a world point lands in the view (pixels, origin top left).
    Vector2 OnScreen(double x, double y, double z) const
    {
        // The camera is read at each call, so a point has to be computed after the last camera
        // move. View and projection bring the point to the range -1 to 1, which is then stretched
        // to pixels with y flipped: in a 200 x 200 view, (0, 0) becomes (100, 100) and y = 1
        // becomes row 0, the top.
        CameraInfo const c = scene->GetCameraInfo();
        MMPoint3d<double> p(x, y, z);
        c.view.Transform(p, false);
        c.projection.Transform(p, false);
        return {(p.x + 1) / 2 * c.viewportWidth, (1 - p.y) / 2 * c.viewportHeight};
    }

    // The order of these members matters: C++ initialises them as declared here, and each later
    // one is built from references to earlier ones. Destruction runs in reverse, so the listeners
    // go before the database, scene and model they were given.
    TestLogger logger;
    PartDatabase parts;
    std::unique_ptr<IScene3D> scene;
    std::unique_ptr<IVisualizationModeModel> modes;
    std::unique_ptr<PartDatabaseListeners> listeners;
};

TEST_F(Wired, AddedPartIsShadedAndLogsItsMode)
{
    // Both modes are set while the database is empty, so no part receives them here. What the new
    // part shows later is decided by the adding: it comes with smooth shading, but shaded and not
    // in wireframe.
    modes->SetVisualizationModeEnabled(VisualizationMode::VM_SmoothShading, true);
    modes->SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    // The part's own print-preview flag (set by a nozzle choice or the project import) survives the adding;
    // a part that the print preview shows does not gain it.
    auto part = MakeBoxPart(0, 0, 10, 10, 10);
    part->SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, true);
    auto shown = MakeBoxPart(20, 0, 10, 10, 10);
    shown->SetIsPrintPreview(true);
    // This part is added first so that the last log line below belongs to the other one, whose
    // print-preview flag is expected as 1.
    parts.AddPart(shown);
    EXPECT_FALSE(shown->GetVisualizationMode().PreviewModeEnabled());
    parts.AddPart(part);
    VisualizationMode const mode = part->GetVisualizationMode();
    EXPECT_TRUE(mode.ShadingEnabled());
    EXPECT_FALSE(mode.WireframeEnabled());
    EXPECT_TRUE(mode.SmoothShadingEnabled());
    EXPECT_TRUE(mode.PreviewModeEnabled());
    // Fatal, because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(logger.lines.empty());
    EXPECT_EQ(
        "trace:  VisualizationMode (new VisualizationMode) : { PreviewModeEnabled: 1; BadEdgesEnabled: 1; "
        "FlippedTrianglesEnabled: 1; ShadingEnabled: 1; WireframeEnabled: 0; ShadingAndWireframeEnabled: 0; "
        "TrianglesEnabled: 0; SmoothShadingEnabled: 1; };",
        logger.lines.back());
    // The part went back to the isometric fit around itself.
    EXPECT_LT(scene->GetCameraInfo().viewDirection.z, 0.0);
    // Looking straight down has no x component, so the positive x expected after the next adding
    // can only come from a new isometric fit. The sign of z would not tell the two views apart,
    // being negative in both.
    scene->SetCameraPosition(Top);
    parts.AddPart(MakeBoxPart(40, 0, 10, 10, 10));
    EXPECT_GT(scene->GetCameraInfo().viewDirection.x, 0.0) << "isometric again after the top view";
}

// A part leaving lets the model follow the parts that stay.
TEST_F(Wired, RemovingTheDisagreeingPartLetsTheModelFollowTheRest)
{
    auto a = Add(0, 0);
    Add(20, 0);
    // One part is now in wireframe and the other still shaded, so the update leaves the model
    // without a style. That is the starting point the removal has to resolve.
    a->SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    modes->UpdateFromVisibleParts();
    ASSERT_FALSE(modes->GetVisualizationMode().ShadingEnabled());
    // The predicate names the parts to remove, here every part except a. Only the wireframe part
    // stays, and the model must take over its style without another call of
    // UpdateFromVisibleParts.
    parts.RemoveItems([&a](Part const& p) { return &p != a.get(); });
    EXPECT_TRUE(modes->GetVisualizationMode().WireframeEnabled());
}

// A part added while the visible parts show wireframe comes shaded: the parts now disagree, and the model
// shows no style as chosen.
TEST_F(Wired, APartAddedToWireframePartsLeavesNoStyleChosen)
{
    Add(0, 0);
    modes->SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    ASSERT_TRUE(modes->GetVisualizationMode().WireframeEnabled());
    Add(20, 0);
    // UpdateFromVisibleParts is not called in this test: the adding itself has to bring the model
    // up to date with one wireframe part and one shaded part.
    VisualizationMode const mixed = modes->GetVisualizationMode();
    EXPECT_FALSE(mixed.ShadingEnabled() || mixed.WireframeEnabled() || mixed.ShadingAndWireframeEnabled() ||
                 mixed.TrianglesEnabled());
}

// Every change of a part redraws the scene; a colour or a selection changes nothing else.
TEST_F(Wired, EachChangeOfAPartRedraws)
{
    auto part = Add(0, 0);
    int redraws = 0;
    // Only the redraw callback matters here, so the renderer is null. The callback holds a
    // reference to a local counter while the scene belongs to the fixture and outlives the test
    // body, which is why it is cleared at the end.
    scene->SetRenderer(nullptr, [&redraws] { ++redraws; });
    part->SetColor(TrevSDK::Common::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_GE(redraws, 1) << "a colour";
    // The second check counts from here and not from a fixed number, since one change may redraw
    // more than once.
    int const afterColour = redraws;
    // Toggling guarantees a real change whatever selection state the part came with.
    part->SetIsSelected(!part->GetIsSelected());
    EXPECT_GT(redraws, afterColour) << "a selection";
    scene->SetRenderer(nullptr, nullptr);
}

TEST_F(Wired, ModelPushesOntoVisiblePartsAndFollowsThemBack)
{
    // The third part is hidden before the model's style changes, so it shows whether the push
    // stops at visible parts: it has to stay shaded while the other two go to triangles.
    auto a = Add(0, 0), b = Add(20, 0), hidden = Add(40, 0);
    hidden->SetIsVisible(false);
    b->SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, true);
    a->SetIsPrintPreview(true); // shown by the print preview: not the mode's flag
    // The display style reaches a and b, but their print-preview state must stay apart from it: b
    // keeps the flag it set itself, a does not gain one from being shown by the preview, and the
    // model does not take the flag over from b.
    modes->SetVisualizationModeEnabled(VisualizationMode::VM_Triangles, true);
    EXPECT_TRUE(a->GetVisualizationMode().TrianglesEnabled());
    EXPECT_FALSE(a->GetVisualizationMode().PreviewModeEnabled());
    EXPECT_TRUE(b->GetVisualizationMode().TrianglesEnabled());
    EXPECT_TRUE(b->GetVisualizationMode().PreviewModeEnabled());
    EXPECT_FALSE(modes->GetVisualizationMode().PreviewModeEnabled());
    EXPECT_TRUE(hidden->GetVisualizationMode().ShadingEnabled());

    int changes = 0;
    // The handler is added after the set-up, so the count starts at 0 and covers only the steps
    // below.
    modes->GetChangedEvent().AddHandler([&changes] { ++changes; });
    a->SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    // The parts already count as mixed as soon as one of them differs, before the model is told to
    // update. That change and the update together must raise the event just once, hence the 1
    // below.
    EXPECT_TRUE(modes->IsSelectionMixed());
    modes->UpdateFromVisibleParts();
    VisualizationMode const mixed = modes->GetVisualizationMode();
    EXPECT_FALSE(mixed.ShadingEnabled() || mixed.WireframeEnabled() || mixed.ShadingAndWireframeEnabled() ||
                 mixed.TrianglesEnabled());
    EXPECT_EQ(1, changes);

    b->SetIsVisible(false); // one visible part left, in wireframe: the model follows it
    EXPECT_TRUE(modes->GetVisualizationMode().WireframeEnabled());
    EXPECT_EQ(2, changes);
    // With no visible part there is nothing to follow, so the event must not be raised again and
    // the count stays at 2.
    a->SetIsVisible(false); // none visible: nothing happens
    EXPECT_EQ(2, changes);
}

// Parts that disagree clear the model's display style whichever of the four it was.
TEST_F(Wired, DisagreeingPartsClearWhicheverStyleTheModelHad)
{
    auto a = Add(0, 0);
    Add(20, 0);
    for (auto const style : {VisualizationMode::VM_Shading, VisualizationMode::VM_Wireframe,
                             VisualizationMode::VM_ShadingAndWireframe, VisualizationMode::VM_Triangles})
    {
        // Setting the style pushes it onto both parts, so every round starts with parts that agree
        // again after the disagreement left by the round before.
        modes->SetVisualizationModeEnabled(style, true);
        ASSERT_TRUE(modes->GetVisualizationMode().GetVisualizationModeEnabled(style)) << style;
        // Part a needs a style other than the model's or nothing would disagree. Wireframe serves
        // for shading, shading with wireframe, and triangles; in the wireframe round it would be
        // the same style, so triangles takes its place.
        a->SetVisualizationModeEnabled(style == VisualizationMode::VM_Wireframe
                                           ? VisualizationMode::VM_Triangles
                                           : VisualizationMode::VM_Wireframe,
                                       true);
        modes->UpdateFromVisibleParts();
        VisualizationMode const mixed = modes->GetVisualizationMode();
        EXPECT_FALSE(mixed.ShadingEnabled() || mixed.WireframeEnabled() ||
                     mixed.ShadingAndWireframeEnabled() || mixed.TrianglesEnabled())
            << style;
    }
}

TEST_F(Wired, RemovingPartsRemovesTheirItemsAndRefitsIsometric)
{
    Add(0, 0);
    Add(100, 0);
    scene->SetCameraPosition(Top);
    // The boxes span x 0 to 10 and x 100 to 110, so the threshold of 50 selects only the second
    // one.
    parts.RemoveItems([](Part const& p) { return p.GetBoundingBox()[0] > 50; });
    EXPECT_LT(scene->GetCameraInfo().viewDirection.z, 0.0); // isometric again
    EXPECT_GT(scene->GetCameraInfo().viewDirection.x, 0.0);
    // Both rays run straight down through the middle of a box. The scene answers null where it has
    // no item to hit, so this ray shows that the removed part's item is gone, and the next one
    // that the remaining item can still be hit.
    EXPECT_EQ(nullptr, scene->Pick(DefaultPickParams({0, 0, -1}, {105, 5, 100})));
    EXPECT_NE(nullptr, scene->Pick(DefaultPickParams({0, 0, -1}, {5, 5, 100})));
    parts.RemoveItems([](Part const&) { return true; });
    EXPECT_EQ(nullptr, scene->Pick(DefaultPickParams({0, 0, -1}, {5, 5, 100})));
}

TEST_F(Wired, MovingOrReshapingAPartKeepsTheViewItsUserChose)
{
    auto part = Add(0, 0);
    scene->SetCameraPosition(Top);
    // The lambda is called on the spot and builds the matrix within the argument. Setting the
    // transform and announcing new geometry are two separate changes, and neither may turn the
    // camera back to the isometric view.
    part->SetTransformToWorld([] {
        MMTransformMatrix m;
        m.MakeTranslation(MMPoint3d<double>(30, 0, 0));
        return m;
    }());
    part->NotifyGeometryChanged();
    Vector3 const view = scene->GetCameraInfo().viewDirection;
    EXPECT_NEAR(view.x, 0.0, 1e-9) << "still the top view";
    EXPECT_NEAR(view.y, 0.0, 1e-9);
    EXPECT_LT(view.z, 0.0);

    // An item that joined the scene without a fit (as the print preview's does) is taken into the view by
    // the next change of a part's shape, still from above.
    auto far = MakeBoxPart(500, 0, 10, 10, 10);
    // The false adds the item without a fit, and the part never enters the database, so no
    // listener reacts to it. The notification on the next line is what must bring it into view.
    scene->AddItem(std::make_unique<Mesh>(far), false);
    part->NotifyGeometryChanged();
    Vector3 const still = scene->GetCameraInfo().viewDirection;
    EXPECT_NEAR(still.x, 0.0, 1e-9) << "the top view kept";
    EXPECT_NEAR(still.y, 0.0, 1e-9);
    // (505, 5, 10) is the centre of the far box's top face. Its column has to fall within the
    // 200-pixel width of the view.
    Vector2 const seen = OnScreen(505, 5, 10);
    EXPECT_GE(seen.x, 0.0);
    EXPECT_LE(seen.x, 200.0) << "the far item is in view";
}

// The fixture does not fit here because it ties the listeners before a test can add a part. The
// removal must refit the camera even though the scene has no item to take out.
TEST(PartListeners, RemovingAPartTheScenesNeverHadStillRefitsIsometric)
{
    TestLogger logger;
    PartDatabase parts;
    // Added before the listeners: the scene has no item of it.
    parts.AddPart(MakeBoxPart(0, 0, 10, 10, 10));
    std::unique_ptr<IScene3D> scene = CreateScene3D(logger);
    std::unique_ptr<IVisualizationModeModel> modes = CreateVisualisationModeModel(*scene, parts, logger);
    std::unique_ptr<PartDatabaseListeners> listeners = AddDatabaseListeners(parts, *scene, *modes, logger);
    scene->GetCameraInteraction().SetViewportSize(200, 200);
    scene->SetCameraPosition(Top);
    parts.RemoveItems([](Part const&) { return true; });
    EXPECT_LT(scene->GetCameraInfo().viewDirection.z, 0.0);
    EXPECT_GT(scene->GetCameraInfo().viewDirection.x, 0.0) << "isometric again";
}

struct PickCase
{
    char const* what;
    Vector3 origin, direction;
    bool hit;
    // The expected hit in world coordinates, after the part has been moved. A case that misses
    // leaves it empty, since the test returns before reading it.
    Vector3 point;
};

class PartPick : public testing::TestWithParam<PickCase>
{
};

TEST_P(PartPick, RayMeetsTheNearestFaceOfTheMovedPart)
{
    auto part = MakeBoxPart(0, 0, 10, 20, 30);
    // The mesh itself spans x 0 to 10; the transform places it at x 100 to 110, with y 0 to 20 and
    // z 0 to 30. The rays are given in world coordinates, so a pick that ignored the transform
    // would miss.
    MMTransformMatrix moved;
    moved.MakeTranslation(MMPoint3d<double>(100, 0, 0));
    part->SetTransformToWorld(moved);
    // The direction comes before the origin here, while PickCase lists the origin first. Both are
    // vectors, so swapping them would still compile.
    auto result = _Pick(*part, GetParam().direction, GetParam().origin);
    // A miss also gives a result object, and IsSuccess tells the two apart. This differs from the
    // scene's Pick, which is expected to return null when nothing is hit.
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(GetParam().hit, result->IsSuccess());
    if (!GetParam().hit)
        return;
    EXPECT_NEAR(GetParam().point.x, result->GetPoint().x, 1e-3);
    EXPECT_NEAR(GetParam().point.y, result->GetPoint().y, 1e-3);
    EXPECT_NEAR(GetParam().point.z, result->GetPoint().z, 1e-3);
    // The hit keeps the mesh locked until it goes.
    EXPECT_EQ(nullptr, part->TryGetLockedStlBase());
    // Destroying the result is what releases the mesh, so whoever keeps a hit also keeps others
    // from locking that part.
    result.reset();
    EXPECT_NE(nullptr, part->TryGetLockedStlBase());
}

// The box covers x 100 to 110, y 0 to 20 and z 0 to 30. From above the ray stops at the top, z =
// 30; from the front at y = 0; at x = 50 it passes the box by. Starting inside at z = 10 and
// looking down, it must report the bottom at z = 0 and not the top, which lies behind it.
INSTANTIATE_TEST_SUITE_P(
    Rays, PartPick,
    testing::Values(PickCase{"from above", {105, 5, 100}, {0, 0, -1}, true, {105, 5, 30}},
                    PickCase{"from the front", {102, -50, 7}, {0, 1, 0}, true, {102, 0, 7}},
                    PickCase{"beside", {50, 5, 100}, {0, 0, -1}, false, {}},
                    PickCase{"inside looking down", {105, 5, 10}, {0, 0, -1}, true, {105, 5, 0}}));

TEST(PartPickBusy, ALockedMeshIsNotHit)
{
    auto part = MakeBoxPart(0, 0, 10, 10, 10);
    // The lock is held to the end of the test. This ray would otherwise meet the top face at z =
    // 10; with the mesh busy, the pick must report a miss.
    LockedResource<MStlBase> const busy = part->GetLockedStlBase();
    auto result = _Pick(*part, {0, 0, -1}, {5, 5, 100});
    ASSERT_NE(nullptr, result);
    EXPECT_FALSE(result->IsSuccess());
}

struct ClickCase
{
    char const* what;
    // Key bits that are cast to EKeyModifiers. By the cases below, 0 is a plain click, 1 Control,
    // 2 Shift and 4 Alt.
    int modifiers;
    bool onA; // click on part a (else on empty space)
    bool aBefore, bBefore;
    bool aAfter, bAfter;
};

// The parameter comes in through WithParamInterface because TestWithParam derives from
// testing::Test itself, and Wired already does: the class would end up with two Test bases.
class ClickSelection : public Wired, public testing::WithParamInterface<ClickCase>
{
};

TEST_P(ClickSelection, AppliesTheRules)
{
    auto a = Add(0, 0), b = Add(30, 0);
    // This has to follow the adding, which refits the view, and come before OnScreen, which uses
    // the camera as it stands.
    scene->SetCameraPosition(Top);
    // Both states are set explicitly, since a newly added part does not start out unselected.
    a->SetIsSelected(GetParam().aBefore);
    b->SetIsSelected(GetParam().bBefore);
    // Seen from above, a covers x 0 to 10 and b x 30 to 40. The first point is the middle of a's
    // top face, the second lies in the gap between the parts at x = 20.
    Vector2 const where = GetParam().onA ? OnScreen(5, 5, 10) : OnScreen(20, 5, 10);
    Selection::SelectPart(where, static_cast<IApplicationStateManager::EKeyModifiers>(GetParam().modifiers),
                          parts, *scene);
    EXPECT_EQ(GetParam().aAfter, a->GetIsSelected());
    EXPECT_EQ(GetParam().bAfter, b->GetIsSelected());
    EXPECT_NE(nullptr, a->TryGetLockedStlBase()); // the pick let the mesh go
}

// After the name and the modifier come whether a is hit, then a and b before the click, then a and
// b after it. So "control on a selected part" starts with both selected and ends with only b,
// while a plain click there ends with only a.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickSelection,
    testing::Values(ClickCase{"plain on empty deselects all", 0, false, true, true, false, false},
                    ClickCase{"shift on empty keeps all", 2, false, true, true, true, true},
                    ClickCase{"control on empty keeps all", 1, false, true, false, true, false},
                    ClickCase{"plain on a selected part keeps only it", 0, true, true, true, true, false},
                    ClickCase{"control on a selected part deselects it", 1, true, true, true, false, true},
                    ClickCase{"control on an unselected part adds it", 1, true, false, true, true, true},
                    ClickCase{"alt counts as plain", 4, true, false, true, true, false}),
    [](auto const& info) {
        // Test names may hold only letters, digits and underscores, so other characters are
        // replaced: "alt counts as plain" becomes alt_counts_as_plain. Names have to stay distinct
        // after that. The cast to unsigned char is needed because isalnum is undefined for
        // negative values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(Wired, HiddenPartsAreNeitherHitNorDeselectedAndBusyPartsAreMissed)
{
    auto a = Add(0, 0), hidden = Add(30, 0);
    scene->SetCameraPosition(Top);
    hidden->SetIsVisible(false);
    // The point lies on the hidden box, x 30 to 40, yet the click must count as one on empty
    // space. It deselects the visible part, while the hidden one keeps the selection it has had
    // since it was added.
    Selection::SelectPart(OnScreen(35, 5, 10), IApplicationStateManager::None, parts, *scene);
    EXPECT_FALSE(a->GetIsSelected());
    EXPECT_TRUE(hidden->GetIsSelected());
    // A Shift-click toggles a part it hits: the hidden one is not hit.
    hidden->SetIsSelected(false);
    Selection::SelectPart(OnScreen(35, 5, 10), IApplicationStateManager::Shift, parts, *scene);
    EXPECT_FALSE(hidden->GetIsSelected());
    a->SetIsSelected(true);
    {
        // While the lock is held the pick misses a, so the plain click counts as one on empty
        // space and deselects it. A hit would have left a selected, which is what makes the check
        // after the block conclusive. The braces release the lock before that check.
        LockedResource<MStlBase> const busy = a->GetLockedStlBase();
        Selection::SelectPart(OnScreen(5, 5, 10), IApplicationStateManager::None, parts, *scene);
    }
    EXPECT_FALSE(a->GetIsSelected());
}

TEST(PartSelectionOutline, FortyEightVerticesOfBracketsAroundTheBox)
{
    auto part = MakeBoxPart(0, 0, 10, 20, 40);
    std::vector<double> const partBox = part->GetBoundingBox();
    std::array<double, 6> box{};
    std::copy(partBox.begin(), partBox.end(), box.begin());
    PartSelectionVertexSource source;
    // The fourth root of 10 is 1.7783, and a quarter of that is 0.4446. The 10 equals the shortest
    // side of this box.
    float const margin = static_cast<float>(std::pow(10.0, 0.25)) * 0.25f;
    EXPECT_NEAR(0.4446, margin, 1e-4);
    source.Update(box, margin);
    std::vector<TrevSDK::Rendering::VertexP> const& v = source.GetVertices();
    // Eight corners with three brackets of two ends each make 48, so each corner takes six
    // vertices. The check is fatal because the lines below index up to 11.
    ASSERT_EQ(48u, v.size());
    // The first corner is the minimum one grown by the margin; its brackets point into the box by 10 / 3.
    EXPECT_FLOAT_EQ(-margin, v[0].x);
    // Brackets are a third of 10 long, 3.3333, on the longer sides as well. This end lies at
    // -0.4446 + 3.3333 = 2.8888, and the z bracket of the second corner runs down from 40.4446 to
    // 37.1112.
    EXPECT_FLOAT_EQ(-margin + 10.0f / 3.0f, v[1].x);
    EXPECT_FLOAT_EQ(-margin + 10.0f / 3.0f, v[3].y);
    EXPECT_FLOAT_EQ(40 + margin, v[6].z); // the second corner is the one at maximum z
    EXPECT_FLOAT_EQ(40 + margin - 10.0f / 3.0f, v[11].z);

    TrevSDK::Rendering::VertexP buffer[20];
    // Extraction goes on from where the last call stopped, and this call sets it to the start. A
    // buffer of 20 takes the 48 vertices as 20, 20 and 8, then 0 once they are used up. The upper
    // bound stays at 48 even after that.
    source.PrepareForExtraction();
    EXPECT_EQ(20u, source.ExtractVertices(buffer, 20));
    EXPECT_EQ(20u, source.ExtractVertices(buffer, 20));
    EXPECT_EQ(8u, source.ExtractVertices(buffer, 20));
    EXPECT_EQ(0u, source.ExtractVertices(buffer, 20));
    EXPECT_EQ(48u, source.GetVertexCountUpperBound());
}

struct ExtentCase
{
    double x, y, z, smallest;
};

class SmallestExtentRule : public testing::TestWithParam<ExtentCase>
{
};

TEST_P(SmallestExtentRule, PicksZOnlyWhenBothOthersExceedIt)
{
    // Exact comparison is fine here, since all the values are small whole numbers that a double
    // holds exactly.
    EXPECT_EQ(GetParam().smallest, SmallestExtent(GetParam().x, GetParam().y, GetParam().z));
}

// With 20, 30, 5 both x and y exceed z, so z is the answer. With 1, 10, 5 only y does, and with
// 10, 2, 5 only x does, so the smaller of x and y must win. Equal sides give the same value either
// way.
INSTANTIATE_TEST_SUITE_P(Boxes, SmallestExtentRule,
                         testing::Values(ExtentCase{10, 20, 40, 10}, ExtentCase{20, 10, 40, 10},
                                         ExtentCase{20, 30, 5, 5}, ExtentCase{5, 5, 5, 5},
                                         ExtentCase{5, 5, 4, 4}, ExtentCase{1, 10, 5, 1},
                                         ExtentCase{10, 2, 5, 2}));

TEST(ThumbnailReduction, KeyPixelsDoNotCountAndAlphaIsTheCoveredShare)
{
    // A 4 x 4 picture: the first block has one covered pixel, the second is all key, the lower two are
    // fully covered in two colours.
    std::vector<std::uint8_t> picture(4 * 4 * 4);
    // Writes one RGBA pixel. Rows are 4 pixels wide with 4 bytes each, so pixel (2, 2) starts at
    // byte (2 * 4 + 2) * 4 = 40.
    auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        std::uint8_t* p = &picture[(y * 4 + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            set(x, y, 255, 0, 255, 0);
    set(1, 0, 200, 100, 50, 255);
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            set(x, y, x < 2 ? 10 : 30, 20, 30, 255);
    set(2, 2, 50, 20, 30, 255);
    bool covered = false;
    // The 2 is the side of the result in pixels, so each 2 x 2 block becomes one pixel and 16
    // bytes come back.
    std::vector<std::uint8_t> const out = ReduceThumbnail(picture, 2, covered);
    EXPECT_TRUE(covered);
    // The first block keeps its single covered colour undiluted, with alpha 255 / 4 cut down to
    // 63. The all-key block stays key with alpha 0. In the last block red is (50 + 30 + 30 + 30) /
    // 4 = 35, and all four pixels count, so alpha is 255.
    EXPECT_EQ((std::vector<std::uint8_t>{200, 100, 50, 63, 255, 0, 255, 0, 10, 20, 30, 255, 35, 20, 30, 255}),
              out);
    // Only the exact key is background: magenta with a trace of green is covered.
    set(3, 0, 255, 1, 255, 255);
    // Pixel (3, 0) belongs to the second block, whose result is bytes 4 to 7. It is now the one
    // covered pixel there, so its colour comes through unchanged with alpha 63.
    std::vector<std::uint8_t> const nearKey = ReduceThumbnail(picture, 2, covered);
    EXPECT_EQ((std::vector<std::uint8_t>(nearKey.begin() + 4, nearKey.begin() + 8)),
              (std::vector<std::uint8_t>{255, 1, 255, 63}));

    std::vector<std::uint8_t> const empty(4 * 4 * 4, 0);
    std::vector<std::uint8_t> keyOnly = empty;
    for (std::size_t i = 0; i < keyOnly.size(); i += 4)
        keyOnly[i] = 255, keyOnly[i + 2] = 255;
    // The flag is still true from the call before, so the function must write false itself and not
    // merely leave it alone when it finds nothing covered.
    ReduceThumbnail(keyOnly, 2, covered);
    EXPECT_FALSE(covered);
}

} // namespace

namespace
{
/// Has no resources: the axis letters stay empty meshes.
class NoResources final : public IResourceLoader
{
public:
    std::unique_ptr<std::istream> Load(std::string const&) override { return nullptr; }
    // The buffer is emptied as well, so a caller does not find old bytes in it after the failure.
    bool Load(std::string const&, std::vector<unsigned char>& data) override
    {
        data.clear();
        return false;
    }
};
} // namespace

TEST(AxisArrows, AHighlightedArrowIsHalfAgainAsThickAndKeepsItsLength)
{
    TestLogger logger;
    auto renderer = std::make_shared<PreviewTest::KeepingRenderer>();
    auto queue = std::make_shared<RecordingQueue>();
    RenderContext context(renderer, queue, CameraInfo(), logger);
    NoResources resources;
    // The 77 is the layer, which every appended item is checked against below.
    Axis3D axes(1, 77);
    axes.Render(context, resources, {true, false, false}, Vector3{1, 2, 3}, 5.5);
    // The three arrows, the ball and the three letters, on the axes' layer.
    ASSERT_EQ(queue->appended.size(), 7u);
    // Measures how long a unit vector becomes under the item's transform. Subtracting the mapped
    // origin removes the item's position, so only the scale along that direction remains.
    auto scaleOf = [&](std::size_t i, MMPoint3d<double> const& unit) {
        auto const* mesh = dynamic_cast<TrevSDK::Rendering::IMesh const*>(queue->appended[i].first.get());
        EXPECT_NE(mesh, nullptr);
        EXPECT_EQ(queue->appended[i].second, 77u);
        MMTransformMatrix const t = mesh->GetTransformationToWorld();
        MMPoint3d<double> const o = t(MMPoint3d<double>(0, 0, 0), false), p = t(unit, false);
        return std::hypot(p.x - o.x, p.y - o.y, p.z - o.z);
    };
    MMPoint3d<double> const x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_NEAR(scaleOf(0, x), 5.5, 1e-9) << "the X arrow keeps its length";
    // 1.5 * 5.5 = 8.25 across the arrow, while its length along x stays at 5.5. Only the first
    // arrow is highlighted, so the others keep 5.5 in each direction checked.
    EXPECT_NEAR(scaleOf(0, y), 8.25, 1e-9) << "and is 1.5 times as thick";
    EXPECT_NEAR(scaleOf(0, z), 8.25, 1e-9);
    EXPECT_NEAR(scaleOf(1, x), 5.5, 1e-9) << "the Y arrow is not highlighted";
    EXPECT_NEAR(scaleOf(1, y), 5.5, 1e-9);
    EXPECT_NEAR(scaleOf(3, z), 5.5, 1e-9) << "the ball";
    EXPECT_NEAR(scaleOf(4, x), 0.6 * 5.5, 1e-9) << "the letters";
    // The X letter stands 15 scales out along its axis.
    auto const* letter = dynamic_cast<TrevSDK::Rendering::IMesh const*>(queue->appended[4].first.get());
    ASSERT_NE(letter, nullptr);
    MMPoint3d<double> const at = letter->GetTransformationToWorld()(MMPoint3d<double>(0, 0, 0), false);
    // 15 * 5.5 = 82.5 from the axes' centre at x = 1, so the letter stands at 83.5. It moves only
    // along its own axis, so y stays at 2.
    EXPECT_NEAR(at.x, 1 + 15 * 5.5, 1e-9);
    EXPECT_NEAR(at.y, 2, 1e-9);
    // X green, Y yellow, Z red, the ball blue; each letter in the colour of its arrow (lit in its ambient).
    TrevSDK::Common::Color const green(0, 0.8f, 0, 1), yellow(0.8f, 0.8f, 0, 1), red(0.8f, 0, 0, 1),
        blue(0, 0, 0.8f, 1);
    // Listed in the order of drawing: three arrows, the ball, three letters. The first arrow is
    // the highlighted one, so the highlight must leave its colour alone.
    TrevSDK::Common::Color const colours[7] = {green, yellow, red, blue, green, yellow, red};
    for (std::size_t i = 0; i < 7; ++i)
    {
        auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(queue->appended[i].first.get());
        ASSERT_NE(mesh, nullptr) << i;
        auto const* material = dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get());
        ASSERT_NE(material, nullptr) << i;
        EXPECT_EQ(material->front.ambient, colours[i]) << i;
    }
}

// The indicator draws in a 200-pixel square 10 pixels from the view's right and top edges, lit along the
// view direction, turned like the main view: another view turn gives another matrix. Its arrows are lit in
// their colours' ambient.
TEST(OrientationIndicatorFrame, ASquareInTheCornerTurnedLikeTheView)
{
    TestLogger logger;
    auto renderer = std::make_shared<PreviewTest::KeepingRenderer>();
    // Records the names asked for and delivers nothing, so the test can count the reads without
    // real letter files.
    struct AskedResources final : public IResourceLoader
    {
        std::unique_ptr<std::istream> Load(std::string const& name) override
        {
            asked.push_back(name);
            return nullptr;
        }
        bool Load(std::string const&, std::vector<unsigned char>&) override { return false; }
        std::vector<std::string> asked;
    } resources;
    std::unique_ptr<ISceneItem> const indicator = CreateOrientationIndicator(resources);
    // Draws one frame with the main view turned about z by the given angle. Each frame gets a
    // queue of its own, but the indicator is shared, which lets the test see that a second frame
    // does not load the letters again.
    auto frame = [&](double degrees) {
        CameraInfo camera;
        camera.viewportWidth = 400;
        camera.viewportHeight = 300;
        camera.view.MakeRotation(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1),
                                 degrees * M_PI / 180);
        // This direction has length 1, since 0.36 + 0.64 = 1, so the light's components can be
        // compared with it directly.
        camera.viewDirection = Vector3{0.0, 0.6, -0.8};
        auto queue = std::make_shared<RecordingQueue>();
        RenderContext context(renderer, queue, camera, logger);
        indicator->Render(context);
        return queue;
    };
    auto const first = frame(0), turned = frame(30);
    ASSERT_EQ(first->contexts.size(), 1u);
    ASSERT_EQ(turned->contexts.size(), 1u);
    TrevSDK::Rendering::ViewContext const& view = first->contexts[0].context;
    EXPECT_EQ(first->contexts[0].layer, static_cast<long>(RenderContext::OrientationIndicatorLayer));
    // 400 - 200 - 10 = 190 from the left, and 300 - 200 - 10 = 90 from the bottom. The vertical
    // offset counts upwards, so 90 puts the square near the top edge.
    EXPECT_EQ(view.viewPort.GetLeft(), 190.0);
    EXPECT_EQ(view.viewPort.GetBottom(), 90.0);
    EXPECT_EQ(view.viewPort.GetWidth(), 200.0);
    EXPECT_EQ(view.viewPort.GetHeight(), 200.0);
    ASSERT_EQ(view.directionalLights.size(), 1u);
    EXPECT_FLOAT_EQ(view.directionalLights[0].direction[1], 0.6f);
    EXPECT_FLOAT_EQ(view.directionalLights[0].direction[2], -0.8f);
    MMTransformMatrix const& a = view.viewTransformation;
    MMTransformMatrix const& b = turned->contexts[0].context.viewTransformation;
    MMPoint3d<double> const onX = a(MMPoint3d<double>(1, 0, 0), false),
                            turnedX = b(MMPoint3d<double>(1, 0, 0), false);
    EXPECT_GT(std::hypot(onX.x - turnedX.x, onX.y - turnedX.y), 1e-3) << "the axes turn with the view";
    ASSERT_EQ(first->appended.size(), 7u);
    auto const* arrow = dynamic_cast<PreviewTest::KeptMesh const*>(first->appended[0].first.get());
    ASSERT_NE(arrow, nullptr);
    auto const* material = dynamic_cast<PreviewTest::KeptMaterial const*>(arrow->material.get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->front.ambient, TrevSDK::Common::Color(0, 0.8f, 0, 1));
    EXPECT_EQ(first->appended[0].second, RenderContext::OrientationIndicatorLayer);
    MMTransformMatrix const placed = arrow->GetTransformationToWorld();
    MMPoint3d<double> const o = placed(MMPoint3d<double>(0, 0, 0), false),
                            x = placed(MMPoint3d<double>(1, 0, 0), false);
    EXPECT_NEAR(std::hypot(x.x - o.x, x.y - o.y, x.z - o.z), 5.5, 1e-9) << "the axes at scale 5.5";
    // Two frames have been drawn by now, yet each name may appear only once and in the order x, y,
    // z.
    EXPECT_EQ(resources.asked, (std::vector<std::string>{"resources/data/x.stl", "resources/data/y.stl",
                                                         "resources/data/z.stl"}))
        << "the letters, read once";
    // Its box is the world origin, which every fit of the scene therefore keeps in view.
    BoundingBox const box = indicator->GetBoundingBox();
    for (double const v : {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ})
        EXPECT_EQ(v, 0.0);
}

TEST(TextureResources, PixelsComeBottomRowFirstAsRgbaAndAMissingImageIsEmpty)
{
    auto const loader = CreateTextureResourceLoader();
    // A missing image still gives an object, with size 0 x 0, so a caller has to look at the size
    // and not for null.
    std::shared_ptr<TrevSDK::Rendering::IPixelRgbaSource2d> const missing =
        loader->Load(L"resources/images/none.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetSize().width, 0u);
    EXPECT_EQ(missing->GetSize().height, 0u);

    // The expected pixels are read straight from the Qt resource. Converting to ARGB32 makes each
    // pixel one QRgb, which the cast of the scan lines below depends on.
    QImage const image =
        QImage(QStringLiteral(":/resources/images/platform_text.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // If the picture looked the same upside down, a loader with the wrong row order would pass as
    // well.
    ASSERT_NE(image, image.mirrored(false, true)) << "a picture whose rows tell up from down";
    std::shared_ptr<TrevSDK::Rendering::IPixelRgbaSource2d> const label =
        loader->Load(L"resources/images/platform_text.png");
    ASSERT_EQ(label->GetSize().width, static_cast<std::uint32_t>(image.width()));
    ASSERT_EQ(label->GetSize().height, static_cast<std::uint32_t>(image.height()));
    // Holds exactly one row. ExtractLine writes a whole row into it, which is why the width is
    // asserted before.
    std::vector<TrevSDK::Rendering::PixelRGBA> line(static_cast<std::size_t>(image.width()));
    // Counting the differences gives one failure with a total instead of one for each wrong pixel.
    int differing = 0;
    for (int row = 0; row < image.height(); ++row)
    {
        EXPECT_EQ(label->ExtractLine(static_cast<unsigned long>(row), line.data()),
                  static_cast<std::uint64_t>(image.width()));
        // The renderer keeps the first row at v = 1: the picture's bottom row comes first.
        auto const* source = reinterpret_cast<QRgb const*>(image.constScanLine(image.height() - 1 - row));
        for (int x = 0; x < image.width(); ++x)
        {
            auto const& p = line[static_cast<std::size_t>(x)];
            if (p.r != qRed(source[x]) || p.g != qGreen(source[x]) || p.b != qBlue(source[x]) ||
                p.a != qAlpha(source[x]))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

namespace
{
// Casting to a reference throws std::bad_cast if the item is not a mesh, so no null check is
// needed here.
MMPoint3d<double> Mapped(TrevSDK::Rendering::IRenderable const& r, MMPoint3d<double> const& p)
{
    auto const& mesh = dynamic_cast<TrevSDK::Rendering::IMesh const&>(r);
    return mesh.GetTransformationToWorld()(p, false);
}

void ExpectAt(MMPoint3d<double> const& got, double x, double y, double z, char const* what)
{
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
    EXPECT_NEAR(got.z, z, 1e-9) << what;
}
} // namespace

// A new colour reaches every tube and ball of the chain (the rotate ring's angle takes its ring's colour).
TEST(Polyline, ANewColourReachesEveryPiece)
{
    auto renderer = std::make_shared<PreviewTest::KeepingRenderer>();
    std::unique_ptr<IPolyline3D> line = CreatePolyLine3D();
    // An open chain of three points gives two tubes, a ball at the end of each, and a cap at the
    // start: the 5 items expected below.
    line->Create({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, renderer, TrevSDK::Common::Color(0, 0.8f, 0, 1),
                 0);
    RecordingQueue queue;
    line->Render(queue, MMTransformMatrix(), 1.0);
    ASSERT_EQ(queue.appended.size(), 5u);
    TrevSDK::Common::Color const red(1, 0, 0, 1);
    // The queue was filled before this call and is not drawn again, so the new colour must reach
    // the pieces already handed out.
    line->SetColor(red);
    for (auto const& [item, layer] : queue.appended)
    {
        auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(item.get());
        ASSERT_NE(mesh, nullptr);
        auto const* material = dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get());
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(material->front.diffuse == red);
        EXPECT_TRUE(material->front.ambient == TrevSDK::Common::Color(0.1f, 0.1f, 0.1f, 1));
        EXPECT_TRUE(material->front.specular == TrevSDK::Common::Color(0, 0, 0, 1));
        EXPECT_EQ(material->front.shininess, 20.0f);
    }
    // The joint ball is a smooth sphere of diameter 1: every vertex lies 0.5 from its centre with a normal
    // close to the radial direction (a flat facet's normal leans several degrees off it).
    auto const* ball = dynamic_cast<PreviewTest::KeptMesh const*>(queue.appended[1].first.get());
    ASSERT_NE(ball, nullptr);
    auto const* geometry =
        dynamic_cast<TrevTrianglesRenderingTest::CopiedGeometry const*>(ball->geometry.get());
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->description.GetNormalCount(), 1u);
    // The stride is in bytes and a float has 4, so this is the number of floats per vertex.
    // Position is read from floats 0 to 2 and the normal from 3 to 5.
    std::size_t const stride = TrevSDK::Rendering::GetStride(geometry->description) / 4u;
    ASSERT_GT(geometry->vertices, 0u);
    double farthest = 0.0, worst = 1.0;
    for (std::size_t v = 0; v < geometry->vertices; ++v)
    {
        float const* p = &geometry->floats[v * stride];
        double const r = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
        farthest = std::max(farthest, r);
        // The ball is centred on its own origin, so the position is also the radial direction. The
        // dot product divided by r is the cosine of the angle between normal and radius, and the
        // smallest one belongs to the worst vertex. The limit, cos 3 degrees, is about 0.9986.
        worst = std::min(worst, (p[0] * p[3] + p[1] * p[4] + p[2] * p[5]) / r);
    }
    EXPECT_NEAR(farthest, 0.5, 1e-3);
    EXPECT_GT(worst, std::cos(3.0 * M_PI / 180)) << "smooth within 3 degrees";
}

TEST(Polyline, TubesRunFromPointToPointWithBallsAtTheJointsAndTheStart)
{
    auto renderer = std::make_shared<PreviewTest::KeepingRenderer>();
    std::unique_ptr<IPolyline3D> line = CreatePolyLine3D();
    line->Create({{1, 2, 3}, {1, 12, 3}}, false, renderer, TrevSDK::Common::Color(0, 0.8f, 0, 1), 9);
    RecordingQueue queue;
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(100, 0, 0));
    // The shift and the thickness belong to this drawing and not to the chain: a later Render with
    // an identity matrix finds the points unshifted.
    line->Render(queue, shift, 2.0);
    // The tube, its joint ball at the second point, the start cap at the first, in the chain's layer.
    ASSERT_EQ(queue.appended.size(), 3u);
    for (auto const& [item, layer] : queue.appended)
        EXPECT_EQ(layer, 9u);
    TrevSDK::Rendering::IRenderable const& tube = *queue.appended[0].first;
    ExpectAt(Mapped(tube, {0, 0, 0}), 101, 2, 3, "the tube starts at the first point");
    ExpectAt(Mapped(tube, {1, 0, 0}), 101, 12, 3, "and its unit length reaches the second");
    MMPoint3d<double> const o = Mapped(tube, {0, 0, 0}), side = Mapped(tube, {0, 1, 0});
    // The tube mesh has unit thickness, so one unit across it becomes the 2.0 given to Render,
    // whatever the tube's length of 10.
    EXPECT_NEAR(std::hypot(side.x - o.x, side.y - o.y, side.z - o.z), 2.0, 1e-9) << "thickness across";
    ExpectAt(Mapped(*queue.appended[1].first, {0, 0, 0}), 101, 12, 3, "joint ball");
    // One unit from the ball's centre lands 2 further on, from 101 to 103. As the ball has
    // diameter 1, it is drawn with diameter 2, matching the tube.
    ExpectAt(Mapped(*queue.appended[1].first, {1, 0, 0}), 103, 12, 3, "a ball of the thickness");
    ExpectAt(Mapped(*queue.appended[2].first, {0, 0, 0}), 101, 2, 3, "start cap");

    // A moved point is used by the next drawing; a closed triangle has three tubes, three balls, no cap.
    line->SetPoint(1, {1, 2, 13});
    // A new queue, because each Render appends to the one it is given and index 0 has to be the
    // tube of this drawing.
    RecordingQueue moved;
    line->Render(moved, MMTransformMatrix(), 2.0);
    ExpectAt(Mapped(*moved.appended[0].first, {1, 0, 0}), 1, 2, 13, "the moved end");
    std::unique_ptr<IPolyline3D> ring = CreatePolyLine3D();
    ring->Create({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, true, renderer, TrevSDK::Common::Color(0, 0.8f, 0, 1),
                 0);
    RecordingQueue closed;
    ring->Render(closed, MMTransformMatrix(), 1.0);
    // Tubes and balls alternate, so the items at 0, 2 and 4 are the tubes. The one at 4 closes the
    // ring from (0, 10, 0) back to (0, 0, 0), and its ball covers the start, so no cap is needed.
    ASSERT_EQ(closed.appended.size(), 6u);
    ExpectAt(Mapped(*closed.appended[4].first, {0, 0, 0}), 0, 10, 0,
             "the closing tube starts at the last point");
    ExpectAt(Mapped(*closed.appended[4].first, {1, 0, 0}), 0, 0, 0, "and ends at the first");
}
