#include "rendering/qtquickrenderer/QtQuickRenderTarget.h"

#include "RenderWindow.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <map>
#include <set>

using namespace TrevSDK::Rendering;

namespace
{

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
    std::set<IRenderer*> renderers;
    std::map<IRenderer*, std::shared_ptr<IRenderQueue>> queues; // released on the render thread
    std::atomic<int> frames{0};
    auto draw = [&](TrevSDK::Common::Color colour) {
        return [&, colour](IRenderer& renderer, IRenderTarget& target, QtQuickRenderTarget&) {
            std::lock_guard<std::mutex> guard(lock);
            auto& queue = queues[&renderer];
            if (!queue)
                queue = renderer.CreateRenderQueue();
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
            window.update();
            return frames > 6;
        },
        20000));
    QImage const picture = window.grabWindow();
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(50, 20)), QColor(0, 255, 0));
    EXPECT_EQ(renderers.size(), 1u);
    EXPECT_EQ(left.api(), 2);
    EXPECT_EQ(right.api(), 2);

    // A new size makes a new target that is drawn too.
    left.setSize(QSizeF(16, 32));
    int const before = frames;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window.update();
            return frames > before + 6;
        },
        20000));
    QImage const resized = window.grabWindow();
    EXPECT_EQ(QColor(resized.pixel(8, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(resized.pixel(24, 10)), QColor(0, 0, 255));
    ASSERT_TRUE(RunOnRenderThread(window, [&] {
        std::lock_guard<std::mutex> guard(lock);
        queues.clear();
        return true;
    }));
}

} // namespace
