/*
 * Drives a scene from CreateScene3D through its public interface and checks the camera window, the
 * pick results and the order in which the scene calls its items. The test items write their calls
 * into one shared journal, so a test can compare a whole sequence at once. An item added without a
 * fit leaves one pending, and the window follows the box only after FitCamera, a preset or
 * ZoomToBox. No renderer is needed: frames go into a RecordingQueue.
 */
#include "SceneTestDoubles.h"

#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/scene/Scene3D.h"

#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include <gtest/gtest.h>

using namespace SceneTest;

namespace
{

// The scene is declared after the journal and the logger, so it is destroyed before them. Its
// items hold a reference to the journal and may write to it from their destructors, as WatchedItem
// does.
class SceneFixture : public testing::Test
{
protected:
    // The square viewport shapes the expected windows: the shorter side of what is fitted is
    // widened until both sides are equal.
    SceneFixture() : scene(CreateScene3D(logger)) { scene->GetCameraInteraction().SetViewportSize(100, 100); }

    // Ownership moves to the scene. The raw pointer lets a test set the item's answers afterwards
    // and must not be used once the scene has freed the item. Each call overwrites lastId.
    FixedItem* Add(std::string name, BoundingBox box, bool fit = false)
    {
        auto item = std::make_unique<FixedItem>(std::move(name), box, journal);
        FixedItem* raw = item.get();
        lastId = scene->AddItem(std::move(item), fit);
        return raw;
    }

    CameraWindow Window() const { return scene->GetCameraInfo().window; }

    TestLogger logger;
    std::vector<std::string> journal;
    std::unique_ptr<IScene3D> scene;
    unsigned long lastId = 0;
};

TEST_F(SceneFixture, WithoutItemsFitsTheHundredMillimetreCube)
{
    scene->FitCamera(false, true);
    CameraWindow const w = Window();
    EXPECT_FLOAT_EQ(-50, w.left);
    EXPECT_FLOAT_EQ(50, w.right);
    EXPECT_FLOAT_EQ(-50, w.bottom);
    EXPECT_FLOAT_EQ(50, w.top);
    EXPECT_FLOAT_EQ(-50, w.nearPlane); // the top view looks along z
    EXPECT_FLOAT_EQ(50, w.farPlane);
}

TEST_F(SceneFixture, IdentifiersCountUpAndAreNeverReused)
{
    Add("a", {0, 0, 0, 1, 1, 1});
    unsigned long const first = lastId;
    // No exact value is expected, because the counter is shared by the scenes of the process and
    // earlier tests may have moved it on.
    EXPECT_GE(first, 1u);
    scene->RemoveItem(first);
    Add("b", {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(first + 1, lastId);
    auto other = CreateScene3D(logger); // counted over every scene
    EXPECT_EQ(first + 2, other->AddItem(std::make_unique<FixedItem>("c", BoundingBox{}, journal), false));
}

TEST_F(SceneFixture, AddingWithoutFitMarksAFitThatKeepsTheOrientation)
{
    Add("box", {0, 0, 0, 20, 40, 10});
    EXPECT_FLOAT_EQ(-500, Window().left); // unchanged so far
    scene->FitCamera(false, false);
    CameraWindow const w = Window();
    EXPECT_FLOAT_EQ(-10, w.left); // the top view of 20 x 40, widened to the square viewport
    EXPECT_FLOAT_EQ(30, w.right);
    EXPECT_FLOAT_EQ(0, w.bottom);
    EXPECT_FLOAT_EQ(40, w.top);
    Vector3 const down = scene->GetCameraInfo().viewDirection;
    EXPECT_DOUBLE_EQ(-1.0, down.z);

    // A zoom step at the viewport's centre keeps the window's centre at 10 and shrinks its half
    // width from 20 to 18, so the left edge becomes 10 - 18 = -8.
    scene->GetCameraInteraction().Zoom(50, 50, 1);
    scene->FitCamera(false, false); // nothing pending: the zoom stays
    EXPECT_NEAR(-8, Window().left, 1e-4);
    scene->FitCamera(false, true); // forced
    EXPECT_FLOAT_EQ(-10, Window().left);
}

TEST_F(SceneFixture, AddingWithFitTurnsToIsometric)
{
    Add("box", {0, 0, 0, 20, 40, 10}, true);
    Vector3 const d = scene->GetCameraInfo().viewDirection;
    EXPECT_GT(d.x, 0.0);
    EXPECT_GT(d.y, 0.0);
    EXPECT_LT(d.z, 0.0);
}

TEST_F(SceneFixture, RemovingAnUnknownItemOnlyMarksAFit)
{
    Add("box", {0, 0, 0, 20, 40, 10});
    scene->FitCamera(false, false);
    scene->RemoveItem(lastId + 1000);
    scene->Render({}, std::make_shared<RecordingQueue>());
    EXPECT_EQ(std::vector<std::string>{"render box"}, journal);
    EXPECT_FALSE(scene->IsRedrawRequested());
}

TEST_F(SceneFixture, PresetsAndZoomToBoxClearThePendingFit)
{
    Add("box", {0, 0, 0, 20, 40, 10});
    scene->SetCameraPosition(Front);
    CameraWindow const front = Window();
    // Seen from the front the box is 20 wide and 10 high; the square viewport widens the height.
    EXPECT_FLOAT_EQ(0, front.left);
    EXPECT_FLOAT_EQ(20, front.right);
    EXPECT_FLOAT_EQ(-5, front.bottom);
    EXPECT_FLOAT_EQ(15, front.top);
    scene->FitCamera(false, false);
    EXPECT_EQ(front, Window());
    scene->ZoomToBox({0, 0, 0, 2, 2, 2});
    EXPECT_FLOAT_EQ(0, Window().left);
    EXPECT_FLOAT_EQ(2, Window().right);
}

TEST_F(SceneFixture, RedrawRequestsReachTheCallbackAndEndWithTheFrame)
{
    int redraws = 0;
    scene->RequestRedraw(); // before a renderer: only the flag
    EXPECT_TRUE(scene->IsRedrawRequested());
    scene->SetRenderer(nullptr, [&redraws] { ++redraws; });
    Add("a", {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(1, redraws);
    scene->Render({}, std::make_shared<RecordingQueue>());
    EXPECT_FALSE(scene->IsRedrawRequested());
    // The lambda refers to a local variable while the scene lives on in the fixture, so the
    // callback is dropped before the test ends. A request without a callback is still accepted,
    // and the count stays at 1.
    scene->SetRenderer(nullptr, nullptr);
    scene->RequestRedraw();
    EXPECT_EQ(1, redraws);
}

TEST_F(SceneFixture, FrameSetsTheLayersAndRendersItemsInOrder)
{
    Add("first", {0, 0, 0, 1, 1, 1});
    FixedItem* second = Add("second", {0, 0, 0, 1, 1, 1});
    // This request arrives while the frame is being rendered, so the end of the frame must not
    // clear it.
    second->askRedraw = true;
    auto queue = std::make_shared<RecordingQueue>();
    scene->Render({}, queue);
    EXPECT_EQ((std::vector<std::string>{"render first", "render second"}), journal);
    std::vector<long> layers;
    for (auto const& call : queue->contexts)
        layers.push_back(call.layer);
    // The order of the calls is part of the expectation, and the indices below rely on it: index 0
    // is the context set without a layer, index 2 is layer 455, which has no lights and an
    // identity view.
    EXPECT_EQ((std::vector<long>{-1, 100, 455, 256, 50}), layers);
    ASSERT_EQ(1u, queue->contexts[0].context.directionalLights.size());
    EXPECT_FLOAT_EQ(-1.0f, queue->contexts[0].context.directionalLights[0].direction[2]); // top view
    EXPECT_TRUE(queue->contexts[2].context.directionalLights.empty());
    EXPECT_TRUE(queue->contexts[2].context.viewTransformation.IsIdentity());
    EXPECT_TRUE(scene->IsRedrawRequested()); // the second item asked for another frame
}

// A point matters only when its hit flag is true. The winner is compared with the number 0, not
// with the character '0'.
struct PickCase
{
    char const* what;
    bool hitA, hitB;
    Vector3 pointA, pointB;
    char winner; // 'a', 'b' or 0 for none
};

class ScenePick : public SceneFixture, public testing::WithParamInterface<PickCase>
{
};

// The items ignore the ray and return their fixed points, so the choice rests on the scene's own
// comparison of distances from the ray's origin at z = 100.
TEST_P(ScenePick, NearestHitWinsAndBecomesTheRotationCentre)
{
    FixedItem* a = Add("a", {0, 0, 0, 1, 1, 1});
    FixedItem* b = Add("b", {0, 0, 0, 1, 1, 1});
    a->hit = GetParam().hitA;
    a->hitPoint = GetParam().pointA;
    b->hit = GetParam().hitB;
    b->hitPoint = GetParam().pointB;
    DefaultPickParams const ray({0, 0, -1}, {0, 0, 100});
    auto result = scene->Pick(ray);
    // Both items are asked, in the order they were added, even when the first one hits.
    EXPECT_EQ((std::vector<std::string>{"pick a", "pick b"}), journal);
    if (GetParam().winner == 0)
    {
        // Each item returned a result object that reports a miss; the scene turns these into a
        // null pointer.
        EXPECT_EQ(nullptr, result);
        return;
    }
    ASSERT_NE(nullptr, result);
    Vector3 const expected = GetParam().winner == 'a' ? GetParam().pointA : GetParam().pointB;
    EXPECT_EQ(expected, result->GetPoint());
    // The next turn is about the picked point: it stays where it is on screen.
    CameraInfo const before = scene->GetCameraInfo();
    ICameraInteraction& camera = scene->GetCameraInteraction();
    camera.Rotate(true, 0, 0);
    camera.Rotate(false, 30, 20);
    CameraInfo const after = scene->GetCameraInfo();
    // Transform works in place, so each view gets its own copy of the point. Depth is not
    // compared, since a place on screen has only x and y.
    MMPoint3d<double> p0(expected.x, expected.y, expected.z), p1 = p0;
    before.view.Transform(p0, false);
    after.view.Transform(p1, false);
    EXPECT_NEAR(p0.x, p1.x, 1e-9);
    EXPECT_NEAR(p0.y, p1.y, 1e-9);
}

// Seen from z = 100, a point at z = 60 is 40 away and beats one at z = 50. In the tie both points
// lie 1 to the side at z = 10, so the distances are equal and the item added first is kept.
INSTANTIATE_TEST_SUITE_P(
    Hits, ScenePick,
    testing::Values(PickCase{"none", false, false, {}, {}, 0},
                    PickCase{"only the second", false, true, {0, 0, 0}, {3, 4, 5}, 'b'},
                    PickCase{"nearer second", true, true, {0, 0, 0}, {0, 0, 50}, 'b'},
                    PickCase{"nearer first", true, true, {0, 0, 60}, {0, 0, 50}, 'a'},
                    PickCase{"tie keeps the first", true, true, {1, 0, 10}, {-1, 0, 10}, 'a'}));

TEST_F(SceneFixture, ARemovedItemIsNeitherDrawnNorPickedAndIsFreedByTheNextFrame)
{
    // Its render objects belong to the render thread, which frees the item with its next frame.
    struct WatchedItem final : ISceneItem
    {
        WatchedItem(std::vector<std::string>& journal) : journal(journal) {}
        ~WatchedItem() override { journal.push_back("freed"); }
        void Render(RenderContext&) override { journal.push_back("render watched"); }
        BoundingBox GetBoundingBox() const override { return {0, 0, 0, 1, 1, 1}; }
        std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override
        {
            journal.push_back("pick watched");
            return std::make_unique<FixedPickResult>(true, Vector3{});
        }
        std::vector<std::string>& journal;
    };
    unsigned long const watched = scene->AddItem(std::make_unique<WatchedItem>(journal), false);
    Add("kept", {0, 0, 0, 1, 1, 1});
    scene->RemoveItem(watched);
    // WatchedItem would answer with a hit, so the null result and its missing journal entry show
    // that it is no longer asked. It is not freed yet either.
    EXPECT_EQ(nullptr, scene->Pick(DefaultPickParams({0, 0, -1}, {0, 0, 100})));
    EXPECT_EQ(std::vector<std::string>{"pick kept"}, journal);
    scene->Render({}, std::make_shared<RecordingQueue>());
    EXPECT_EQ((std::vector<std::string>{"pick kept", "freed", "render kept"}), journal);
    scene->RemoveItem(watched); // already gone: nothing more
    scene->Render({}, std::make_shared<RecordingQueue>());
    EXPECT_EQ((std::vector<std::string>{"pick kept", "freed", "render kept", "render kept"}), journal);
}

TEST_F(SceneFixture, PickByMouseShootsAlongTheViewFromTheCursor)
{
    // Keeps the last ray it was asked about, for the test to read through a raw pointer. It
    // answers with a miss, so Pick returns null.
    struct RayItem final : ISceneItem
    {
        void Render(RenderContext&) override {}
        BoundingBox GetBoundingBox() const override { return {}; }
        std::unique_ptr<IPickResult> Pick(IPickingParameters const& p) override
        {
            origin = p.GetOrigin();
            direction = p.GetDirection();
            return std::make_unique<FixedPickResult>(false, Vector3{});
        }
        Vector3 origin, direction;
    };
    auto item = std::make_unique<RayItem>();
    RayItem* raw = item.get();
    scene->AddItem(std::move(item), false);
    EXPECT_EQ(nullptr, scene->Pick(75.0, 25.0)); // a quarter in from the top right of -500..500
    // Cursor x counts from the left: -500 + 0.75 * 1000 = 250. Cursor y counts down from the top:
    // 500 - 0.25 * 1000 = 250.
    EXPECT_NEAR(250.0, raw->origin.x, 1e-6);
    EXPECT_NEAR(250.0, raw->origin.y, 1e-6);
    EXPECT_EQ((Vector3{0, 0, -1}), raw->direction);
}

} // namespace
