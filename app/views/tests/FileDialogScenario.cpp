// The file dialogs as a user meets them: each starts in the folder last used for its kind of file (the home
// folder before that; the G-code export's also after a restart), a save starts from the project's own name,
// a save over an existing file (a project, the G-code export, the communication log) asks first, No keeping
// the old file byte for byte and going back to the save dialog, and each save says what it did.
#include "FileDialogSupport.h"
#include "FirstStartSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/PartDatabase.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ViewsTest
{
namespace
{

std::string Cube() { return TestDataFolder() + "/stl/cube_ascii.stl"; }

std::string Bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Dirty(ProgramDriver& driver)
{
    QObject* dirty = driver.MapNode("m_project_model", "m_is_dirty");
    return dirty != nullptr && dirty->property("m_value").toBool();
}

/// Imports a cube and waits until its import and analysis are over.
void ImportCube(ProgramDriver& driver, std::size_t count)
{
    driver.Invoke(ImportCommand({Cube()}));
    ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == count; }, 30000));
    ASSERT_TRUE(WaitForOperationsToEnd(driver));
    // Without a printer the part cannot be placed, and the program says so.
    driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
}

/// True when a shown row of the operations list is titled `name` (any title for "") and says `message`.
bool RowSays(ProgramDriver& driver, QString const& name, std::string const& message)
{
    for (QQuickItem* row : driver.FindAll("operationRow"))
        if (row->isVisible() && (name.isEmpty() || row->property("name").toString() == name) &&
            row->property("message").toString() == QString::fromStdString(message))
            return true;
    return false;
}

/// Sets a file's bytes.
void Write(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The replace question `name` once it has opened over a path entered into `dialog`: it names the file, and
/// No leaves the file as it was and brings the dialog titled `title` back on the file's path. Null when it
/// did not open.
QObject* AskedAndNoKeepsTheFile(ProgramDriver& driver, QQuickWindow& dialog, QString const& title,
                                QString const& name, std::filesystem::path const& file)
{
    std::string const before = Bytes(file);
    EXPECT_TRUE(EnterPath(driver, dialog, QString::fromStdString(file.string())));
    QObject* question = driver.FindObject(name);
    EXPECT_NE(question, nullptr) << name.toStdString();
    if (question == nullptr || !driver.WaitForProperty(question, "opened", true))
        return nullptr;
    QQuickItem* text = driver.Find("replaceQuestionText", question);
    EXPECT_TRUE(text != nullptr &&
                text->property("text").toString().contains(
                    "\"" + QString::fromStdString(file.filename().string()) + "\" already exists in " +
                    QString::fromStdString(file.parent_path().string())));
    driver.Screenshot(name + ".png");
    EXPECT_TRUE(driver.Click(driver.Find("replaceQuestionNo", question)));
    EXPECT_TRUE(driver.WaitForProperty(question, "visible", false));
    QQuickWindow* again = WaitForFileDialog(driver, title);
    EXPECT_NE(again, nullptr) << "No goes back to the dialog";
    if (again != nullptr)
        EXPECT_TRUE(driver.WaitFor([&] { return PathText(*again) == QString::fromStdString(file.string()); }))
            << PathText(*again).toStdString();
    EXPECT_EQ(Bytes(file), before) << "No keeps the file byte for byte";
    return again != nullptr ? question : nullptr;
}

/// Ctrl+S with the main window active; the save dialog once it shows.
QQuickWindow* OpenSaveDialog(ProgramDriver& driver)
{
    driver.Window().requestActivate();
    driver.WaitFor([&] { return QGuiApplication::focusWindow() == &driver.Window(); });
    driver.WaitForFrame();
    driver.Key(Qt::Key_S, Qt::ControlModifier);
    return WaitForFileDialog(driver, "Save project");
}

TEST(FileDialogScenario, ASaveOverAnExistingProjectAsksAndNoKeepsTheOldFile)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        std::filesystem::path const folder = ScratchFolder() + "projects";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::path const file = folder / "myproject.builder";
        ASSERT_NO_FATAL_FAILURE(ImportCube(driver, 1));

        // A first save under a typed name.
        QQuickWindow* save = OpenSaveDialog(driver);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(PathText(*save), QDir::homePath()) << "before any save the dialog shows the home folder";
        ASSERT_TRUE(EnterPath(driver, *save, QString::fromStdString((folder / "myproject").string())));
        ASSERT_TRUE(driver.WaitFor([&] { return std::filesystem::exists(file) && !Dirty(driver); }));
        std::string const saved = Bytes(file);
        ASSERT_FALSE(saved.empty());
        ASSERT_TRUE(driver.WaitFor([&] {
            return RowSays(driver, "Saving project", "Saved to " + file.string());
        })) << "the save's row says where the project went";
        driver.Screenshot("save-project-row.png");

        // A change, then the save again: it starts from the project's own name, and asks before replacing.
        ASSERT_NO_FATAL_FAILURE(ImportCube(driver, 2));
        ASSERT_TRUE(Dirty(driver));
        save = OpenSaveDialog(driver);
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return PathText(*save) == QString::fromStdString(file.string()); }))
            << PathText(*save).toStdString();
        driver.Screenshot("save-dialog-starts-from-the-project.png", *save);
        ASSERT_TRUE(ClickText(*save, "Save"));
        QObject* question = driver.FindObject("replaceQuestion");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true));
        QString const text = driver.FindObject("replaceQuestionText")->property("text").toString();
        EXPECT_TRUE(text.contains("\"myproject.builder\" already exists in " + QString::fromStdString(folder.string())))
            << text.toStdString();
        driver.Screenshot("save-replace-question.png");

        // No keeps the old file as it was and goes back to the save dialog, on the name chosen; giving that
        // up leaves the changes unsaved.
        ASSERT_TRUE(driver.Click(driver.Find("replaceQuestionNo", question)));
        ASSERT_TRUE(driver.WaitForProperty(question, "visible", false));
        save = WaitForFileDialog(driver, "Save project");
        ASSERT_NE(save, nullptr) << "No goes back to the save dialog";
        ASSERT_TRUE(driver.WaitFor([&] { return PathText(*save) == QString::fromStdString(file.string()); }))
            << PathText(*save).toStdString();
        driver.Screenshot("save-replace-no-back-to-the-dialog.png", *save);
        EXPECT_EQ(Bytes(file), saved) << "No keeps the old file byte for byte";
        QTest::keyClick(save, Qt::Key_Escape);
        ASSERT_TRUE(driver.WaitFor([&] { return !save->isVisible(); }));
        EXPECT_EQ(Bytes(file), saved);
        EXPECT_TRUE(Dirty(driver));

        // Yes replaces it.
        save = OpenSaveDialog(driver);
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return PathText(*save) == QString::fromStdString(file.string()); }));
        ASSERT_TRUE(ClickText(*save, "Save"));
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true));
        ASSERT_TRUE(driver.Click(driver.Find("replaceQuestionYes", question)));
        ASSERT_TRUE(driver.WaitFor([&] { return !Dirty(driver); }));
        EXPECT_NE(Bytes(file), saved) << "Yes replaces the file";

        // A project opened from another folder: the next project dialog starts there.
        std::filesystem::path const elsewhere = ScratchFolder() + "projects-elsewhere";
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(elsewhere);
        std::filesystem::copy_file(file, elsewhere / "copy.builder");
        QObject* openAction = driver.FindObject("actionOpenProject");
        ASSERT_NE(openAction, nullptr);
        QMetaObject::invokeMethod(openAction, "trigger");
        QQuickWindow* open = WaitForFileDialog(driver, "Open project");
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(EnterPath(driver, *open, QString::fromStdString((elsewhere / "copy.builder").string())));
        ASSERT_TRUE(driver.WaitFor([&] {
            return driver.Window().property("projectFile").toString().toStdString() ==
                   (elsewhere / "copy.builder").string();
        })) << "the copy opens";
        save = OpenSaveDialog(driver);
        ASSERT_NE(save, nullptr);
        EXPECT_TRUE(driver.WaitFor([&] {
            return PathText(*save) == QString::fromStdString((elsewhere / "copy.builder").string());
        })) << PathText(*save).toStdString();
        QTest::keyClick(save, Qt::Key_Escape);
        EXPECT_TRUE(driver.WaitFor([&] { return !save->isVisible(); }));
    });
    EXPECT_EQ(result, 0);
}

// The G-code export and the log's save ask before they replace a file, as a project's save does; each
// says what it then did.
TEST(FileDialogScenario, TheExportAndTheLogsSaveAskBeforeReplacingAFile)
{
    std::filesystem::path const folder = ScratchFolder() + "replace";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::path const gcode = folder / "cube.gcode";
    std::filesystem::path const log = folder / "printer.log";
    Write(gcode, "old G-code\n");
    Write(log, "old log\n");
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, driver.Session().context));
        ASSERT_NO_FATAL_FAILURE(ImportCube(driver, 1));

        // Export G-code: No keeps the old file and goes back to the dialog; Yes replaces it.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("exportButton")));
        QQuickWindow* dialog = WaitForFileDialog(driver, "Export G-code");
        ASSERT_NE(dialog, nullptr);
        QObject* question =
            AskedAndNoKeepsTheFile(driver, *dialog, "Export G-code", "exportReplaceQuestion", gcode);
        ASSERT_NE(question, nullptr);
        dialog = WaitForFileDialog(driver, "Export G-code");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ClickText(*dialog, "Save"));
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true)) << "asked again";
        ASSERT_TRUE(driver.Click(driver.Find("replaceQuestionYes", question)));
        ASSERT_TRUE(driver.WaitFor([&] { return RowSays(driver, "", "Saved to " + gcode.string()); }, 300000))
            << "Yes replaces the file, and its row says so";
        EXPECT_NE(Bytes(gcode), "old G-code\n");

        // A later export dialog shows that folder as a folder again, not the name a No brought back: once
        // the replace was accepted, and once the dialog a No brought back was cancelled.
        auto const folderShownAgain = [&] {
            ASSERT_TRUE(driver.Click(driver.WaitForItem("exportButton")));
            QQuickWindow* later = WaitForFileDialog(driver, "Export G-code");
            ASSERT_NE(later, nullptr);
            QString const parent = QString::fromStdString(folder.parent_path().string());
            ASSERT_TRUE(EnterPath(driver, *later, parent));
            ASSERT_TRUE(driver.WaitFor([&] { return PathText(*later) == parent; }))
                << PathText(*later).toStdString();
            ASSERT_TRUE(EnterPath(driver, *later, QString::fromStdString(folder.string())));
            ASSERT_TRUE(driver.WaitFor([&] { return ShowsText(*later, "cube.gcode"); }))
                << "the folder is listed";
            driver.WaitForFrame();
            EXPECT_EQ(PathText(*later).toStdString(), folder.string());
            QTest::keyClick(later, Qt::Key_Escape);
            EXPECT_TRUE(driver.WaitFor([&] { return !later->isVisible(); }));
        };
        ASSERT_NO_FATAL_FAILURE(folderShownAgain());
        ASSERT_TRUE(driver.Click(driver.WaitForItem("exportButton")));
        dialog = WaitForFileDialog(driver, "Export G-code");
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(AskedAndNoKeepsTheFile(driver, *dialog, "Export G-code", "exportReplaceQuestion", gcode),
                  nullptr);
        dialog = WaitForFileDialog(driver, "Export G-code");
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(driver.WaitFor([&] { return !dialog->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(folderShownAgain());

        // Save log file: the same question; Yes tries, and says why there is nothing to save before a
        // printer was connected.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("logTabButton")));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("saveLogButton")));
        dialog = WaitForFileDialog(driver, "Save log file");
        ASSERT_NE(dialog, nullptr);
        question = AskedAndNoKeepsTheFile(driver, *dialog, "Save log file", "logReplaceQuestion", log);
        ASSERT_NE(question, nullptr);
        dialog = WaitForFileDialog(driver, "Save log file");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ClickText(*dialog, "Save"));
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true)) << "asked again";
        ASSERT_TRUE(driver.Click(driver.Find("replaceQuestionYes", question)));
        QObject* warning = driver.FindObject("warningDialog");
        ASSERT_NE(warning, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(warning, "opened", true)) << "the failed save is told";
        std::string const why = "The log was not saved to " + log.string() +
                                ". There is no log yet: it begins with the first connection to a printer.";
        EXPECT_EQ(driver.Find("warningDetail", warning)->property("text").toString().toStdString(), why);
        driver.Screenshot("save-log-without-a-log.png");
        ASSERT_TRUE(DismissWarning(driver));
        EXPECT_TRUE(driver.WaitFor([&] {
            for (QQuickItem* row : driver.FindAll("operationRow"))
                if (row->isVisible() && row->property("name").toString() == "Saving log file" &&
                    row->property("errorMessage").toString().toStdString() == why)
                    return true;
            return false;
        })) << "and its row says why";
        EXPECT_EQ(Bytes(log), "old log\n") << "the old file is kept";
    });
    EXPECT_EQ(result, 0);
}

TEST(FileDialogScenario, AnImportDialogOpenedTwiceStartsInTheFolderUsedTheFirstTime)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        std::filesystem::path const folder = ScratchFolder() + "parts";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(Cube(), folder / "cube.stl");

        ASSERT_TRUE(driver.Click(driver.WaitForItem("partListAdd")));
        QQuickWindow* dialog = WaitForFileDialog(driver, "Import parts");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(PathText(*dialog), QDir::homePath()) << "the first time the dialog shows the home folder";
        ASSERT_TRUE(EnterPath(driver, *dialog, QString::fromStdString((folder / "cube.stl").string())));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);

        // The second time it starts where the part came from, and lists it.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("partListAdd")));
        dialog = WaitForFileDialog(driver, "Import parts");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return PathText(*dialog) == QString::fromStdString(folder.string()); }))
            << PathText(*dialog).toStdString();
        ASSERT_TRUE(driver.WaitFor([&] { return ShowsText(*dialog, "cube.stl"); })) << "the folder's part is listed";
        driver.Screenshot("import-dialog-opened-twice.png", *dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(driver.WaitFor([&] { return !dialog->isVisible(); }));

        // Projects are another kind: their dialog still starts in the home folder.
        driver.Window().requestActivate();
        ASSERT_TRUE(driver.WaitFor([&] { return QGuiApplication::focusWindow() == &driver.Window(); }));
        driver.WaitForFrame();
        QObject* openAction = driver.FindObject("actionOpenProject");
        ASSERT_NE(openAction, nullptr);
        QMetaObject::invokeMethod(openAction, "trigger");
        QObject* question = driver.FindObject("projectQuestion");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true)) << "the imported part is unsaved";
        ASSERT_TRUE(driver.Click(driver.Find("projectQuestionNo", question)));
        QQuickWindow* open = WaitForFileDialog(driver, "Open project");
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(PathText(*open), QDir::homePath());
        QTest::keyClick(open, Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0);
}

TEST(FileDialogScenario, TheExportDialogStartsInTheFolderUsedBeforeARestart)
{
    std::filesystem::path const folder = ScratchFolder() + "gcode";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::path const output = folder / "cube.gcode";
    std::string const kept = ScratchFolder() + "after-the-export";
    int result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(WaitForTheDefaultProfiles(driver, driver.Session().context));
        ASSERT_NO_FATAL_FAILURE(ImportCube(driver, 1));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("exportButton")));
        QQuickWindow* dialog = WaitForFileDialog(driver, "Export G-code");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(PathText(*dialog), QDir::homePath()) << "the first export starts in the home folder";
        ASSERT_TRUE(EnterPath(driver, *dialog, QString::fromStdString(output.string())));
        ASSERT_TRUE(driver.WaitFor([&] { return std::filesystem::exists(output); }, 300000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver, 300000));
        // The export's row names the file it wrote.
        ASSERT_TRUE(driver.WaitFor([&] {
            for (QQuickItem* row : driver.FindAll("operationRow"))
                if (row->isVisible() && row->property("message").toString() ==
                                            "Saved to " + QString::fromStdString(output.string()))
                    return true;
            return false;
        })) << "the row of the export says where it saved";
        driver.Screenshot("export-row-names-its-file.png");
    });
    ASSERT_EQ(result, 0);
    // What the session left, for the next start.
    KeepUserFolders(kept);

    result = RunProgram(
        [&](ProgramDriver& driver) {
            ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
            ASSERT_TRUE(driver.Click(driver.WaitForItem("exportButton")));
            QQuickWindow* dialog = WaitForFileDialog(driver, "Export G-code");
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(driver.WaitFor([&] {
                return PathText(*dialog) == QString::fromStdString(folder.string());
            })) << PathText(*dialog).toStdString();
            ASSERT_TRUE(driver.WaitFor([&] { return ShowsText(*dialog, "cube.gcode"); }))
                << "the export is listed";
            driver.Screenshot("export-dialog-after-a-restart.png", *dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_TRUE(driver.WaitFor([&] { return !dialog->isVisible(); }));
        },
        {}, [&](std::string const& dataFolder) { RestoreUserFolders(kept, dataFolder); });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
