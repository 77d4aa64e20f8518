// The real program's main window on the X server: its OpenGL surface, parts in the list and their selection,
// the blocked project actions, the questions before unsaved changes are lost, the view bar's switches and the
// version handed to the new-version service.
#include "FileDialogSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/MainWindow.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace ViewsTest
{
namespace
{

std::string Stl(char const* name) { return TestDataFolder() + "/stl/" + name; }

// Reads the flag from the row item itself, so it tells what the list shows. A row without such a
// property also reads as not selected, since an invalid QVariant converts to false.
bool IsSelected(QQuickItem* row) { return row->property("isSelected").toBool(); }

TEST(MainWindowScenario, DrawsThroughOpenGlOnTheXServer)
{
    // Started before RunProgram, so the elapsed time read in the callback covers the whole start
    // of the program, splash included.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // A failed ASSERT in this callback returns from the callback alone, not from the test, so the
    // exit code below is still checked. The same holds for the callbacks in the other tests.
    int const result = RunProgram([&](ProgramDriver& driver) {
        // The splash stays 3000 ms before the main window is made.
        EXPECT_GE(sinceStart.elapsed(), 3000);
        EXPECT_LT(sinceStart.elapsed(), 15000);
        QQuickWindow& window = driver.Window();
        // Qt Quick draws only into an exposed window, so this wait comes before the renderer is
        // asked for and the picture is taken.
        ASSERT_TRUE(driver.WaitFor([&] { return window.isExposed(); }));
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        auto const [renderer, version] = driver.GlRenderer();
        // llvmpipe is Mesa's software rasteriser. On a machine where a hardware driver serves
        // OpenGL this check fails and prints the renderer it found.
        EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
        EXPECT_FALSE(version.empty());
        // requestedFormat() is what the program asked for, 2.1 here. The context it got may report
        // another version, which is why the version string above only has to be non-empty.
        EXPECT_EQ(window.requestedFormat().majorVersion(), 2);
        EXPECT_EQ(window.requestedFormat().minorVersion(), 1);
        EXPECT_NE(driver.Find("view3D"), nullptr);
        for (char const* name : {"prepareLoader", "printLoader", "printerLoader", "exploreLoader", "previewLoader"})
            EXPECT_NE(driver.Find(name), nullptr) << name;
        QImage const picture = driver.Screenshot("driver-smoke.png");
        EXPECT_FALSE(IsBlank(picture));
        // The picture is measured in device pixels and the window in logical ones: a window 1280
        // wide at a ratio of 2 must give a picture 2560 wide.
        EXPECT_EQ(picture.width(), window.width() * window.devicePixelRatio());
    });
    EXPECT_EQ(result, 0);
}

TEST(MainWindowScenario, ThreePartsOneSelected)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        driver.Invoke(ImportCommand({Stl("cube_ascii.stl"), Stl("sphere_binary.stl"), Stl("two_shells.stl")}));
        // Import runs on after Invoke returns, so the rows have to be waited for. Their number
        // alone is not enough: the operations must end too before mesh sizes, colours and
        // thumbnails are compared.
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 3; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        // Without a printer the parts cannot be placed, and the program says so.
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        // These item pointers are used up to the Delete click near the end. After it one row is
        // gone, so the list is asked for its rows anew instead of reading this vector.
        auto const rows = RowsTopDown(driver, "partListItem");

        // Clicks as the user makes them, and the selection each leaves.
        struct Click
        {
            // Index into the rows counted from the top, or belowTheRows for a click on the empty
            // part of the list.
            int row;
            Qt::KeyboardModifiers modifiers;
            // The expected flag of each row, top to bottom. It is indexed by row number, so it
            // needs as many entries as there are rows.
            std::vector<bool> selected;
        };
        QQuickItem* list = driver.Find("partList");
        ASSERT_NE(list, nullptr);
        int const belowTheRows = -1;
        // The order matters, as each click starts from the selection the one before it left: Ctrl
        // on row 2 adds to row 1 and gives {false, true, true}. The last entry leaves only the
        // middle row selected, which the colour counts and the Invert step below rely on.
        for (Click const& click : {Click{1, Qt::NoModifier, {false, true, false}},
                                   Click{2, Qt::ControlModifier, {false, true, true}},
                                   Click{0, Qt::ShiftModifier, {true, true, true}},
                                   Click{belowTheRows, Qt::NoModifier, {false, false, false}},
                                   Click{1, Qt::NoModifier, {false, true, false}}})
        {
            // The point lies in the middle of the list, 10 units above its lower edge. It misses
            // the rows only while they do not fill the list, so more parts or a lower window would
            // turn this into a click on a row.
            if (click.row == belowTheRows)
                ASSERT_TRUE(driver.Click(list, click.modifiers, QPointF(list->width() / 2, list->height() - 10)));
            else
                ASSERT_TRUE(driver.Click(rows[click.row], click.modifiers));
            // The selection may reach the rows some time after the click, so all flags are polled
            // until they match together. A mismatch does not end the loop, and the later clicks
            // still run.
            EXPECT_TRUE(driver.WaitFor([&] {
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (IsSelected(rows[i]) != click.selected[i])
                        return false;
                return true;
            })) << "click on row " << click.row;
        }

        // The view bar's isometric view fits all parts into the picture.
        ASSERT_TRUE(driver.Click(driver.Find("viewBar_View.Isometric")));
        // Lets the new view be drawn first; otherwise the screenshot could still show the picture
        // from before the click.
        driver.WaitForFrame();
        QImage const picture = driver.Screenshot("main-window.png");
        ASSERT_FALSE(IsBlank(picture));
        // SceneRect takes this ratio so that the rectangles of the items match the pixels of the
        // screenshot.
        qreal const ratio = driver.Window().devicePixelRatio();
        // Has to equal the fill colour of a selected row; changing that colour in the list means
        // changing it here as well.
        QColor const selectedRow("#cfe3f7");
        // Row 1 is the one left selected and row 0 is not. The limits are loose on purpose: text
        // and icons cover part of a selected row, and a few pixels of an unselected one may happen
        // to have this colour.
        EXPECT_GT(CountColour(picture, SceneRect(*rows[1], ratio).toRect(), selectedRow), 100);
        EXPECT_LT(CountColour(picture, SceneRect(*rows[0], ratio).toRect(), selectedRow), 20);
        // The parts are drawn: the 3-D view is not one flat colour.
        QQuickItem* view = driver.Find("view3D");
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(IsBlank(picture.copy(SceneRect(*view, ratio).toRect())));

        // Each row shows its part: the name, the mesh size and the colour.
        auto const parts = driver.Session().context.GetPartDatabase().GetAllParts();
        ASSERT_EQ(parts.size(), rows.size());
        for (auto const& part : parts)
        {
            QQuickItem* row = nullptr;
            for (QQuickItem* candidate : rows)
                if (candidate->property("name").toString().toStdString() == part->GetName())
                    row = candidate;
            ASSERT_NE(row, nullptr) << part->GetName();
            EXPECT_EQ(row->property("triangles").toULongLong(), part->GetNumberOfTriangles())
                << part->GetName();
            float red = 0, green = 0, blue = 0;
            // Get fills the three channels, which are compared with QColor's range of 0 to 1. One
            // step of an 8-bit channel is 1/255, about 0.004, so the tolerance of 0.01 allows for
            // rounding by two steps.
            part->GetColor().Get(red, green, blue);
            QColor const shown = row->property("partColor").value<QColor>();
            EXPECT_NEAR(shown.redF(), red, 0.01) << part->GetName();
            EXPECT_NEAR(shown.greenF(), green, 0.01) << part->GetName();
            EXPECT_NEAR(shown.blueF(), blue, 0.01) << part->GetName();
            // Its picture, drawn for that part.
            QQuickItem* thumbnail = driver.Find("partThumbnail", row);
            ASSERT_NE(thumbnail, nullptr);
            // The object held in the thumbnail's "item" property, null if none was created. Inside
            // this loop the name hides the screenshot declared above.
            QObject* picture = thumbnail->property("item").value<QObject*>();
            ASSERT_NE(picture, nullptr) << part->GetName();
            EXPECT_EQ(picture->property("m_part_id").toInt(), row->property("partId").toInt())
                << part->GetName();
            EXPECT_NE(picture->property("m_application_context").value<QObject*>(), nullptr)
                << part->GetName();
        }

        // The list's buttons: Invert, All, Show/hide (twice) and Delete, with the selection and the
        // visibility each leaves.
        auto const selection = [&] {
            std::vector<bool> selected;
            for (QQuickItem* row : rows)
                selected.push_back(IsSelected(row));
            return selected;
        };
        // Starts from {false, true, false}, left by the last click of the table, so inverting must
        // give {true, false, true}.
        ASSERT_TRUE(driver.Click(driver.Find("partListInvert")));
        EXPECT_TRUE(driver.WaitFor([&] { return selection() == std::vector<bool>{true, false, true}; }));
        ASSERT_TRUE(driver.Click(driver.Find("partListSelectAll")));
        EXPECT_TRUE(driver.WaitFor([&] { return selection() == std::vector<bool>{true, true, true}; }));
        // True only if each row and each part in the database has the given state, so list and
        // data must agree. allShown(false) means that all are hidden, not that some are: with one
        // part hidden, both allShown(true) and allShown(false) are false.
        auto const allShown = [&](bool shown) {
            for (QQuickItem* row : rows)
                if (row->property("isVisible").toBool() != shown)
                    return false;
            for (auto const& part : parts)
                if (part->GetIsVisible() != shown)
                    return false;
            return true;
        };
        // A row's own switch hides its part alone.
        QQuickItem* box = driver.Find("visibleButton", rows[0]);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(driver.Click(box));
        EXPECT_TRUE(driver.WaitFor([&] { return !rows[0]->property("isVisible").toBool(); }));
        EXPECT_TRUE(rows[1]->property("isVisible").toBool());
        // Brings the part back, because the Show/hide steps that follow expect to start with all
        // parts visible.
        ASSERT_TRUE(driver.Click(box));
        EXPECT_TRUE(driver.WaitFor([&] { return allShown(true); }));
        ASSERT_TRUE(driver.Click(driver.Find("partListShowAll")));
        EXPECT_TRUE(driver.WaitFor([&] { return allShown(false); })) << "Show/hide hides every part";
        ASSERT_TRUE(driver.Click(driver.Find("partListShowAll")));
        EXPECT_TRUE(driver.WaitFor([&] { return allShown(true); })) << "and shows them again";
        // All three rows are still selected from the All button. The plain click cuts this down to
        // one, so that Delete takes one part and leaves two.
        ASSERT_TRUE(driver.Click(rows[1]));
        ASSERT_TRUE(driver.WaitFor([&] { return selection() == std::vector<bool>{false, true, false}; }));
        ASSERT_TRUE(driver.Click(driver.Find("partListDelete")));
        EXPECT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 2; }));
        // Read without a further wait: once the row has gone, the part must have left the database
        // too.
        EXPECT_EQ(driver.Session().context.GetPartDatabase().GetAllParts().size(), 2u);
    });
    EXPECT_EQ(result, 0);
}

TEST(MainWindowScenario, ProjectActionsWaitWhileActionsAreBlocked)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        QObject* block = driver.ContextProperty("m_block_actions").value<QObject*>();
        ASSERT_NE(block, nullptr);
        // The second pass shows that the actions come back when the block is lifted, not only that
        // they go.
        for (bool const blocked : {true, false})
        {
            block->setProperty("m_value", blocked);
            for (char const* name : {"actionNewProject", "actionOpenProject", "actionSaveProject"})
            {
                QObject* action = driver.FindObject(name);
                ASSERT_NE(action, nullptr) << name;
                // Checked straight after the property is set, so the actions must follow within
                // that call and not in a later turn of the event loop.
                EXPECT_EQ(action->property("enabled").toBool(), !blocked) << name;
            }
            // Importing parts stays possible in both passes; the block concerns the three project
            // actions only.
            EXPECT_TRUE(driver.FindObject("actionImportParts")->property("enabled").toBool());
        }
    });
    EXPECT_EQ(result, 0);
}

TEST(MainWindowScenario, UnsavedChangesAskBeforeANewProjectAndBeforeClosing)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        QObject* dirty = driver.MapNode("m_project_model", "m_is_dirty");
        QObject* question = driver.FindObject("projectQuestion");
        QObject* newProject = driver.FindObject("actionNewProject");
        ASSERT_NE(dirty, nullptr);
        ASSERT_NE(question, nullptr);
        ASSERT_NE(newProject, nullptr);
        // Looks the text up at each call, since one dialog serves several questions. If there is
        // no text item the result is empty, and the comparison fails instead of reading through a
        // null pointer.
        auto const questionText = [&] {
            QObject* text = driver.FindObject("projectQuestionText");
            return text != nullptr ? text->property("text").toString().toStdString() : std::string();
        };

        // Nothing unsaved: a new project asks nothing.
        QMetaObject::invokeMethod(newProject, "trigger");
        // Gives a question the time to appear; without the wait, the check for its absence could
        // pass too early.
        driver.WaitForFrame();
        EXPECT_FALSE(question->property("visible").toBool());

        driver.Invoke(ImportCommand({Stl("cube_ascii.stl")}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        // The import alone must have marked the project as changed. The questions below depend on
        // this flag.
        ASSERT_TRUE(dirty->property("m_value").toBool());

        // Closing with unsaved changes asks first and keeps the window; Escape is no answer.
        QQuickWindow* window = driver.Session().window.GetWindow();
        // Goes through the window's own close, and the window being visible afterwards shows that
        // the request was held back.
        QMetaObject::invokeMethod(window, "close");
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", true));
        EXPECT_EQ(questionText(), "When closing the application, all changes will be lost. Save current project first?");
        EXPECT_TRUE(window->isVisible());
        driver.Screenshot("unsaved-changes-question.png");
        driver.Key(Qt::Key_Escape);
        driver.WaitForFrame();
        EXPECT_TRUE(question->property("visible").toBool());
        EXPECT_EQ(RowsTopDown(driver, "partListItem").size(), 1u);

        // Opening another project asks with its own text.
        QMetaObject::invokeMethod(question, "close");
        // The dialog must be hidden before the next action is triggered. Otherwise the wait for
        // "visible" would be met at once by the old question, and its text would be compared with
        // the new one.
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", false));
        QObject* openProject = driver.FindObject("actionOpenProject");
        ASSERT_NE(openProject, nullptr);
        QMetaObject::invokeMethod(openProject, "trigger");
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", true));
        EXPECT_EQ(questionText(),
                  "When opening another project, all changes will be lost. Save current project first?");
        // It is answered with Yes or No only.
        EXPECT_EQ(driver.Find("projectQuestionYes", question)->property("text").toString(), "Yes");
        EXPECT_EQ(driver.Find("projectQuestionNo", question)->property("text").toString(), "No");
        // The Cancel button exists in the dialog but is hidden for this question, so its
        // visibility is checked and not its absence.
        EXPECT_FALSE(driver.Find("projectQuestionCancel", question)->isVisible());

        // A new project asks with its own text; No goes on without saving.
        QMetaObject::invokeMethod(question, "close");
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", false));
        QMetaObject::invokeMethod(newProject, "trigger");
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", true));
        EXPECT_EQ(questionText(), "When opening a new project, all changes will be lost. Save current project first?");
        // After No the part disappears and the changed flag falls back to false, so the new
        // project starts without anything to save.
        ASSERT_TRUE(driver.Click(driver.Find("projectQuestionNo", question)));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").empty(); }, 10000));
        EXPECT_TRUE(driver.WaitForProperty(dirty, "m_value", false));

        // Yes saves first: the save dialog opens, and the new project follows once the project is saved.
        driver.Invoke(ImportCommand({Stl("cube_ascii.stl")}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        // The flag was cleared by the new project above. It has to be set again, or the next
        // trigger would go through without asking.
        ASSERT_TRUE(driver.WaitForProperty(dirty, "m_value", true));
        QMetaObject::invokeMethod(newProject, "trigger");
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", true));
        ASSERT_TRUE(driver.Click(driver.Find("projectQuestionYes", question)));
        QQuickWindow* save = WaitForFileDialog(driver, "Save project");
        ASSERT_NE(save, nullptr);
        std::filesystem::path const folder = ScratchFolder() + "saved-first";
        // Clearing the folder first means that the file found below can only come from this save
        // and not from an earlier run.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::path const file = folder / "before-new.builder";
        ASSERT_TRUE(EnterPath(driver, *save, QString::fromStdString(file.string())));
        EXPECT_TRUE(driver.WaitFor([&] { return std::filesystem::exists(file); }, 30000));
        EXPECT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").empty(); }, 30000))
            << "the new project follows the save";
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
            // and the bar shows them on before any click.
            QQuickItem* button = driver.Find(QString("viewBar_") + name);
            // The bar names its buttons after the node they switch, for example
            // viewBar_m_selected_bad_edges, so a renamed node changes the button's name here too.
            ASSERT_NE(button, nullptr) << name;
            EXPECT_TRUE(button->property("checked").toBool()) << name;
        }
        // Wireframe on takes shading off; switching the only style off is refused and the button follows.
        QObject* shading = driver.MapNode("m_scene_view_model", "m_selected_shading");
        QObject* wireframe = driver.MapNode("m_scene_view_model", "m_selected_wireframe");
        ASSERT_TRUE(shading && wireframe);
        QQuickItem* wireButton = driver.Find("viewBar_m_selected_wireframe");
        ASSERT_TRUE(driver.Click(wireButton));
        EXPECT_TRUE(driver.WaitForProperty(wireframe, "m_value", true));
        // Read without a wait: by the time wireframe is on, shading must already be off.
        EXPECT_FALSE(shading->property("m_value").toBool());
        ASSERT_TRUE(driver.Click(wireButton));
        EXPECT_TRUE(driver.WaitFor([&] { return wireButton->property("checked").toBool(); }));
        EXPECT_TRUE(wireframe->property("m_value").toBool());

        QObject* current = driver.MapNode("m_version", "current_version");
        ASSERT_NE(current, nullptr);
        // QStringLiteral accepts only a string literal, so the macro must expand to one when the
        // test is built.
        EXPECT_EQ(current->property("m_value").toString(), QStringLiteral(TREV_PROGRAM_VERSION));
    });
    EXPECT_EQ(result, 0);
}

TEST(MainWindowScenario, OffersOnlyANewerVersion)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        QObject* popup = driver.FindObject("newVersionPopup");
        QObject* offered = driver.MapNode("m_version", "new_version");
        QObject* uri = driver.MapNode("m_version", "uri");
        ASSERT_TRUE(popup && offered && uri);
        // The running version begins with "0.1.", so "0.1" is no news.
        struct Row
        {
            char const* version;
            bool offered;
        };
        // The version that is not offered comes first, while the popup is still closed. The popup
        // opened by 9.9 then stays open for the checks after the loop.
        for (Row const& row : {Row{"0.1", false}, Row{"9.9", true}})
        {
            // Set before the version, so the address is already in place when the version changes
            // and the popup reacts.
            uri->setProperty("m_value", QStringLiteral("https://example.org/download"));
            offered->setProperty("m_value", QString::fromUtf8(row.version));
            // The result is ignored; the wait only gives time. For 0.1 it lasts the full 300 ms,
            // so that a popup opened by mistake would be seen, while for 9.9 it ends as soon as
            // the popup is fully open, after 5000 ms at the latest.
            driver.WaitFor([&] { return popup->property("opened").toBool(); }, row.offered ? 5000 : 300);
            EXPECT_EQ(popup->property("visible").toBool(), row.offered) << row.version;
        }
        EXPECT_EQ(popup->property("uri").toString(), "https://example.org/download");
        QObject* text = driver.FindObject("newVersionText");
        ASSERT_NE(text, nullptr);
        // The comparison is exact, including the two spaces after the version number.
        EXPECT_EQ(text->property("text").toString(),
                  "TrevBuilder 9.9  has been released.\nDo you want to download it now?");
        QMetaObject::invokeMethod(popup, "close");
        ASSERT_TRUE(driver.WaitForProperty(popup, "visible", false));

        // While a warning is open, a newer version is not offered over it.
        QObject* code = driver.MapNode("m_notification_service", "m_notification_code");
        QObject* show = driver.MapNode("m_notification_service", "m_notification_show");
        QObject* warning = driver.FindObject("warningDialog");
        ASSERT_TRUE(code && show && warning);
        // The code is set before the show flag, so the dialog has it when it opens.
        code->setProperty("m_value", 12);
        show->setProperty("m_value", true);
        ASSERT_TRUE(driver.WaitForProperty(warning, "visible", true));
        // 9.8 differs from the 9.9 still held, so this is a real change of the value, and it is
        // newer than the running version too. The popup was closed above, so it would have to open
        // again to fail the check.
        offered->setProperty("m_value", QStringLiteral("9.8"));
        EXPECT_FALSE(popup->property("visible").toBool());
    });
    EXPECT_EQ(result, 0);
}

// A part with open edges is marked in its row as one that needs repair.
TEST(MainWindowScenario, APartWithOpenEdgesIsMarkedForRepair)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        driver.Invoke(ImportCommand({Stl("open_box.stl")}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        QQuickItem* details = driver.Find("partDetails", RowsTopDown(driver, "partListItem")[0]);
        ASSERT_NE(details, nullptr);
        // The mark may come after the row does, so the text is polled; on failure the text
        // actually shown is printed.
        EXPECT_TRUE(driver.WaitFor([&] { return details->property("text").toString() == "needs repair"; }))
            << details->property("text").toString().toStdString();
        // A Text item reports "truncated" when its text did not fit and was elided, so the full
        // string in "text" does not prove that the user can read it.
        EXPECT_FALSE(details->property("truncated").toBool()) << "the mark is cut beside the nozzle button";
        driver.Screenshot("part-list-needs-repair.png");
    });
    EXPECT_EQ(result, 0);
}

// A file named on the command line is opened at the start: a part file is imported, a project opened, and
// the opened project's file is where the next save starts.
TEST(MainWindowScenario, AFileNamedOnTheCommandLineOpensAtTheStart)
{
    // The list after the callback holds the program's command-line arguments. Nothing is imported
    // in the callback, so the row can only come from the argument.
    int result = RunProgram(
        [](ProgramDriver& driver) {
            EXPECT_TRUE(
                driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        },
        {Stl("cube_ascii.stl")});
    EXPECT_EQ(result, 0);

    std::filesystem::path const folder = ScratchFolder() + "command-line";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The space in the name also checks that a path with a blank arrives as one argument in the
    // last run.
    std::string const project = (folder / "two cubes.builder").string();
    result = RunProgram([&](ProgramDriver& driver) {
        // The same file twice must give two parts; a repeated path is not merged into one.
        driver.Invoke(ImportCommand({Stl("cube_ascii.stl"), Stl("cube_ascii.stl")}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 2; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        // Built as JSON objects and not as text, so special characters in the path are escaped.
        // The command sent is {"name":"Project.Export","parameters":{"file_name":"..."}}.
        QJsonObject const save{{"name", "Project.Export"},
                               {"parameters", QJsonObject{{"file_name", QString::fromStdString(project)}}}};
        driver.Invoke(QString::fromUtf8(QJsonDocument(save).toJson(QJsonDocument::Compact)));
        ASSERT_TRUE(driver.WaitFor([&] { return std::filesystem::exists(project); }, 30000));
        // A file can exist before it is completely written, so the operations must end as well
        // before this run stops and the next one reads the project.
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
    });
    // ASSERT here, in the test body itself, ends the test: the last run makes no sense without the
    // project saved by this one.
    ASSERT_EQ(result, 0);

    result = RunProgram(
        [&](ProgramDriver& driver) {
            EXPECT_TRUE(
                driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 2; }, 30000));
            // Waited for on its own, as the window's file name need not be set at the moment the
            // rows appear.
            EXPECT_TRUE(driver.WaitFor([&] {
                return driver.Window().property("projectFile").toString().toStdString() == project;
            })) << driver.Window().property("projectFile").toString().toStdString();
            driver.Screenshot("command-line-project.png");
            // A new project has no file again.
            QObject* newProject = driver.FindObject("actionNewProject");
            ASSERT_NE(newProject, nullptr);
            // No question is answered here, so the list empties only if the project just opened
            // counts as unchanged.
            QMetaObject::invokeMethod(newProject, "trigger");
            EXPECT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").empty(); }, 10000));
            EXPECT_TRUE(
                driver.WaitFor([&] { return driver.Window().property("projectFile").toString().isEmpty(); }));
        },
        {project});
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
