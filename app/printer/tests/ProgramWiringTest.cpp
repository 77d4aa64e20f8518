// The program's context with the printer library's hook: the real build processor, the view models in the
// root property set, the print preview on the build parameters and the profile editor's client (a python3
// stand-in editor), which follows the printer selection and stops with the window.
#include "JobTestSupport.h"
#include "HoldingScene.h"
#include "PrinterTestSupport.h"
#include "PropertyPath.h"

#include "app/core/ApplicationState.h"
#include "app/core/CameraInfo.h"
#include "app/core/ICommandManager.h"
#include "app/core/IQuillmarkStub.h"
#include "app/core/IScene3D.h"
#include "app/core/ISceneItem.h"
#include "app/core/OEM.h"
#include "app/core/OperationDatabase.h"
#include "app/coreqt/MainCommands.h"
#include "app/coreqt/Preferences.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/ILoggingContext.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/operations/Autoplacement.h"
#include "app/operations/OperationStlImport.h"
#include "app/printer/BuildParameterModel.h"
#include "app/printer/BuildParameterViewModel.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/DuzedIzirovoraViewModel.h"
#include "app/printer/PrinterClientServices.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/scene/OperationParsePrintPreview.h"
#include "app/scene/PrintPreviewViewModel.h"
#include "app/scene/Scene3D.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxfileio/FileIO.h"

#include <QQmlEngine>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;

using NullScene = PrinterTest::HoldingScene;

// A file that does not exist yet gives no lines, so callers can poll the record before the editor
// has written to it.
std::vector<std::string> Lines(std::filesystem::path const& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The program's folder: the real build processor and a stand-in profile editor that records what it
/// hears in `record`.
std::filesystem::path ProgramFolder(std::filesystem::path const& folder, std::filesystem::path const& record)
{
    std::filesystem::path const program = folder / "program";
    std::filesystem::create_directories(program);
    // Fails with an exception when the link already exists, so this is called once for each
    // scratch folder.
    std::filesystem::create_symlink(std::filesystem::path(FABRIVO_PROGRAM_DIR) / "Fabrivo", program / "Fabrivo");
    // Streaming a path writes it in double quotes, which also keeps a path with spaces together as
    // one shell word. `exec` replaces the shell with Python, so the process the program started is
    // the editor itself and not a shell waiting for it. The program's own arguments follow the
    // record and the profile path through "$@".
    std::ofstream(program / "Quillmark") << "#!/bin/sh\nexec " << PrinterTest::Python3() << " "
                                         << (std::filesystem::path(PRINTER_TEST_SCRIPTS) / "quillmark_standin.py")
                                         << " " << record << " /saved.bpprof \"$@\"\n";
    // A file made by a stream has no execute permission, and without it the program could not
    // start the script.
    std::filesystem::permissions(program / "Quillmark", std::filesystem::perms::owner_all);
    return program;
}

TEST(ProgramWiringTest, TheEditorFollowsTheSelectionAndBothChildrenStopWithTheWindow)
{
    PrinterTest::App();
    std::filesystem::path const folder = PrinterTest::ScratchFolder();
    std::filesystem::path const record = folder / "editor-record";
    std::filesystem::path const program = ProgramFolder(folder, record);
    ::setenv("XDG_DATA_HOME", (folder / "share").c_str(), 1);

    // The engine comes before the property set made on its root context, and the program's context
    // comes last. Destruction runs the other way round, so nothing outlives what it was built on.
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    TrevBuilderContextSettings settings;
    settings.userDataFolder = (folder / "data").string();
    settings.createScene = [](ApplicationContext::Members& m, IPropertySet&) { m.scene = std::make_shared<NullScene>(); };
    settings.createPrinterClient = Printer::CreatePrinterClient;
    auto context = CreateTrevBuilderContext(program.string(), *set, [] {}, settings);
    RegisterMainCommands(context->GetCommandManager());
    // Work posted to the UI thread runs only while this loop processes messages, so a plain sleep
    // would wait in vain. It gives up after 20 s, and `done` is asked once more at the end, so the
    // result tells whether the state was reached and not how the loop ended.
    auto const drainUntil = [&](std::function<bool()> const& done) {
        for (auto const until = std::chrono::steady_clock::now() + 20s;
             !done() && std::chrono::steady_clock::now() < until;)
        {
            context->GetUIUpdateManager().ProcessMessages();
            std::this_thread::sleep_for(10ms);
        }
        return done();
    };

    // The Qt layer looks its services up in this list: the logging context, the UI update manager, the
    // command manager, the scene and the application-state manager, in that order.
    std::vector<IService*> const& services = context->_GetServices();
    // Has to be an ASSERT: the checks below index up to 4, and a shorter list would be read past
    // its end.
    ASSERT_EQ(services.size(), 5u);
    EXPECT_NE(dynamic_cast<ILoggingContext*>(services[0]), nullptr);
    EXPECT_NE(dynamic_cast<IUIUpdateManager*>(services[1]), nullptr);
    EXPECT_NE(dynamic_cast<ICommandManager*>(services[2]), nullptr);
    EXPECT_NE(dynamic_cast<IScene3D*>(services[3]), nullptr);
    EXPECT_NE(dynamic_cast<IApplicationStateManager*>(services[4]), nullptr);

    ASSERT_NE(context->_GetMembers().printerViewModel, nullptr);
    for (char const* name : {"m_printer_control", "m_buildparameter_viewmodel", "m_printer_state"})
        EXPECT_NE(PrinterTest::FindProperty(*set, {name}), nullptr) << name;
    Printer::PrinterSelectionModel& selection = context->GetPrinterClient().GetPrinterSelectionModel();
    selection.AddPrinter("Bench A", 1, false, 200, 200, 200, Printer::PrinterSelectionModel::EFirmware::EFirmwareMarlin,
                         115200, true);
    // The new printer is awaited in the list before anything selects it by name.
    ASSERT_TRUE(drainUntil([&] { return selection.GetPrinterList().count("Bench A") == 1; }));

    context->GetPreferences().GetPrinterPreferences().selected_printer.Set(selection.GetSelectedPrinter());
    context->GetCommandManager().InvokeCommand("Printing.EditProfiles");
    ASSERT_TRUE(drainUntil([&] { return !Lines(record).empty(); }));
    selection.SelectPrinter("Bench A");
    ASSERT_TRUE(drainUntil([&] { return Lines(record).size() >= 2; }));
    // One copy serves both checks, so they look at the same state of a file the editor may still
    // be writing.
    std::vector<std::string> const heard = Lines(record);
    EXPECT_NE(heard[0].find("Quillmark.PrinterChanged"), std::string::npos) << heard[0];
    EXPECT_NE(heard[1].find("Bench A"), std::string::npos) << heard[1];

    auto const started = std::chrono::steady_clock::now();
    context->OnApplicationClosed();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // Nothing is awaited here: the stop request has to be in the record by the time
    // `OnApplicationClosed` returns. `back()` has a line to return because two were seen above.
    EXPECT_NE(Lines(record).back().find("System.StopClient.Request"), std::string::npos) << Lines(record).back();
    // The context goes while XDG_DATA_HOME still points into the scratch folder, so its teardown
    // cannot reach the real user's data.
    context.reset();
    ::unsetenv("XDG_DATA_HOME");
}

// Takes a part from import through the preview job to the shown layers, then switches the preview
// off again. The property set, the view model, the build parameters and the scene item have to
// agree at both ends.
TEST(ProgramWiringTest, StartPrintPreviewShowsThePreviewAndTheBuildParametersFollowIt)
{
    PrinterTest::App();
    std::filesystem::path const folder = PrinterTest::ScratchFolder();
    std::filesystem::path const program = ProgramFolder(folder, folder / "editor-record");
    ::setenv("XDG_DATA_HOME", (folder / "share").c_str(), 1);
    // One profile of each kind where the build processor and the print page read them (the client names
    // the user data folder the same way when it starts).
    PlatformServices::Initialize("Trevalis/" + OEM::_GetUserDataFolderName());
    std::filesystem::path const profiles = PlatformServices::GetUserDataFolder(true) + "/Profiles";
    std::filesystem::create_directories(profiles);
    FabrivoBuildParameters::ParameterDatabase database;
    database.GetSlicing().GetProfile("Slice", true);
    database.GetStrategy().GetProfile("Strategy", true);
    database.GetSupport().GetProfile("Support", true);
    database.GetMaterial().GetProfile("PLA", true);
    // The profiles are on disk before the context is created, so the processes and view models it
    // brings up find them from the start.
    ASSERT_TRUE(database.Save((profiles / "fdm.bpprof").string(), false));

    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    TrevBuilderContextSettings settings;
    settings.userDataFolder = (folder / "data").string();
    // Uses the real scene instead of the holding one, because the test later checks the id of the
    // scene item that shows the preview.
    settings.createScene = [](ApplicationContext::Members& m, IPropertySet&) { m.scene = CreateScene3D(*m.logger); };
    settings.createPrinterClient = Printer::CreatePrinterClient;
    auto context = CreateTrevBuilderContext(program.string(), *set, [] {}, settings);
    RegisterMainCommands(context->GetCommandManager());
    // The limit is a parameter because the waits differ widely: 90 s for the start, 120 s for the
    // import and 300 s for the preview job. A wait ends as soon as its condition holds, so a
    // generous limit costs time only on failure.
    auto const drainUntil = [&](std::function<bool()> const& done, std::chrono::seconds limit = 20s) {
        for (auto const until = std::chrono::steady_clock::now() + limit;
             !done() && std::chrono::steady_clock::now() < until;)
        {
            context->GetUIUpdateManager().ProcessMessages();
            std::this_thread::sleep_for(10ms);
        }
        return done();
    };
    ApplicationContext::Members const& m = context->_GetMembers();
    ASSERT_NE(m.printPreview, nullptr);
    PrintPreviewViewModel& preview = m.printPreview->GetViewModel();
    Printer::BuildParameterModel& parameters = m.printerViewModel->buildParameters->GetModel();
    // The cast gives null both for a missing property and for one that is not a bool, so the check
    // below covers the two cases.
    auto* active = dynamic_cast<IPropertyBool*>(PrinterTest::FindProperty(*set, {"m_preview_active"}));
    ASSERT_NE(active, nullptr);
    Printer::IDuzedIzirovora& client = context->GetPrinterClient();
    // The conditions are polled together, so the order in which they come true does not matter.
    // The tests short-circuit: the platform info is looked at only once a printer is selected.
    ASSERT_TRUE(drainUntil([&] {
        return !client.GetBuildParameters().empty() && !client.GetPrinterSelectionModel().GetSelectedPrinter().empty() &&
               client.GetPrinterSelectionModel().GetPlatformInfo().values[1] > 0 &&
               m.printerViewModel->buildParameters->_HasValidBuildParameters();
    }, 90s)) << "parameters, a printer, its bed and the print page's profiles arrive";

    // A 20 mm cube well inside the bed.
    StlImporter(context->GetPartDatabase(), context->GetOperationDatabase(), context->GetLogger(), false)
        .ImportStl(PrinterTest::WriteCube(folder / "cube.stl", 20, 110, 110));
    // An empty database counts as complete. The wait alone therefore does not prove an import; the
    // check for exactly one visible part after it does.
    auto const allComplete = [&] {
        for (auto const& operation : context->GetOperationDatabase().GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    };
    ASSERT_TRUE(drainUntil(allComplete, 120s));
    ASSERT_EQ(context->GetPartDatabase().GetVisibleParts().size(), 1u);
    // Both start out false, so the true values seen later must come from the command.
    EXPECT_FALSE(preview.IsActive());
    EXPECT_FALSE(parameters.IsPrintPreview());

    context->GetCommandManager().InvokeCommand("StartPrintPreview");
    std::vector<std::string> names;
    // No message is processed between the command and this loop, so the job has to be in the
    // database when `InvokeCommand` returns.
    for (auto const& operation : context->GetOperationDatabase().GetItems())
        names.push_back(operation->GetName());
    ASSERT_NE(std::find(names.begin(), names.end(), "Generating print preview file."), names.end())
        << "the command started the preview job";
    // Lets the long wait below end at the first operation with an error message instead of running
    // out its 300 s.
    auto const failed = [&] {
        for (auto const& operation : context->GetOperationDatabase().GetItems())
            if (!operation->GetErrorMessage().empty())
                return true;
        return false;
    };
    // Builds the text for a failed assertion, one line for each operation with its name and its
    // error in quotes. An operation without an error shows as ''.
    auto const operationsSeen = [&] {
        std::string seen;
        for (auto const& operation : context->GetOperationDatabase().GetItems())
            seen += operation->GetName() + ": '" + operation->GetErrorMessage() + "'\n";
        return seen;
    };
    // Passes on a failed operation as well as on an active preview. The next line tells the two
    // apart and prints the operations' errors.
    ASSERT_TRUE(drainUntil([&] { return preview.IsActive() || failed(); }, 300s));
    ASSERT_TRUE(preview.IsActive()) << operationsSeen();
    EXPECT_TRUE(active->GetValue());
    EXPECT_TRUE(parameters.IsPrintPreview()) << "the G-code of the shown preview is reused";
    EXPECT_EQ(m.printPreview->GetModel().layers.size(), 100u) << "20 mm in 0.2 mm layers";
    EXPECT_NE(preview.GetSceneItemId(), 0u);
    EXPECT_FALSE(parameters.GetLastPreviewFile().empty());

    // Writes the property as the user interface would. The checks follow without processing
    // messages, so the view model, the build parameters, the layers and the scene item must all be
    // reset before `SetValue` returns.
    active->SetValue(false);
    EXPECT_FALSE(preview.IsActive());
    EXPECT_FALSE(parameters.IsPrintPreview());
    EXPECT_TRUE(m.printPreview->GetModel().layers.empty());
    EXPECT_EQ(preview.GetSceneItemId(), 0u);

    context->OnApplicationClosed();
    context.reset();
    ::unsetenv("XDG_DATA_HOME");
}

/// Runs on the worker until the program's context is being destroyed (`closing`), then until the printer
/// client goes (at most `limit`), and notes whether the client and the print preview were still there at
/// its end.
class WorkWhileClosing final : public OperationBaseSync
{
public:
    // Takes weak pointers because owning ones would keep the client and the preview alive for as
    // long as the operation exists, and the test could then never see them go too early.
    WorkWhileClosing(std::weak_ptr<Printer::IDuzedIzirovora> client, std::weak_ptr<PrintPreviewContext> preview,
                     std::chrono::milliseconds limit)
        : OperationBaseSync("Working while the program closes"), _client(std::move(client)),
          _preview(std::move(preview)), _limit(limit)
    {
    }
    std::string GetOutputFilePath() const override { return {}; }

    // Atomic because two threads share the flags: the test's thread sets `closing` and reads the
    // others while the worker runs.
    std::atomic<bool> started{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> usedWhatLived{false};

protected:
    void _Execute(IExecuteContext&) override
    {
        started = true;
        // The limit lets the worker finish even when the test stops early and never sets
        // `closing`.
        for (auto const until = std::chrono::steady_clock::now() + 120s;
             !closing && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(5ms);
        // Without sleeping: the work behind it would start as soon as the client goes.
        for (auto const until = std::chrono::steady_clock::now() + _limit;
             !_client.expired() && std::chrono::steady_clock::now() < until;)
            std::this_thread::yield();
        // Sampled after the wait. With a limit of 1 s, a client that lives on lets the loop run
        // the full second and gives true; one destroyed after 300 ms ends the loop at once and
        // gives false.
        usedWhatLived = !_client.expired() && !_preview.expired();
        // Set last, so whoever sees `finished` also sees the final value of `usedWhatLived`.
        finished = true;
    }
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger&) override {}

private:
    std::weak_ptr<Printer::IDuzedIzirovora> _client;
    std::weak_ptr<PrintPreviewContext> _preview;
    std::chrono::milliseconds _limit;
};

// Checks the order of teardown: destroying the context must wait for the running operation, drop
// the queued one, and only then let the printer client and the preview go.
TEST(ProgramWiringTest, WorkOnTheWorkerAtExitEndsBeforeThePrinterClientAndThePreviewGo)
{
    PrinterTest::App();
    std::filesystem::path const folder = PrinterTest::ScratchFolder();
    std::filesystem::path const program = ProgramFolder(folder, folder / "editor-record");
    ::setenv("XDG_DATA_HOME", (folder / "share").c_str(), 1);
    // A preview file the parse reads (no layers): reading it hands the result to the preview.
    std::string const previewFile = (folder / "preview.TrevQRX").string();
    TrevAM::Database empty;
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(previewFile, empty));

    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    TrevBuilderContextSettings settings;
    settings.userDataFolder = (folder / "data").string();
    settings.createScene = [](ApplicationContext::Members& m, IPropertySet&) { m.scene = std::make_shared<NullScene>(); };
    settings.createPrinterClient = Printer::CreatePrinterClient;
    auto context = CreateTrevBuilderContext(program.string(), *set, [] {}, settings);
    // Refers into the context, so it must not be used after `context.reset()`.
    ApplicationContext::Members const& m = context->_GetMembers();
    ASSERT_NE(m.printPreview, nullptr);
    std::filesystem::copy_file(previewFile, folder / "probe.TrevQRX");
    // Runs on a copy so that `previewFile` stays for the queued parse. This first run shows that
    // the file can be parsed, so a parse missing later is not down to a bad file.
    ASSERT_TRUE(OperationParsePrintPreview((folder / "probe.TrevQRX").string(), context->GetPartDatabase(),
                                           m.printPreview->GetViewModel(), context->GetScene())
                    .Execute())
        << "the parse reads the file and reaches the preview";

    // The close comes while one operation runs and the preview's parse waits behind it.
    auto const working = std::make_shared<WorkWhileClosing>(m.printerClient, m.printPreview, 1s);
    context->GetOperationDatabase().AddOperation(working);
    // The worker must be busy before the parse is queued. Otherwise the parse might run straight
    // away and prove nothing about the exit.
    for (auto const until = std::chrono::steady_clock::now() + 20s;
         !working->started && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(working->started);
    StoreParsePrintPreview(context->GetOperationDatabase(), previewFile, context->GetPartDatabase(),
                           m.printPreview->GetViewModel(), context->GetScene());
    context->OnApplicationClosed();
    // Set after `OnApplicationClosed` has returned, so the operation is still running when the
    // destruction below begins. From then on it holds the worker for up to 1 s, and `reset` has to
    // wait that long.
    working->closing = true;
    context.reset();

    // Read straight after `reset` without a wait, so a context that returned before its worker was
    // done would fail here.
    EXPECT_TRUE(working->finished);
    EXPECT_TRUE(working->usedWhatLived) << "the printer client or the preview went while an operation ran";
    EXPECT_TRUE(std::filesystem::exists(previewFile)) << "a parse queued at exit never runs";
    ::unsetenv("XDG_DATA_HOME");
}

} // namespace
