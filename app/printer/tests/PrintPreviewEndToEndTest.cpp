// The print preview through the real build processor: the preview's layers against the G-code file of
// the same job, read by the statistics script.
#include "JobTestSupport.h"

#include "app/core/ICommandManager.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"
#include "app/operations/OperationStlImport.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/scene/PrintPreviewViewModel.h"
#include "app/scene/Scene3D.h"
#include "app/scene/SlicesTubesVertexSource.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "testsupport/Command.h"

#include <QQmlEngine>

#include <fstream>
#include <iostream>
#include <map>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Single quotes let a folder name with spaces reach the shell as one argument, as Check needs for
// the script, the G-code and the summary.
std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

// Registration is ignored as well as invocation, so a handler the preview context registers here
// is dropped and cannot start anything behind the test's back.
class NoCommands final : public ICommandManager
{
public:
    void InvokeCommand(std::string const&) override {}
    void RegisterCommand(std::string const&, CommandHandler) override {}
    void RegisterJsonCommand(std::string const&, JsonCommandHandler) override {}
};

/// The build parameters as the preview uses them: the job is started by the test itself.
class PreviewSettings final : public IPrintPreviewBuildParameters
{
public:
    void CreatePrintPreviewFile(PrintPreviewViewModel&) override {}
    void SetIsPrintPreview(bool) override {}
};

// The double-based duration keeps the fraction: 1500 ms gives 1.5, where a cast to whole seconds
// would give 1.
double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Members are built in the order they are declared and destroyed in reverse, and later ones take
// references to earlier ones: the property set needs the engine, the preferences need the set, and
// the preview context needs the parts, the scene and the queue. Keep that order when adding a
// member.
struct PrintPreviewEndToEndTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::Logger logger;
    PrinterTest::WarningRecorder warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    NoCommands commands;
    PreviewSettings settings;
    std::unique_ptr<IScene3D> scene = CreateScene3D(logger);
    PrintPreviewContext preview{parts, *set, logger, settings, *scene, commands, queue.Get()};
    std::unique_ptr<Printer::DuzedIzirovora> client;

    // Writes one profile of each of the four kinds into data/Profiles before a client exists;
    // Launch later hands the same data folder to the client. The save is checked with EXPECT
    // because the ASSERT macros return from the function, which a constructor does not allow.
    PrintPreviewEndToEndTest()
    {
        std::filesystem::create_directories(folder / "data" / "Profiles");
        FabrivoBuildParameters::ParameterDatabase profiles;
        profiles.GetSlicing().GetProfile("Slice", true);
        profiles.GetStrategy().GetProfile("Strategy", true);
        profiles.GetSupport().GetProfile("Support", true);
        profiles.GetMaterial().GetProfile("PLA", true);
        EXPECT_TRUE(profiles.Save((folder / "data" / "Profiles" / "fdm.bpprof").string(), false));
    }
    // The client is still null when a test ended before Launch. Otherwise it is stopped and
    // destroyed before the network service it was launched with; the remaining members follow in
    // reverse order.
    ~PrintPreviewEndToEndTest() override
    {
        if (client)
            client->Stop();
        client.reset();
        network.reset();
    }
    // Starts the client and drains the UI queue until it is ready for a job. An ASSERT in a helper
    // leaves just the helper, so the tests ask HasFatalFailure after calling this or Import.
    void Launch()
    {
        client = std::make_unique<Printer::DuzedIzirovora>(
            FABRIVO_PROGRAM_DIR,
            Printer::ClientServices{parts, operations, *scene, logger, queue.Get(), warnings, selected});
        client->Launch(preferences, *network, (folder / "data").string());
        // The wait needs all three together: FirstChoices reads the build parameters, and a job
        // needs a selected printer whose platform already has a size. DrainUntil gives up after
        // its default of 60 seconds.
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] {
            return !client->GetBuildParameters().empty() &&
                   !client->GetPrinterSelectionModel().GetSelectedPrinter().empty() &&
                   client->GetPrinterSelectionModel().GetPlatformInfo().values[1] > 0;
        })) << "parameters, a printer and its bed arrive";
    }
    // The import runs as operations, so the part is looked for after they have all completed. The
    // check for exactly one visible part means this can be called once per test.
    void Import(std::string const& stl)
    {
        StlImporter(parts, operations, logger, false).ImportStl(stl);
        ASSERT_TRUE(PrinterTest::DrainUntil(
            queue, [&] { return AllComplete(); }, 120s));
        ASSERT_EQ(parts.GetVisibleParts().size(), 1u);
    }
    /// A point well inside the build processor's bed (0 to 240 by 0 to 245 mm).
    std::pair<double, double> BedCentre() { return {120.0, 120.0}; }
    // True for an empty database too, so a caller that waits for a certain operation must also
    // check that it was queued.
    bool AllComplete()
    {
        for (auto const& operation : operations.GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    }
    // Refilled by each FirstChoices call; being a member, it outlives the settings object that is
    // returned.
    Printer::SelectedBuildParameters chosen;
    // Takes the first option of every parameter that has options and skips the others, so a
    // parameter with options "A" and "B" is sent as "A". Call it after Launch, when the parameters
    // have arrived.
    Printer::JobSettings FirstChoices()
    {
        chosen = {};
        for (auto const& parameter : client->GetBuildParameters())
            if (!parameter.options.empty())
                chosen.parameters.emplace_back(parameter.name, parameter.options.front());
        return Printer::JobSettings{chosen, {}, {}};
    }

    // All three are in seconds: from the start of the job until its parse operation is seen, from
    // there until the preview is active, and for building the tubes.
    struct Timing
    {
        double job = 0, parse = 0, geometry = 0;
    };
    /// Runs the preview job; the G-code goes to `gcode`. Returns the job's time and the time from its end
    /// to the preview being shown, plus the time to build every layer's tubes once.
    Timing RunPreview(std::filesystem::path const& gcode)
    {
        Timing timing;
        std::string const output = (folder / "preview.TrevQRX").string();
        auto const start = Clock::now();
        client->GeneratePrintPreviewFile(output, FirstChoices(), preview.GetViewModel(), gcode.string());
        // The default time point stands for "parse not seen yet" and is tested as such in the wait
        // below.
        auto jobDone = Clock::time_point();
        EXPECT_TRUE(PrinterTest::DrainUntil(
            queue,
            [&] {
                // The job's end is read from the database: once the newest operation is the parse,
                // the job is over. DrainUntil looks about every 10 ms, so the times are no finer
                // than that.
                if (jobDone == Clock::time_point() &&
                    operations.GetItems().back()->GetName() == "Parsing print preview")
                    jobDone = Clock::now();
                // The second condition ends the wait early when the job fails: everything is
                // complete, no parse was queued and the last operation carries an error. Without
                // it a failed job would use up the full 300 seconds.
                return preview.GetViewModel().IsActive() ||
                       (AllComplete() && jobDone == Clock::time_point() &&
                        operations.GetItems().back()->GetErrorMessage() != "");
            },
            300s));
        auto const shown = Clock::now();
        // These two figures mean something only if a parse was seen; after a failed job jobDone is
        // still the default value. Both tests therefore assert that the preview is active before
        // they print them.
        timing.job = Seconds(jobDone - start);
        timing.parse = Seconds(shown - jobDone);
        auto const before = Clock::now();
        MBoundingBox3D<float> box;
        // Each vertex source is a temporary, so one layer's tubes are released before the next
        // layer's are built, and the measured time includes both.
        for (SliceModel const& layer : preview.GetModel().layers)
            SlicesTubesVertexSource(layer, box, layer.GetTotalVectors());
        timing.geometry = Seconds(Clock::now() - before);
        return timing;
    }
    /// The preview's layers as the checker reads them.
    std::filesystem::path WriteSummary()
    {
        // The text has one "layers" line, one "box" line with the three minima before the three
        // maxima, and then one "layer" line per layer with its height and total length. The
        // checker script reads this layout, so the two must change together.
        std::filesystem::path const path = folder / "preview-summary.txt";
        std::ofstream out(path);
        PrintPreviewModel const& model = preview.GetModel();
        BoundingBox const& b = model.box;
        out << "layers " << model.layers.size() << "\nbox " << b.minX << " " << b.minY << " " << b.minZ << " "
            << b.maxX << " " << b.maxY << " " << b.maxZ << "\n";
        for (SliceModel const& layer : model.layers)
        {
            // Summed over all blocks of the layer, so the checker gets one length per layer
            // however the layer is divided.
            double length = 0;
            for (auto const& block : layer.GetBlocks())
                for (auto const& v : block.vectors)
                    length += v.length;
            // The stored height counts in steps of 0.0001, so 2000 is written as 0.2. The stream
            // keeps its default of six significant digits: a length of 12345.678 comes out as
            // 12345.7.
            out << "layer " << double(layer.z) * 0.0001 << " " << length << "\n";
        }
        return path;
    }
    void Check(std::filesystem::path const& gcode, char const* what)
    {
        std::string report;
        // WriteSummary runs while the command text is put together, and its stream is closed when
        // it returns, so the script finds a complete file. The redirection brings the script's
        // error output into the report that a failure prints.
        int const status = TrevTest::RunCommand(
            PrinterTest::Python3() + std::string(" ") +
                Quoted(std::filesystem::path(PRINTER_TEST_SCRIPTS) / "check_preview.py") + " " +
                Quoted(gcode) + " " + Quoted(WriteSummary()) + " 2>&1",
            &report);
        std::cout << what << " preview check: " << report;
        EXPECT_EQ(status, 0) << report;
    }
};

// A cube of known height fixes the layer count, so this test can check it exactly; the torus test
// leaves the layers to the script.
TEST_F(PrintPreviewEndToEndTest, CubePreviewMatchesItsGcode)
{
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    auto const [x, y] = BedCentre();
    // WriteCube takes the low corner, so half the side is subtracted: with the centre at 120 the
    // cube covers 110 to 130 on both axes.
    Import(PrinterTest::WriteCube(folder / "cube.stl", 20, x - 10, y - 10));
    ASSERT_FALSE(HasFatalFailure());
    std::filesystem::path const gcode = folder / "cube-preview.gcode";
    Timing const t = RunPreview(gcode);
    // Fatal, because the checks below would otherwise run on a preview that was never shown; the
    // last operation's error says why.
    ASSERT_TRUE(preview.GetViewModel().IsActive()) << operations.GetItems().back()->GetErrorMessage();
    EXPECT_EQ(operations.GetItems().back()->GetErrorMessage(), "");
    EXPECT_EQ(preview.GetModel().layers.size(), 100u) << "20 mm in 0.2 mm layers";
    EXPECT_FALSE(std::filesystem::exists(folder / "preview.TrevQRX")) << "removed once read";
    std::cout << "cube: job " << t.job << " s, parse to shown " << t.parse << " s, tubes of all layers "
              << t.geometry << " s\n";
    Check(gcode, "cube");
}

TEST_F(PrintPreviewEndToEndTest, TorusPreviewMatchesItsGcode)
{
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    auto const [x, y] = BedCentre();
    std::filesystem::path const stl = folder / "torus.stl";
    // The script is passed inside double quotes for the shell, so the Python strings in it use
    // single quotes. The bench folder goes onto the module path first, or the import of
    // write_torus_stl would not be found. The null pointer means that no output is collected.
    ASSERT_EQ(TrevTest::RunCommand(
                  PrinterTest::Python3() + std::string(" -c \"import sys; sys.path.insert(0, '") +
                      (std::filesystem::path(PRINTER_TEST_SCRIPTS) / "../../../../bench/slicer").string() +
                      "'); from write_torus_stl import "
                      "torus; torus('" +
                      stl.string() + "', 500, 200, 30.0, 10.0, " + std::to_string(x) + ", " +
                      std::to_string(y) + ")\"",
                  nullptr),
              0);
    Import(stl.string());
    ASSERT_FALSE(HasFatalFailure());
    std::filesystem::path const gcode = folder / "torus-preview.gcode";
    Timing const t = RunPreview(gcode);
    ASSERT_TRUE(preview.GetViewModel().IsActive()) << operations.GetItems().back()->GetErrorMessage();
    // Summed in 64 bits over all layers; the number is printed for judging the times and is not
    // checked.
    std::uint64_t pieces = 0;
    for (SliceModel const& layer : preview.GetModel().layers)
        pieces += layer.GetTotalVectors();
    std::cout << "torus: " << preview.GetModel().layers.size() << " layers, " << pieces << " pieces; job "
              << t.job << " s, parse to shown " << t.parse << " s (" << t.parse / t.job
              << " of the job), tubes of all layers " << t.geometry << " s\n";
    Check(gcode, "torus");
}

} // namespace
