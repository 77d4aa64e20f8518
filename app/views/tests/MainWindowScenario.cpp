// The real program's main window on the X server: its OpenGL surface, parts in the list, a selection.
#include "ProgramDriver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

namespace ViewsTest
{
namespace
{

TEST(MainWindowScenario, DrawsThroughOpenGlOnTheXServer)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        QQuickWindow& window = driver.Window();
        ASSERT_TRUE(driver.WaitFor([&] { return window.isExposed(); }));
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        auto const [renderer, version] = driver.GlRenderer();
        EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
        EXPECT_FALSE(version.empty());
        EXPECT_EQ(window.requestedFormat().majorVersion(), 2);
        EXPECT_EQ(window.requestedFormat().minorVersion(), 1);
        EXPECT_NE(driver.Find("view3D"), nullptr);
        QImage const picture = driver.Screenshot("driver-smoke.png");
        EXPECT_FALSE(IsBlank(picture));
        EXPECT_EQ(picture.width(), window.width() * window.devicePixelRatio());
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
