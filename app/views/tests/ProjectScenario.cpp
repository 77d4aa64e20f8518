// Projects as the user meets them: saved under a name typed without its extension and opened again from the
// open dialog, a name with another extension refused with a word, and the question at quitting with Save,
// Discard and Cancel.
#include "FileDialogSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace ViewsTest
{
namespace
{

std::string Stl(char const* name) { return TestDataFolder() + "/stl/" + name; }

/// Imports the cube and waits until its import and analysis are over.
void ImportCube(ProgramDriver& driver)
{
    driver.Invoke(ImportCommand({Stl("cube_ascii.stl")}));
    ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
    ASSERT_TRUE(WaitForOperationsToEnd(driver));
    // Without a printer the part cannot be placed, and the program says so.
    driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
}

/// The menu shortcuts reach the window while it is the active one.
void Shortcut(ProgramDriver& driver, Qt::Key key)
{
    driver.Window().requestActivate();
    ASSERT_TRUE(driver.WaitFor([&] { return QGuiApplication::focusWindow() == &driver.Window(); }));
    driver.WaitForFrame();
    driver.Key(key, Qt::ControlModifier);
}

bool Dirty(ProgramDriver& driver)
{
    QObject* dirty = driver.MapNode("m_project_model", "m_is_dirty");
    return dirty != nullptr && dirty->property("m_value").toBool();
}

TEST(ProjectScenario, SavedWithoutItsExtensionOpensAgainFromTheOpenDialog)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ImportCube(driver));
        ASSERT_TRUE(Dirty(driver));
        std::filesystem::path const folder = ScratchFolder() + "projects";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);

        // Save under a bare name: the project extension is added.
        ASSERT_NO_FATAL_FAILURE(Shortcut(driver, Qt::Key_S));
        QQuickWindow* save = WaitForFileDialog(driver, "Save project");
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(TypePath(driver, *save, QString::fromStdString((folder / "myproject").string())));
        driver.Screenshot("project-save-dialog.png", *save);
        QTest::keyClick(save, Qt::Key_Return);
        ASSERT_TRUE(driver.WaitFor([&] { return std::filesystem::exists(folder / "myproject.builder"); }));
        EXPECT_FALSE(std::filesystem::exists(folder / "myproject"));
        EXPECT_TRUE(driver.WaitFor([&] { return !Dirty(driver); }));

        // Another extension is refused with a message that names the one projects take.
        ASSERT_NO_FATAL_FAILURE(Shortcut(driver, Qt::Key_S));
        save = WaitForFileDialog(driver, "Save project");
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(EnterPath(driver, *save, QString::fromStdString((folder / "other.qrx").string())));
        QObject* message = driver.FindObject("projectNameMessage");
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(message, "opened", true));
        QString const text = driver.FindObject("projectNameText")->property("text").toString();
        EXPECT_TRUE(text.contains("\".builder\"")) << text.toStdString();
        EXPECT_TRUE(text.contains("other.qrx")) << text.toStdString();
        EXPECT_FALSE(text.contains("An error occurred")) << text.toStdString();
        driver.Screenshot("project-save-other-extension.png");
        EXPECT_FALSE(std::filesystem::exists(folder / "other.qrx"));
        QMetaObject::invokeMethod(message, "accept");
        ASSERT_TRUE(driver.WaitForProperty(message, "visible", false));

        // A new project, then the saved one opened again: the open dialog lists it under its filter.
        ASSERT_NO_FATAL_FAILURE(Shortcut(driver, Qt::Key_N));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").empty(); }));
        ASSERT_NO_FATAL_FAILURE(Shortcut(driver, Qt::Key_O));
        QQuickWindow* open = WaitForFileDialog(driver, "Open project");
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(EnterPath(driver, *open, QString::fromStdString(folder.string())));
        ASSERT_TRUE(driver.WaitFor([&] { return ShowsText(*open, "myproject.builder"); }))
            << "the open dialog lists the saved project";
        EXPECT_TRUE(ShowsText(*open, "Projects (*.builder)"));
        driver.Screenshot("project-open-dialog.png", *open);
        ASSERT_TRUE(EnterPath(driver, *open, QString::fromStdString((folder / "myproject.builder").string())));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        auto const parts = driver.Session().context.GetPartDatabase().GetAllParts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->GetName(), "cube_ascii");
        EXPECT_FALSE(Dirty(driver));
        driver.Screenshot("project-reopened.png");

        // Opened, the project's name is where a save starts.
        ASSERT_NO_FATAL_FAILURE(Shortcut(driver, Qt::Key_S));
        save = WaitForFileDialog(driver, "Save project");
        ASSERT_NE(save, nullptr);
        QString const reopened = QString::fromStdString((folder / "myproject.builder").string());
        EXPECT_TRUE(driver.WaitFor([&] { return PathText(*save) == reopened; })) << PathText(*save).toStdString();
        ASSERT_TRUE(ClickText(*save, "Cancel"));
    });
    EXPECT_EQ(result, 0);
}

TEST(ProjectScenario, QuitWithUnsavedChangesOffersSaveDiscardAndCancel)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(ImportCube(driver));
        QObject* question = driver.FindObject("projectQuestion");
        ASSERT_NE(question, nullptr);
        QQuickWindow& window = driver.Window();

        // Quit from the keyboard: the question comes with its three answers.
        ASSERT_NO_FATAL_FAILURE(Shortcut(driver, Qt::Key_Q));
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true));
        struct Answer
        {
            char const* name;
            char const* text;
        };
        for (Answer const& answer : {Answer{"projectQuestionYes", "Save"}, Answer{"projectQuestionNo", "Discard"},
                                     Answer{"projectQuestionCancel", "Cancel"}})
        {
            QQuickItem* button = driver.Find(answer.name, question);
            ASSERT_NE(button, nullptr) << answer.name;
            EXPECT_TRUE(button->isVisible()) << answer.name;
            EXPECT_EQ(button->property("text").toString(), answer.text);
        }
        driver.Screenshot("quit-question.png");

        // Cancel: the program goes on with the part and its unsaved changes.
        ASSERT_TRUE(driver.Click(driver.Find("projectQuestionCancel", question)));
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", false));
        driver.WaitFor([] { return false; }, 300);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(RowsTopDown(driver, "partListItem").size(), 1u);
        EXPECT_TRUE(Dirty(driver));
        driver.Screenshot("quit-cancelled.png");

        // Quitting again asks again; Discard closes the window without saving.
        ASSERT_NO_FATAL_FAILURE(Shortcut(driver, Qt::Key_Q));
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true));
        QGuiApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(driver.Click(driver.Find("projectQuestionNo", question)));
        EXPECT_TRUE(driver.WaitFor([&] { return !window.isVisible(); }));
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
