/*
 * Runs the editor stub against real child processes: each test writes a small "Quillmark" launcher
 * into a scratch folder, and `ShowEditor` starts the Python script behind it. What the stub sends
 * ends up as lines in a record file, and what the child reports comes back as calls on a fake
 * build processor or through the UI queue. The launcher must therefore exist before the first
 * `ShowEditor`, and the queue must be drained while a test waits. The record is compared once the
 * child has ended, when no more lines can follow.
 */
#include "PrinterTestSupport.h"
#include "testsupport/TimingBounds.h"

#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/QuillmarkStub.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;

/// Records the parameter requests, which arrive on the editor channel's receive thread.
class ParameterRequests final : public Printer::IDuzedIzirovora
{
public:
    void GenerateFile(std::string const&, Printer::JobSettings const&) override {}
    void CopyGCodeFile(std::string const&, std::string const&) override {}
    void GeneratePrintPreviewFile(std::string const&, Printer::JobSettings const&, PrintPreviewViewModel&,
                                  std::string const&) override
    {
    }
    void PrintProject(Printer::JobSettings const&) override {}
    std::shared_ptr<IOperation> PrintCalibrationParts(std::string const&) override { return nullptr; }
    void PauseJob() override {}
    void ResumeJob() override {}
    void CancelJob() override {}
    void Stop() override {}
    void RequestBuildParameters(std::string const& path) override
    {
        // The receive thread adds paths while the test's thread polls `Paths`, so both take the
        // lock.
        std::lock_guard const lock(_lock);
        _paths.push_back(path);
    }
    Printer::BuildParameters GetBuildParameters() const override { return {}; }
    // This and the getters below return references and have no object to give, so an unexpected
    // call throws instead of returning something invalid.
    Printer::BuildParameterModel& GetBuildParameterModel() override { throw std::logic_error("none"); }
    Printer::PrinterControlModel& GetPrinterControlModel() override { throw std::logic_error("none"); }
    Printer::PrinterSelectionModel& GetPrinterSelectionModel() override { throw std::logic_error("none"); }
    Printer::CalibrationModel& GetCalibrationModel() override { throw std::logic_error("none"); }
    Printer::CommunicationLogModel& GetCommunicationLogModel() override { throw std::logic_error("none"); }

    // Returns a copy made under the lock, so the caller can compare it while further requests
    // arrive.
    std::vector<std::string> Paths() const
    {
        std::lock_guard const lock(_lock);
        return _paths;
    }

private:
    mutable std::mutex _lock;
    std::vector<std::string> _paths;
};

// `stub` is declared last because it is handed the queue, the logger and the build processor. It
// is built after them and destroyed before them.
struct QuillmarkStubTest : ::testing::Test
{
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    std::filesystem::path record = folder / "record";
    PrinterTest::UIQueue queue;
    PrinterTest::Logger logger;
    ParameterRequests buildProcessor;
    Printer::QuillmarkStub stub{folder.string(), queue.Get(), logger, buildProcessor, {2s, 1s}};

    /// Makes "/Quillmark" run `script` with `arguments` before the two descriptors.
    void Editor(std::string const& script, std::string const& arguments)
    {
        std::filesystem::path const path = folder / "Quillmark";
        // `arguments` goes into the shell line as it is, so one that contains a space has to bring
        // its own quotes.
        std::ofstream(path) << "#!/bin/sh\nexec " << PrinterTest::Python3() << " "
                            << (std::filesystem::path(PRINTER_TEST_SCRIPTS) / script) << " " << arguments
                            << " \"$@\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::vector<std::string> Record() const
    {
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Drains the queue on the test's thread for at most 10 s. The result is false when the
    // condition still does not hold, which callers turn into a failed assertion.
    bool DrainUntil(std::function<bool()> const& done)
    {
        auto const until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until)
        {
            queue.Drain();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
};

TEST_F(QuillmarkStubTest, NothingIsSentOrStartedWithoutShowEditor)
{
    // The launcher is in place although nothing should start it: a wrongly started editor could
    // run and would leave a record.
    Editor("quillmark_standin.py", record.string() + " /p");
    stub.SendSelectedPrinter("Model B");
    auto const started = std::chrono::steady_clock::now();
    stub.Stop();
    auto const took = std::chrono::steady_clock::now() - started;
    // The time is checked only where the build holds timing bounds; the checks below apply
    // everywhere.
    if (TrevTest::kHoldTimingBounds)
        EXPECT_LT(took, 100ms) << "without a child the stop has nothing to wait for";
    EXPECT_FALSE(stub.IsEditorRunning());
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(QuillmarkStubTest, SecondShowBringsTheEditorForwardAndASavedProfileReloadsItsParameters)
{
    // The space and the UTF-8 bytes of a non-ASCII letter test that a path comes back from the
    // editor unchanged. The single quotes below keep it one argument in the launcher.
    std::string const profile = (folder / "Profiles" / "fdm \xc3\xbc.bpprof").string();
    Editor("quillmark_standin.py", record.string() + " '" + profile + "'");
    stub.ShowEditor("Model B");
    stub.SendSelectedPrinter("Model C");
    // With the editor already running, this sends a bare "Quillmark.ShowWindow". The name
    // "ignored" must not turn up in the record.
    stub.ShowEditor("ignored");
    ASSERT_TRUE(DrainUntil([&] { return !buildProcessor.Paths().empty(); }));
    std::this_thread::sleep_for(100ms); // a second request would come now
    // Compares the whole list, so a repeated request fails as surely as a wrong path.
    EXPECT_EQ(buildProcessor.Paths(), std::vector<std::string>{profile});
    EXPECT_TRUE(logger.Has("trace: Updating Profile"));

    // Stopping comes before the record is read, since the stop request is its last expected line.
    stub.Stop();
    EXPECT_FALSE(stub.IsEditorRunning());
    EXPECT_EQ(Record(), (std::vector<std::string>{
                            R"({"name": "Quillmark.PrinterChanged", "parameters": {"printer": "Model B"}})",
                            R"({"name": "Quillmark.PrinterChanged", "parameters": {"printer": "Model C"}})",
                            R"({"name": "Quillmark.ShowWindow"})",
                            R"({"name": "System.StopClient.Request"})"}));
}

TEST_F(QuillmarkStubTest, AnEditorThatClosedItselfIsStartedAfreshWithThePrinter)
{
    Editor("stop_child.py", "asks " + record.string());
    // The script asks to be stopped by itself, so `Stop` is not called here. The second round
    // shows that the stub can start a new child after the first has gone.
    for (int round = 0; round < 2; ++round)
    {
        stub.ShowEditor("Model B");
        EXPECT_TRUE(stub.IsEditorRunning()) << round;
        // The end of the child is noticed while the queue is drained; without waiting for it, the
        // next `ShowEditor` could still meet the old editor.
        ASSERT_TRUE(DrainUntil([&] { return !stub.IsEditorRunning(); })) << round;
    }
    // Both rounds write to the same file, so two messages for each of two rounds make four lines.
    // The printer change at the head of the second pair shows that the new child was told the
    // printer again.
    EXPECT_EQ(Record(), (std::vector<std::string>{"Quillmark.PrinterChanged", "System.StopClient.Request",
                                                  "Quillmark.PrinterChanged", "System.StopClient.Request"}));
}

} // namespace
