#include "View3DFixture.h"

#include "app/frameworkqt/ThreadManager.h"

#include "testsupport/Screenshots.h"

#include <QSignalSpy>

TEST_F(View3DFixture, ShowsTheBackgroundWhileQtsOwnItemsKeepTheirColours)
{
    QImage const image = _window->grabWindow();
    ASSERT_EQ(image.size(), QSize(200, 100));
    for (QPoint const at : {QPoint(1, 1), QPoint(50, 50), QPoint(98, 98)})
        EXPECT_EQ(image.pixelColor(at), QColor(245, 245, 245)) << at.x() << "," << at.y();
    for (QPoint const at : {QPoint(101, 1), QPoint(150, 50), QPoint(198, 98)})
        EXPECT_EQ(image.pixelColor(at), QColor(0x20, 0x60, 0xa0)) << at.x() << "," << at.y();

    // The scene renders on the thread recorded as Render, which is not this one.
    RecordingScene3D::Frames const frames = _scene->GetFrames();
    EXPECT_EQ(frames.renderers, 1);
    EXPECT_EQ(frames.renderedOnUI, 0);
    if (_firstWindow)
    {
        EXPECT_EQ(frames.renderedOffRender, 0);
    }
    EXPECT_EQ(frames.lastSize, (TrevSDK::Rendering::Size{100, 100}));
    EXPECT_FALSE(ThreadManager::IsOnThread(ThreadManager::Render));
    EXPECT_EQ(_scene->calls.Count("SetViewportSize(100,100)"), 1);
}

TEST_F(View3DFixture, ReportsTheFrameRateOfEachRenderedFrame)
{
    QSignalSpy changed(_view, &View3D::fpsChanged);
    int const before = _scene->GetFrames().rendered;
    _view->InvalidateView();
    ASSERT_TRUE(WaitFor([&] { return _scene->GetFrames().rendered > before && changed.count() > 0; }));
    EXPECT_GT(_view->property("m_fps").toDouble(), 0.0);
    EXPECT_LE(_view->property("m_fps").toDouble(), 1000.0);
}

// The scene's items keep what they made on the renderer's device: a view narrowed to nothing and widened
// again draws with the renderer it had, not with a new one on which they would draw nothing.
TEST_F(View3DFixture, AViewOfWidthZeroKeepsItsRendererAndDrawsAgainWhenItGrowsAgain)
{
    _view->setWidth(0);
    // Nothing to draw into: a redraw request renders nothing.
    int const rendered = _scene->GetFrames().rendered;
    _view->InvalidateView();
    QTest::qWait(200);
    EXPECT_EQ(_scene->GetFrames().rendered, rendered);

    _view->setWidth(100);
    ASSERT_TRUE(WaitFor([&] { return _scene->GetFrames().rendered > rendered; }));
    EXPECT_EQ(_scene->GetFrames().renderers, 1) << "the renderer the view had";
    EXPECT_EQ(_scene->GetFrames().renderedOnUI, 0);
    if (_firstWindow)
    {
        EXPECT_EQ(_scene->GetFrames().renderedOffRender, 0);
    }
    QImage const image = _window->grabWindow();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(245, 245, 245));
    EXPECT_EQ(image.pixelColor(150, 50), QColor(0x20, 0x60, 0xa0));

    // Nothing is connected twice: one resize, one viewport change.
    _scene->calls.Take();
    _view->setWidth(80);
    ASSERT_TRUE(WaitFor([&] { return _scene->GetFrames().lastSize.width == 80; }));
    EXPECT_EQ(_scene->calls.Count("SetViewportSize(80,100)"), 1);
    QImage const narrower = _window->grabWindow();
    EXPECT_EQ(narrower.pixelColor(78, 50), QColor(245, 245, 245));
    EXPECT_EQ(narrower.pixelColor(90, 50), QColor(0, 0, 0));
}

TEST_F(View3DFixture, AViewNarrowerThanAPixelShowsTheBackgroundAndRendersNothing)
{
    _view->setWidth(0);
    QTest::qWait(100);
    int const rendered = _scene->GetFrames().rendered;
    // A positive width that rounds to 0: the node is made but has no target to draw into.
    _view->setWidth(0.4);
    _view->InvalidateView();
    QTest::qWait(200);
    QImage const image = _window->grabWindow();
    EXPECT_EQ(_scene->GetFrames().rendered, rendered);
    EXPECT_EQ(image.pixelColor(150, 50), QColor(0x20, 0x60, 0xa0));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 0));
}

// The node's target follows the item's size: a square of 20 pixels drawn into the target's corner stays 20
// pixels wide on the screen when the view narrows, where a target of the old size, stretched into the new
// rectangle, would show it narrower.
TEST_F(View3DFixture, AResizedViewDrawsIntoATargetOfItsNewSize)
{
    QColor const red(255, 0, 0), background(245, 245, 245);
    _scene->DrawCornerSquare(20);
    int const rendered = _scene->GetFrames().rendered;
    _view->InvalidateView();
    ASSERT_TRUE(WaitFor([&] { return _scene->GetFrames().rendered > rendered; }));
    QImage const before = _window->grabWindow();
    EXPECT_TRUE(before.save(QString::fromStdString(TrevTest::ScreenshotPath("before"))));
    EXPECT_EQ(before.pixelColor(1, 98), red);
    EXPECT_EQ(before.pixelColor(18, 81), red);
    EXPECT_EQ(before.pixelColor(21, 90), background);
    EXPECT_EQ(before.pixelColor(10, 78), background);

    _view->setWidth(50);
    ASSERT_TRUE(WaitFor([&] { return _scene->GetFrames().lastSize.width == 50; }));
    QImage const narrower = _window->grabWindow();
    EXPECT_TRUE(narrower.save(QString::fromStdString(TrevTest::ScreenshotPath("narrower"))));
    EXPECT_EQ(narrower.pixelColor(1, 98), red);
    EXPECT_EQ(narrower.pixelColor(18, 81), red);
    EXPECT_EQ(narrower.pixelColor(21, 90), background);
    EXPECT_EQ(narrower.pixelColor(48, 50), background);
    EXPECT_EQ(narrower.pixelColor(60, 50), QColor(0, 0, 0)) << "the window's colour beside the view";
    _scene->DrawCornerSquare(0);
}
