// The 3-D view as the user meets it: a wheel step zooms toward what lies under the pointer, zoom to
// selection leaves room around the selection, and the View menu marks the display mode that is on.
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/CameraInfo.h"
#include "app/core/ISceneItem.h"
#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"

#include <QLineF>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ViewsTest
{
namespace
{

std::string Stl(char const* name) { return TestDataFolder() + "/stl/" + name; }

/// Imports the cube and the sphere; the sphere then stands at (x, y) on the platform.
void ImportTwoParts(ProgramDriver& driver, double x, double y)
{
    driver.Invoke(ImportCommand({Stl("cube_ascii.stl"), Stl("sphere_binary.stl")}));
    ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 2; }, 30000));
    ASSERT_TRUE(WaitForOperationsToEnd(driver));
    // Without a printer the parts cannot be placed, and the program says so.
    driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
    auto const parts = driver.Session().context.GetPartDatabase().GetAllParts();
    ASSERT_EQ(parts.size(), 2u);
    std::vector<double> const box = parts[1]->GetBoundingBox();
    MMTransformMatrix move = parts[1]->GetTransformToWorld();
    MMTransformMatrix shift;
    shift.MakeTranslation({x - (box[0] + box[3]) / 2, y - (box[1] + box[4]) / 2, 0.0});
    move.PreMultiply(shift);
    parts[1]->SetTransformToWorld(move);
}

/// Where the world point lies in the view, in its pixels (origin top left).
QPointF ToView(CameraInfo const& camera, double x, double y, double z)
{
    MMPoint3d<double> point(x, y, z);
    camera.view.Transform(point, false);
    camera.projection.Transform(point, false);
    return {(point.x + 1) / 2 * camera.viewportWidth, (1 - point.y) / 2 * camera.viewportHeight};
}

/// The rectangle in view pixels that the box's eight corners cover.
QRectF ToView(CameraInfo const& camera, std::vector<double> const& box)
{
    double left = 1e30, right = -1e30, top = 1e30, bottom = -1e30;
    for (int i = 0; i < 8; ++i)
    {
        QPointF const p = ToView(camera, box[(i & 4) ? 3 : 0], box[(i & 2) ? 4 : 1], box[(i & 1) ? 5 : 2]);
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return {QPointF(left, top), QPointF(right, bottom)};
}

TEST(ViewScenario, WheelZoomKeepsThePointUnderThePointer)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        // The sphere near the platform's back right corner, the view from above on the whole platform.
        ASSERT_NO_FATAL_FAILURE(ImportTwoParts(driver, 185, 185));
        ASSERT_TRUE(driver.Click(driver.Find("viewBar_View.Top")));
        IScene3D& scene = driver.Session().context.GetScene();
        QQuickItem* view = driver.Find("view3D");
        ASSERT_NE(view, nullptr);
        auto const sphere = driver.Session().context.GetPartDatabase().GetAllParts()[1];
        std::vector<double> const box = sphere->GetBoundingBox();
        CameraInfo const before = scene.GetCameraInfo();
        QPointF const centre = ToView(before, (box[0] + box[3]) / 2, (box[1] + box[4]) / 2, box[5]);
        QPointF const at(std::round(centre.x()), std::round(centre.y()));
        // Off centre, near the view's edge.
        ASSERT_GT(at.x(), view->width() * 0.75);
        ASSERT_LT(at.y(), view->height() * 0.3);
        ASSERT_NE(scene.Pick(at.x(), at.y()), nullptr) << "the pointer is on the sphere";
        Vector3 const under = before.ConvertMouseToWorldSpace(at.x(), at.y());
        driver.Screenshot("wheel-zoom-before.png");

        for (int const step : {1, 2, 3})
        {
            ASSERT_TRUE(driver.Wheel(view, at, 120));
            driver.WaitForFrame();
            CameraInfo const after = scene.GetCameraInfo();
            // Zoomed in by a tenth each step, about the pointer.
            EXPECT_NEAR(after.window.right - after.window.left,
                        std::pow(0.9, step) * (before.window.right - before.window.left), 1e-2);
            Vector3 const still = after.ConvertMouseToWorldSpace(at.x(), at.y());
            EXPECT_NEAR(still.x, under.x, 1e-2) << "step " << step;
            EXPECT_NEAR(still.y, under.y, 1e-2) << "step " << step;
            EXPECT_NE(scene.Pick(at.x(), at.y()), nullptr) << "the sphere stays under the pointer, step " << step;
            QPointF const moved = ToView(after, (box[0] + box[3]) / 2, (box[1] + box[4]) / 2, box[5]);
            EXPECT_NEAR(moved.x(), centre.x(), 1.0);
            EXPECT_NEAR(moved.y(), centre.y(), 1.0);
        }
        driver.Screenshot("wheel-zoom-after.png");
    });
    EXPECT_EQ(result, 0);
}

TEST(ViewScenario, ZoomToSelectionLeavesRoomAroundTheSelection)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ImportTwoParts(driver, 150, 60));
        auto const rows = RowsTopDown(driver, "partListItem");
        ASSERT_TRUE(driver.Click(rows[1]));
        ASSERT_TRUE(driver.WaitFor([&] { return rows[1]->property("isSelected").toBool(); }));
        ASSERT_TRUE(driver.Click(driver.Find("viewBar_View.Isometric")));
        ASSERT_TRUE(driver.Click(driver.Find("viewBar_View.ZoomSelection")));
        driver.WaitForFrame();
        CameraInfo const camera = driver.Session().context.GetScene().GetCameraInfo();
        QRectF const sphere =
            ToView(camera, driver.Session().context.GetPartDatabase().GetAllParts()[1]->GetBoundingBox());
        double const across = sphere.width() / camera.viewportWidth, up = sphere.height() / camera.viewportHeight;
        // The side that limits the zoom is 80 % full, the other less; the selection stands in the middle.
        EXPECT_NEAR(std::max(across, up), 0.8, 0.01);
        EXPECT_LE(std::min(across, up), 0.81);
        EXPECT_NEAR(sphere.center().x(), camera.viewportWidth / 2, 1.0);
        EXPECT_NEAR(sphere.center().y(), camera.viewportHeight / 2, 1.0);
        driver.Screenshot("zoom-to-selection.png");
    });
    EXPECT_EQ(result, 0);
}

TEST(ViewScenario, ViewMenuMarksTheDisplayModeThatIsOn)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ImportTwoParts(driver, 150, 60));
        // Wireframe switched on from the view bar, then the View menu opened from the menu bar.
        ASSERT_TRUE(driver.Click(driver.Find("viewBar_m_selected_wireframe")));
        QObject* wireframe = driver.MapNode("m_scene_view_model", "m_selected_wireframe");
        ASSERT_TRUE(driver.WaitForProperty(wireframe, "m_value", true));
        QQuickItem* menuBar = driver.Find("menuBar");
        ASSERT_NE(menuBar, nullptr);
        QQuickItem* viewTitle = nullptr;
        for (QQuickItem* item : driver.FindAll(""))
            if (item->inherits("QQuickMenuBarItem") && item->property("text").toString() == "&View")
                viewTitle = item;
        ASSERT_TRUE(driver.Click(viewTitle));
        QObject* menu = driver.FindObject("viewMenu");
        ASSERT_TRUE(driver.WaitForProperty(menu, "opened", true));

        struct Mark
        {
            char const* name;
            bool checked;
        };
        auto const expectMarks = [&](std::initializer_list<Mark> marks) {
            for (Mark const& mark : marks)
            {
                QQuickItem* item = driver.Find(QString("viewMenu_") + mark.name);
                ASSERT_NE(item, nullptr) << mark.name;
                EXPECT_TRUE(item->property("checkable").toBool()) << mark.name;
                EXPECT_TRUE(driver.WaitForProperty(item, "checked", mark.checked)) << mark.name;
            }
        };
        expectMarks({{"m_selected_shading", false}, {"m_selected_wireframe", true},
                     {"m_selected_shading_and_wireframe", false}, {"m_selected_triangles", false},
                     {"m_selected_bad_edges", true}});
        driver.Screenshot("view-menu-open.png");

        // Shaded chosen in the menu: the mark moves to it.
        ASSERT_TRUE(driver.Click(driver.Find("viewMenu_m_selected_shading")));
        ASSERT_TRUE(driver.WaitForProperty(menu, "visible", false));
        ASSERT_TRUE(driver.Click(viewTitle));
        ASSERT_TRUE(driver.WaitForProperty(menu, "opened", true));
        expectMarks({{"m_selected_shading", true}, {"m_selected_wireframe", false}});

        // A camera item of the menu turns the view as the bar's button of the same name does.
        auto const seen = [&] {
            CameraInfo const camera = driver.Session().context.GetScene().GetCameraInfo();
            return std::pair{ToView(camera, 0, 0, 0), ToView(camera, 100, 50, 20)};
        };
        auto const same = [](std::pair<QPointF, QPointF> const& a, std::pair<QPointF, QPointF> const& b) {
            return QLineF(a.first, b.first).length() < 0.5 && QLineF(a.second, b.second).length() < 0.5;
        };
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(driver.WaitForProperty(menu, "visible", false));
        ASSERT_TRUE(driver.Click(driver.Find("viewBar_View.Top")));
        driver.WaitForFrame();
        auto const top = seen();
        ASSERT_TRUE(driver.Click(driver.Find("viewBar_View.Isometric")));
        ASSERT_TRUE(driver.WaitFor([&] { return !same(seen(), top); }));
        ASSERT_TRUE(driver.Click(viewTitle));
        ASSERT_TRUE(driver.WaitForProperty(menu, "opened", true));
        ASSERT_TRUE(driver.Click(driver.Find("viewMenu_View.Top")));
        ASSERT_TRUE(driver.WaitForProperty(menu, "visible", false));
        EXPECT_TRUE(driver.WaitFor([&] { return same(seen(), top); }))
            << "the menu's Top shows the view from above";
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
