// The main window over TrevBuilder's context: its properties, commands from QML's command bridge, closing,
// and the file named on the command line.
#include "CoreQtTestSupport.h"
#include "TestDataFolder.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OEM.h"
#include "app/core/OperationDatabase.h"
#include "app/coreqt/ApplicationContextQt.h"
#include "app/coreqt/MainWindow.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/QtListModel.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{

// TREV_TESTDATA_DIR has to be defined by the build as a string literal, because it is turned into
// a std::string before the rest of the path is appended.
std::string Stl(char const* name) { return std::string(TREV_TESTDATA_DIR) + "/stl/" + name; }

std::string DataFolder() { return CoreQtTest::TestDataFolder(); }

// The order of the members matters: they are destroyed in reverse, so the context goes before the
// engine and the application it was given by reference.
struct MainWindowFixture : ::testing::Test
{
    QGuiApplication& app = CoreQtTest::App();
    QQmlEngine engine;
    std::unique_ptr<ApplicationContextQt> contextQt;

    MainWindowFixture()
    {
        // The offscreen platform has no OpenGL: the window draws with Qt Quick's software renderer here.
        qputenv("QT_QUICK_BACKEND", "software");
        // This has to come before the context is made. A preferences file left by an earlier run
        // would otherwise satisfy the check at the end of the closing test.
        std::filesystem::remove_all(DataFolder());
        contextQt = std::make_unique<ApplicationContextQt>(app, engine);
    }
    // Needs contextQt to be set: after a test resets it, as the closing test does, this must not
    // be called.
    ApplicationContext& Context() { return *contextQt->GetTrevBuilderContext(); }
};

TEST_F(MainWindowFixture, ShowsItsListsRunsCommandsAndClosesInOrder)
{
    std::string error;
    auto window = CreateMainWindow(engine, *contextQt, error);
    ASSERT_TRUE(window) << error;
    QQuickWindow* qml = window->GetWindow();
    EXPECT_EQ(qml->property("_applicationContext").value<QObject*>(), contextQt.get());
    EXPECT_EQ(qml->property("_partsDB").value<QObject*>(), &window->GetPartsModel());
    EXPECT_EQ(qml->property("_operationsVM").value<QObject*>(), &window->GetOperationsModel());
    qml->showMaximized();
    EXPECT_TRUE(qml->windowState() & Qt::WindowMaximized);

    // The command travels as JSON text, the form QML uses. The literal is split in two so that the
    // model's path lands inside the file_names array.
    contextQt->_GetCommandManager()->invokeCommand(
        QString::fromStdString(R"({"name":"PartList.Import","parameters":{"file_names":[")" + Stl("cube_ascii.stl") +
                               R"("]}})"));
    // The import doesn't finish inside invokeCommand, so the event loop has to run until the rows
    // turn up in the models.
    EXPECT_TRUE(CoreQtTest::ProcessEventsUntil([&] { return window->GetPartsModel().rowCount() == 1; }));
    EXPECT_TRUE(CoreQtTest::ProcessEventsUntil([&] { return window->GetOperationsModel().rowCount() >= 1; }));

    // The order is the point here: the close is handled while window and context both live, then
    // the window goes, then the context it was built over. The preferences file is looked for only
    // after all three steps.
    qml->close();
    QCoreApplication::processEvents();
    window.reset();
    contextQt.reset();
    EXPECT_TRUE(std::filesystem::exists(DataFolder() + "/" + OEM::_GetUserDataFolderName() + "/preferences.xml"));
}

TEST_F(MainWindowFixture, OpensTheOneFileNamedOnTheCommandLine)
{
    // This path holds the project extension but ends in .stl, so its row shows that the project
    // check wins over the STL one.
    std::string const project = "/x/a." + OEM::_GetFileExtension() + ".stl";
    struct Row
    {
        std::vector<std::string> args;
        std::string operation; ///< the operation queued, empty for none
    };
    std::string const cube = Stl("cube_ascii.stl");
    // An operation is queued only for exactly one file argument. The program name alone, two
    // files, an upper-case .STL and a foreign extension each queue nothing.
    for (Row const& row :
         {Row{{"TrevBuilder"}, ""}, Row{{"TrevBuilder", cube, cube}, ""},
          Row{{"TrevBuilder", "/x/CUBE.STL"}, ""}, Row{{"TrevBuilder", "/x/notes.txt"}, ""},
          Row{{"TrevBuilder", project}, "Importing project"},
          // the extension's text is looked for anywhere in the path, folders included
          Row{{"TrevBuilder", "/x/" + OEM::_GetFileExtension() + "s/cube.stl"}, "Importing project"},
          Row{{"TrevBuilder", cube}, "STL Import"}})
    {
        auto& operations = Context().GetOperationDatabase();
        // Empties the list left by the previous row, so that GetItems()[0] below can only be this
        // row's operation.
        operations.RemoveItems([](IOperation const&) { return true; });
        // The pointers refer to the strings in row.args, which outlive the call. The const_cast is
        // there only to match the argv type of main.
        std::vector<char*> argv;
        for (auto const& a : row.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        OpenCommandLineFile(Context(), static_cast<int>(argv.size()), argv.data());
        if (row.operation.empty())
            EXPECT_TRUE(operations.GetItems().empty()) << row.args.size() << " " << row.args.back();
        else
        {
            ASSERT_FALSE(operations.GetItems().empty()) << row.args.back();
            EXPECT_EQ(operations.GetItems()[0]->GetName(), row.operation);
        }
        // Lets this row's operations finish before the next row removes them. Completion is
        // awaited, not success, since the /x paths are only names for the test. With no operations
        // the loop finds nothing unfinished and the wait ends at once.
        CoreQtTest::ProcessEventsUntil([&] {
            Context().GetUIUpdateManager().ProcessMessages();
            for (auto const& operation : operations.GetItems())
                if (!operation->GetProgressComplete())
                    return false;
            return true;
        });
    }
}

} // namespace

namespace
{

// The type QML registers is made without a context: it offers no page factory and binds no window.
TEST(ApplicationContextQtTest, OneMadeForQmlWithoutAContextOffersNothingAndBindsNoWindow)
{
    // Qt needs an application object before a QQuickWindow can be constructed.
    CoreQtTest::App();
    ApplicationContextQt bare;
    EXPECT_EQ(bare.GetTrevBuilderContext(), nullptr);
    EXPECT_EQ(bare.GetOperationPageFactory(), nullptr);
    EXPECT_EQ(bare.property("operationPageFactory").value<QObject*>(), nullptr);
    QQuickWindow window;
    // There is nothing to expect on the window: the test passes if the call returns without using
    // the null context.
    bare.SetHandlers(&window);
}

} // namespace
