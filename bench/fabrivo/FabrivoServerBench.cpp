// Each pair side by side: a job through the queue (its Job.Status messages to a null channel and
// its logging) against the same work without the queue.
//   BM_GenerateJob / BM_GenerateDirect: a QRX project of a 200,000-facet torus (R 30 mm, r 10 mm).
//   BM_PrintJob / BM_PrintDirect: the 20 mm cube's G-code (about 15,000 lines) to the fake printer,
//   the job with the communication log.
#include "server/fabrivo/JobQueue.h"
#include "server/fabrivo/jobs/JobPrintFile.h"
#include "server/fabrivo/jobs/ProjectJobs.h"
#include "server/fabrivo/jobs/SubJobGenerateGCode2.h"
#include "server/fabrivo/printer/PrinterCommunicationLogBuffer.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxfileio/FileIO.h"
#include "common/logging/Logging.h"
#include "common/shared/MInternalUnits.h"
#include "ipc/MessageFactory.h"
#include "triangles/data/mesh/MStlBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace P = FabrivoBuildParameters::Properties;
using Fabrivo::Server::JobQueue;

// Holds the process id, so two runs at once do not clear each other's files when the fixture is
// set up.
std::string const kDir = "/tmp/fabrivo-server-bench-" + std::to_string(::getpid());

// The cast drops any fraction of an internal unit, so coordinates are rounded towards zero.
long Mm(double mm)
{
    return static_cast<long>(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

/// Drops every message.
class NullChannel : public TrevSDK::IPC::ICommunicationChannel
{
public:
    void Start() override {}
    // The message arrives by reference, so the reset frees it and leaves the caller's pointer
    // null.
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override { message.reset(); }
    void _AddMessageHandler(std::string, std::unique_ptr<TrevSDK::IPC::IMessageHandler>&) override {}
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override { return _factory; }

private:
    TrevSDK::IPC::MessageFactory _factory;
};

/// The server's logger with handlers that do nothing, so logging costs what it costs without output.
TrevSDK::Common::Logging::ILogger& QuietLogger()
{
    // The static's initialiser runs once, so the handler is added a single time however often the
    // logger is asked for.
    static bool const configured = [] {
        auto& configuration = TrevSDK::Common::Logging::GetLoggerConfiguration("FabrivoBench");
        configuration.AddHandler(TrevSDK::Common::Logging::ILoggerConfiguration::LogTypeTrace,
                                 [](TrevSDK::Common::Logging::LogInfo const&) {}, true);
        return true;
    }();
    (void)configured;
    return TrevSDK::Common::Logging::GetLogger("FabrivoBench");
}

/// A project of one part on a 200 mm platform, with profiles named "B", written to `path`.
struct Project
{
    Project(std::string const& path, bool torus)
    {
        platform = database.AddPlatform();
        MStlBase* mesh = database.AddStl();
        if (torus) {
            int const n = 500, m = 200;
            // Centred at (100, 100) with an outer radius of 30 + 10 = 40 mm, the torus spans 60 to
            // 140 mm in x and y. Adding r to the height puts its lowest point at z = 0 and its top
            // at 20 mm.
            double const R = 30, r = 10, cx = 100, cy = 100;
            std::vector<MStlPoint*> points(static_cast<std::size_t>(n * m));
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < m; ++j) {
                    double const u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
                    points[static_cast<std::size_t>(i * m + j)] =
                        mesh->AddPoint(Mm(cx + (R + r * std::cos(v)) * std::cos(u)),
                                       Mm(cy + (R + r * std::cos(v)) * std::sin(u)), Mm(r + r * std::sin(v)), false);
                }
            // The indices wrap, so at(500, j) is at(0, j): the last ring and the first share their
            // points and the surface closes without duplicates along the seam.
            auto at = [&](int i, int j) { return points[static_cast<std::size_t>((i % n) * m + (j % m))]; };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < m; ++j) {
                    // Both triangles of a cell run counter-clockwise seen from outside and cross
                    // their shared diagonal in opposite directions, so their normals agree. 500 x
                    // 200 cells give 200,000 facets.
                    mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), nullptr);
                    mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), nullptr);
                }
        } else {
            // Corners 0 to 3 are the bottom, 4 to 7 the top in the same order, so corner k + 4
            // lies above corner k. The cube stands in the middle of the platform, from 90 to 110
            // mm.
            long const c[8][3] = {{Mm(90), Mm(90), 0},       {Mm(110), Mm(90), 0},      {Mm(110), Mm(110), 0},
                                  {Mm(90), Mm(110), 0},      {Mm(90), Mm(90), Mm(20)},  {Mm(110), Mm(90), Mm(20)},
                                  {Mm(110), Mm(110), Mm(20)}, {Mm(90), Mm(110), Mm(20)}};
            MStlPoint* p[8];
            for (int i = 0; i < 8; ++i)
                p[i] = mesh->AddPoint(c[i], false);
            // Each face is split into two triangles wound so that the normals point outwards; {0,
            // 2, 1}, for instance, faces down.
            int const faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                      {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
            for (auto const& f : faces)
                mesh->AddTriangle(p[f[0]], p[f[1]], p[f[2]], nullptr);
        }
        mesh->GetProperties().SetIsSupposedSolid(true);
        TrevAM::PartInstance* instance = platform->AddPartInstance(mesh);
        instance->SetName("part");
        instance->GetQRXProperties()->SetProperty<std::string>(P::SelectedNozzle, "Nozzle 1");
        profiles.GetSlicing().GetProfile("B", true);
        profiles.GetStrategy().GetProfile("B", true);
        profiles.GetSupport().GetProfile("B", true)->Supports.Enabled = false;
        profiles.GetMaterial().GetProfile("B", true);
        // The name selected here has to match the one used for the four profiles above, as the
        // settings refer to profiles by name.
        for (char const* key : {P::ProfileSlice, P::ProfileSupport, P::ProfileStrategy, P::ProfileMaterial})
            settings.Select(key, "B");
        // The box is in plain millimetres, unlike the mesh coordinates, which go through Mm().
        for (auto& axis : settings.box) {
            axis[0] = 0;
            axis[1] = 200;
        }
        // Written last so that the file includes the mesh, the instance and its nozzle. The
        // generating jobs get this path, with the settings and profiles passed beside it.
        if (!TrevAM::FileIO::WriteTrevQRX(path, database))
            throw std::runtime_error("cannot write " + path);
    }

    TrevAM::Database database;
    std::shared_ptr<TrevAM::Platform> platform;
    FabrivoBuildParameters::ParameterDatabase profiles;
    Fabrivo::Server::BuildSettings settings;
};

// Prepares the inputs the benchmarks share. The torus project is kept because its settings and
// profiles go into each generating run; the cube project is only needed until its G-code has been
// made.
struct Fixture
{
    Fixture()
    {
        // Clears whatever an earlier process with the same id may have left behind. The other
        // files of the benchmark go below this directory, so this has to come first.
        if (std::system(("rm -rf '" + kDir + "' && mkdir -p '" + kDir + "'").c_str()) != 0)
            throw std::runtime_error("cannot make " + kDir);
        torusPath = kDir + "/torus.TrevQRX";
        torus = std::make_unique<Project>(torusPath, true);
        Project cube(kDir + "/cube.TrevQRX", false);
        cubeGCode = kDir + "/cube.gcode";
        Fabrivo::Server::JobProgress progress(0, "cube");
        Fabrivo::Server::SubJobProgress share(progress, 1, 0);
        Fabrivo::Server::SubJobGenerateGCode2(share, kDir + "/cube.TrevQRX", cubeGCode, "", cube.settings,
                                              cube.profiles)
            .Generate(QuietLogger(), [](auto const&, auto const&) {}, [] { return false; });
    }
    std::string torusPath;
    std::unique_ptr<Project> torus;
    std::string cubeGCode;
};

// The benchmarks call this before their timed loops, which keeps the set-up out of the figures. If
// the constructor throws, the static stays unbuilt and the next call tries again.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

/// Runs one job through a fresh queue and waits for its completion.
void RunThroughQueue(Fabrivo::Printer::IPrinter& printer, std::unique_ptr<Fabrivo::Server::IJob> job,
                     benchmark::State& state)
{
    // The channel and the queue are made anew for each job, so setting them up and taking them
    // down is part of the measured time.
    NullChannel channel;
    JobQueue queue(channel, printer, QuietLogger());
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    int status = 0;
    queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
    // The listener is in place before StartJob, so a job that ends quickly is not missed. Status
    // and done change under the mutex, and the wait tests done, so a completion that comes before
    // the wait begins still counts.
    queue.SetJobCompletionListener([&](Fabrivo::Server::JobStatus s, Fabrivo::Server::JobType) {
        std::lock_guard lock(mutex);
        status = s;
        done = true;
        cv.notify_all();
    });
    queue.StartJob(job);
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return done; });
    if (status != TrevSDK::IPC::BP_Message_JobStatus::ECompletedSuccessfully)
        state.SkipWithError("the job failed");
}

void BM_GenerateJob(benchmark::State& state)
{
    auto& fixture = GetFixture();
    // The printer is never connected; it is here because the queue's constructor takes one.
    auto printer = Fabrivo::Printer::CreateNewPrinter();
    for (auto _ : state)
        RunThroughQueue(*printer,
                        std::make_unique<Fabrivo::Server::JobGenerateFile>(1, "torus", fixture.torusPath,
                                                                           kDir + "/torus-job.gcode", "",
                                                                           fixture.torus->settings,
                                                                           fixture.torus->profiles),
                        state);
}

// Runs the generator with the same project, settings and profiles as BM_GenerateJob but without a
// queue. The file it leaves, torus-direct.gcode, is the input of BM_ParseGeneratedGCode.
void BM_GenerateDirect(benchmark::State& state)
{
    auto& fixture = GetFixture();
    for (auto _ : state) {
        Fabrivo::Server::JobProgress progress(0, "torus");
        Fabrivo::Server::SubJobProgress share(progress, 1, 0);
        Fabrivo::Server::SubJobGenerateGCode2(share, fixture.torusPath, kDir + "/torus-direct.gcode", "",
                                              fixture.torus->settings, fixture.torus->profiles)
            .Generate(QuietLogger(), [](auto const&, auto const&) {}, [] { return false; });
    }
}

/// The job's second step alone: parsing the torus G-code for its estimates (the direct run has none).
void BM_ParseGeneratedGCode(benchmark::State& state)
{
    // Called for its side effect of making the directory. The G-code itself comes from
    // BM_GenerateDirect, so when a filter picks this benchmark alone the parse has no file and the
    // run is reported as an error.
    GetFixture();
    std::string const path = kDir + "/torus-direct.gcode";
    for (auto _ : state) {
        auto file = Fabrivo::Printer::CreateGCodeFile();
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        // The callback can come several times; only the call with end set finishes the parse. It
        // captures locals of this iteration by reference, so the loop must not go on before that
        // call.
        file->Parse(path, [&](float, bool end) {
            if (!end)
                return;
            // Notifying under the lock keeps the waiter from returning, and destroying cv, before
            // notify_all is done.
            std::lock_guard lock(mutex);
            done = true;
            cv.notify_all();
        });
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return done; });
        if (file->ParseFailed())
            state.SkipWithError("run BM_GenerateDirect first");
    }
}

// Runs the fake printer script as a child process for as long as the object lives. The constructor
// returns only once the child has announced its port; the destructor ends the child and waits for
// it, so no zombie remains.
struct FakePrinter
{
    pid_t pid = -1;
    std::string port, sys, dev;

    FakePrinter()
    {
        std::string const dir = kDir + "/fake";
        std::vector<std::string> args = {BENCH_PYTHON3, std::string(PRINTER_TEST_TOOLS) + "/fake_printer.py",
                                         "--fixture", dir};
        int out[2];
        // O_CLOEXEC closes both pipe ends in the child at exec. The copy that dup2 puts on
        // descriptor 1 does not inherit the flag, so the script's standard output still reaches
        // the parent.
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            // execv wants a null-terminated array of mutable pointers; they point into args, which
            // has to stay unchanged until the call.
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Reads one byte at a time up to the first newline. The parent has closed its own write
        // end by now, so if the child exits without a line, read returns 0 and the loop ends
        // instead of blocking.
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        if (line.rfind("READY ", 0) != 0)
            throw std::runtime_error("fake printer did not start");
        // "READY " has six characters, so the rest of the line is the port: "READY /tmp/p" gives
        // "/tmp/p".
        port = line.substr(6);
        sys = dir + "/sys";
        dev = dir + "/dev";
    }
    ~FakePrinter()
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

// Points the printer at the fake's two folders, connects, and polls for the idle state for at most
// 500 x 10 ms = 5 s, so that connecting is not part of the timed loops.
std::unique_ptr<Fabrivo::Printer::IPrinter> Connect(FakePrinter& fake)
{
    auto printer = Fabrivo::Printer::CreateNewPrinter(Fabrivo::Printer::PortLocations{fake.sys, fake.dev});
    printer->SetVendorId(Fabrivo::Printer::EVendor::Marlin);
    printer->Connect(fake.port, 115200);
    for (int i = 0; i < 500 && printer->GetState() != Fabrivo::Printer::EState::Idle; ++i)
        ::usleep(10000);
    return printer;
}

void BM_PrintJob(benchmark::State& state)
{
    auto& fixture = GetFixture();
    // Declared before the printer, so it is destroyed after it and the child process is still
    // there while the printer object goes away.
    FakePrinter fake;
    auto printer = Connect(fake);
    NullChannel logChannel;
    Fabrivo::Server::PrinterCommunicationLogBuffer log(logChannel, QuietLogger());
    printer->SetPrinterCommunicationCallback([&](Fabrivo::Printer::LogData const& record) { log.Add(record); });
    for (auto _ : state)
        RunThroughQueue(*printer, std::make_unique<Fabrivo::Server::JobPrintFile>(2, "cube", fixture.cubeGCode), state);
    // The callback holds a reference to log, which is destroyed before printer, so it has to be
    // removed while both still exist.
    printer->ResetPrinterCommunicationCallback();
    printer->Disconnect();
}

void BM_PrintDirect(benchmark::State& state)
{
    auto& fixture = GetFixture();
    FakePrinter fake;
    auto printer = Connect(fake);
    for (auto _ : state) {
        auto file = Fabrivo::Printer::CreateGCodeFile();
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        float final = 0;
        // Serves both the parse and the print: either one ends with a call that has end set, and
        // value then carries its last figure.
        auto finish = [&](float value, bool end) {
            if (!end)
                return;
            std::lock_guard lock(mutex);
            final = value;
            done = true;
            cv.notify_all();
        };
        file->Parse(fixture.cubeGCode, finish);
        {
            // The block gives up the mutex before printing starts, because finish needs it.
            // Resetting done matters as well: left true by the parse, it would let the second wait
            // return at once, before the print has ended.
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return done; });
            done = false;
        }
        printer->PrintGCodeFile(*file, finish);
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return done; });
        // Checked under the lock after the print's last call; anything other than exactly 1 counts
        // as an incomplete print.
        if (final != 1.0f)
            state.SkipWithError("print did not complete");
    }
    printer->Disconnect();
}

} // namespace

// Three fixed iterations replace the library's own choice of how many to run. The order matters
// too: BM_GenerateDirect has to come before BM_ParseGeneratedGCode, which reads its output.
BENCHMARK(BM_GenerateJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerateDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseGeneratedGCode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
