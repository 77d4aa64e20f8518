/*
 * Tests the build parameter model against a fake client that records each request as a line of
 * text, so that a test compares call lists instead of talking to a build processor. Warnings are
 * recorded as numbers in the same way. The cases cover the checks made before a file or print job
 * is requested, the life of preview files, the lookup of selected options and the count of profile
 * updates from a feed served by a local process. Calls and warnings add up within a test, so later
 * expectations list the earlier entries too.
 */
#include "FakeClient.h"
#include "PrinterTestSupport.h"

#include "app/core/PartDatabase.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/BuildParameterModel.h"
#include "app/printer/PrinterControlModel.h"

#include <QProcess>
#include <QQmlEngine>

#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Keeps the codes in the order shown, as plain integers that a test can compare with a list such
// as {11, 8}.
class Warnings final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

// Members are built in the order declared, and later ones hold references to earlier ones: the
// property set needs the engine, and the control model needs the logger, channel, queue, warnings
// and preferences. Keep that order when adding a member.
struct BuildParameterModelTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    Warnings warnings;
    PrinterTest::FakeClient client{logger};
    Printer::PrinterControlModel control{logger, channel, queue.Get(), warnings, preferences};
    PartDatabase parts;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    std::string address;
    std::unique_ptr<Printer::BuildParameterModel> model;
    Printer::SelectedBuildParameters selected;

    BuildParameterModelTest()
    {
        // The client is declared before the control model, so it gets the pointer here, once both
        // exist and before the model is made.
        client.control = &control;
        Make();
    }
    ~BuildParameterModelTest() override
    {
        // The model was given the network service by reference and therefore goes first.
        model.reset();
        network.reset();
    }
    void Make()
    {
        // The lambda reads the address member when it is called, so a test can set the address
        // after the model was built. Any printer but "Served" gets an empty address.
        model = std::make_unique<Printer::BuildParameterModel>(
            client, parts, logger, warnings, *network, queue.Get(), (folder / "fdm.bpprof").string(),
            [this](std::string const& printer) { return printer == "Served" ? address : std::string(); });
    }
    void AddVisiblePart() { parts.AddPart(std::make_shared<Part>()); }
    void Connect()
    {
        control.GetPrinterStateModel().SetPrinterState(Printer::PrinterStateModel::Connecting);
        control.GetPrinterStateModel().SetPrinterState(Printer::PrinterStateModel::Idle);
    }
};

TEST_F(BuildParameterModelTest, GenerateFileNeedsAVisiblePart)
{
    std::string const out = (folder / "out.gcode").string();
    model->StartGenerateFile(selected, {"PLA"}, {}, out);
    EXPECT_EQ(warnings.shown, std::vector<int>{8});
    EXPECT_TRUE(client.calls.empty());
    AddVisiblePart();
    // The same request passes once a part is there; the call list shows that the refused one never
    // reached the client.
    model->StartGenerateFile(selected, {"PLA"}, {}, out);
    EXPECT_EQ(client.calls, std::vector<std::string>{"GenerateFile " + out + " 1"});
}

TEST_F(BuildParameterModelTest, OutputCheckLeavesAnExistingFileAlone)
{
    AddVisiblePart();
    std::filesystem::path const existing = folder / "existing.gcode";
    std::ofstream(existing) << "G28\n";
    EXPECT_TRUE(model->_CanGenerateFile(existing.string()));
    // "G28" and its newline make 4 bytes: a truncated file would have 0, and one with something
    // appended would have more.
    EXPECT_EQ(std::filesystem::file_size(existing), 4u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // no probe left behind
    EXPECT_FALSE(model->_CanGenerateFile((folder / "missing" / "out.gcode").string()));
    // One entry for two checks: the writable path gave no warning, and the path in a folder that
    // does not exist gave code 3.
    EXPECT_EQ(warnings.shown, std::vector<int>{3});
    EXPECT_TRUE(logger.Has("error: Couldn't create file"));
}

TEST_F(BuildParameterModelTest, PreviewFilesAreFreshAndReusedWhileShown)
{
    AddVisiblePart();
    auto* preview = reinterpret_cast<PrintPreviewViewModel*>(&client); // passed on, never used here
    std::string const out = (folder / "preview.qrx").string();
    model->StartGeneratePrintPreviewFile(selected, {}, {}, out, *preview);
    std::string const first = model->GetLastPreviewFile();
    model->StartGeneratePrintPreviewFile(selected, {}, {}, out, *preview);
    std::string const second = model->GetLastPreviewFile();
    // Both requests passed the same output path, yet the G-code file names must differ.
    EXPECT_NE(first, second);
    // The build processor wrote both; the replaced one is removed, the last one goes with the model.
    std::ofstream(first) << "G1\n";
    std::ofstream(second) << "G1\n";
    model->StartGeneratePrintPreviewFile(selected, {}, {}, out, *preview);
    EXPECT_FALSE(std::filesystem::exists(second));
    std::string const third = model->GetLastPreviewFile();
    std::ofstream(third) << "G1\n";
    // With no part left, the export below can only succeed by copying the preview's G-code.
    parts.RemoveItems([](Part const&) { return true; });
    model->SetIsPrintPreview(true);
    model->StartGenerateFile(selected, {}, {}, "/any/out.gcode"); // copies without any check
    EXPECT_EQ(client.calls.back(), "CopyGCodeFile " + third + " /any/out.gcode");
    EXPECT_TRUE(warnings.shown.empty());
    // Once the preview is left, an export makes its G-code anew: here it finds no part to make it of.
    model->SetIsPrintPreview(false);
    model->StartGenerateFile(selected, {}, {}, "/any/out.gcode");
    EXPECT_EQ(warnings.shown, std::vector<int>{8});
    EXPECT_EQ(client.calls.back(), "CopyGCodeFile " + third + " /any/out.gcode");
    model.reset();
    EXPECT_FALSE(std::filesystem::exists(third));
    // The first file was written after its replacement had been requested, so the test removes it
    // itself.
    std::filesystem::remove(first);
}

TEST_F(BuildParameterModelTest, PrintingNeedsAConnectionFirst)
{
    model->StartPrinting(selected, {}, {});
    // Neither a connection nor a part exists here, and only code 11 is shown: the connection is
    // checked before the parts.
    EXPECT_EQ(warnings.shown, std::vector<int>{11});
    Connect();
    model->StartPrinting(selected, {}, {});
    EXPECT_EQ(warnings.shown, (std::vector<int>{11, 8}));
    AddVisiblePart();
    model->StartPrinting(selected, {}, {});
    model->PausePrinting();
    model->ResumePrinting();
    model->StopPrinting();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"PrintProject", "PauseJob", "ResumeJob", "CancelJob"}));
    for (char const* line :
         {"trace: Start Printing", "trace: Pause Printing", "trace: Resume Printing", "trace: Stop Printing"})
        EXPECT_TRUE(logger.Has(line)) << line;
}

TEST_F(BuildParameterModelTest, SelectionIsValidOnlyForAReportedOption)
{
    EXPECT_FALSE(model->IsValidSelectionForBuildParameter("Fabrivo.ProfileSlice", "Fine"));
    client.parameters = {{"Fabrivo.ProfileSlice", {"Fine", "Draft"}}, {"Fabrivo.ProfileMaterial", {"PLA"}}};
    EXPECT_TRUE(model->IsValidSelectionForBuildParameter("Fabrivo.ProfileSlice", "Draft"));
    // "PLA" is an option of the material parameter, so an option counts only under its own
    // parameter's name.
    EXPECT_FALSE(model->IsValidSelectionForBuildParameter("Fabrivo.ProfileSlice", "PLA"));
    EXPECT_FALSE(model->IsValidSelectionForBuildParameter("Unknown", "Fine"));
    int changed = 0;
    model->Event_BuildParametersChanged().AddHandler([&] { ++changed; });
    model->UpdateBuildParameters();
    EXPECT_EQ(changed, 1);
    model->UpdateProfile("/p/fdm.bpprof");
    EXPECT_EQ(client.calls, std::vector<std::string>{"RequestBuildParameters /p/fdm.bpprof"});
}

// Makes one feed entry in which just the version varies; it is inserted as it stands, so it must
// need no XML escaping.
std::string Item(char const* version)
{
    return std::string("<item><title>t</title><enclosure url=\"u\" version=\"") + version +
           "\" dsaSignature=\"c2ln\"/></item>";
}

TEST_F(BuildParameterModelTest, UpdateCountFromTheServedFeedReachesTheEvent)
{
    QProcess server;
    server.setProgram(QString::fromStdString(PrinterTest::Python3()));
    server.setArguments(
        {QString(TREV_TESTDATA_DIR) + "/network/http_stand_in.py", QString::fromStdString(folder.string())});
    server.start();
    ASSERT_TRUE(server.waitForStarted(10000));
    // The server prints its port as its first line. If none comes within the wait, the loop ends,
    // the empty line converts to 0 and the assertion below stops the test.
    while (!server.canReadLine() && server.waitForReadyRead(10000))
    {
    }
    int const port = server.readLine().trimmed().toInt();
    ASSERT_NE(port, 0);
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the model asks for it.
    std::ofstream(folder / "version.xml")
        << "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>f</title>" << Item("1.5")
        << Item("2.0") << Item("0.5") << "</channel></rss>";
    std::ofstream(folder / "fdm.bpprof") << "<Profiles Version=\"1.0\"/>";
    address = "http://127.0.0.1:" + std::to_string(port) + "/files/version.xml";
    std::vector<unsigned long> counts;
    model->Event_UpdatesAvailableChanged().AddHandler([&](unsigned long n) { counts.push_back(n); });
    model->OnPrinterChanged("Other"); // no update address: nothing is asked
    model->OnPrinterChanged("Served");
    auto const until = std::chrono::steady_clock::now() + 30s;
    // Each round runs Qt's events as well as the queued UI work, in the test's own thread; the
    // deadline keeps a lost reply from hanging the test.
    while (counts.empty() && std::chrono::steady_clock::now() < until)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        queue.Drain();
    }
    EXPECT_EQ(counts, std::vector<unsigned long>{2});
    EXPECT_TRUE(logger.Has("trace: Version info == 1.0"));
    EXPECT_TRUE(logger.Has("trace: Number of updates == 2"));
    // A new parameter list (a profile saved in the editor) asks again for the database's new version.
    std::ofstream(folder / "fdm.bpprof") << "<Profiles Version=\"1.5\"/>";
    model->UpdateBuildParameters();
    auto const again = std::chrono::steady_clock::now() + 30s;
    // The first count stays in the list, so the second answer is there when the size reaches 2.
    while (counts.size() < 2 && std::chrono::steady_clock::now() < again)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        queue.Drain();
    }
    EXPECT_EQ(counts, (std::vector<unsigned long>{2, 1}));
    server.kill();
    server.waitForFinished(10000);
}

} // namespace

namespace
{

TEST_F(BuildParameterModelTest, AMalformedProfileDatabaseIsLoggedNotThrown)
{
    // The text breaks off before the attribute's value, so it cannot be parsed as XML.
    std::ofstream(folder / "fdm.bpprof") << "<profiles Version=";
    EXPECT_NO_THROW(model->CheckUpdatesAvailable());
    EXPECT_EQ(logger.Count("warning: Profile database version unreadable"), 1u);
}

} // namespace
