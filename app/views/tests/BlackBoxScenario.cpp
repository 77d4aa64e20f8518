// The main-window scenario seen from outside the program: xdotool finds the window on the X server and
// clicks a part's row, ImageMagick's import takes the picture from the server.
#include "BlackBoxSupport.h"
#include "ScenarioSupport.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ViewsTest
{
namespace
{

TEST(BlackBoxScenario, ClickAndPictureThroughTheXServer)
{
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool or import is not installed";
    std::string const data = TestDataFolder() + "/stl/";
    int const result = RunProgram([&](ProgramDriver& driver) {
        driver.Invoke(ImportCommand({data + "cube_ascii.stl", data + "sphere_binary.stl", data + "two_shells.stl"}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 3; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        auto const rows = RowsTopDown(driver, "partListItem");
        // Let the list settle on screen before the outside tools look at it.
        driver.WaitForFrame();

        QString const window = QString::number(driver.Window().winId());
        auto const name = Tool("xdotool", {"getwindowname", window});
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, "TrevBuilder");
        QPointF const centre = rows[1]->mapToScene({rows[1]->width() / 2, rows[1]->height() / 2});
        ASSERT_TRUE(Tool("xdotool", {"mousemove", "--window", window, QString::number(qRound(centre.x())),
                                     QString::number(qRound(centre.y())), "click", "1"}));
        // The import leaves the new parts selected; the click leaves only the second one.
        ASSERT_TRUE(driver.WaitFor([&] {
            return !rows[0]->property("isSelected").toBool() && rows[1]->property("isSelected").toBool() &&
                   !rows[2]->property("isSelected").toBool();
        }));
        // A frame with the new selection reaches the server before the picture is taken.
        driver.WaitForFrame();

        QString const path = QString::fromStdString(ScreenshotFolder() + "/main-window-blackbox.png");
        ASSERT_TRUE(Tool("import", {"-window", window, path}));
        QImage const picture(path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_FALSE(IsBlank(picture));
        EXPECT_EQ(picture.width(), driver.Window().width());
        QColor const selectedRow("#cfe3f7");
        EXPECT_GT(CountColour(picture, SceneRect(*rows[1]).toRect(), selectedRow), 100);
        EXPECT_LT(CountColour(picture, SceneRect(*rows[0]).toRect(), selectedRow), 20);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
