// The program's context built in a scratch data folder, and the main commands run through its command manager.
#include "CoreQtTestSupport.h"

#include "app/core/ApplicationState.h"
#include "app/core/IQuillmarkStub.h"
#include "app/core/ICommandManager.h"
#include "app/core/OEM.h"
#include "app/core/OperationDatabase.h"
#include "app/core/ProjectState.h"
#include "app/coreqt/ApplicationProperties.h"
#include "app/coreqt/MainCommands.h"
#include "app/operations/Autoplacement.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IProperty.h"
#include "app/coreqt/Preferences.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "testsupport/Scratch.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>

namespace
{

std::string Stl(char const* name) { return std::string(TREV_TESTDATA_DIR) + "/stl/" + name; }

// A base class is constructed before the members of the derived class, so inheriting from this one
// makes the Qt application exist before the fixture's QML engine is created.
struct WithApp
{
    WithApp() { CoreQtTest::App(); }
};

// The members are declared in the order of their dependence: the property set lives in the
// engine's root context, and the program's context publishes into the set. Destruction runs the
// other way round, so the context goes first. Some tests reset it themselves to watch what happens
// then.
struct ContextFixture : ::testing::Test, WithApp
{
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set;
    std::string folder;
    std::unique_ptr<ApplicationContext> context;

    ContextFixture()
    {
        set = CreatePropertySet(*engine.rootContext());
        folder = TrevTest::ScratchPath("data");
        // Preferences are written to this folder when a context goes, so a leftover folder would
        // carry the settings of an earlier test into this one.
        std::filesystem::remove_all(folder);
        // Just the data folder is set. The hooks stay empty, which gives a context without scene,
        // online models, printer client or operation pages.
        context = CreateTrevBuilderContext("/opt/trevbuilder", *set, [] {}, {folder});
        RegisterMainCommands(context->GetCommandManager());
    }

    void Invoke(std::string const& text) { context->GetCommandManager().InvokeCommand(text); }

    /// Runs the UI queue until every operation completed and nothing more came for 50 ms (10 s at most):
    /// the worker marks an operation complete just before it posts its completion.
    void RunOperations()
    {
        // Handles the queued messages before it looks at the operations, because a message may
        // complete an operation or add a new one. An empty list counts as complete.
        auto allComplete = [this] {
            context->GetUIUpdateManager().ProcessMessages();
            for (auto const& operation : context->GetOperationDatabase().GetItems())
                if (!operation->GetProgressComplete())
                    return false;
            return true;
        };
        bool settled = false;
        for (int round = 0; round < 200 && !settled; ++round)
        {
            CoreQtTest::ProcessEventsUntil(allComplete);
            // The count is taken before the pause. An operation that ends may start another, as an
            // import is followed by an analysis, and such a latecomer changes the count and asks
            // for another round.
            std::size_t const count = context->GetOperationDatabase().GetItems().size();
            QThread::msleep(50);
            // The order of the two conditions matters: allComplete() first handles what arrived
            // during the pause, and the size read after it includes the operations this added.
            settled = allComplete() && context->GetOperationDatabase().GetItems().size() == count;
        }
        EXPECT_TRUE(settled);
    }

    std::size_t PartCount() { return context->GetPartDatabase().GetAllParts().size(); }
};

TEST_F(ContextFixture, ListsItsServicesAndWritesThePreferencesFileWhenItGoes)
{
    // Without a scene the list holds the logging context, the UI update manager, the command
    // manager and the application state manager, in that order.
    ASSERT_EQ(context->_GetServices().size(), 4u);
    EXPECT_NE(dynamic_cast<IApplicationStateManager*>(context->_GetServices()[3]), nullptr);
    EXPECT_NE(dynamic_cast<IUIUpdateManager*>(context->_GetServices()[1]), nullptr);
    EXPECT_NE(dynamic_cast<ICommandManager*>(context->_GetServices()[2]), nullptr);
    EXPECT_EQ(context->GetApplicationDirectory(), "/opt/trevbuilder");
    // The preferences file is looked for after the context is gone, since its destruction is what
    // has to write it.
    context.reset();
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + OEM::_GetUserDataFolderName() + "/preferences.xml"));
}

TEST_F(ContextFixture, PartsLeaveBeforeTheServicesGo)
{
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"("]}})");
    RunOperations();
    ASSERT_EQ(PartCount(), 1u);
    bool removedWhileStateExists = false;
    auto& parts = context->GetPartDatabase();
    ProjectState& state = context->GetProjectState();
    // The handler runs while the context is being destroyed and uses the project state by
    // reference. Should the state be destroyed before the parts are removed, this call would reach
    // a dead object.
    parts.Event_ItemsRemoved().AddHandler([&](PartDatabase::ItemList const&) {
        removedWhileStateExists = true;
        state.SetProjectState(true); // the project state is still alive here
    });
    context.reset();
    EXPECT_TRUE(removedWhileStateExists);
}

TEST_F(ContextFixture, ImportDeleteAndCreate)
{
    auto& fixing = *context->GetPreferences().GetOperationPreferences().GetFixingPreferences();
    // Repair on import is switched on so that the list of operations below shows the repair step
    // as well.
    fixing.autofix_on_import.Set(true);
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"(", 7, ")" +
           Stl("two_shells.stl") + R"("]}})");
    RunOperations();
    ASSERT_EQ(PartCount(), 2u) << "the entry that is no string is skipped";
    std::vector<std::string> names;
    for (auto const& operation : context->GetOperationDatabase().GetItems())
        names.push_back(operation->GetName());
    // "autoplace_on_import" is on by default: the placement follows the imports.
    EXPECT_EQ(names, (std::vector<std::string>{"STL Import", "STL Import", "Autoplace parts.", "Fixing Part",
                                                 "Analyzing Part", "Fixing Part", "Analyzing Part"}));

    // This copy shares ownership of both parts, so they can still be compared and changed after
    // they have left the database.
    auto const parts = context->GetPartDatabase().GetAllParts();
    Invoke("PartList.DeleteByID");
    EXPECT_EQ(PartCount(), 2u) << "no identifier, nothing deleted";
    // An identifier that is no number must match no part, just as a missing one does.
    Invoke("PartList.DeleteByID?partID=x");
    EXPECT_EQ(PartCount(), 2u);
    Invoke("PartList.DeleteByID?partID=" + std::to_string(parts[1]->GetID()));
    ASSERT_EQ(PartCount(), 1u);
    EXPECT_EQ(context->GetPartDatabase().GetAllParts()[0], parts[0]);

    // The selection is set explicitly on both sides of the check, so the result does not depend on
    // whether an import selects its parts.
    parts[0]->SetIsSelected(false);
    Invoke("PartList.DeleteSelected");
    EXPECT_EQ(PartCount(), 1u);
    parts[0]->SetIsSelected(true);
    Invoke("PartList.DeleteSelected");
    EXPECT_EQ(PartCount(), 0u);

    Invoke(R"({"name":"PartList.Import","file_names":[")" + Stl("cube_ascii.stl") + R"("]})");
    RunOperations();
    EXPECT_EQ(PartCount(), 1u) << "the whole object serves as parameters";
    // The project has to count as changed at this point; otherwise the check after Project.Create
    // could not show that the command clears the flag.
    EXPECT_TRUE(context->GetProjectState().GetProjectState());
    // A deselected part shows that Project.Create empties the platform regardless of the
    // selection, unlike PartList.DeleteSelected above.
    context->GetPartDatabase().GetAllParts()[0]->SetIsSelected(false);
    Invoke("Project.Create");
    EXPECT_EQ(PartCount(), 0u) << "selected or not";
    EXPECT_TRUE(context->GetOperationDatabase().GetItems().empty());
    EXPECT_FALSE(context->GetProjectState().GetProjectState());

    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":"not a list"}})");
    Invoke(R"({"name":"PartList.Import","parameters":{}})");
    EXPECT_EQ(PartCount(), 0u);
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[]}})");
    Invoke("PartList.DeleteAll");
    EXPECT_EQ(PartCount(), 0u);
}

TEST_F(ContextFixture, TheCommandLineImportIsNeverRepaired)
{
    // The preference is switched on to show that this import path ignores it. The list of
    // operations below has no repair, and no placement either, although the import command adds
    // both under the same preferences.
    context->GetPreferences().GetOperationPreferences().GetFixingPreferences()->autofix_on_import.Set(true);
    EXPECT_TRUE(STLImportFromPath(*context, Stl("cube_ascii.stl")));
    RunOperations();
    std::vector<std::string> names;
    for (auto const& operation : context->GetOperationDatabase().GetItems())
        names.push_back(operation->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"STL Import", "Analyzing Part"}));
}

struct ProjectCommands : ContextFixture
{
    // Builds the text of a command with one file name. The name goes into the JSON without
    // escaping, so it must not contain quotation marks or backslashes.
    std::string Json(std::string const& name, std::string const& file)
    {
        return R"({"name":")" + name + R"(","parameters":{"file_name":")" + file + R"("}})";
    }
    // The flag that blocks actions in the interface. It is expected to be set from the command
    // until its operations have ended, whether they succeed or fail.
    bool Busy() { return context->GetApplicationProperties().GetBlockActions().GetValue(); }
};

TEST_F(ProjectCommands, SaveAndOpenGiveBackTheParts)
{
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"(", ")" +
           Stl("two_shells.stl") + R"("]}})");
    RunOperations();
    auto const before = context->GetPartDatabase().GetAllParts();
    ASSERT_EQ(before.size(), 2u);
    // The two parts get different properties, the first a place and a colour, the second a hidden
    // state and a nozzle, so that a value lost or given to the wrong part shows after reopening.
    MMTransformMatrix moved;
    moved.MakeTranslation(MMPoint3d<double>(10.0, 5.0, 0.0));
    before[0]->SetTransformToWorld(moved);
    before[1]->SetIsVisible(false);
    before[1]->UpdatePrintInfo(PartInfo::PrintInfo{1});
    TrevSDK::Common::Color const red(1.0f, 0.0f, 0.0f, 1.0f);
    before[0]->SetColor(red);

    std::string const folder = TrevTest::ScratchPath("projects");
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/two." + OEM::_GetFileExtension();
    EXPECT_TRUE(context->GetProjectState().GetProjectState());
    Invoke(Json("Project.Export", path));
    // The queue was not run since the command, so a successful save must have cleared the flag
    // before InvokeCommand returns.
    EXPECT_FALSE(context->GetProjectState().GetProjectState());
    EXPECT_EQ(context->GetPreferences().GetFolderPreferences().project_save.Get(), folder);

    Invoke("Project.Create");
    // A part on the platform goes when the project opens.
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"("]}})");
    RunOperations();
    ASSERT_EQ(context->GetPartDatabase().GetAllParts().size(), 1u);
    Invoke(Json("Project.Import", path));
    // Checked before the queue runs: the import works in the background, and the interface must
    // already be blocked when the command returns.
    EXPECT_TRUE(Busy());
    RunOperations();
    EXPECT_FALSE(Busy());
    // Opening adds parts, and adding a part marks the project as changed, so the import has to
    // clear the flag after the last part is in.
    EXPECT_FALSE(context->GetProjectState().GetProjectState());
    EXPECT_EQ(context->GetPreferences().GetFolderPreferences().project_open.Get(), folder);
    auto const after = context->GetPartDatabase().GetAllParts();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]->GetName(), "cube_ascii");
    EXPECT_EQ(after[1]->GetName(), "two_shells");
    EXPECT_EQ(after[0]->GetColor().GetRGBA(), red.GetRGBA());
    EXPECT_TRUE(after[0]->GetIsVisible());
    EXPECT_FALSE(after[1]->GetIsVisible());
    EXPECT_EQ(after[1]->GetPrintInfo().nozzleIndex, 1);
    // The test does not switch print preview on itself. It expects it for a part saved with a
    // nozzle, while the part opened without one further below does not have it.
    EXPECT_TRUE(after[1]->IsVisualizationModeEnabled(VisualizationMode::VM_PrintPreview));
    // The test file consists of two shells with 24 triangles in total, so a lost shell would show
    // in both numbers.
    EXPECT_EQ(after[1]->GetNumberOfTriangles(), 24u);
    ASSERT_TRUE(after[1]->GetPartInfo().quality.has_value());
    EXPECT_EQ(after[1]->GetPartInfo().quality->shells, 2u);
    auto const box = after[0]->GetBoundingBox();
    // Project.Create took this part off the platform, but `before` still shares its ownership, and
    // so its box can be compared with that of the reopened part.
    auto const boxBefore = before[0]->GetBoundingBox();
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(box[i], boxBefore[i], 1e-6) << "placement in millimetres, corner " << i;

    // The progress of two instances.
    auto const& import = context->GetOperationDatabase().GetItems().back();
    EXPECT_EQ(import->GetName(), "Importing project");
    EXPECT_EQ(import->GetProgressMessage(), "Project successfully imported.");
    EXPECT_FLOAT_EQ(import->GetProgressValue(), 1.0f);
}

// Opening a project of two parts: the file is read, then each part takes its share of the rest, a tenth of
// it before the part is made and the remainder after.
TEST_F(ProjectCommands, OpeningReportsItsProgressPartByPart)
{
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"(", ")" +
           Stl("two_shells.stl") + R"("]}})");
    RunOperations();
    std::string const folder = TrevTest::ScratchPath("progress");
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/two." + OEM::_GetFileExtension();
    Invoke(Json("Project.Export", path));
    RunOperations();

    std::vector<std::string> updates;
    // The handler is attached before the import starts. It reaches the operation at the moment it
    // is added to the list, early enough to record the very first progress report at 0.
    auto const added = context->GetOperationDatabase().Event_ItemsAdded().AddHandler(
        [&updates](ObservableCollection<IOperation>::ItemList const& items) {
            for (IOperation& operation : items)
                if (operation.GetName() == "Importing project")
                    operation.AddProgressHandler([&updates](OperationID, OperationProgressUpdate const& u) {
                        // An update may change just the message or the state; those without a new
                        // value are left out of the record.
                        if (!u.HasProgressValueChanged())
                            return;
                        char value[16];
                        // Three decimals are enough to tell the steps apart and hide the rounding
                        // of the float values, so the lines can be compared as text.
                        std::snprintf(value, sizeof value, "%.3f", u.GetProgressValue());
                        updates.push_back(u.GetProgressMessage() + "@" + value +
                                          (u.IsProgressComplete() ? " complete" : ""));
                    });
        });
    Invoke(Json("Project.Import", path));
    RunOperations();
    // The fixture's context outlives this function, while the handler refers to the local
    // `updates`.
    context->GetOperationDatabase().Event_ItemsAdded().RemoveHandler(added);
    // Reading the file ends at 0.1, and the remaining 0.9 gives each of the two parts 0.45. Part 1
    // starts at 0.1 + 0.045 = 0.145 and ends at 0.55; part 2 starts at 0.55 + 0.045 = 0.595 and
    // ends at 1. The last two lines repeat the value 1, once with the final message and once with
    // the completion.
    EXPECT_EQ(updates, (std::vector<std::string>{"Loading file.@0.000", "Initializing parts.@0.100",
                                                 "Loading part 1/2@0.145", "@0.550", "Loading part 2/2@0.595",
                                                 "@1.000", "Project successfully imported.@1.000",
                                                 "@1.000 complete"}));
}

// A part instance that other software wrote without colour, visibility or nozzle opens grey and half
// transparent, visible, on the first nozzle and without print preview.
TEST_F(ProjectCommands, APartWithoutItsViewPropertiesOpensWithTheDefaults)
{
    std::string const folder = TrevTest::ScratchPath("plain");
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/plain." + OEM::_GetFileExtension();
    // The scratch folder is not emptied beforehand, so a copy from an earlier run may be there and
    // is overwritten.
    std::filesystem::copy_file(std::string(TREV_TESTDATA_DIR) + "/qrx/box-plain.TrevQRX", path,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(TrevTest::ReadBytes(path).find("part_color_rgba"), std::string::npos);

    Invoke(Json("Project.Import", path));
    RunOperations();
    auto const parts = context->GetPartDatabase().GetAllParts();
    ASSERT_EQ(parts.size(), 1u) << context->GetOperationDatabase().GetItems().back()->GetErrorMessage();
    EXPECT_EQ(parts[0]->GetColor().GetRGBA(), TrevSDK::Common::Color(0.6f, 0.6f, 0.6f, 0.75f).GetRGBA());
    EXPECT_TRUE(parts[0]->GetIsVisible());
    EXPECT_EQ(parts[0]->GetPrintInfo().nozzleIndex, 0);
    EXPECT_FALSE(parts[0]->IsVisualizationModeEnabled(VisualizationMode::VM_PrintPreview));
}

TEST_F(ProjectCommands, AFailedOpenLeavesThePlatformAsItWas)
{
    // One imported part gives the failed opens something to leave alone, and it marks the project
    // as changed.
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"("]}})");
    RunOperations();
    auto const before = context->GetPartDatabase().GetAllParts();
    std::string const folder = TrevTest::ScratchPath("bad");
    std::filesystem::create_directories(folder);
    std::string const damaged = folder + "/damaged." + OEM::_GetFileExtension();
    TrevTest::WriteBytes(damaged, "PK this is no project");
    // Four ways to fail: a file with the right extension and unusable contents, a path with the
    // extension of another format, a bare name without folder or extension, and a file that does
    // not exist.
    for (std::string const& path : {damaged, folder + "/cube.stl", std::string("x"), folder + "/missing.BUILDER"})
    {
        Invoke(Json("Project.Import", path));
        RunOperations();
        EXPECT_FALSE(Busy()) << path;
        // This compares pointers, so the platform must still hold the very same part; a removed
        // and reloaded copy would not pass.
        EXPECT_EQ(context->GetPartDatabase().GetAllParts(), before) << path;
        EXPECT_TRUE(context->GetProjectState().GetProjectState()) << "the unsaved changes stay unsaved";
        // Searching backwards from position 0 can match just at the start, so a result of 0 means
        // that the message begins with this text. For the path "x" that is "An error occurred. The
        // project was not imported. x: ". The reason after it is left open here, as it differs
        // from case to case.
        EXPECT_EQ(context->GetOperationDatabase().GetItems().back()->GetErrorMessage().rfind(
                      "An error occurred. The project was not imported. " +
                          std::filesystem::path(path).filename().string() + ": ",
                      0),
                  0u)
            << context->GetOperationDatabase().GetItems().back()->GetErrorMessage();
    }
    // A readable file that is no archive is damaged, not unreadable.
    Invoke(Json("Project.Import", damaged));
    RunOperations();
    EXPECT_EQ(context->GetOperationDatabase().GetItems().back()->GetErrorMessage(),
              "An error occurred. The project was not imported. damaged." + OEM::_GetFileExtension() +
                  ": The file is damaged or is no project: it cannot be read as a zip archive.");
    // A file the reader refuses tells the user why.
    std::string const foreign = folder + "/foreign." + OEM::_GetFileExtension();
    // This file is well-formed XML, so the refusal must name its root element and not call it a
    // broken archive.
    TrevTest::WriteBytes(foreign, "<?xml version=\"1.0\"?><svg:svg xmlns:svg=\"urn:x\"><Objects/></svg:svg>");
    Invoke(Json("Project.Import", foreign));
    RunOperations();
    EXPECT_EQ(context->GetPartDatabase().GetAllParts(), before);
    EXPECT_EQ(
        context->GetOperationDatabase().GetItems().back()->GetErrorMessage(),
        "An error occurred. The project was not imported. foreign." + OEM::_GetFileExtension() +
            ": The file's root element \"svg:svg\" is not that of a project file.");
    // A file name that is no string starts no import, so the interface must not be blocked even
    // though the queue is not run again.
    Invoke(R"({"name":"Project.Import","parameters":{"file_name":7}})");
    EXPECT_FALSE(Busy());
}

TEST_F(ProjectCommands, AFailedSaveKeepsTheChangesUnsaved)
{
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"("]}})");
    RunOperations();
    // Neither the folder "missing" nor its parent is created here, so the file cannot be written
    // and the flag has to stay set.
    Invoke(Json("Project.Export", TrevTest::ScratchPath("none") + "/missing/p.builder"));
    EXPECT_TRUE(context->GetProjectState().GetProjectState());
    Invoke(R"({"name":"Project.Export","parameters":{"file_name":false}})");
    EXPECT_TRUE(context->GetProjectState().GetProjectState());
}

// Each save leaves a row: where the project went, or why it did not.
TEST_F(ProjectCommands, EachSaveSaysWhereItWroteOrWhyItCouldNot)
{
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"("]}})");
    RunOperations();
    // The warning of the placement without a printer was seen and closed.
    auto& notification = *dynamic_cast<IPropertyMap*>(
        dynamic_cast<IPropertiesQuery&>(*set)._GetProperty("m_notification_service"));
    CoreQtTest::Node<IPropertyBool>(notification, "m_notification_show").SetValue(false);
    std::string const folder = TrevTest::ScratchPath("rows");
    std::filesystem::create_directories(folder);
    // Of `message` and `error` one is filled and the other empty. The loop tells a failed save by
    // its non-empty `error`.
    struct Row
    {
        char const* name;
        std::string path;
        std::string message; ///< of a save that wrote
        std::string error;   ///< of one that did not
    };
    std::string const written = folder + "/one." + OEM::_GetFileExtension();
    std::string const missing = folder + "/missing/one." + OEM::_GetFileExtension();
    // The failing save has to stay last: the checks after the loop read the notification service,
    // which is to show the warning of that save, and they take its text from rows[1].
    Row const rows[] = {
        {"written", written, "Saved to " + written, ""},
        {"into a folder that does not exist", missing, "",
         "The project was not saved to " + missing + ". The folder " + folder + "/missing does not exist."},
    };
    for (Row const& row : rows)
    {
        Invoke(Json("Project.Export", row.path));
        RunOperations();
        // Looked up again for each row, since every save appends its own operation to the list.
        auto const& saved = context->GetOperationDatabase().GetItems().back();
        EXPECT_EQ(saved->GetName(), "Saving project") << row.name;
        EXPECT_TRUE(saved->GetProgressComplete()) << row.name;
        EXPECT_EQ(saved->GetProgressMessage(), row.message) << row.name;
        EXPECT_EQ(saved->GetErrorMessage(), row.error) << row.name;
        // A save that wrote gives the folder and not the file as its output path; a failed one
        // gives nothing.
        EXPECT_EQ(saved->GetOutputFilePath(), row.error.empty() ? folder : "") << row.name;
    }
    // The user is warned of the save that failed, with its reason.
    EXPECT_EQ(CoreQtTest::Node<IPropertyInteger>(notification, "m_notification_code").GetValue(),
              static_cast<int>(EWarningCode::OutputFileNotCreated));
    EXPECT_EQ(CoreQtTest::Node<IPropertyString>(notification, "m_notification_detail").GetValue(),
              rows[1].error);
}

TEST_F(ProjectCommands, ImportedPartsAreAutoplacedOnTheSelectedPrintersPlatform)
{
    context->GetPreferences().GetOperationPreferences().GetAutoplacementPreferences()->autoplace_on_import.Set(true);
    std::string const list = R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") +
                             R"(", ")" + Stl("two_shells.stl") + R"(", ")" + Stl("cube_ascii.stl") + R"("]}})";
    // No printer selected: nothing moves and the user is warned.
    Invoke(list);
    EXPECT_TRUE(Busy());
    RunOperations();
    EXPECT_FALSE(Busy());
    // The lower x limit of the imported parts is exactly 0 as long as nothing moves them, so the
    // comparison needs no tolerance.
    for (auto const& part : context->GetPartDatabase().GetAllParts())
        EXPECT_EQ(part->GetBoundingBox()[0], 0.0);
    // Entries 0 to 2 are the three imports, which puts the placement at index 3. Its failure must
    // not leave the interface blocked.
    EXPECT_EQ(context->GetOperationDatabase().GetItems()[3]->GetErrorMessage(), "No printer is selected.");
    auto& notification = *dynamic_cast<IPropertyMap*>(
        dynamic_cast<IPropertiesQuery&>(*set)._GetProperty("m_notification_service"));
    EXPECT_EQ(CoreQtTest::Node<IPropertyInteger>(notification, "m_notification_code").GetValue(),
              static_cast<int>(EWarningCode::PartsOutsidePlatform));
    EXPECT_TRUE(CoreQtTest::Node<IPropertyBool>(notification, "m_notification_show").GetValue());

    // Clears the parts and the operations, so that the second run starts with an empty platform.
    Invoke("Project.Create");
    // The limits come in pairs for each axis: x from 0 to 200, y from 0 to 200, z from 0 to 180. A
    // part's bounding box below is laid out differently, with the three minima at 0 to 2 and the
    // three maxima at 3 to 5.
    context->GetSelectedPlatform() = PlatformInfo{{0, 200, 0, 200, 0, 180}};
    Invoke(list);
    RunOperations();
    EXPECT_FALSE(Busy());
    auto const parts = context->GetPartDatabase().GetAllParts();
    ASSERT_EQ(parts.size(), 3u);
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        auto const a = parts[i]->GetBoundingBox();
        // The placement keeps 15 mm from the edges, which leaves 15 to 200 - 15 = 185 in x and y.
        // The small tolerance allows for rounding.
        EXPECT_GE(a[0], 15.0 - 1e-6);
        EXPECT_GE(a[1], 15.0 - 1e-6);
        EXPECT_LE(a[3], 185.0 + 1e-6);
        EXPECT_LE(a[4], 185.0 + 1e-6);
        // Starting at i + 1 compares each pair once; three parts give three pairs.
        for (std::size_t j = i + 1; j < parts.size(); ++j)
        {
            auto const b = parts[j]->GetBoundingBox();
            // Two boxes are apart when one ends before the other begins in x or in y. Boxes that
            // touch count as apart, and the height plays no role, as parts must not stand above
            // one another.
            bool const apart = a[3] <= b[0] || b[3] <= a[0] || a[4] <= b[1] || b[4] <= a[1];
            EXPECT_TRUE(apart) << i << " and " << j << " overlap";
        }
    }
}

TEST_F(ProjectCommands, DeletedPartsAreFreedWhileTheOperationsOfTheirImportAndPlacementStayListed)
{
    context->GetPreferences().GetOperationPreferences().GetAutoplacementPreferences()->autoplace_on_import.Set(true);
    context->GetSelectedPlatform() = PlatformInfo{{0, 200, 0, 200, 0, 180}};
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"(", ")" +
           Stl("two_shells.stl") + R"("]}})");
    RunOperations();
    // Weak pointers watch the parts without keeping them alive, so a part that remains after the
    // deletion is held by something else.
    std::vector<std::weak_ptr<Part>> watched;
    for (auto const& part : context->GetPartDatabase().GetAllParts())
        watched.emplace_back(part);
    ASSERT_EQ(watched.size(), 2u);
    std::size_t const listed = context->GetOperationDatabase().GetItems().size();
    EXPECT_GE(listed, 5u) << "two imports, their analyses and the placement";
    Invoke("PartList.DeleteAll");
    // Messages still waiting in the queue could hold parts too, so they are handled before the
    // pointers are checked.
    RunOperations();
    for (auto const& part : watched)
        EXPECT_TRUE(part.expired()) << "an ended operation still holds a deleted part";
    // The operations have to be listed still; had the deletion emptied the list, the freed parts
    // would prove nothing about them.
    EXPECT_EQ(context->GetOperationDatabase().GetItems().size(), listed);
}

/// A profile editor's client that records what it is asked.
class RecordingEditor final : public Printer::IQuillmarkStub
{
public:
    // The journal is shared with the printer hook and the context, which puts the stops of both
    // children into one sequence.
    explicit RecordingEditor(std::shared_ptr<std::vector<std::string>> journal) : _journal(std::move(journal)) {}
    void ShowEditor(std::string const& printer) override { shown.push_back(printer); }
    void Stop() override { _journal->push_back("editor stopped"); }
    void SendSelectedPrinter(std::string const&) override {}
    std::vector<std::string> shown;

private:
    std::shared_ptr<std::vector<std::string>> _journal;
};

/// Settings of a context on a fresh data folder whose build processor and profile editor write their stops
/// into `journal`; `editor`, when given, receives the editor made.
TrevBuilderContextSettings JournalledChildren(std::shared_ptr<std::vector<std::string>> const& journal,
                                              RecordingEditor** editor)
{
    std::string const folder = TrevTest::ScratchPath("data");
    std::filesystem::remove_all(folder);
    TrevBuilderContextSettings settings;
    settings.userDataFolder = folder;
    settings.stopJournal = journal;
    // The hook keeps a copy of the `editor` pointer, so the variable it points to must exist until
    // the context has been built.
    settings.createPrinterClient = [journal, editor](ApplicationContext&, ApplicationContext::Members& m,
                                                     IPropertySet&) {
        auto made = std::make_shared<RecordingEditor>(journal);
        if (editor != nullptr)
            *editor = made.get();
        // The editor has to be stored before this hook returns, because the context's stop
        // function takes its weak pointer from this member soon afterwards. The member also keeps
        // the object alive for the raw pointer given to the test.
        m.profileEditor = made;
        // This function becomes the stop of the build processor.
        return std::function<void()>([journal] { journal->push_back("build processor stopped"); });
    };
    return settings;
}

TEST(ChildProcessesTest, ClosingStopsTheBuildProcessorThenTheProfileEditor)
{
    CoreQtTest::App();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    auto journal = std::make_shared<std::vector<std::string>>();
    RecordingEditor* editor = nullptr;
    TrevBuilderContextSettings const settings = JournalledChildren(journal, &editor);
    auto context = CreateTrevBuilderContext("/opt/trevbuilder", *set, [] {}, settings);
    RegisterMainCommands(context->GetCommandManager());
    context->GetPreferences().GetPrinterPreferences().selected_printer.Set("Model B");
    context->GetCommandManager().InvokeCommand("Printing.EditProfiles");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->shown, std::vector<std::string>{"Model B"});
    context->OnApplicationClosed();
    // Each child writes its own line when it is stopped, and the context adds a line after each
    // stop. The alternation shows that the first stop had returned before the second began.
    EXPECT_EQ(*journal, (std::vector<std::string>{"build processor stopped", "build processor", "editor stopped",
                                                  "profile editor"}));
}

TEST(ChildProcessesTest, TheContextStopsTheChildrenOnceAndFirstWhetherOrNotTheLastWindowClosed)
{
    CoreQtTest::App();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    std::vector<std::string> const inOrder{"build processor stopped", "build processor", "editor stopped",
                                           "profile editor"};
    // Without a close, the context's destruction has to stop the children; after a close, it must
    // not stop them again. Both cases expect the same journal, and a second stop would add lines
    // to it.
    for (bool const closed : {false, true})
    {
        auto journal = std::make_shared<std::vector<std::string>>();
        TrevBuilderContextSettings const settings = JournalledChildren(journal, nullptr);
        auto context = CreateTrevBuilderContext("/opt/trevbuilder", *set, [] {}, settings);
        // A part that leaves as the context goes: its removal comes after the children's stop.
        auto part = std::make_shared<Part>("cube");
        // The part is there so that the context has something to remove while it goes, which makes
        // the removal visible in the journal.
        context->GetPartDatabase().AddPart(part);
        context->GetPartDatabase().Event_ItemsRemoving().AddHandler(
            [journal](auto const&) { journal->push_back("parts leave"); });
        if (closed)
            context->OnApplicationClosed();
        context.reset();
        std::vector<std::string> expected = inOrder;
        expected.push_back("parts leave");
        EXPECT_EQ(*journal, expected) << (closed ? "after the last window closed" : "without a close");
    }
}

TEST(ChildProcessesTest, EditProfilesWithoutABuildProcessorOnlyWarns)
{
    CoreQtTest::App();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    std::string const folder = TrevTest::ScratchPath("data");
    std::filesystem::remove_all(folder);
    TrevBuilderContextSettings settings;
    settings.userDataFolder = folder;
    auto context = CreateTrevBuilderContext("/opt/trevbuilder", *set, [] {}, settings);
    RegisterMainCommands(context->GetCommandManager());
    // No printer hook is set, so there is no profile editor and no function to stop a build
    // processor. Both the command and the close have to cope with that.
    EXPECT_NO_THROW(context->GetCommandManager().InvokeCommand("Printing.EditProfiles"));
    EXPECT_NO_THROW(context->OnApplicationClosed());
}

TEST(ContextOrderTest, TheSceneComesBeforeTheNetworkAndTheStateManagerAfterThePrinterClient)
{
    CoreQtTest::App();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    std::string const folder = TrevTest::ScratchPath("data");
    std::filesystem::remove_all(folder);
    auto journal = std::make_shared<std::vector<std::string>>();
    TrevBuilderContextSettings settings;
    settings.userDataFolder = folder;
    // Each hook looks at one member to tell where in the build it runs, and writes a different
    // text when it comes at the wrong time. The hook makes no scene, so the list of services does
    // not grow.
    settings.createScene = [journal](ApplicationContext::Members& m, IPropertySet&) {
        journal->push_back(m.networkService ? "scene after the network" : "scene");
    };
    settings.createOnlineModels = [journal](ApplicationContext::Members& m, IPropertySet&) {
        journal->push_back(m.newVersionService ? "online models" : "online models before the new-version service");
    };
    settings.createPrinterClient = [journal](ApplicationContext&, ApplicationContext::Members& m, IPropertySet&) {
        journal->push_back(m.applicationStateManager ? "printer after the state manager" : "printer");
        // An empty function is a valid answer and means that there is nothing to stop; the context
        // tests it before calling.
        return std::function<void()>();
    };
    auto context = CreateTrevBuilderContext("/opt/trevbuilder", *set, [] {}, settings);
    EXPECT_EQ(*journal, (std::vector<std::string>{"scene", "online models", "printer"}));
    EXPECT_NE(context->_GetMembers().applicationStateManager, nullptr);
    EXPECT_EQ(context->_GetServices().size(), 4u); // no scene was made
}

TEST(ParseIntTest, ReadsLikeAStream)
{
    struct Row
    {
        char const* text;
        int value;
    };
    // Leading blanks and a sign are accepted and reading ends at the first character that is no
    // digit, so "  -12abc" gives -12. Text without a number gives 0, and a number beyond the range
    // of int gives the nearest limit. The last two rows are the limits themselves, which must be
    // read exactly.
    for (Row const& row : {Row{"7", 7}, Row{"  -12abc", -12}, Row{"+3", 3}, Row{"x", 0}, Row{"", 0}, Row{"-", 0},
                           Row{"99999999999", INT_MAX}, Row{"-99999999999", INT_MIN}, Row{"2147483647", INT_MAX},
                           Row{"-2147483648", INT_MIN}})
        EXPECT_EQ(ParseInt(row.text), row.value) << row.text;
}

TEST(ContainingFolderTest, ParentPathOrNothing)
{
    EXPECT_EQ(_GetContainingFolder("/home/u/box.qrx"), "/home/u");
    // A name without a folder gives an empty text and not ".", so callers can tell that there is
    // no folder.
    EXPECT_EQ(_GetContainingFolder("box.qrx"), "");
    EXPECT_EQ(_GetContainingFolder(""), "");
}

} // namespace
