/*
 * Drives render items in live windows and checks their properties, their targets and the pixels
 * that reach the window. The drawing tests install a render function that Qt Quick calls on its
 * render thread, ask for frames until enough were drawn, and then grab the window or compare what
 * the function noted. Those notes cross threads, so they sit behind a mutex or in an atomic
 * counter. Queues and meshes come from the renderer inside the render function and are dropped
 * through RunOnRenderThread before the window goes. Without an X display the tests skip.
 */
#include "rendering/qtquickrenderer/QtQuickRenderTarget.h"

#include "RenderWindow.h"
#include "VertexList.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

using namespace TrevSDK::Rendering;

namespace
{

/// Draws every frame red from one queue, until it is released on the render thread. The render
/// function holds `lock` while it calls Draw; what it touches outlives the window and its render thread.
struct RedFrames
{
    // Taken by the caller of Draw, not by Draw itself: std::mutex is not recursive, so locking
    // again in there would deadlock.
    std::mutex lock;
    std::shared_ptr<IRenderQueue> queue; // released on the render thread
    // Set by Release and never cleared, so one RedFrames serves one window.
    bool done = false;

    /// Draws one frame; false once released.
    bool Draw(IRenderer& renderer, IRenderTarget& target)
    {
        // A frame that comes after Release must not make a new queue, which nothing would then
        // drop on the render thread.
        if (done)
            return false;
        // Made at the first frame, because the renderer is only at hand inside the render
        // function.
        if (!queue)
            queue = renderer.CreateRenderQueue();
        target.Draw(*queue, TrevSDK::Common::Color(1, 0, 0, 1));
        return true;
    }

    // Sets the flag and drops the queue under one lock, so no frame can slip in between. Call it
    // while the window still has its render thread, and without holding `lock`, which the lambda
    // takes.
    bool Release(QQuickWindow& window)
    {
        return RunOnRenderThread(window, [this] {
            std::lock_guard<std::mutex> guard(lock);
            done = true;
            queue.reset();
            return true;
        });
    }
};

TEST(QtQuickRenderTargetItemTest, DefaultsAndOneSignalPerChange)
{
    if (DrawingTestApp() == nullptr)
        GTEST_SKIP() << "no X display";
    QtQuickRenderTarget item;
    EXPECT_EQ(item.multiSampling(), 1);
    EXPECT_TRUE(item.imageFollowsItemSize());
    EXPECT_EQ(item.api(), 1);
    EXPECT_TRUE(item.flags() & QQuickItem::ItemHasContents);
    QSignalSpy samples(&item, &QtQuickRenderTarget::multiSamplingChanged);
    item.setMultiSampling(4);
    // The same value again must stay silent: 1 to 4 signals, 4 to 4 does not, so the spy holds one
    // entry.
    item.setMultiSampling(4);
    EXPECT_EQ(samples.count(), 1);
    QSignalSpy follows(&item, &QtQuickRenderTarget::imageFollowsItemSizeChanged);
    item.setImageFollowsItemSize(false);
    item.setImageFollowsItemSize(false);
    EXPECT_EQ(follows.count(), 1);
}

TEST(QtQuickRenderTargetItemTest, TwoItemsShareTheWindowsRendererAndShowWhatTheyDraw)
{
    if (DrawingTestApp() == nullptr)
        GTEST_SKIP() << "no X display";
    QQuickWindow window;
    window.setColor(QColor(0, 0, 255));
    window.resize(64, 32);
    QtQuickRenderTarget left(window.contentItem()), right(window.contentItem());
    left.setSize(QSizeF(32, 32));
    right.setPosition(QPointF(32, 0));
    right.setSize(QSizeF(32, 32));
    std::mutex lock;
    // Collects the address of each renderer that drew; one entry at the end means both items were
    // given the same one.
    std::set<IRenderer*> renderers;
    std::map<IRenderer*, std::shared_ptr<IRenderQueue>> queues; // released on the render thread
    std::atomic<int> frames{0};
    // Makes a render function for one colour. The inner lambda copies `colour`, a parameter that
    // is gone once this call returns, and refers to the test's locals for the rest.
    auto draw = [&](TrevSDK::Common::Color colour) {
        return [&, colour](IRenderer& renderer, IRenderTarget& target, QtQuickRenderTarget&) {
            std::lock_guard<std::mutex> guard(lock);
            auto& queue = queues[&renderer];
            if (!queue)
                queue = renderer.CreateRenderQueue();
            // Nothing is ever appended to the queue, so the picture is the plain clear colour.
            target.Draw(*queue, colour);
            renderers.insert(&renderer);
            ++frames;
        };
    };
    left.setRenderFunctionImp(draw(TrevSDK::Common::Color(1, 0, 0, 1)));
    right.setRenderFunctionImp(draw(TrevSDK::Common::Color(0, 1, 0, 1)));
    window.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll asks for another frame, since a window in which nothing changes is not
            // redrawn by itself. The counter adds up both items; that each of them drew is shown
            // by the pixels below.
            window.update();
            return frames > 6;
        },
        20000));
    QImage const picture = window.grabWindow();
    // x = 10 lies in the left item (0 to 31), x = 50 in the right one (32 to 63).
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(50, 20)), QColor(0, 255, 0));
    EXPECT_EQ(renderers.size(), 1u);
    EXPECT_EQ(left.api(), 2);
    EXPECT_EQ(right.api(), 2);

    // A new size makes a new target that is drawn too.
    left.setSize(QSizeF(16, 32));
    // Counted from here, so that the frames waited for come after the resize and not from the
    // first wait.
    int const before = frames;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window.update();
            return frames > before + 6;
        },
        20000));
    QImage const resized = window.grabWindow();
    EXPECT_EQ(QColor(resized.pixel(8, 10)), QColor(255, 0, 0));
    // x = 24 belonged to the left item while it was 32 wide; at 16 wide the window's blue must
    // show there.
    EXPECT_EQ(QColor(resized.pixel(24, 10)), QColor(0, 0, 255));
    ASSERT_TRUE(RunOnRenderThread(window, [&] {
        std::lock_guard<std::mutex> guard(lock);
        queues.clear();
        return true;
    }));
}

TEST(QtQuickRenderTargetItemTest, ATargetThatKeepsItsSizeIsRemadeOnlyForANewSampleCount)
{
    if (DrawingTestApp() == nullptr)
        GTEST_SKIP() << "no X display";
    RedFrames red;
    std::mutex& lock = red.lock;
    // Compared by address only and never dereferenced, as the target belongs to the render thread.
    IRenderTarget const* lastTarget = nullptr;
    Size lastSize{};
    AntiAliasing lastLevel = AntiAliasing::None;
    // A plain int is enough, because each access holds the lock.
    int frames = 0;
    QQuickWindow window;
    window.resize(64, 32);
    QtQuickRenderTarget item(window.contentItem());
    item.setSize(QSizeF(32, 32));
    item.setImageFollowsItemSize(false);
    item.setRenderFunctionImp([&](IRenderer& renderer, IRenderTarget& target, QtQuickRenderTarget&) {
        std::lock_guard<std::mutex> guard(lock);
        if (!red.Draw(renderer, target))
            return;
        lastTarget = &target;
        lastSize = target.GetSize();
        lastLevel = target.GetAntiAliasing();
        ++frames;
    });
    // Waits until more than `count` further frames were drawn: with 10 drawn and a count of 3 it
    // returns at the 14th. The surplus leaves room for a frame that began before the change under
    // test.
    auto const framesAfter = [&](int count) {
        int before;
        {
            // The guard ends with this block. Held into the wait, it would block the render
            // function and deadlock the predicate, which locks the same mutex.
            std::lock_guard<std::mutex> guard(lock);
            before = frames;
        }
        return QTest::qWaitFor(
            [&] {
                window.update();
                std::lock_guard<std::mutex> guard(lock);
                return frames > before + count;
            },
            20000);
    };
    window.show();
    ASSERT_TRUE(framesAfter(3));
    IRenderTarget const* first;
    {
        std::lock_guard<std::mutex> guard(lock);
        first = lastTarget;
        EXPECT_EQ(lastSize, (Size{32, 32}));
    }

    // A new item size stretches the old target.
    item.setSize(QSizeF(16, 32));
    ASSERT_TRUE(framesAfter(3));
    {
        std::lock_guard<std::mutex> guard(lock);
        // The same address and the old size together show that the target was kept.
        EXPECT_EQ(lastTarget, first);
        EXPECT_EQ(lastSize, (Size{32, 32}));
    }

    // A new sample count makes a new target, as large as the item is now.
    item.setMultiSampling(4);
    ASSERT_TRUE(framesAfter(3));
    {
        std::lock_guard<std::mutex> guard(lock);
        // The width of 16 set earlier appears only now, because the item's size is read when a
        // target is made.
        EXPECT_EQ(lastSize, (Size{16, 32}));
        EXPECT_EQ(lastLevel, AntiAliasing::Samples4);
    }
    ASSERT_TRUE(red.Release(window));
}

TEST(QtQuickRenderTargetItemTest, AnImageThatFollowsTheItemTakesANewWidthOrHeight)
{
    if (DrawingTestApp() == nullptr)
        GTEST_SKIP() << "no X display";
    RedFrames red;
    std::mutex& lock = red.lock;
    // Zero until the first draw, so it cannot match a wanted size too early.
    Size lastSize{};
    QQuickWindow window;
    window.resize(64, 64);
    QtQuickRenderTarget item(window.contentItem());
    item.setSize(QSizeF(32, 32));
    item.setImageFollowsItemSize(true);
    item.setRenderFunctionImp([&](IRenderer& renderer, IRenderTarget& target, QtQuickRenderTarget&) {
        std::lock_guard<std::mutex> guard(lock);
        if (!red.Draw(renderer, target))
            return;
        lastSize = target.GetSize();
    });
    // Waits for a size instead of a number of frames; false if no frame of that size was drawn
    // within 20 seconds.
    auto const drawnAt = [&](Size wanted) {
        return QTest::qWaitFor(
            [&] {
                window.update();
                std::lock_guard<std::mutex> guard(lock);
                return lastSize == wanted;
            },
            20000);
    };
    window.show();
    EXPECT_TRUE(drawnAt(Size{32, 32}));
    // Each step changes one side only, 32x32 to 32x16 to 48x16, so an item that watched just one
    // side would time out here.
    item.setSize(QSizeF(32, 16)); // the height alone
    EXPECT_TRUE(drawnAt(Size{32, 16}));
    item.setSize(QSizeF(48, 16)); // the width alone
    EXPECT_TRUE(drawnAt(Size{48, 16}));
    ASSERT_TRUE(red.Release(window));
}

} // namespace

#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/Vertices.h"
#include "testsupport/Screenshots.h"

#include <QQmlEngine>
#include <QQuickView>

#include <cstring>
#include <filesystem>

namespace
{

/// The twelve triangles of a cube of side `s` around (0, y, 0).
class CubeSource : public TrevOgl2Test::PositionList
{
public:
    CubeSource(float s, float y) : PositionList(TrevOgl2Test::Cube(s, {0, y, 0})) {}
};

TEST(QtQuickRenderTargetItemTest, AQmlWindowShowsTheCubeUprightAndKeepsQtsOwnColours)
{
    if (DrawingTestApp() == nullptr)
        GTEST_SKIP() << "no X display";
    CreationParameters parameters;
    // Found beside the test's own binary, so the working directory does not matter.
    parameters.shaderRootPath =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shaders").string() + "/";
    InitializeForQt(parameters);
    // Has to come before the component is created, or the import in the QML text cannot be
    // resolved.
    qmlRegisterType<QtQuickRenderTarget>("trevsdk.rendering.test", 1, 0, "RenderTarget");
    QQuickView view;
    view.setColor(QColor(0, 0, 255));
    // The rectangle is declared after the render target, so Qt paints it on top, over pixels 48 to
    // 63 both ways.
    QByteArray const qml = "import QtQuick 2.15\nimport trevsdk.rendering.test 1.0\n"
                           "Item { width: 64; height: 64\n"
                           "  RenderTarget { objectName: \"scene\"; width: 64; height: 64 }\n"
                           "  Rectangle { x: 48; y: 48; width: 16; height: 16; color: \"#123456\" } }\n";
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    auto* item = root->findChild<QtQuickRenderTarget*>("scene");
    ASSERT_NE(item, nullptr);

    std::mutex lock;
    std::shared_ptr<IRenderQueue> queue;
    std::shared_ptr<IMesh> cube;
    std::atomic<int> frames{0};
    // Builds the scene in the first call and reuses it afterwards. Queue and mesh live outside the
    // lambda so that they can be dropped on the render thread at the end.
    item->setRenderFunctionImp([&](IRenderer& renderer, IRenderTarget& target, QtQuickRenderTarget&) {
        std::lock_guard<std::mutex> guard(lock);
        if (!queue)
        {
            queue = renderer.CreateRenderQueue();
            ViewContext camera;
            camera.viewTransformation = GetLookAtMatrix({0, 0, 50}, {0, 0, 0}, {0, 1, 0});
            camera.projection.width = camera.projection.height = 64; // one unit per pixel
            // The camera stands at z = 50 and the cube reaches from z = -10 to 10, so its depths
            // of 40 to 60 lie between the near and far planes.
            camera.projection.nearPlane = 1;
            camera.projection.farPlane = 100;
            queue->SetContext(camera);
            CubeSource source(20, 16); // in the upper half
            auto material = renderer.CreateConstantMaterial();
            // Front and back are both red, so the count below does not depend on which way the
            // triangles wind.
            material->SetFront(ConstantMaterialData(TrevSDK::Common::Color(1, 0, 0, 1)));
            material->SetBack(ConstantMaterialData(TrevSDK::Common::Color(1, 0, 0, 1)));
            cube = renderer.CreateMesh();
            cube->SetMaterial(material);
            cube->SetGeometry(renderer.CreateStaticGeometry(source));
            queue->Append(cube);
        }
        target.Draw(*queue, TrevSDK::Common::Color(0, 0, 0, 1));
        ++frames;
    });
    view.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view.update();
            return frames > 6;
        },
        20000));
    QImage const picture = view.grabWindow();
    EXPECT_TRUE(picture.save(QString::fromStdString(TrevTest::ScreenshotPath("window"))));
    // Red is counted separately for the two halves to catch an upside-down picture, in which the
    // cube would fill rows 38 to 57.
    int red = 0, redBelow = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (QColor(picture.pixel(x, y)) == QColor(255, 0, 0))
                (y < 32 ? red : redBelow) += 1;
    // The cube spans y = 6 to 26 and x = -10 to 10. With y = 0 at row 32, its top edge is at row
    // 32 - 26 = 6 and its last row is 32 - 6 - 1 = 25.
    EXPECT_EQ(red, 400); // 20 x 20 pixels, rows 6 to 25 from the top
    EXPECT_EQ(redBelow, 0);
    EXPECT_EQ(QColor(picture.pixel(32, 6)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(32, 26)), QColor(0, 0, 0));
    // Three different channel values, so swapped channels would show as well as a colour altered
    // by the drawing beneath.
    EXPECT_EQ(QColor(picture.pixel(56, 56)), QColor(0x12, 0x34, 0x56));

    ASSERT_TRUE(RunOnRenderThread(view, [&] {
        std::lock_guard<std::mutex> guard(lock);
        cube.reset();
        queue.reset();
        return true;
    }));
    // Puts default parameters back, so that the shader path set above does not reach later tests.
    InitializeForQt(CreationParameters{});
}

} // namespace
