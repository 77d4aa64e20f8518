// The older RepRap driver and its facade: command texts, the history and its rewinding resends,
// progress, pause and resume against an in-process port; whole prints with faults and the emergency
// stop against the fake printer.

#include "FakePrinter.h"
#include "ScriptedPort.h"

#include "GCodeFileImp.h"
#include "PrinterExImp.h"
#include "RepRapPrinter.h"
#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <limits>

using namespace Fabrivo::Printer;
using PrinterTest::ScriptedPort;

namespace
{

/// A G-code file written to the scratch folder and parsed to the end.
std::unique_ptr<IGCodeFile> ParsedFile(std::string const& name, std::vector<std::string> const& lines)
{
    // The scratch folder is named after `name`, so tests that pass different names do not write
    // over each other's file.gcode.
    std::string const path = PrinterTest::ScratchDir("reprap-file-" + name) + "/file.gcode";
    {
        // The inner block closes the stream before the parse starts. Without it the last lines
        // could still sit in the stream's buffer when the reader opens the file.
        std::ofstream out(path);
        for (auto const& line : lines)
            out << line << "\n";
    }
    auto file = CreateGCodeFile();
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    // The callback may come from another thread, so the end is handed over through a flag under
    // the mutex. Reports with `end` false carry only progress and are ignored.
    file->Parse(path, [&](float, bool end) {
        if (!end)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate also covers a parse that ended before this wait began. A fatal ASSERT is not
    // possible here because the function returns a value, so after a timeout the test is marked
    // failed and still gets the file.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }));
    return file;
}

/// Short moves at a high feed, so that every line's estimated duration is tiny.
std::vector<std::string> Moves(int count)
{
    std::vector<std::string> lines;
    // The two moduli differ, so neighbouring moves are never equal and a lost, doubled or swapped
    // line shows in a comparison. For example i = 52 gives X12 Y25. An X and Y pair comes back
    // only after 50 * 37 = 1850 lines.
    for (int i = 0; i < count; ++i)
        lines.push_back("G1 X" + std::to_string(10 + i % 50) + " Y" + std::to_string(10 + i % 37) + " F60000");
    return lines;
}

/// Collects the progress reports of a print and waits for its end.
struct Progress
{
    std::function<void(float, bool)> Callback()
    {
        // The lambda holds `this`, so the Progress must outlive the print that reports to it. Each
        // value is stored before `finished` is set, so whoever sees the end also sees the last
        // value.
        return [this](float value, bool done) {
            std::lock_guard<std::mutex> lock(mutex);
            values.push_back(value);
            if (done)
            {
                finished = true;
                cv.notify_all();
            }
        };
    }
    // Returns false when the time runs out. `finished` is not reset, so one object can wait for
    // one print only; a second wait returns at once.
    bool WaitEnd(int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return finished; });
    }
    // Gives 0 when nothing was reported yet, which differs from both end values the tests look
    // for: 1 for a complete print and -1 for one that was cut short.
    float Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values.empty() ? 0.0f : values.back();
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<float> values;
    bool finished = false;
};

/// A facade connected over a scripted port; the handshake's six writes are cleared.
struct Scripted
{
    Scripted()
    {
        auto owned = std::make_unique<ScriptedPort>();
        // The raw pointer is taken before the move, because the printer owns the port afterwards.
        // It is good for reading the writes only as long as the printer keeps that port.
        port = owned.get();
        printer._ConnectOver(std::move(owned));
        EXPECT_EQ(printer.GetState(), EState::Idle);
        // The count is checked before the clearing, so a handshake of another length fails here
        // and does not shift the expectations of the tests. A constructor cannot use ASSERT, hence
        // EXPECT.
        EXPECT_EQ(port->Writes().size(), 6u);
        port->ClearWrites();
    }
    /// The numbers of the numbered lines written, in order.
    std::vector<int> NumberedLines() const
    {
        // atoi stops at the first character that is no digit, so "N12 G1 X5" yields 12. A line
        // that was sent again appears again, which is how the tests see a rewind.
        std::vector<int> numbers;
        for (auto const& text : port->Writes())
            if (text.rfind("N", 0) == 0)
                numbers.push_back(std::atoi(text.c_str() + 1));
        return numbers;
    }
    PrinterExImp printer;
    ScriptedPort* port = nullptr;
};

// Both ends are included: Range(0, 82) has 83 numbers. It is empty when `to` is below `from`.
std::vector<int> Range(int from, int to)
{
    std::vector<int> numbers;
    for (int i = from; i <= to; ++i)
        numbers.push_back(i);
    return numbers;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(RepRapDriver, CommandTextsOfTheDriverAndTheFacade)
{
    // Each row is one call on a fresh facade and the exact texts it must put on the port, in
    // order. An empty list means that the call must send nothing at all.
    struct Case
    {
        char const* what;
        std::function<void(PrinterExImp&)> call;
        std::vector<std::string> writes;
    } const cases[] = {
        {"home x and y", [](PrinterExImp& p) { p.Home(true, true, false); }, {"G28 X0\n", "G28 Y0\n"}},
        {"home all in one", [](PrinterExImp& p) { p.Home(true, true, true); }, {"G28 E0\n"}},
        {"home z", [](PrinterExImp& p) { p.Home(false, false, true); }, {"G28 Z0\n"}},
        {"relative move of z only", [](PrinterExImp& p) { p.Move(0, 0, 5, false); }, {"G91\n", "G1 Z5.00 F1000.00\n"}},
        {"absolute move to 0",
         [](PrinterExImp& p) { p.Move(0, 0, 0, true); },
         {"G90\n", "G1 X0.00 F1000.00\n", "G90\n", "G1 Y0.00 F1000.00\n", "G90\n", "G1 Z0.00 F1000.00\n"}},
        {"a NaN coordinate sends nothing", [](PrinterExImp& p) { p.Move(kNaN, 0, 5, false); }, {}},
        {"an infinite coordinate sends nothing",
         [](PrinterExImp& p) { p.Move(0, std::numeric_limits<float>::infinity(), 0, true); }, {}},
        {"speed for later moves",
         [](PrinterExImp& p) {
             // The speed set here replaces the F1000 seen in the rows above. A relative move skips
             // the axes whose distance is 0, so only X is written, and -1.005f lies just short of
             // -1.005 as a float, so two decimals give -1.00.
             p.SetSpeed(300);
             p.Move(-1.005f, 0, 0, false);
         },
         {"G91\n", "G1 X-1.00 F300.00\n"}},
        {"nozzle temperature", [](PrinterExImp& p) { p.SetNozzleTemperature(210.5f, 1); }, {"M104 T1 S210.50\n"}},
        {"NaN temperature", [](PrinterExImp& p) { p.SetNozzleTemperature(kNaN, 0); }, {}},
        {"bed temperature", [](PrinterExImp& p) { p.SetBedTemperature(60); }, {"M140 S60.00\n"}},
        {"extrude with a feed raised to 1",
         [](PrinterExImp& p) { p.ExtrudeFilament(5, 0.5f, 0); }, {"G91\n", "G1 T0 E5.00 F1.00\n"}},
        {"calibration, Marlin", [](PrinterExImp& p) { p.CalibrateXYOffset(1.7f, -2.2f, 0); }, {"M50 X1 Y-2\n", "M500\n"}},
        {"calibration, Repetier",
         [](PrinterExImp& p) {
             // The vendor must be set before the calibration, since it selects the command set. In
             // both dialects the offsets are cut towards zero, not rounded: 3.9 becomes 3 here,
             // and -2.2 became -2 in the Marlin row.
             p.SetVendorId(EVendor::Repetier);
             p.CalibrateXYOffset(3.9f, 4.0f, 1);
         },
         {"M206 T2 S3 P331\n", "M206 T2 S4 P335\n"}},
        {"manual command", [](PrinterExImp& p) { p.ExeCommand("M117 hello"); }, {"M117 hello\n"}},
        {"empty manual command", [](PrinterExImp& p) { p.ExeCommand(""); }, {}},
        {"temperature query", [](PrinterExImp& p) { p.InvokeGetTemperatures(); }, {"M105\n"}},
        {"position query", [](PrinterExImp& p) { p.InvokeGetPosition(); }, {"M114\n"}},
        {"emergency stop", [](PrinterExImp& p) { p.EmergencyStop(); }, {"M112\n"}},
        {"driver: set position",
         [](PrinterExImp& p) { p._GetDriver()->SetPosition(AxisZ, 1.5f); }, {"G92 Z1.50\n"}},
        {"driver: tool", [](PrinterExImp& p) { p._GetDriver()->SetTool(1); }, {"T1\n"}},
        {"driver: home E", [](PrinterExImp& p) { p._GetDriver()->Home(AxisE); }, {"G28 E0\n"}},
    };
    for (auto const& c : cases)
    {
        // A new connection for every row keeps a speed or a vendor set by one case from leaking
        // into the next.
        Scripted s;
        c.call(s.printer);
        // A marker command shows that everything before it went out.
        s.printer.ExeCommand("M400");
        // Waiting for one write more than expected covers the marker. For the rows that send
        // nothing, the marker is the proof: if it is the first write, the call before it wrote
        // nothing.
        ASSERT_TRUE(s.port->WaitForWrites(c.writes.size() + 1)) << c.what;
        auto writes = s.port->Writes();
        ASSERT_EQ(writes.back(), "M400\n") << c.what;
        // The marker is removed so that the rest can be compared as a whole, which catches
        // missing, extra and reordered commands alike.
        writes.pop_back();
        EXPECT_EQ(writes, c.writes) << c.what;
    }
}

TEST(RepRapDriver, QueriesReachTheirCallbacksAndTheFacadeKeepsItsSettings)
{
    Scripted s;
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<float> position;
    Temperatures temperatures;
    bool haveTemperatures = false;
    // Both callbacks store their result under the same mutex and wake the same condition variable,
    // so a single wait can cover both answers in whichever order they come.
    s.printer.SetGetPositionCallback([&](float x, float y, float z) {
        std::lock_guard<std::mutex> lock(mutex);
        position = {x, y, z};
        cv.notify_all();
    });
    s.printer.SetGetTemperaturesCallback([&](Temperatures t) {
        std::lock_guard<std::mutex> lock(mutex);
        temperatures = t;
        haveTemperatures = true;
        cv.notify_all();
    });
    s.printer.InvokeGetPosition();
    s.printer.InvokeGetTemperatures();
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(3), [&] { return !position.empty() && haveTemperatures; }));
    // The expected numbers are those of the scripted port's own answers, as no hook is set in this
    // test.
    EXPECT_EQ(position, (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(temperatures.Nozzle0Current(), 20.0f);
    EXPECT_FLOAT_EQ(temperatures.BedCurrent(), 21.0f);
    // The lock is given up before the facade is called again, because a callback that still came
    // would need the same mutex.
    lock.unlock();

    // An interval of 200 is raised to 1000, the lower bound, while 2500 is above it and is kept as
    // given.
    s.printer.SetTemperatureUpdateInterval(200);
    EXPECT_EQ(s.printer._GetDriver()->GetTemperatureInterval(), 1000);
    s.printer.SetTemperatureUpdateInterval(2500);
    EXPECT_EQ(s.printer._GetDriver()->GetTemperatureInterval(), 2500);
    // The value 7 is cast from a plain number and must not be stored as it is: the driver reads
    // back 2.
    s.printer.SetVendorId(EVendor(7));
    EXPECT_EQ(s.printer._GetDriver()->GetVendor(), 2);
    EXPECT_EQ(s.printer.GetNozzleCount(), 1u);

    // A facade that was never connected has no driver behind it. The queries must then answer with
    // neutral values, and a connection that fails must leave the state as it was.
    PrinterExImp none;
    EXPECT_EQ(none.GetState(), EState::Disconnected);
    EXPECT_EQ(none.GetNozzleCount(), 0u);
    EXPECT_EQ(none.GetRemainingPrintingTime(), 0.0);
    none.Home(true, true, true); // nothing to drive: no effect, no crash
    none.Connect("no-such-port", 115200);
    EXPECT_EQ(none.GetState(), EState::Disconnected);
}

TEST(RepRapDriver, AnswerKindsAndResendRequests)
{
    // No port is given to this driver. Sorting commands and reading answers work on text alone, so
    // none is needed.
    RepRapPrinter driver;
    struct Kind
    {
        char const* text;
        // The kinds as the table shows them: 3 for commands that wait for a temperature, 1 for G29
        // and G32, 2 for the temperature query and 0 for the rest. In "M109 M105" the waiting
        // command wins over the query.
        unsigned kind;
    } const kinds[] = {{"M109 S200", 3}, {"M190 S60", 3}, {"M116", 3}, {"G29", 1},   {"G32", 1},
                       {"M105", 2},      {"G1 X1", 0},    {"M104 S0", 0}, {"M109 M105", 3}};
    for (auto const& k : kinds)
        EXPECT_EQ(driver.CheckCommandType(k.text), k.kind) << k.text;

    struct Resend
    {
        char const* answer;
        // The line asked for, or -1 when the answer holds no request. The number must come from
        // the request itself: in the third row it is 3, not the 2 after "Last Line:". A request
        // without a number counts as none.
        int line;
    } const resends[] = {
        {"Resend: 5\n", 5},
        {"rs 7\n", 7},
        {"Error:checksum mismatch, Last Line: 2\nResend: 3\nok\n", 3},
        {"echo:errors were found\nok\n", -1}, // "rs" inside a word is no request
        {"Error:Line Number is not Last Line Number+1, Last Line: 4\n", -1},
        {"ok\n", -1},
        {"Resend:\n", -1},
    };
    for (auto const& r : resends)
        EXPECT_EQ(RepRapPrinter::ResendRequest(r.answer), r.line) << r.answer;

    struct Ready
    {
        char const* text;
        unsigned kind;
        // An answer is complete only with its line end, so "ok" alone has to wait for more. For
        // kind 2 a bare "ok" is not enough either, since the temperatures must be in it, whereas
        // "!!" completes an answer without any "ok".
        bool ready;
    } const readies[] = {{"ok\n", 0, true},   {"ok", 0, false},         {"busy\n", 0, false},
                         {"ok\n", 2, false},  {"ok T:20 B:20\n", 2, true}, {"!!\n", 0, true},
                         {"", 0, false}};
    for (auto const& r : readies)
        EXPECT_EQ(RepRapPrinter::IsResponseReady(r.text, r.kind), r.ready) << r.text << " kind " << r.kind;
}

TEST(RepRapDriver, APrintReportsEveryLineAndKeepsTheLastLinesForResending)
{
    Scripted s;
    // With the monitor off, no periodic temperature query should fall between the writes that are
    // compared below.
    s.printer.SetTemperatureMonitor(false);
    auto file = ParsedFile("history", Moves(82));
    Progress progress;
    s.printer.PrintGCodeFile(*file, progress.Callback());
    ASSERT_TRUE(progress.WaitEnd(20));
    EXPECT_EQ(s.NumberedLines(), Range(0, 82)); // the M110 N0 reset, then the file
    // One report for each of the 82 lines plus the one for the end. The values are read without
    // the mutex, which works because the end report is the last one.
    ASSERT_EQ(progress.values.size(), 83u);
    // A line is reported with the share of the file before it: the first gives 0, the last 81/82,
    // and only the end report gives 1.
    for (int i = 0; i < 82; ++i)
        EXPECT_FLOAT_EQ(progress.values[std::size_t(i)], float(i) / 82.0f);
    EXPECT_EQ(progress.values.back(), 1.0f);
    EXPECT_EQ(s.printer.GetState(), EState::Idle);

    RepRapPrinter* driver = s.printer._GetDriver();
    auto const history = driver->_GetHistory();
    // The history holds 81 lines. Of the 82 file lines it has lost N1, so it runs from N2 to N82
    // and the dropped count is 1; the reset line N0 is not part of that count.
    ASSERT_EQ(history.size(), 81u);
    EXPECT_EQ(history.front().rfind("N2 ", 0), 0u);
    EXPECT_EQ(history.back().rfind("N82 ", 0), 0u);
    EXPECT_EQ(driver->_GetDroppedLines(), 1u);
    // The end of the print, after the file.
    auto const writes = s.port->Writes();
    // The head is raised by a relative move first, then nozzle and bed are switched off, and a
    // temperature query closes the sequence.
    EXPECT_EQ(std::vector<std::string>(writes.end() - 5, writes.end()),
              (std::vector<std::string>{"G91\n", "G1 Z10 F800\n", "M104 S0\n", "M140 S0\n", "M105\n"}));
}

/// A scripted port whose reads fail, as a port whose device went away, once a write starting with
/// `failFrom` came after a numbered line.
class FailingPort : public ScriptedPort
{
public:
    explicit FailingPort(std::string from) : _from(std::move(from)) {}

protected:
    // The write that triggers the failure is still passed on and recorded. Only the reads after it
    // fail, so the test can see exactly which command lost its answer.
    bool OnWrite(std::string const& text, int timeoutMs) override
    {
        // A numbered line has to come first, so the same text sent before the print does not trip
        // the port.
        if (text.rfind("N", 0) == 0)
            _numbered = true;
        else if (_numbered && text.rfind(_from, 0) == 0)
            _failing = true;
        return ScriptedPort::OnWrite(text, timeoutMs);
    }
    int OnRead(char* buffer, unsigned long size, int timeoutMs) override
    {
        return _failing ? -1 : ScriptedPort::OnRead(buffer, size, timeoutMs);
    }

private:
    std::string const _from;
    // The flags are atomic so that writing and reading may happen on different threads.
    std::atomic<bool> _numbered{false};
    std::atomic<bool> _failing{false};
};

// The printer goes away while the end of a print is sent: the print ends at once, the printer is lost
// (disconnected, not idle), and nothing is written after the lost answer.
TEST(RepRapDriver, APrinterLostWhileThePrintEndsIsDisconnectedAndTheEndStops)
{
    // "G91" is the first command of the end sequence, so the port starts to fail just after the
    // last line of the file was answered.
    auto owned = std::make_unique<FailingPort>("G91\n");
    FailingPort* port = owned.get();
    PrinterExImp printer;
    printer._ConnectOver(std::move(owned));
    ASSERT_EQ(printer.GetState(), EState::Idle);
    printer.SetTemperatureMonitor(false);
    port->ClearWrites();
    auto file = ParsedFile("lost-at-end", Moves(3));
    Progress progress;
    printer.PrintGCodeFile(*file, progress.Callback());
    ASSERT_TRUE(progress.WaitEnd(20));
    EXPECT_EQ(printer.GetState(), EState::Disconnected);
    auto const writes = port->Writes();
    // Guards the index below, which would wrap around with fewer than two writes.
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[writes.size() - 2].rfind("N3 ", 0), 0u);
    // Had the driver carried on after the lost answer, the move that raises the head would stand
    // here instead.
    EXPECT_EQ(writes.back(), "G91\n");
    // Three line reports, 0, 1/3 and 2/3, followed by the report of the end.
    ASSERT_EQ(progress.values.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(progress.values[std::size_t(i)], float(i) / 3.0f);
}

TEST(RepRapDriver, AResendRewindsToTheRequestedLine)
{
    struct Case
    {
        char const* what;
        int lines;
        std::string trigger; // the first write that starts with it draws `answer`
        std::string answer;
        std::vector<int> numbered;
        float last;
    };
    std::vector<int> rewound = Range(0, 10);
    for (int i = 5; i <= 12; ++i)
        rewound.push_back(i);
    std::vector<int> beyond = Range(0, 85);
    Case const cases[] = {
        {"corrupted line 10 asks for 5", 12, "N10 ", "Error:checksum mismatch, Last Line: 4\nResend: 5\nok\n",
         rewound, 1.0f},
        {"a dropped line answered late", 12, "N10 ", "Error:Line Number is not Last Line Number+1\nrs 5\nok\n",
         rewound, 1.0f},
        {"rs inside a word", 6, "N3 ", "echo:errors were found\nok\n", Range(0, 6), 1.0f},
        {"a resend beyond the history ends the print", 90, "N85 ", "Resend: 1\nok\n", beyond, -1.0f},
    };
    for (auto const& c : cases)
    {
        Scripted s;
        s.printer.SetTemperatureMonitor(false);
        bool fired = false;
        s.port->hook = [&](std::string const& line) -> std::string {
            if (!fired && line.rfind(c.trigger, 0) == 0)
            {
                fired = true;
                return c.answer;
            }
            // An empty text leaves the answer to the scripted port itself.
            return {};
        };
        auto file = ParsedFile("resend", Moves(c.lines));
        Progress progress;
        s.printer.PrintGCodeFile(*file, progress.Callback());
        ASSERT_TRUE(progress.WaitEnd(20)) << c.what;
        EXPECT_EQ(s.NumberedLines(), c.numbered) << c.what;
        EXPECT_EQ(progress.Last(), c.last) << c.what;
        EXPECT_EQ(s.printer.GetState(), EState::Idle) << c.what;
    }
}

TEST(RepRapDriver, PauseParksTheHeadResumeReturnsItAndStopEndsThePrint)
{
    Scripted s;
    s.printer.SetTemperatureMonitor(false);
    // Holding every numbered line for 2 ms stretches the 2004 lines to more than four seconds, so
    // the pause and the stop below fall into the middle of the print.
    s.port->hook = [](std::string const& line) -> std::string {
        if (line.rfind("N", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return {};
    };
    // These lines give the print a position, a feed and an extruder value before the short moves
    // begin, so there is a state for the resume to bring back.
    std::vector<std::string> lines = {"G90", "G1 X20 Y30 Z0.3 F3000", "G92 E0", "G1 X25 E1.5"};
    for (auto const& move : Moves(2000))
        lines.push_back(move);
    auto file = ParsedFile("pause", lines);
    Progress progress;
    s.printer.PrintGCodeFile(*file, progress.Callback());
    EXPECT_EQ(s.printer.GetState(), EState::Printing);
    // Printing: the facade refuses another file, and the print under way goes on.
    s.printer.PrintGCodeFile(*file, progress.Callback());
    {
        // The block ends the lock quickly, since the progress callback of the running print needs
        // the same mutex.
        std::lock_guard<std::mutex> lock(progress.mutex);
        EXPECT_FALSE(progress.finished) << "the second file ended the print under way";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    s.printer.PausePrintingGCodeFile();
    EXPECT_EQ(s.printer.GetState(), EState::Paused);
    auto writes = s.port->Writes();
    // The pause ends with a dwell of zero, which lets queued moves finish, and then raises the
    // head by 10 in relative mode. The writes are read without waiting, so they must be out when
    // the pause call returns.
    EXPECT_EQ(std::vector<std::string>(writes.end() - 3, writes.end()),
              (std::vector<std::string>{"G4 P0\n", "G91\n", "G1 Z10 F800\n"}));
    // The number of writes so far is the index of the first write of the resume. This holds only
    // because nothing is sent while the print is paused.
    std::size_t const paused = writes.size();
    s.printer.ResumePrintingGCodeFile();
    EXPECT_EQ(s.printer.GetState(), EState::Printing);
    writes = s.port->Writes();
    // The resume must have written its whole sequence before it returns: absolute mode, the way
    // back in X at F800, a second move at F400, the extruder value, absolute mode again and the
    // feed. The check also guards the indexes below.
    ASSERT_GE(writes.size(), paused + 6);
    EXPECT_EQ(writes[paused], "G90\n");
    EXPECT_EQ(writes[paused + 1].rfind("G1 X", 0), 0u);
    EXPECT_NE(writes[paused + 1].find(" F800.00\n"), std::string::npos);
    EXPECT_NE(writes[paused + 2].find(" F400.00\n"), std::string::npos);
    EXPECT_EQ(writes[paused + 3].rfind("G92 E", 0), 0u);
    EXPECT_EQ(writes[paused + 4], "G90\n");
    EXPECT_EQ(writes[paused + 5].rfind("G1 F", 0), 0u);

    s.printer.StopPrintingGCodeFile();
    ASSERT_TRUE(progress.WaitEnd(5));
    // A stopped print reports -1, so its end cannot be mistaken for the 1 of a complete one.
    EXPECT_EQ(progress.Last(), -1.0f);
    EXPECT_EQ(s.printer.GetState(), EState::Idle);
    // Fewer numbers than the file has lines show that the stop cut the print short and that it did
    // not simply run out.
    EXPECT_LT(s.NumberedLines().size(), 2000u);
}

TEST(RepRapDriver, OnlyTheReaderOfCreateGCodeFileIsPrinted)
{
    // A full implementation of the interface that even offers a line to print. If the facade took
    // its lines through GetGCodes, "G1 X1" would appear on the port, so the empty list of writes
    // proves the refusal.
    class Other : public IGCodeFile
    {
    public:
        void Parse(std::string const&, std::function<void(float, bool)>) override {}
        void StopParsing() override {}
        double GetEstimatedPrintingTime() override { return 0; }
        double GetFilament() override { return 0; }
        void GetGCodes(std::vector<std::string>& lines) override { lines.push_back("G1 X1"); }
        bool ParseFailed() const override { return false; }
    };
    Scripted s;
    Other other;
    Progress progress;
    s.printer.PrintGCodeFile(other, progress.Callback());
    EXPECT_EQ(s.printer.GetState(), EState::Idle);
    EXPECT_TRUE(s.port->Writes().empty());

    // The right kind of file does not help without a connection: the call must return and leave
    // the state alone.
    PrinterExImp unconnected;
    auto file = ParsedFile("unconnected", Moves(3));
    unconnected.PrintGCodeFile(*file, progress.Callback());
    EXPECT_EQ(unconnected.GetState(), EState::Disconnected);
}

// ---- the fake printer ----

/// A facade connected to the fake printer by the device's name.
struct OnFake
{
    explicit OnFake(PrinterTest::FakePrinter& fake) : printer(fake.Sys(), fake.Dev())
    {
        // The finder looks at the same fake system as the printer, so the name it lists is one
        // that Connect can resolve.
        PrinterSerialPortIOMacImpl finder(fake.Sys(), fake.Dev());
        finder.Enumerate();
        EXPECT_FALSE(finder.Devices().empty());
        // EXPECT does not stop the constructor, so the empty list needs its own guard. The printer
        // then stays disconnected, and the Idle check at the start of each test fails.
        if (!finder.Devices().empty())
            printer.Connect(finder.Devices()[0]->name, 115200);
    }
    PrinterExImp printer;
};

bool HavePython()
{
    // Runs an empty program and looks at the exit status, so an interpreter that is missing or
    // does not start makes the tests skip and not fail.
    return std::system((std::string(TREV_PYTHON3) + " -c pass").c_str()) == 0;
}

TEST(RepRapDriverOnFake, FaultyLinesAreAcceptedOnceAndInOrder)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    struct Case
    {
        char const* what;
        // The fault options take a probability for each line: 0.01 means about 20 faults in 2000
        // lines and about 6 in 600.
        std::vector<std::string> options;
        int lines;
    } const cases[] = {
        {"1 % corrupted lines", {"--corrupt", "0.01"}, 2000},
        {"lost oks", {"--lose-ok", "0.01"}, 600},
        {"dropped lines", {"--drop", "0.01"}, 600},
    };
    for (auto const& c : cases)
    {
        PrinterTest::FakePrinter fake("reprap-fake", c.options);
        OnFake on(fake);
        ASSERT_EQ(on.printer.GetState(), EState::Idle) << c.what;
        on.printer.SetTemperatureMonitor(false);
        // Atomic because the callback may be called from the thread that sends the print.
        std::atomic<int> sent{0};
        on.printer.SetCommandSentCallback([&](char const*) { ++sent; });
        auto const lines = Moves(c.lines);
        auto file = ParsedFile("fake", lines);
        Progress progress;
        on.printer.PrintGCodeFile(*file, progress.Callback());
        ASSERT_TRUE(progress.WaitEnd(240)) << c.what;
        EXPECT_EQ(progress.Last(), 1.0f) << c.what;
        auto recorded = fake.Recorded();
        // Every line of the file exactly once and in order, after the line-number reset.
        std::vector<std::string> expected = {"M110 N0"};
        expected.insert(expected.end(), lines.begin(), lines.end());
        std::vector<std::string> numbered;
        // Records of an emergency stop carry a time and are no part of the file, so they are left
        // out of the comparison.
        for (auto const& r : recorded)
            if (r.rfind("M112", 0) != 0)
                numbered.push_back(r);
        // A corrupted or dropped line has to be sent again. With a lost ok the printer already has
        // the line, so no further sending is demanded there.
        if (c.options[0] != "--lose-ok")
            EXPECT_GT(sent.load(), c.lines) << c.what << ": no line was sent again";
        // Comparing inside EXPECT_TRUE keeps a failure short: it prints the two counts and not the
        // contents of two long lists.
        EXPECT_TRUE(numbered == expected) << c.what << ": " << numbered.size() << " recorded, " << expected.size()
                                          << " expected";
    }
}

// The emergency stop reaches the printer while it still heats, and the print ends without the move after
// the heating; that it arrives within 50 ms and the call returns within a second is held in the benchmark
// build (bench/printhost).
TEST(RepRapDriverOnFake, EmergencyStopReachesThePrinterDuringAHeatingWait)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    PrinterTest::FakePrinter fake("reprap-m112", {"--heat-rate", "2"});
    OnFake on(fake);
    ASSERT_EQ(on.printer.GetState(), EState::Idle);
    on.printer.SetTemperatureMonitor(false);
    auto file = ParsedFile("m112", {"G28", "M109 S200", "G1 X10 F3000"});
    Progress progress;
    on.printer.PrintGCodeFile(*file, progress.Callback());
    // Wait until the printer is heating.
    bool heating = false;
    // Asks for the record up to 100 times, 50 ms apart, so the heating command has about five
    // seconds to arrive.
    for (int i = 0; i < 100 && !heating; ++i)
    {
        for (auto const& r : fake.Recorded())
            heating = heating || r == "M109 S200";
        if (!heating)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(heating);
    // Gives the driver time to settle into its wait for the answer to M109, which is the state the
    // stop has to break through.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The time since the epoch of the steady clock, in seconds. It can be set against the time in
    // the fake's M112 record only because both sides read the same monotonic clock.
    double const sent = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    on.printer.EmergencyStop();
    double const returned = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Five seconds are far less than the heating needs, so the print can end in time only if the
    // stop breaks the wait.
    ASSERT_TRUE(progress.WaitEnd(5));
    EXPECT_EQ(progress.Last(), -1.0f);
    double reached = -1;
    for (int i = 0; i < 40 && reached < 0; ++i)
    {
        // The record is "M112 " followed by the time of arrival, so the number starts at the sixth
        // character. The value stays -1 until a record is found, within about one second of
        // polling.
        for (auto const& r : fake.Recorded())
            if (r.rfind("M112 ", 0) == 0)
                reached = std::atof(r.c_str() + 5);
        if (reached < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_GT(reached, 0) << "M112 never reached the printer";
    // The heating to 200 degrees at 2 a second would last a minute and a half: the move after it never went.
    auto const recorded = fake.Recorded();
    // The whole text is compared, which works because the record has no line numbers or checksums.
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "G1 X10 F3000"), 0)
        << "the stop waited for the heating";
    // The time limits are checked only in builds that hold them. The measured times are printed in
    // every build, as a loaded machine can be slow without the driver being wrong.
    if (TrevTest::kHoldTimingBounds)
    {
        EXPECT_LT(reached - sent, 0.050) << "M112 took " << (reached - sent) * 1000 << " ms";
        EXPECT_LT(returned - sent, 1.0) << "the stop waited for the heating";
    }
    std::printf("M112 reached the fake printer %.1f ms after the call; the call returned after %.1f ms\n",
                (reached - sent) * 1000, (returned - sent) * 1000);
}

} // namespace

namespace
{
/// The driver with its answer parsing in reach of the test.
struct ParsingDriver : RepRapPrinter
{
    using RepRapPrinter::OnRefreshTemperaturesAll;
    using RepRapPrinter::ParseTemperatures;
};

TEST(RepRapDriver, TemperatureAnswersFillTheNozzleOfTheirToolAndTheBed)
{
    // A printer of two nozzles that names both in its plain M105 answer; asked for nozzle 2 alone, it
    // answers 99 degrees.
    ScriptedPort port;
    // Set before Init, because the driver learns its number of nozzles from the answer to M115
    // during the handshake.
    port.hook = [](std::string const& line) -> std::string {
        if (line == "M115\n")
            return "FIRMWARE_NAME:Marlin EXTRUDER_COUNT:2\nok\n";
        if (line == "M105 T1\n")
            return "ok T:99.00 /0.00\n";
        if (line == "M105\n")
            return "ok T:20.00 /0.00 B:21.00 /0.00 T0:20.00 /0.00 T1:22.00 /0.00\n";
        return {};
    };
    ParsingDriver driver;
    // The driver gets a plain pointer and does not own the port, which is declared first and so
    // outlives it.
    driver.Init(&port);
    ASSERT_EQ(driver.GetNozzleCount(), 2);
    struct Row
    {
        char const* what;
        bool refreshAll;  ///< OnRefreshTemperaturesAll, else ParseTemperatures
        char const* tool; ///< the last tool command sent
        char const* answer;
        // Left empty for the rows that refresh everything, because that call reports no flags.
        std::vector<bool> found;   ///< bed, active nozzle, other nozzle (ParseTemperatures)
        std::vector<float> stored; ///< nozzle 1, nozzle 2, bed afterwards
    };
    // The rows share one driver and build on each other, so their order matters. Row two keeps the
    // bed at 60 from row one, and row three keeps the nozzles at 100 and 180 from row two.
    for (Row const& row : {
             Row{"tool 0: T is nozzle 1, T1 nozzle 2",
                 false,
                 "T0",
                 "ok T:200.0 /200 B:60.0 /60 T1:150.0 /150\n",
                 {true, true, true},
                 {200, 150, 60}},
             Row{"tool 1: T is nozzle 2, T0 nozzle 1; no bed leaves it",
                 false,
                 "T1",
                 "ok T:180.0 /180 T0:100.0 /100\n",
                 {false, true, true},
                 {100, 180, 60}},
             Row{"the bed alone leaves the nozzles",
                 false,
                 "T0",
                 "ok B:55.0 /55\n",
                 {true, false, false},
                 {100, 180, 55}},
             Row{"all: T is nozzle 1 and T1 nozzle 2 whatever the tool",
                 true,
                 "T1",
                 "ok T:210 B:65 T1:170\n",
                 {},
                 {210, 170, 65}},
             Row{"all without T1: nozzle 2 asked for on its own",
                 true,
                 "T0",
                 "ok T:205 B:66\n",
                 {},
                 {205, 99, 66}},
         })
    {
        SCOPED_TRACE(row.what);
        // Sorting a tool command also makes the driver remember the tool, and that decides which
        // nozzle a plain "T:" belongs to.
        driver.CheckCommandType(row.tool);
        // Cleared for each row, so that the writes looked at below belong to this row alone.
        port.ClearWrites();
        if (row.refreshAll)
        {
            driver.OnRefreshTemperaturesAll(row.answer);
        }
        else
        {
            bool bed = false, nozzle = false, other = false;
            driver.ParseTemperatures(row.answer, &bed, &nozzle, &other);
            // The extra brackets keep the commas in the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((std::vector<bool>{bed, nozzle, other}), row.found);
        }
        Temperatures const t = driver._GetStoredTemperatures();
        // All three stored values are compared, so a value that the answer does not name must have
        // stayed as it was.
        EXPECT_EQ((std::vector<float>{t.Nozzle0Current(), t.Nozzle1Current(), t.BedCurrent()}), row.stored);
        // Only a refresh without "T1:" asks the printer again.
        bool const asked = port.Writes() == std::vector<std::string>{"M105 T1\n"};
        // True for the last row only. Row two and row three lack "T1:" as well, but merely parsing
        // an answer must not send anything.
        EXPECT_EQ(asked, std::string(row.answer).find("T1:") == std::string::npos && row.refreshAll);
    }
    driver.CleanUp();

    // A printer of one nozzle: a "T1:" in its answer is no nozzle of its own, and nothing is asked again.
    ScriptedPort single;
    ParsingDriver one;
    one.Init(&single);
    ASSERT_EQ(one.GetNozzleCount(), 1);
    // `other` starts as true, so the check below shows that the parser cleared it and did not just
    // leave it alone.
    bool bed = false, nozzle = false, other = true;
    one.ParseTemperatures("ok T:200.0 /200 B:60.0 /60 T1:150.0 /150\n", &bed, &nozzle, &other);
    EXPECT_FALSE(other);
    // The 150 in the answer must not be stored for a nozzle that the printer does not have.
    EXPECT_EQ(one._GetStoredTemperatures().Nozzle1Current(), 0.0f);
    single.ClearWrites();
    // The same kind of answer made the printer of two nozzles ask for the second one. Here nothing
    // may be written.
    one.OnRefreshTemperaturesAll("ok T:205 B:66\n");
    EXPECT_TRUE(single.Writes().empty());
    one.CleanUp();
}
} // namespace

namespace
{
TEST(RepRapDriver, TheProgressLinesOfAHeatingWaitAreKeptAsTheTemperatures)
{
    Scripted s;
    // The monitor is off so that its periodic queries do not replace the values under test.
    s.printer.SetTemperatureMonitor(false);
    s.port->hook = [](std::string const& line) -> std::string {
        // Searched for inside the line and not at its start, because the command goes out with a
        // line number before it. The single answer carries two progress lines and then the ok.
        if (line.find("M109") != std::string::npos)
            return "T:150.0 /200.0 B:40.0 /0.0\nT:200.0 /200.0 B:41.0 /0.0\nok\n";
        return {};
    };
    auto file = ParsedFile("heating", {"M109 S200", "G1 X10 F60000"});
    Progress progress;
    s.printer.PrintGCodeFile(*file, progress.Callback());
    ASSERT_TRUE(progress.WaitEnd(20));
    Temperatures const t = s.printer._GetDriver()->_GetStoredTemperatures();
    // The later progress line wins: 200 and 41 have replaced the 150 and 40 of the first.
    EXPECT_EQ(t.Nozzle0Current(), 200.0f);
    EXPECT_EQ(t.BedCurrent(), 41.0f);
}
} // namespace
