// Jobs with the real build processor: a G-code export of a 20 mm cube read by tools nobody here wrote.
#include "JobTestSupport.h"

#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"
#include "app/operations/OperationStlImport.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/PrinterSelectionModel.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "testsupport/Command.h"

#include <QQmlEngine>

namespace
{

using namespace std::chrono_literals;

std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

struct JobEndToEndTest : ::testing::Test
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
    PrinterTest::NullScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    std::unique_ptr<Printer::DuzedIzirovora> client;

    JobEndToEndTest()
    {
        // The profile database a user has once the printer's profiles were copied: one of each kind,
        // made from the defaults.
        std::filesystem::create_directories(folder / "data" / "Profiles");
        FabrivoBuildParameters::ParameterDatabase profiles;
        profiles.GetSlicing().GetProfile("Slice", true);
        profiles.GetStrategy().GetProfile("Strategy", true);
        profiles.GetSupport().GetProfile("Support", true);
        profiles.GetMaterial().GetProfile("PLA", true);
        EXPECT_TRUE(profiles.Save((folder / "data" / "Profiles" / "fdm.bpprof").string(), false));
        client = std::make_unique<Printer::DuzedIzirovora>(
            FABRIVO_PROGRAM_DIR,
            Printer::ClientServices{parts, operations, scene, logger, queue.Get(), warnings, selected});
        client->Launch(preferences, *network, (folder / "data").string());
    }
    ~JobEndToEndTest() override
    {
        client->Stop();
        client.reset();
        network.reset();
    }
    bool AllComplete()
    {
        for (auto const& operation : operations.GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    }
    /// The first option of every parameter, as the choosers start.
    Printer::SelectedBuildParameters FirstChoices()
    {
        Printer::SelectedBuildParameters chosen;
        for (auto const& parameter : client->GetBuildParameters())
            if (!parameter.options.empty())
                chosen.parameters.emplace_back(parameter.name, parameter.options.front());
        return chosen;
    }
};

TEST_F(JobEndToEndTest, ExportedCubeReadsBackWithGcoderAndTheStatisticsScript)
{
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] {
        return !client->GetBuildParameters().empty() && !client->GetPrinterSelectionModel().GetSelectedPrinter().empty();
    })) << "parameters and a printer arrive";
    PlatformInfo const bed = client->GetPrinterSelectionModel().GetPlatformInfo();
    double const* v = bed.values;
    double const x = (v[0] + v[1]) / 2 - 10, y = (v[2] + v[3]) / 2 - 10;
    StlImporter(parts, operations, logger, false).ImportStl(PrinterTest::WriteCube(folder / "cube.stl", 20, x, y));
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));

    Printer::SelectedBuildParameters chosen = FirstChoices();
    Printer::JobSettings settings{chosen, {}, {}};
    std::filesystem::path const output = folder / "cube.gcode";
    client->GenerateFile(output.string(), settings);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }, 120s));
    IOperation const& job = *operations.GetItems().back();
    std::string names;
    for (auto const& [name, value] : chosen.parameters)
        names += name + "=" + value + " ";
    ASSERT_EQ(job.GetErrorMessage(), "") << job.GetProgressMessage() << "; chosen: " << names;
    EXPECT_EQ(job.GetOutputFilePath(), folder.string());
    ASSERT_TRUE(std::filesystem::exists(output));
    EXPECT_TRUE(client->GetJobs().Size() == 0);

    std::string report;
    int const status = TrevTest::RunCommand(
        PrinterTest::Python3() + std::string(" ") + Quoted(std::filesystem::path(PRINTER_TEST_SCRIPTS) / "check_export.py") +
            " " + Quoted(output) + " --bed " + std::to_string(v[1]) + " " + std::to_string(v[3]) + " " +
            std::to_string(v[5]) + " --height 20 --size 20 2>&1",
        &report);
    if (status == 2)
        GTEST_SKIP() << report;
    std::cout << "export check: " << report;
    EXPECT_EQ(status, 0) << report;
}

} // namespace
