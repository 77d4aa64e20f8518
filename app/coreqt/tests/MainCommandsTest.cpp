// The program's context built in a scratch data folder, and the main commands run through its command manager.
#include "CoreQtTestSupport.h"

#include "app/core/ICommandManager.h"
#include "app/core/OEM.h"
#include "app/core/OperationDatabase.h"
#include "app/core/ProjectState.h"
#include "app/coreqt/MainCommands.h"
#include "app/coreqt/Preferences.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "testsupport/Scratch.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace
{

std::string Stl(char const* name) { return std::string(TREV_TESTDATA_DIR) + "/stl/" + name; }

struct WithApp
{
    WithApp() { CoreQtTest::App(); }
};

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
        std::filesystem::remove_all(folder);
        context = CreateTrevBuilderContext("/opt/trevbuilder", *set, [] {}, {folder});
        RegisterMainCommands(context->GetCommandManager());
    }

    void Invoke(std::string const& text) { context->GetCommandManager().InvokeCommand(text); }

    /// Runs the UI queue until every operation completed and nothing more came for 50 ms (10 s at most):
    /// the worker marks an operation complete just before it posts its completion.
    void RunOperations()
    {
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
            std::size_t const count = context->GetOperationDatabase().GetItems().size();
            QThread::msleep(50);
            settled = allComplete() && context->GetOperationDatabase().GetItems().size() == count;
        }
        EXPECT_TRUE(settled);
    }

    std::size_t PartCount() { return context->GetPartDatabase().GetAllParts().size(); }
};

TEST_F(ContextFixture, ListsItsServicesAndWritesThePreferencesFileWhenItGoes)
{
    ASSERT_EQ(context->_GetServices().size(), 3u);
    EXPECT_NE(dynamic_cast<IUIUpdateManager*>(context->_GetServices()[1]), nullptr);
    EXPECT_NE(dynamic_cast<ICommandManager*>(context->_GetServices()[2]), nullptr);
    EXPECT_EQ(context->GetApplicationDirectory(), "/opt/trevbuilder");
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
    fixing.autofix_on_import.Set(true);
    Invoke(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") + R"(", 7, ")" +
           Stl("two_shells.stl") + R"("]}})");
    RunOperations();
    ASSERT_EQ(PartCount(), 2u) << "the entry that is no string is skipped";
    std::vector<std::string> names;
    for (auto const& operation : context->GetOperationDatabase().GetItems())
        names.push_back(operation->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"STL Import", "STL Import", "Fixing Part", "Analyzing Part",
                                                 "Fixing Part", "Analyzing Part"}));

    auto const parts = context->GetPartDatabase().GetAllParts();
    Invoke("PartList.DeleteByID");
    EXPECT_EQ(PartCount(), 2u) << "no identifier, nothing deleted";
    Invoke("PartList.DeleteByID?partID=x");
    EXPECT_EQ(PartCount(), 2u);
    Invoke("PartList.DeleteByID?partID=" + std::to_string(parts[1]->GetID()));
    ASSERT_EQ(PartCount(), 1u);
    EXPECT_EQ(context->GetPartDatabase().GetAllParts()[0], parts[0]);

    parts[0]->SetIsSelected(false);
    Invoke("PartList.DeleteSelected");
    EXPECT_EQ(PartCount(), 1u);
    parts[0]->SetIsSelected(true);
    Invoke("PartList.DeleteSelected");
    EXPECT_EQ(PartCount(), 0u);

    Invoke(R"({"name":"PartList.Import","file_names":[")" + Stl("cube_ascii.stl") + R"("]})");
    RunOperations();
    EXPECT_EQ(PartCount(), 1u) << "the whole object serves as parameters";
    EXPECT_TRUE(context->GetProjectState().GetProjectState());
    Invoke("Project.Create");
    EXPECT_EQ(PartCount(), 0u);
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
    context->GetPreferences().GetOperationPreferences().GetFixingPreferences()->autofix_on_import.Set(true);
    EXPECT_TRUE(STLImportFromPath(*context, Stl("cube_ascii.stl")));
    RunOperations();
    std::vector<std::string> names;
    for (auto const& operation : context->GetOperationDatabase().GetItems())
        names.push_back(operation->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"STL Import", "Analyzing Part"}));
}

TEST(ParseIntTest, ReadsLikeAStream)
{
    struct Row
    {
        char const* text;
        int value;
    };
    for (Row const& row : {Row{"7", 7}, Row{"  -12abc", -12}, Row{"+3", 3}, Row{"x", 0}, Row{"", 0}, Row{"-", 0},
                           Row{"99999999999", INT_MAX}, Row{"-99999999999", INT_MIN}, Row{"2147483647", INT_MAX},
                           Row{"-2147483648", INT_MIN}})
        EXPECT_EQ(ParseInt(row.text), row.value) << row.text;
}

TEST(ContainingFolderTest, ParentPathOrNothing)
{
    EXPECT_EQ(_GetContainingFolder("/home/u/box.qrx"), "/home/u");
    EXPECT_EQ(_GetContainingFolder("box.qrx"), "");
    EXPECT_EQ(_GetContainingFolder(""), "");
}

} // namespace
