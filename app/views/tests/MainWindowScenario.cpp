// The real program's main window on the X server: its OpenGL surface, parts in the list and their selection,
// the blocked project actions, the view bar's switches and the version handed to the new-version service.
#include "ScenarioSupport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

namespace ViewsTest
{
namespace
{

std::string Stl(char const* name) { return TestDataFolder() + "/stl/" + name; }

bool IsSelected(QQuickItem* row) { return row->property("isSelected").toBool(); }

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
        for (char const* name : {"prepareLoader", "printLoader", "printerLoader", "exploreLoader", "previewLoader"})
            EXPECT_NE(driver.Find(name), nullptr) << name;
        QImage const picture = driver.Screenshot("driver-smoke.png");
        EXPECT_FALSE(IsBlank(picture));
        EXPECT_EQ(picture.width(), window.width() * window.devicePixelRatio());
    });
    EXPECT_EQ(result, 0);
}

TEST(MainWindowScenario, ThreePartsOneSelected)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        driver.Invoke(ImportCommand({Stl("cube_ascii.stl"), Stl("sphere_binary.stl"), Stl("two_shells.stl")}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 3; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        // Without a printer the parts cannot be placed, and the program says so.
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        auto const rows = RowsTopDown(driver, "partListItem");

        // Clicks as the user makes them, and the selection each leaves.
        struct Click
        {
            int row;
            Qt::KeyboardModifiers modifiers;
            std::vector<bool> selected;
        };
        for (Click const& click : {Click{1, Qt::NoModifier, {false, true, false}},
                                   Click{2, Qt::ControlModifier, {false, true, true}},
                                   Click{0, Qt::ShiftModifier, {true, true, true}},
                                   Click{1, Qt::NoModifier, {false, true, false}}})
        {
            ASSERT_TRUE(driver.Click(rows[click.row], click.modifiers));
            EXPECT_TRUE(driver.WaitFor([&] {
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (IsSelected(rows[i]) != click.selected[i])
                        return false;
                return true;
            })) << "click on row " << click.row;
        }

        QImage const picture = driver.Screenshot("main-window.png");
        ASSERT_FALSE(IsBlank(picture));
        qreal const ratio = driver.Window().devicePixelRatio();
        QColor const selectedRow("#cfe3f7");
        EXPECT_GT(CountColour(picture, SceneRect(*rows[1], ratio).toRect(), selectedRow), 100);
        EXPECT_LT(CountColour(picture, SceneRect(*rows[0], ratio).toRect(), selectedRow), 20);
        // The parts are drawn: the 3-D view is not one flat colour.
        QQuickItem* view = driver.Find("view3D");
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(IsBlank(picture.copy(SceneRect(*view, ratio).toRect())));
    });
    EXPECT_EQ(result, 0);
}

TEST(MainWindowScenario, ProjectActionsWaitWhileActionsAreBlocked)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        QObject* block = driver.ContextProperty("m_block_actions").value<QObject*>();
        ASSERT_NE(block, nullptr);
        for (bool const blocked : {true, false})
        {
            block->setProperty("m_value", blocked);
            for (char const* name : {"actionNewProject", "actionOpenProject", "actionSaveProject"})
            {
                QObject* action = driver.FindObject(name);
                ASSERT_NE(action, nullptr) << name;
                EXPECT_EQ(action->property("enabled").toBool(), !blocked) << name;
            }
            EXPECT_TRUE(driver.FindObject("actionImportParts")->property("enabled").toBool());
        }
    });
    EXPECT_EQ(result, 0);
}

TEST(MainWindowScenario, ViewBarSwitchesAndVersion)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        // Loading the bar switched the markers on.
        for (char const* name : {"m_selected_bad_edges", "m_selected_flipped_triangles"})
        {
            QObject* node = driver.MapNode("m_scene_view_model", name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_TRUE(node->property("m_value").toBool()) << name;
        }
        // Wireframe on takes shading off; switching the only style off is refused and the button follows.
        QObject* shading = driver.MapNode("m_scene_view_model", "m_selected_shading");
        QObject* wireframe = driver.MapNode("m_scene_view_model", "m_selected_wireframe");
        ASSERT_TRUE(shading && wireframe);
        QQuickItem* wireButton = driver.Find("viewBar_m_selected_wireframe");
        ASSERT_TRUE(driver.Click(wireButton));
        EXPECT_TRUE(driver.WaitForProperty(wireframe, "m_value", true));
        EXPECT_FALSE(shading->property("m_value").toBool());
        ASSERT_TRUE(driver.Click(wireButton));
        EXPECT_TRUE(driver.WaitFor([&] { return wireButton->property("checked").toBool(); }));
        EXPECT_TRUE(wireframe->property("m_value").toBool());

        QObject* current = driver.MapNode("m_version", "current_version");
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->property("m_value").toString(), QStringLiteral(TREV_PROGRAM_VERSION));
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
