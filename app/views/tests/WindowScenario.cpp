// The main window as a user without a window manager meets it: narrowed below its smallest width and
// widened again, the 3-D view draws the part again; a menu of the menu bar closed with Escape leaves the bar
// as it was, and the next click acts.
#include "ScenarioSupport.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace ViewsTest
{
namespace
{

/// How many pixels of the 3-D view differ from its background: what it draws (the platform, the part).
int DrawnPixels(QImage const& image, QQuickItem const& view)
{
    QRect const area = SceneRect(view).toAlignedRect().intersected(image.rect());
    return area.width() * area.height() - CountColour(image, area, QColor::fromRgbF(0.9607, 0.9607, 0.9607), 2);
}

TEST(WindowScenario, TheViewDrawsAgainAfterTheWindowWasNarrowerThanItsPanels)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        driver.Invoke(ImportCommand({TestDataFolder() + "/stl/cube_ascii.stl"}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        QQuickItem* view = driver.Find("view3D");
        ASSERT_NE(view, nullptr);
        int const before = DrawnPixels(driver.Screenshot("narrow-before.png"), *view);
        ASSERT_GT(before, 1000) << "the platform and the part are drawn";

        // Narrower than the part list and the side panel together: the view has no width left.
        ASSERT_NO_FATAL_FAILURE(Resize(driver, 600, 800));
        EXPECT_LE(view->width(), 0.0);
        driver.Screenshot("narrow-600.png");
        ASSERT_NO_FATAL_FAILURE(Resize(driver, 700, 800));
        ASSERT_NO_FATAL_FAILURE(Resize(driver, 1280, 800));
        ASSERT_GT(view->width(), 500.0);
        int after = 0;
        EXPECT_TRUE(driver.WaitFor(
            [&] {
                after = DrawnPixels(driver.Screenshot("narrow-widened-again.png"), *view);
                return after > before / 2;
            },
            10000))
            << "the view draws again once it has a size: " << after << " pixels drawn, " << before << " before";
        std::cout << "pixels drawn in the view: " << before << " before, " << after << " after widening\n";

        // A size of the view that it had not before is drawn too.
        ASSERT_NO_FATAL_FAILURE(Resize(driver, 1100, 700));
        int const resized = DrawnPixels(driver.Screenshot("narrow-resized.png"), *view);
        EXPECT_GT(resized, 1000) << "the view draws at a new size";
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
