// The main window as a user without a window manager meets it: narrowed below its smallest width and
// widened again, the 3-D view draws the part again; a menu of the menu bar closed with Escape (clicks and
// keys through the X server) leaves the bar as it was, and the next click acts.
#include "BlackBoxSupport.h"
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

/// The menu bar's button titled `text`; null when there is none.
QQuickItem* MenuBarButton(ProgramDriver& driver, QString const& text)
{
    for (QQuickItem* item : driver.FindAll(""))
        if (item->inherits("QQuickMenuBarItem") && item->property("text").toString() == text)
            return item;
    return nullptr;
}

TEST(WindowScenario, AMenuClosedWithEscapeLeavesTheBarAsItWasAndTheNextClickActs)
{
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool or import is not installed";
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        driver.WaitForFrame();
        QQuickItem* fileButton = MenuBarButton(driver, "&File");
        ASSERT_NE(fileButton, nullptr);
        QObject* fileMenu = driver.FindObject("fileMenu");
        ASSERT_NE(fileMenu, nullptr);
        QQuickItem* tabs = driver.Find("sideTabs");
        ASSERT_NE(tabs, nullptr);

        struct Step
        {
            char const* tab; ///< the side panel's tab clicked once the menu is closed
            int index;       ///< its index
        };
        // Twice: the first close and a later one.
        for (Step const step : {Step{"tabPrint", 1}, Step{"tabPrinter", 2}})
        {
            ASSERT_TRUE(ClickThroughX(driver, *fileButton));
            ASSERT_TRUE(driver.WaitForProperty(fileMenu, "opened", true)) << step.tab;
            EXPECT_TRUE(fileButton->property("highlighted").toBool()) << "the open menu's button is highlighted";
            ASSERT_TRUE(KeyThroughX(driver, {"Escape"}));
            ASSERT_TRUE(driver.WaitForProperty(fileMenu, "visible", false)) << "Escape closes the menu";
            driver.WaitForFrame();
            EXPECT_FALSE(fileButton->property("highlighted").toBool()) << "the closed menu's button is not highlighted";
            EXPECT_FALSE(driver.Find("menuBar")->hasActiveFocus()) << "the bar gives the keyboard back";
            driver.Screenshot(QString("menu-closed-with-escape-%1.png").arg(step.index));

            ASSERT_TRUE(ClickThroughX(driver, *driver.Find(step.tab)));
            EXPECT_TRUE(driver.WaitForProperty(tabs, "currentIndex", step.index)) << "the click on " << step.tab << " acts";
            EXPECT_FALSE(fileMenu->property("visible").toBool()) << "the click opens no menu";
        }
        driver.Screenshot("menu-closed-then-a-click.png");
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
