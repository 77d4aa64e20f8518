/*
 * Runs the communication log's model and view model against a real file that a Python script
 * appends to and cuts. The model learns the file's path from a channel message; each update then
 * publishes the lines added since the last one, which the tests compare with a file of the lines
 * just appended. Updates take nothing while listening is off, and begin again at the first line
 * when the last line taken is no longer in the file. An export is checked against the separate
 * full log, and its outcome is read from the operations list once the UI queue has been drained.
 */
#include "PrinterTestSupport.h"

#include "app/core/OperationDatabase.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/CommunicationLogModel.h"
#include "app/printer/CommunicationLogViewModel.h"
#include "testsupport/Command.h"

#include <QQmlEngine>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

using PrinterTest::Json;

class Warnings final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so an
// update called right afterwards sees the whole text.
void WriteFile(std::filesystem::path const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct CommunicationLogTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    // Only the path is set here. The file appears with the first Append, which lets a test update
    // before there is a log.
    std::filesystem::path log = folder / "commlog.txt";
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    Warnings warnings;
    Printer::CommunicationLogModel model{queue.Get(), channel, logger};
    OperationDatabase operations{queue.Get(), logger};
    Printer::CommunicationLogViewModel viewModel{model, *set, queue.Get(), warnings, operations};
    int published = 0;

    CommunicationLogTest()
    {
        // Counts publications from the start, so a test can tell an update that published nothing
        // from one that left the same text standing.
        Latest().RegisterValueChangedHandler([this](std::string&) { ++published; });
    }
    // A property of another type than T throws std::bad_cast. The name must exist in the log's
    // map, as the result of Get is dereferenced.
    template <class T> T& Node(std::string const& name)
    {
        auto* query = dynamic_cast<IPropertiesQuery*>(set.get());
        return dynamic_cast<T&>(
            *dynamic_cast<IPropertyMap*>(query->_GetProperty("m_communication_log"))->Get(name));
    }
    /// The row of the last export once it has completed; null when there is none.
    IOperation* ExportRow()
    {
        if (operations.GetItems().empty())
            return nullptr;
        IOperation& row = *operations.GetItems().back();
        // The row completes through work posted to the UI queue, which nothing else drains here.
        // Up to 1000 rounds of 10 ms give it about 10 seconds; a row still unfinished by then is
        // returned as null.
        for (int i = 0; i < 1000 && !row.GetProgressComplete(); ++i)
        {
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        queue.Drain();
        return row.GetProgressComplete() ? &row : nullptr;
    }
    IPropertyReadOnlyString& Latest() { return Node<IPropertyReadOnlyString>("m_latest_log_message"); }
    void Server(std::string const& arguments)
    {
        std::string const script = std::string(PRINTER_TEST_SCRIPTS) + "/commlog_server.py";
        ASSERT_EQ(TrevTest::RunCommand(PrinterTest::Python3() + " " + script + " " + log.string() + " " +
                                       arguments),
                  0);
    }
    /// Appends `count` lines from `first` on; returns the file of what was appended.
    std::filesystem::path Append(int count, int first)
    {
        // The name carries the first line number, so Append(2, 4) writes expected.4 and some tests
        // open that file directly. Two appends in one test need different first lines to keep
        // their files apart.
        std::filesystem::path const expected = folder / ("expected." + std::to_string(first));
        Server("append " + std::to_string(count) + " " + std::to_string(first) + " " + expected.string());
        return expected;
    }
    void Listening(bool on)
    {
        ASSERT_TRUE(
            channel.Deliver(Json("CommunicationLog.ListeningUpdate",
                                 std::string("{\"start_listening\":") + (on ? "true" : "false") + "}")));
        queue.Drain();
    }
    void TellPath()
    {
        ASSERT_TRUE(
            channel.Deliver(Json("CommunicationLog.Update", "{\"message\":\"" + log.string() + "\"}")));
        queue.Drain();
    }
    /// Runs `diff` between what the last update published and `expected`.
    void ExpectPublished(std::filesystem::path const& expected)
    {
        std::filesystem::path const got = folder / "got";
        // The published text holds the last update's lines, not the log so far, so it is compared
        // with a single append. A mismatch leaves the output of diff in the test log.
        WriteFile(got, Latest().GetValue());
        EXPECT_EQ(TrevTest::RunCommand("diff " + expected.string() + " " + got.string()), 0) << expected;
    }
};

TEST_F(CommunicationLogTest, NothingBeforeThePathArrives)
{
    // The file is there with three lines, but without the path message the model cannot know of
    // it.
    Append(3, 1);
    viewModel._UpdateLog();
    EXPECT_EQ(published, 0);
}

TEST_F(CommunicationLogTest, EachUpdateYieldsWhatTheServerAppended)
{
    TellPath();
    viewModel._UpdateLog(); // no file yet: nothing
    EXPECT_EQ(published, 0);
    auto const first = Append(3, 1);
    viewModel._UpdateLog();
    ExpectPublished(first);
    auto const second = Append(2, 4);
    viewModel._UpdateLog();
    ExpectPublished(second);
    viewModel._UpdateLog(); // nothing new
    // Four updates, two publications: the one before the file existed and the last one, with
    // nothing new, do not count.
    EXPECT_EQ(published, 2);
}

TEST_F(CommunicationLogTest, ShorteningWhileNotListeningLosesNoLine)
{
    TellPath();
    Append(300, 1);
    viewModel._UpdateLog();
    Append(201, 301); // past 500 lines the server stops the reading, waits and cuts
    Listening(false);
    Append(5, 502);
    viewModel._UpdateLog();
    EXPECT_EQ(published, 1); // nothing taken while not listening
    Server("cut");
    Listening(true);
    // The 201 lines from 301 on and the 5 from 502 on, in file order: 206 lines that must arrive
    // in one update after listening resumes.
    std::string const expected = ReadFile(folder / "expected.301") + ReadFile(folder / "expected.502");
    WriteFile(folder / "expected.both", expected);
    viewModel._UpdateLog();
    ExpectPublished(folder / "expected.both");
    auto const after = Append(4, 507);
    viewModel._UpdateLog();
    ExpectPublished(after);
}

TEST_F(CommunicationLogTest, ShowingThePanelUpdatesAtOnce)
{
    TellPath();
    auto const lines = Append(3, 1);
    // Showing the panel triggers the update by itself; _UpdateLog is not called in this test.
    Node<IPropertyBool>("m_show_log_dilalog").SetValue(true);
    ExpectPublished(lines);
    Node<IPropertyBool>("m_show_log_dilalog").SetValue(false);
    Append(2, 4);
    Node<IPropertyBool>("m_show_log_dilalog").SetValue(true); // continues where it left off
    ExpectPublished(folder / "expected.4");
}

TEST_F(CommunicationLogTest, ShortFileOrLostLineYieldsEveryLine)
{
    TellPath();
    Append(3, 1);
    viewModel._UpdateLog();
    WriteFile(log, "00:00:00.000 x\n00:00:00.001 y\n"); // rewritten: the last line taken is gone
    viewModel._UpdateLog();
    EXPECT_EQ(Latest().GetValue(), "00:00:00.000 x\n00:00:00.001 y\n");
    WriteFile(log, "short\n");
    viewModel._UpdateLog();
    EXPECT_EQ(Latest().GetValue(), "short\n");
}

TEST_F(CommunicationLogTest, ExportEqualsTheFullLog)
{
    TellPath();
    Append(20, 1);
    std::filesystem::path const target = folder / "export.txt";
    // The target already exists, so the export has to replace its content and not merely create a
    // file.
    WriteFile(target, "old");
    Node<IPropertyString>("m_communication_log_filepath").SetValue(target.string());
    Node<IPropertyAction>("m_export_communication_log").Invoke();
    // Compared right after the action returns: the file is already written by then, while the row
    // may still need the queue to complete. The source is the "_full" file beside the log.
    EXPECT_EQ(TrevTest::RunCommand("cmp " + target.string() + " " + log.string() + "_full"), 0);
    EXPECT_TRUE(warnings.shown.empty());
    IOperation* row = ExportRow();
    ASSERT_NE(row, nullptr) << "the export leaves a row";
    EXPECT_EQ(row->GetName(), "Saving log file");
    EXPECT_EQ(row->GetProgressMessage(), "Saved to " + target.string());
    EXPECT_EQ(row->GetErrorMessage(), "");
    // The row points to the folder that holds the export, not to the file itself.
    EXPECT_EQ(row->GetOutputFilePath(), folder.string());
}

TEST_F(CommunicationLogTest, FailedExportWarnsAndKeepsTheOldFile)
{
    TellPath();
    Append(20, 1);
    std::filesystem::path const locked = folder / "locked";
    std::filesystem::create_directories(locked);
    std::filesystem::path const target = locked / "export.txt";
    WriteFile(target, "the old export\n");
    // Taken once before both rows, since neither may change the old export.
    std::string const before = TrevTest::CommandOutput("sha1sum < " + target.string());
    // Remembers that the folder was made immutable, so the end of the test knows whether to undo
    // it.
    bool immutable = false;
    struct Row
    {
        char const* what;
        std::function<bool()> arrange; // false: the row cannot be played here
        std::string reason; // what the warning and the row say after "The log was not saved to ..."
    };
    // The order matters. The first row needs the full log, which the second removes; and the
    // folder is still locked in the second, so its expected reason also shows that an absent log
    // is reported ahead of the folder.
    for (Row const& row :
         {Row{"read-only folder",
              [&] {
                  // Replaces all the folder's permissions. Read and execute stay with the owner,
                  // so the old export can still be opened and hashed while no new file can be
                  // created beside it.
                  std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
                  if (::geteuid() != 0)
                      return true;
                  // The superuser writes into any folder unless it is immutable.
                  immutable = TrevTest::RunCommand("chattr +i " + locked.string() + " 2>/dev/null") == 0;
                  return immutable;
              },
              "The folder " + locked.string() + " cannot be written to."},
          Row{"no full log",
              [&] {
                  std::filesystem::remove(log.string() + "_full");
                  return true;
              },
              "There is no log yet: it begins with the first connection to a printer."}})
    {
        if (!row.arrange())
        {
            // A row that cannot be arranged is reported and passed over; the next one still runs.
            std::cout << "row not played (" << row.what << "): running as the superuser without chattr\n";
            continue;
        }
        warnings.shown.clear();
        Node<IPropertyString>("m_communication_log_filepath").SetValue(target.string());
        // Called directly instead of through the action, because the return value is checked too.
        EXPECT_FALSE(viewModel._ExportLog()) << row.what;
        // The list was emptied for this row, so this means exactly one warning, with code 3.
        EXPECT_EQ(warnings.shown, std::vector<int>{3}) << row.what;
        EXPECT_EQ(TrevTest::CommandOutput("sha1sum < " + target.string()), before) << row.what;
        IOperation* failed = ExportRow();
        ASSERT_NE(failed, nullptr) << row.what;
        EXPECT_EQ(failed->GetErrorMessage(),
                  "The log was not saved to " + target.string() + ". " + row.reason)
            << row.what;
        EXPECT_EQ(failed->GetProgressMessage(), "") << row.what;
    }
    // Must come before the permissions are restored: an immutable folder refuses a change of mode,
    // and the call below would throw.
    if (immutable)
        TrevTest::RunCommand("chattr -i " + locked.string());
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// An update after 250 lines were appended to a 500-line file yields each of the 250 once and none of the
// 500 before them; the next update yields nothing.
TEST_F(CommunicationLogTest, UpdateAfterManyLinesYieldsEachNewLineOnce)
{
    TellPath();
    Append(500, 1);
    viewModel._UpdateLog();
    auto const appended = Append(250, 501);
    viewModel._UpdateLog();
    ExpectPublished(appended);
    // One publication for the first 500 lines and one for the 250 after them, so the new lines
    // arrive together.
    EXPECT_EQ(published, 2);
    viewModel._UpdateLog();
    EXPECT_EQ(published, 2);
}

#ifdef TREV_PRINTER_BENCH
// What that update costs: within twice what python3 needs to read the 250 lines from the file's end, both
// sides their fastest of 200 runs, the ratio printed. A figure for a quiet machine: built into
// TrevBuilder.Printer.Bench (bench/appprinter) and run by hand, never by CTest.
TEST_F(CommunicationLogTest, UpdateCostsNoMoreThanReadingTheNewLinesFromTheEnd)
{
    TellPath();
    Append(500, 1);
    viewModel._UpdateLog();
    Append(250, 501);
    std::vector<double> runs;
    // Replayed: back to the first 500 lines (taken), the 250 appended again, the update timed.
    std::string const all = ReadFile(log);
    std::size_t cut = 0;
    // Moves past one line end per round, so cut ends just behind the 500th. With "ab\ncd\n" two
    // rounds give 3 and then 6. The file must hold at least 500 lines, or find would fail and the
    // search would start over at 0.
    for (int n = 0; n < 500; ++n)
        cut = all.find('\n', cut) + 1;
    for (int i = 0; i < 200; ++i)
    {
        WriteFile(log, all.substr(0, cut));
        viewModel._UpdateLog();
        WriteFile(log, all);
        // Started after the file is written, so the measured time holds the update alone.
        auto const start = std::chrono::steady_clock::now();
        viewModel._UpdateLog();
        runs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    double const ours = *std::min_element(runs.begin(), runs.end());
    std::string const script = std::string(PRINTER_TEST_SCRIPTS) + "/commlog_server.py";
    double const baseline = std::stod(
        TrevTest::CommandOutput(PrinterTest::Python3() + " " + script + " " + log.string() + " tail 250"));
    std::cout << "update of 250 new lines: " << ours << " us; python3 reading them from the end: " << baseline
              << " us; ratio " << ours / baseline << " (bound 2)\n";
    std::string const latest = Latest().GetValue();
    // Confirms that the last timed update did its work; one that published nothing would otherwise
    // look very fast.
    EXPECT_EQ(std::count(latest.begin(), latest.end(), '\n'), 250);
    EXPECT_LT(ours, 2 * baseline);
}
#endif

} // namespace
