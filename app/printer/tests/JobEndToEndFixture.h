/*
 * Drives a separately running build processor from a test and waits for its effects by draining
 * the UI queue until a condition holds or a time limit passes. The order of calls matters: Launch
 * brings parameters and a printer, ImportCube needs that printer's bed, and Export needs both the
 * cube and the parameters. For printing, the firmware starts before Launch so that the child
 * process inherits its environment, and the state is watched once the client exists. Helpers
 * report failure through ASSERT, which leaves just the helper, so callers check HasFatalFailure
 * after them.
 */
#pragma once
// The real build processor behind the printer client, a 20 mm cube exported through it, and a python3
// firmware on a socat pseudo-terminal pair for the print jobs: the fixtures of the job end-to-end tests.
#include "JobTestSupport.h"

#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"
#include "app/operations/OperationStlImport.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/PrinterStateModel.h"
#include "app/printer/PrinterStateViewModel.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "testsupport/Command.h"

#include <QQmlEngine>
#include <QQmlExpression>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <mutex>

// POSIX leaves it to the program to declare this variable; posix_spawn below passes it on as the
// child's environment.
extern char** environ;

namespace JobEndToEnd
{

using namespace std::chrono_literals;

// Single quotes make the shell take spaces and dollar signs in the path literally. The path itself
// must not contain a single quote.
inline std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

inline std::string Script(char const* name)
{
    return PrinterTest::Python3() + std::string(" ") + Quoted(std::filesystem::path(PRINTER_TEST_SCRIPTS) / name);
}

/// The python3 firmware on a socat pseudo-terminal pair, with its port in a fixture tree under `folder`.
class FakeFirmware
{
public:
    // A failed start does not throw; it shows as `ready` staying false, which the caller has to
    // check.
    explicit FakeFirmware(std::filesystem::path const& folder) : _folder(folder), _record(folder / "record.txt")
    {
        // The folder must exist before the spawn, because the child opens its output file inside
        // it.
        std::filesystem::create_directories(folder);
        std::string const out = (folder / "firmware.out").string();
        std::string const script = (std::filesystem::path(PRINTER_TEST_SCRIPTS) / "fake_marlin.py").string();
        // These are named strings because argv holds bare pointers into them, which must stay
        // valid until posix_spawn returns.
        std::string const python = PrinterTest::Python3(), fixture = folder.string(), record = _record.string();
        // The list ends with a null pointer, as posix_spawn requires. Its first entry is also the
        // program to run, and posix_spawn does not search PATH, so Python3() has to give a usable
        // path.
        std::vector<char const*> argv{python.c_str(), script.c_str(), "--fixture", fixture.c_str(),
                                      "--record", record.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Actions run in the child in the order they were added: standard output is opened on the
        // file first, then standard error is pointed at the same place. Swapped, errors would go
        // to the test's own output.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The child announces itself by printing "READY ", so its output file is read every 10 ms
        // for up to ten seconds. A file that does not exist yet reads as empty and the wait goes
        // on.
        auto const until = std::chrono::steady_clock::now() + 10s;
        while (ReadAll(out).find("READY ") == std::string::npos && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        // Reading once more separates success from a timeout, and still counts an announcement
        // that came just as the time ran out.
        ready = ReadAll(out).find("READY ") != std::string::npos;
    }
    ~FakeFirmware()
    {
        // The guard matters: kill with -1, the value kept after a failed spawn, would signal every
        // process the user may signal. After SIGTERM, waitpid blocks until the child has ended, so
        // no zombie remains.
        if (_pid > 0)
        {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
    }
    std::string Port() const { return (_folder / "dev" / "ttyACM0").string(); }
    /// Writes `line` to the port and returns what comes back up to the first "ok" line (two seconds).
    std::string Answer(std::string const& line) const
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
        int const fd = ::open(Port().c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return "cannot open the port";
        // Raw mode turns off echo, line editing and newline translation, so the bytes returned are
        // exactly those the firmware sent.
        termios raw{};
        ::tcgetattr(fd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(fd, TCSANOW, &raw);
        std::string answer;
        // After a failed or partial write nothing is read, and the answer comes back empty.
        if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
        {
            auto const until = std::chrono::steady_clock::now() + 2s;
            // The newline test keeps the loop reading when "ok T:" has arrived but the rest of its
            // line has not. On an empty answer the first test already holds, so back() is not
            // called on an empty string.
            while (answer.find("ok") == std::string::npos || answer.back() != '\n')
            {
                pollfd ready{fd, POLLIN, 0};
                // poll waits at most 100 ms, so the deadline is checked regularly even while the
                // port is silent. On a timeout the text received so far is returned.
                if (std::chrono::steady_clock::now() > until || ::poll(&ready, 1, 100) < 0)
                    break;
                char buffer[256];
                if ((ready.revents & POLLIN) != 0)
                    if (ssize_t const n = ::read(fd, buffer, sizeof buffer); n > 0)
                        answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(fd);
        return answer;
    }
    std::filesystem::path const& Record() const { return _record; }
    std::size_t Lines() const
    {
        // Counts newline characters, so a last line still being written is left out and a record
        // that does not exist yet gives 0.
        std::string const text = ReadAll(_record);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    static std::string ReadAll(std::filesystem::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool ready = false;

private:
    std::filesystem::path _folder;
    std::filesystem::path _record;
    pid_t _pid = -1;
};

// Members are built in the order declared, and that order carries dependencies: the application
// before the QML engine, the engine before the property set made from its context, and the queue
// and logger before the operation database. Moving a field can break construction.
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
    // Filled by Export and kept, so that a later print can use the same choices as the exported
    // file it is compared with.
    Printer::SelectedBuildParameters chosen;

    JobEndToEndTest()
    {
        // The profile database a user has once the printer's profiles were copied: one of each kind,
        // made from the defaults.
        std::filesystem::create_directories(folder / "data" / "Profiles");
        // Saved under `data`, the folder Launch hands to the client, so the profiles are in place
        // before the build processor starts.
        FabrivoBuildParameters::ParameterDatabase profiles;
        profiles.GetSlicing().GetProfile("Slice", true);
        profiles.GetStrategy().GetProfile("Strategy", true);
        profiles.GetSupport().GetProfile("Support", true);
        profiles.GetMaterial().GetProfile("PLA", true);
        EXPECT_TRUE(profiles.Save((folder / "data" / "Profiles" / "fdm.bpprof").string(), false));
    }
    ~JobEndToEndTest() override
    {
        // The client was launched with a reference to the network service, so it is stopped and
        // destroyed first. Launch may have failed or not been called, hence the null check.
        if (client)
            client->Stop();
        client.reset();
        network.reset();
    }
    /// Starts the build processor and waits for its parameters and printers.
    void Launch()
    {
        client = std::make_unique<Printer::DuzedIzirovora>(
            FABRIVO_PROGRAM_DIR,
            Printer::ClientServices{parts, operations, scene, logger, queue.Get(), warnings, selected});
        client->Launch(preferences, *network, (folder / "data").string());
        // Both conditions are needed later: FirstChoices reads the parameters and ImportCube reads
        // the bed of the selected printer.
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] {
            return !client->GetBuildParameters().empty() &&
                   !client->GetPrinterSelectionModel().GetSelectedPrinter().empty();
        })) << "parameters and a printer arrive";
    }
    /// Imports a 20 mm cube in the middle of the selected printer's bed.
    void ImportCube()
    {
        PlatformInfo const bed = client->GetPrinterSelectionModel().GetPlatformInfo();
        // The values hold the bed's lower and upper bounds, x first and then y. Taking off 10,
        // half the cube's edge, turns the centre into a corner: a bed from 0 to 200 gives 200 / 2
        // - 10 = 90, and the cube spans 90 to 110.
        double const* v = bed.values;
        double const x = (v[0] + v[1]) / 2 - 10, y = (v[2] + v[3]) / 2 - 10;
        StlImporter(parts, operations, logger, false)
            .ImportStl(PrinterTest::WriteCube(folder / "cube.stl", 20, x, y));
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    }
    /// Exports the project to `output` and waits for the job's end.
    void Export(std::filesystem::path const& output)
    {
        chosen = FirstChoices();
        Printer::JobSettings settings{chosen, {}, {}};
        client->GenerateFile(output.string(), settings);
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }, 120s));
        // The newest operation is taken as the export job, since the cube's import was entered
        // earlier. Completion alone is not success, so its error message is checked too.
        IOperation const& job = *operations.GetItems().back();
        ASSERT_EQ(job.GetErrorMessage(), "") << job.GetProgressMessage();
        ASSERT_TRUE(std::filesystem::exists(output));
    }
    /// Exports the cube and reads the file back with check_export.py (`flags` added to its own).
    void ExportCubeAndCheck(std::string const& flags)
    {
        Launch();
        // An ASSERT inside a helper returns from that helper alone; without this check the import
        // would go on without a bed.
        ASSERT_FALSE(HasFatalFailure());
        ImportCube();
        ASSERT_FALSE(HasFatalFailure());
        std::filesystem::path const output = folder / "cube.gcode";
        Export(output);
        ASSERT_FALSE(HasFatalFailure());
        // The job reports the folder that holds the exported file, not the file itself.
        EXPECT_EQ(operations.GetItems().back()->GetOutputFilePath(), folder.string());
        EXPECT_EQ(client->GetJobs().Size(), 0u);
        PlatformInfo const bed = client->GetPrinterSelectionModel().GetPlatformInfo();
        double const* v = bed.values;

        std::string report;
        // The script gets the upper bounds of the three axes as the bed. `flags` is joined
        // directly to "--size 20", so a non-empty value must start with a space. Redirecting
        // standard error puts the script's complaints into the report as well.
        int const status = TrevTest::RunCommand(
            PrinterTest::Python3() + std::string(" ") +
                Quoted(std::filesystem::path(PRINTER_TEST_SCRIPTS) / "check_export.py") + " " + Quoted(output) +
                " --bed " + std::to_string(v[1]) + " " + std::to_string(v[3]) + " " + std::to_string(v[5]) +
                " --height 20 --size 20" + flags + " 2>&1",
            &report);
        std::cout << "export check: " << report;
        EXPECT_EQ(status, 0) << report;
    }
    // Also true when there are no operations, and a failed operation counts as complete, so
    // callers look at the error message separately.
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
        // Parameters without options are left out, because front() on an empty list is undefined.
        // With options "0.2" and "0.3" the choice is "0.2".
        Printer::SelectedBuildParameters chosen;
        for (auto const& parameter : client->GetBuildParameters())
            if (!parameter.options.empty())
                chosen.parameters.emplace_back(parameter.name, parameter.options.front());
        return chosen;
    }
};


/// The printer's port is in the firmware's fixture tree; the build processor inherits where to look.
struct JobPrintEndToEndTest : JobEndToEndTest
{
    std::unique_ptr<FakeFirmware> firmware;
    // Built on the client's state model, so it must go before the client. It does, as a derived
    // class's members are destroyed before the base destructor resets the client.
    std::unique_ptr<Printer::PrinterStateViewModel> stateView;
    std::unique_ptr<QQmlExpression> published;
    std::mutex stateLock;
    std::vector<int> states; ///< every value m_printer_state took, in order

    // Call this before Launch: a process sees just the environment it was started with. A skip or
    // failed assertion here returns from this method alone, so the test must check for both.
    void StartFirmware()
    {
        if (!TrevTest::HaveTool("socat"))
            GTEST_SKIP() << "socat is not installed";
        firmware = std::make_unique<FakeFirmware>(folder / "printer");
        ASSERT_TRUE(firmware->ready);
        ::setenv("FABRIVO_SYSFS_ROOT", (folder / "printer" / "sys").c_str(), 1);
        ::setenv("FABRIVO_DEV_ROOT", (folder / "printer" / "dev").c_str(), 1);
    }
    // The variables belong to the whole test process; left set, they would point later tests'
    // build processors at this test's folder.
    ~JobPrintEndToEndTest() override
    {
        ::unsetenv("FABRIVO_SYSFS_ROOT");
        ::unsetenv("FABRIVO_DEV_ROOT");
    }
    /// Publishes the printer state as the window does and records every value it shows.
    void WatchState()
    {
        // Needs the client's models, so Launch must have run.
        stateView = std::make_unique<Printer::PrinterStateViewModel>(
            *set, client->GetPrinterControlModel().GetPrinterStateModel(), logger, queue.Get());
        published = std::make_unique<QQmlExpression>(GetPropertySetContext(*set), nullptr, "m_printer_state.m_value");
        // Notification is switched on before the first evaluation, since it is during evaluation
        // that the expression notes which properties to watch.
        published->setNotifyOnValueChanged(true);
        // This evaluation both starts the watching and gives `states` its first entry, which Shown
        // relies on.
        states.push_back(published->evaluate().toInt());
        QObject::connect(published.get(), &QQmlExpression::valueChanged,
                         [this] { states.push_back(published->evaluate().toInt()); });
    }
    /// Adds a Marlin printer with direct communication as the printer editor does, selects it, and exports
    /// the cube to `exported` for it.
    void ExportForBenchMarlin(std::filesystem::path const& exported)
    {
        Launch();
        ASSERT_FALSE(HasFatalFailure());
        auto& printers = client->GetPrinterSelectionModel();
        std::string const marlin = "Bench Marlin";
        printers.AddPrinter(marlin, 1, false, 200, 200, 200, Printer::PrinterSelectionModel::EFirmware(1), 115200,
                            true);
        // The new printer reaches the list through the queue, so selecting it before this wait
        // could name a printer not listed yet.
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return printers.GetPrinterList().count(marlin) != 0; }, 20s));
        printers.SelectPrinter(marlin);
        ASSERT_EQ(printers.GetSelectedPrinter(), marlin);
        // The import comes after the selection because the cube is centred on the selected
        // printer's bed.
        ImportCube();
        ASSERT_FALSE(HasFatalFailure());
        Export(exported);
    }
    // Valid only after WatchState, as back() on an empty vector is undefined.
    int Shown() { return states.back(); }
    // Looks at the latest state alone, so it returns true at once if that state is already
    // showing.
    bool WaitFor(int state, std::chrono::seconds limit = 60s)
    {
        return PrinterTest::DrainUntil(queue, [&] { return Shown() == state; }, limit);
    }
    /// Compares the firmware's record after its first `skip` lines with `gcode`; `host` when the build
    /// processor streamed it (it waits for heating itself).
    std::string Compare(std::filesystem::path const& gcode, std::size_t skip, bool host, int& status)
    {
        // The script's text is returned and its exit status goes out through `status`, so a caller
        // can print the report whether or not the comparison passed.
        std::string report;
        status = TrevTest::RunCommand(Script("compare_stream.py") + " " + Quoted(firmware->Record()) + " " +
                                          Quoted(gcode) + " --skip " + std::to_string(skip) +
                                          (host ? " --host-heating-waits" : "") + " 2>&1",
                                      &report);
        return report;
    }
};
} // namespace JobEndToEnd
