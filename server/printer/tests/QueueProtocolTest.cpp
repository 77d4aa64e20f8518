// The line protocol against a scripted port: what goes on the wire, and when.
#include "server/printer/IPrinterCommunication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Fabrivo::Printer;

namespace
{
// A port whose replies come from a responder called for every write.
class ScriptedIO : public IIO
{
public:
    using Responder = std::function<std::string(std::string const&)>;
    explicit ScriptedIO(Responder responder) : _responder(std::move(responder)) {}

    bool Write(std::string const& text, int) override
    {
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _written.push_back(text);
            reply = _responder ? _responder(text) : std::string();
            _pending += reply;
        }
        _cv.notify_all();
        return true;
    }
    bool Read(std::string& text, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !_pending.empty(); });
        if (_pending.empty())
            return false;
        text.swap(_pending);
        _pending.clear();
        return true;
    }
    void Push(std::string const& reply)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _pending += reply;
        }
        _cv.notify_all();
    }
    std::vector<std::string> Written()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _written;
    }
    // Waits until `predicate` holds for the written lines.
    bool WaitFor(std::function<bool(std::vector<std::string> const&)> predicate, int ms = 5000)
    {
        for (int i = 0; i < ms / 5; ++i)
        {
            if (predicate(Written()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    Responder _responder;
    std::mutex _mutex;
    std::condition_variable _cv;
    std::vector<std::string> _written;
    std::string _pending;
};

// Keeps the queue's notes, for the tests that look for one.
class NullLog : public ILog
{
public:
    void Log(std::string const& text, EMessageType type) override
    {
        if (type != Internal && type != Information)
            return;
        std::lock_guard<std::mutex> lock(_mutex);
        _notes.push_back(text);
    }
    std::vector<std::string> Notes()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _notes;
    }
    void SetPrinterCommunicationCallback(std::function<void(LogData const&)>) override {}
    void ResetPrinterCommunicationCallback() override {}

private:
    std::mutex _mutex;
    std::vector<std::string> _notes;
};

// No lost-reply probes unless a test wants them: they would answer for the printer.
CommunicationTimings NoProbes()
{
    CommunicationTimings t;
    t.replyWaitMs = 10;
    t.handshakeReadMs = 500;
    t.temperaturePollMs = 1000000;
    t.readFailuresBeforeProbe = 1000000;
    return t;
}

CommunicationTimings Quick()
{
    CommunicationTimings t;
    t.replyWaitMs = 10;
    t.handshakeReadMs = 500;
    t.temperaturePollMs = 1000000; // no polls unless a test wants them
    return t;
}

std::string Handshake(std::string const& text)
{
    return text == "M105\n" ? "ok T:20.0 /0.0 B:20.0 /0.0\n" : "";
}

// Marlin-like: one ok per numbered line.
std::string MarlinOk(std::string const& text)
{
    if (text == "M105\n")
        return "ok T:20.0 /0.0 B:20.0 /0.0\n";
    return text.rfind("N", 0) == 0 || text == "M110 N0\n" ? "ok\n" : "";
}

template <class IO> struct RigOn
{
    NullLog log;
    IO io;
    std::unique_ptr<IPrinterCommunication> comm;
    RigOn(ScriptedIO::Responder responder, EVendor vendor = EVendor::Marlin, CommunicationTimings t = Quick())
        : io(std::move(responder)), comm(CreateRepetierPrinterCommunication(log, io, t))
    {
        started = comm->Start(vendor);
    }
    ~RigOn() { comm->Disconnect(); }

    // Prints `lines` and waits up to `ms` for the final report, whose progress lands in `final`.
    bool PrintToEnd(std::vector<std::string>& lines, int ms = 5000)
    {
        comm->Print(lines, [this](float p, bool f) {
            if (f)
                final = p;
        });
        return io.WaitFor([this](auto const&) { return final != 9; }, ms);
    }

    bool started = false;
    std::atomic<float> final{9};
};
using Rig = RigOn<ScriptedIO>;

std::vector<std::string> Numbered(std::vector<std::string> const& written)
{
    std::vector<std::string> out;
    for (auto const& w : written)
        if (w.rfind("N", 0) == 0)
            out.push_back(w);
    return out;
}

// The command of a numbered text line: "N12 G1 X5 *34\n" -> "G1 X5".
std::string CommandOf(std::string const& line)
{
    std::size_t const space = line.find(' ');
    std::size_t const star = line.rfind(" *");
    return line.substr(space + 1, star - space - 1);
}

// A Marlin that takes every numbered line, except that `line` (a prefix such as "N5 ") is answered once
// with `reply`; `answered` tells whether it was.
ScriptedIO::Responder AnswersOnce(std::string line, std::string reply, std::atomic<bool>& answered)
{
    return
        [line = std::move(line), reply = std::move(reply), &answered](std::string const& t) -> std::string {
            if (t == "M105\n")
                return "ok T:20 /0 B:20 /0\n";
            if (t.rfind("N", 0) != 0)
                return "";
            if (t.rfind(line, 0) == 0 && !answered.exchange(true))
                return reply;
            return "ok\n";
        };
}

// "G1 X0" .. "G1 X<count - 1>", moves each told apart by its number.
std::vector<std::string> DistinctMoves(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("G1 X" + std::to_string(i));
    return lines;
}

// How often a numbered line starting with `prefix` (such as "N6 ") was written.
long WrittenTimes(std::vector<std::string> const& written, std::string const& prefix)
{
    auto const numbered = Numbered(written);
    return std::count_if(numbered.begin(), numbered.end(),
                         [&](auto const& l) { return l.rfind(prefix, 0) == 0; });
}

TEST(QueueProtocol, MarlinStartsWithM110ThenM80AfterItsOk)
{
    Rig rig(Handshake, EVendor::Marlin, NoProbes());
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return Numbered(w).size() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto written = rig.io.Written();
    EXPECT_EQ(written.front(), "M105\n");
    EXPECT_EQ(Numbered(written), std::vector<std::string>{"N1 M110 *2\n"}); // one line in flight
    rig.io.Push("ok\n");
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return Numbered(w).size() >= 2; }));
    EXPECT_EQ(Numbered(rig.io.Written())[1], "N2 M80 *57\n");
}

TEST(QueueProtocol, HandshakeNeedsAnAnswerNotABanner)
{
    Rig rig([](std::string const& t) { return t == "M105\n" ? std::string("start\necho:hello\n") : std::string(); });
    EXPECT_FALSE(rig.started);
}

// A board that resets as its port opens loses the first M105 while it boots and then prints its banner: it is
// asked again once the banner is quiet. A printer whose banner came before the port opened answers the first
// M105, which is not asked twice. One that only boots is given up within the bound, saying so.
TEST(QueueProtocol, ABoardThatBootsAsItsPortOpensIsAskedAgainAndAGiveUpSaysSo)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> answers; ///< to the first M105, the second, ... (the last one repeats)
        bool started;
        long asked; ///< M105 written
    };
    for (auto const& row :
         {Case{"boots, then answers", {"start\necho:Marlin\n", "ok T:20 /0 B:20 /0\n"}, true, 2},
          Case{"banner before the answer", {"start\necho:Marlin\nok T:20 /0 B:20 /0\n"}, true, 1},
          Case{"noise before the banner", {"\xff\xfestart\n", "ok T:20 /0 B:20 /0\n"}, true, 2},
          Case{"boots and never answers", {"start\necho:Marlin\n"}, false, 0}})
    {
        SCOPED_TRACE(row.what);
        std::size_t next = 0;
        Rig rig([&](std::string const& t) -> std::string {
            if (t != "M105\n")
                return "";
            std::string const answer = row.answers[std::min(next, row.answers.size() - 1)];
            ++next;
            return answer;
        });
        EXPECT_EQ(rig.started, row.started);
        auto const written = rig.io.Written();
        auto const asked = std::count(written.begin(), written.end(), std::string("M105\n"));
        if (row.started)
            EXPECT_EQ(asked, row.asked);
        else
        {
            EXPECT_GE(asked, 2);
            EXPECT_EQ(rig.comm->GetStartFailure(),
                      "restarted as its port was opened and did not answer within 2 s");
        }
    }
}

TEST(QueueProtocol, RepetierStartsWithResetAndKeepsFiveLinesInFlightInOneNumbering)
{
    Rig rig(Handshake, EVendor::Repetier, NoProbes());
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines(10, "G1 X1");
    rig.comm->Print(lines, nullptr);
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return Numbered(w).size() >= 5; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto const written = rig.io.Written();
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(written.begin() + 1, written.begin() + 4),
              (std::vector<std::string>{"reset", "M110 N0", "N1 M80"}));
    // "N1 M80" is line 1 and in flight with the next four; no number goes to two commands, and no numbered
    // M110 numbers the printer again.
    EXPECT_EQ(Numbered(written), (std::vector<std::string>{"N1 M80", "N2 M80 ", "N3 G1 X1 ", "N4 G1 X1 ", "N5 G1 X1 "}));
    rig.io.Push("ok 3\n");
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return Numbered(w).size() >= 5 + 3; }));
}

// The Repetier replies with lines 5 to 9 written and unacknowledged: what each makes the queue write.
struct RepetierReplyCase
{
    char const* what;
    std::vector<std::string> replies;             ///< pushed one after the other
    std::vector<std::vector<std::string>> writes; ///< what each reply makes the queue write, in order
};

void PrintTo(RepetierReplyCase const& row, std::ostream* out)
{
    *out << row.what;
}

class RepetierReplies : public testing::TestWithParam<RepetierReplyCase>
{
};

/// Prints 40 lines "G1 X0".."G1 X39" to Repetier and acknowledges up to line 4: lines 5 to 9 (G1 X2 to X6)
/// are written and unacknowledged.
::testing::AssertionResult PutLinesFiveToNineInFlight(Rig& rig)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("G1 X" + std::to_string(i));
    rig.comm->Print(lines, nullptr);
    if (!rig.io.WaitFor([](auto const& w) { return Numbered(w).size() >= 5; }))
        return ::testing::AssertionFailure() << "the print did not start";
    rig.io.Push("ok 4\n");
    if (!rig.io.WaitFor([](auto const& w) { return Numbered(w).size() >= 9; }))
        return ::testing::AssertionFailure() << "lines 6 to 9 did not follow";
    return ::testing::AssertionSuccess();
}

TEST_P(RepetierReplies, WriteWhatTheLinesInFlightNeed)
{
    RepetierReplyCase const& row = GetParam();
    Rig rig(Handshake, EVendor::Repetier, NoProbes());
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(PutLinesFiveToNineInFlight(rig));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Numbered(rig.io.Written()).back(), "N9 G1 X6 ");
    for (std::size_t i = 0; i < row.replies.size(); ++i)
    {
        SCOPED_TRACE(row.replies[i]);
        std::size_t const before = rig.io.Written().size();
        rig.io.Push(row.replies[i]);
        auto const& expected = row.writes[i];
        EXPECT_TRUE(rig.io.WaitFor([&](auto const& w) { return w.size() >= before + expected.size(); }, 2000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // nothing more comes
        auto const written = rig.io.Written();
        EXPECT_EQ(std::vector<std::string>(written.begin() + static_cast<long>(before), written.end()), expected);
    }
    rig.comm->StopPrinting();
}

INSTANTIATE_TEST_SUITE_P(
    Queue, RepetierReplies,
    testing::Values(
        RepetierReplyCase{"ok naming a line acknowledges it and those before",
                          {"ok 7\n", "Resend: 8\n"},
                          {{"N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 "},
                           {"reset", "N8 G1 X5 ", "N9 G1 X6 ", "N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 "}}},
        RepetierReplyCase{"a bare ok acknowledges nothing", {"ok\n"}, {{}}},
        RepetierReplyCase{"an older number moves nothing back",
                          {"ok 7\n", "ok 3\n", "Resend: 8\n"},
                          {{"N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 "},
                           {},
                           {"reset", "N8 G1 X5 ", "N9 G1 X6 ", "N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 "}}},
        RepetierReplyCase{"a resend request sends the line and those after it, without renumbering",
                          {"Resend: 6\n"},
                          {{"reset", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "}}},
        RepetierReplyCase{
            "an error and its resend request are one recovery",
            {"Error:Wrong checksum\nResend:6\nok\n", "Error:expected line 6 got 7\nResend:6\nok\n"},
            {{"reset", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "},
             {"reset", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "}}},
        RepetierReplyCase{"a resend request for the next new line writes nothing", {"Resend: 10\n"}, {{}}},
        RepetierReplyCase{"after a resend request for the next new line the print goes on",
                          {"Resend: 10\n", "ok 5\n"},
                          {{}, {"N10 G1 X7 "}}},
        RepetierReplyCase{"wait sends what is unacknowledged again; its skips let new lines go",
                          {"wait\n", "skip 5\nok\nskip 6\nok\nskip 7\nok\nskip 8\nok\nskip 9\nok\n"},
                          {{"reset", "N5 G1 X2 ", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "},
                           {"N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 ", "N13 G1 X10 ", "N14 G1 X11 "}}},
        // While it waits for the line it asked for, the printer discards the later ones with "skip".
        RepetierReplyCase{"with a resend of 6 open, skip 7 leaves 7 unacknowledged",
                          {"Resend: 6\n", "skip 7\nok\n", "ok 6\n"},
                          {{"reset", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "},
                           {},
                           {"N10 G1 X7 ", "N11 G1 X8 "}}},
        RepetierReplyCase{"the skip of the line asked for says it arrived",
                          {"Resend: 6\n", "skip 6\nok\nskip 7\nok\n"},
                          {{"reset", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "},
                           {"N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 "}}},
        RepetierReplyCase{"a skip of a line written once: the request was lost, the lines go again once",
                          {"skip 7\nok\nskip 8\nok\n", "ok 9\n"},
                          {{"reset", "N5 G1 X2 ", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "},
                           {"N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 ", "N13 G1 X10 ", "N14 G1 X11 "}}},
        RepetierReplyCase{"a skip beside a later request for its line leaves the request standing",
                          {"Resend: 5\n", "skip 7\nok\nok 5\nok 6\nError:Wrong checksum\nResend:7\nok\n"},
                          {{"reset", "N5 G1 X2 ", "N6 G1 X3 ", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 "},
                           {"reset", "N7 G1 X4 ", "N8 G1 X5 ", "N9 G1 X6 ", "N10 G1 X7 ", "N11 G1 X8 "}}},
        RepetierReplyCase{"an ok naming a line beyond the last one written changes nothing",
                          {"ok 800\n", "ok 7\n"},
                          {{}, {"N10 G1 X7 ", "N11 G1 X8 ", "N12 G1 X9 "}}}),
    [](auto const& info) { return "Row" + std::to_string(info.index); });

// Repetier's line numbers as the firmware keeps them: the next number it expects, lines after a refused one
// dropped until that one comes, "M110 N0" refused once when `refuseRestart` (its packet damaged), and the
// first arrival of line `lostRequest` damaged with the refusal lost on the way.
struct RepetierNumbering
{
    bool refuseRestart = false;
    unsigned long lostRequest = 0;
    int restarts = 0; ///< "M110 N0" written
    unsigned long expected = 1;
    bool refusing = false;
    std::mutex mutex;

    std::string Reply(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (text == "M105\n")
            return "ok T:20 /0 B:20 /0\n";
        if (text == "M110 N0")
        {
            if (++restarts == 2 && refuseRestart)
                return Refuse("Error:Wrong checksum");
            expected = 1;
            refusing = false;
            return "ok 0\n";
        }
        if (text.rfind("N", 0) != 0)
            return "";
        unsigned long const number = std::stoul(text.substr(1));
        if (number == lostRequest && !refusing)
        {
            lostRequest = 0;
            refusing = true;
            return "";
        }
        if (number == expected)
        {
            ++expected;
            refusing = false;
            return "ok " + std::to_string(number) + "\n";
        }
        if (refusing)
            return "";
        return Refuse("Error:expected line " + std::to_string(expected) + " got " + std::to_string(number));
    }
    std::string Refuse(std::string const& error)
    {
        refusing = true;
        return error + "\nResend:" + std::to_string(expected) + "\nok\n";
    }
};

TEST(QueueProtocol, RepetierLineNumbersRestartAfter65000AndARestartThePrinterRefusedIsWrittenAgain)
{
    for (bool const refuse : {false, true})
    {
        SCOPED_TRACE(refuse ? "the restart refused once" : "the restart taken");
        RepetierNumbering printer;
        printer.refuseRestart = refuse;
        Rig rig([&](std::string const& t) { return printer.Reply(t); }, EVendor::Repetier, NoProbes());
        ASSERT_TRUE(rig.started);
        std::vector<std::string> lines(65010, "G1 X1");
        ASSERT_TRUE(rig.PrintToEnd(lines, 120000));
        EXPECT_EQ(rig.final.load(), 1.0f);
        auto const written = rig.io.Written();
        EXPECT_EQ(std::count(written.begin(), written.end(), std::string("M110 N0")), refuse ? 3 : 2);
        auto const restart = std::find(written.rbegin(), written.rend(), std::string("M110 N0"));
        ASSERT_NE(restart, written.rend());
        auto const after = std::find_if(restart.base(), written.end(),
                                        [](std::string const& l) { return l.rfind("N", 0) == 0; });
        ASSERT_NE(after, written.end());
        EXPECT_EQ(after->rfind("N1 ", 0), 0u) << *after;
        std::lock_guard<std::mutex> lock(printer.mutex);
        EXPECT_FALSE(printer.refusing) << "the printer still waits for line " << printer.expected;
    }
}

// The printer waits for line 7, and its request never arrived: lines written again from the oldest
// unacknowledged one find it, where a new numbered line would be dropped like every other.
TEST(QueueProtocol, RepetierLostResendRequestIsFoundByWritingTheUnacknowledgedLinesAgain)
{
    RepetierNumbering printer;
    printer.lostRequest = 7;
    Rig rig([&](std::string const& t) { return printer.Reply(t); }, EVendor::Repetier);
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines(20, "G1 X1");
    ASSERT_TRUE(rig.PrintToEnd(lines));
    EXPECT_EQ(rig.final.load(), 1.0f);
    std::lock_guard<std::mutex> lock(printer.mutex);
    EXPECT_FALSE(printer.refusing) << "the printer still waits for line " << printer.expected;
    EXPECT_EQ(printer.expected, 23u); // N1 M80, N2 M80, 20 lines
}

// Lines 5 to 9 unanswered: the probe writes them again as if the printer had asked for 5, so a skip of 7 that
// comes before the printer shows it has 5 may be a copy it discarded, and acknowledges nothing.
TEST(QueueProtocol, RepetierProbeStandsForARequestOfTheOldestLine)
{
    Rig rig(Handshake, EVendor::Repetier);
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(PutLinesFiveToNineInFlight(rig));
    ASSERT_TRUE(rig.io.WaitFor(
        [](auto const& w) { return std::count(w.begin(), w.end(), std::string("reset")) >= 2; }));
    rig.io.Push("skip 7\nok\nok 6\n");
    auto const wrote = [](std::string const& prefix) {
        return [prefix](auto const& w) {
            auto const n = Numbered(w);
            return std::any_of(n.begin(), n.end(), [&](auto const& l) { return l.rfind(prefix, 0) == 0; });
        };
    };
    ASSERT_TRUE(rig.io.WaitFor(wrote("N11 ")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // N12 does not come
    EXPECT_FALSE(wrote("N12 ")(rig.io.Written()));
    rig.comm->StopPrinting();
}

TEST(QueueProtocol, RepetierEepromLinesAreKept)
{
    Rig rig(Handshake, EVendor::Repetier, NoProbes());
    ASSERT_TRUE(rig.started);
    rig.io.Push("EPR:3 129 12.500 Z-axis max. feedrate [mm/s]\nEPR:2 331 -1219 Extr.2 X-offset [steps]\n");
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return rig.comm->GetEepromValue(331) != std::numeric_limits<float>::max(); }));
    EXPECT_EQ(rig.comm->GetEepromValue(129), 12.5f);
    EXPECT_EQ(rig.comm->GetEepromValue(331), -1219.0f);
}

TEST(QueueProtocol, CommandIsCutAtItsLineFeed)
{
    Rig rig(MarlinOk);
    ASSERT_TRUE(rig.started);
    rig.comm->ManualCommand("G28\nG1 X5");
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) {
        auto const n = Numbered(w);
        return std::any_of(n.begin(), n.end(), [](auto const& l) { return CommandOf(l) == "G28"; });
    }));
    for (auto const& l : rig.io.Written())
        EXPECT_EQ(l.find("X5"), std::string::npos);
}

TEST(QueueProtocol, TextModeResendRewritesFromTheHistoryWithoutReset)
{
    std::atomic<int> count{0};
    std::atomic<bool> asked{false};
    Rig rig([&](std::string const& t) -> std::string {
        if (t == "M105\n")
            return "ok T:20 /0 B:20 /0\n";
        if (t.rfind("N", 0) != 0)
            return "";
        // Line 6 arrives garbled once.
        if (t.rfind("N6 ", 0) == 0 && !asked.exchange(true))
            return "Error:checksum mismatch, Last Line: 5\nResend: 6\nok\n";
        ++count;
        return "ok\n";
    });
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back("G1 X" + std::to_string(i));
    ASSERT_TRUE(rig.PrintToEnd(lines));
    EXPECT_EQ(rig.final.load(), 1.0f);
    auto const written = rig.io.Written();
    EXPECT_EQ(std::count(written.begin(), written.end(), std::string("reset")), 0);
    auto const numbered = Numbered(written);
    EXPECT_EQ(std::count_if(numbered.begin(), numbered.end(), [](auto const& l) { return l.rfind("N6 ", 0) == 0; }), 2);
}

TEST(QueueProtocol, ARequestForTheLineNotYetWrittenWritesNothingAgain)
{
    // Line 5 is answered with a request for line 6, the next one to come: the print goes on, and
    // every line is written once.
    std::atomic<bool> asked{false};
    Rig rig(AnswersOnce("N5 ", "Resend: 6\nok\n", asked));
    ASSERT_TRUE(rig.started);
    auto lines = DistinctMoves(10);
    ASSERT_TRUE(rig.PrintToEnd(lines));
    EXPECT_EQ(rig.final.load(), 1.0f);
    for (char const* line : {"N5 ", "N6 "})
        EXPECT_EQ(WrittenTimes(rig.io.Written(), line), 1) << line;
}

TEST(QueueProtocol, AResendRequestAlreadyAnsweredInItsBatchIsDropped)
{
    struct Case
    {
        char const* what;
        char const* line;  ///< the numbered line the printer answers oddly, once
        char const* reply; ///< all read in one chunk
        int writes;        ///< how often that line goes out in all
    };
    for (auto const& row :
         {Case{"the same resend twice", "N7 ", "Error:checksum mismatch\nResend: 7\nResend: 7\nok\n", 2},
          Case{"a resend of a line acknowledged beside it", "N5 ", "ok 5\nResend: 5\n", 1}})
    {
        SCOPED_TRACE(row.what);
        std::atomic<bool> answered{false};
        Rig rig(AnswersOnce(row.line, row.reply, answered));
        ASSERT_TRUE(rig.started);
        auto lines = DistinctMoves(12);
        ASSERT_TRUE(rig.PrintToEnd(lines));
        EXPECT_EQ(rig.final.load(), 1.0f);
        EXPECT_EQ(WrittenTimes(rig.io.Written(), row.line), row.writes);
        auto const notes = rig.log.Notes();
        EXPECT_EQ(std::count(notes.begin(), notes.end(), std::string("dropping resend request")), 1);
    }
}

TEST(QueueProtocol, ResendOfALineNoLongerHeldFailsThePrint)
{
    std::atomic<bool> asked{false};
    Rig rig([&](std::string const& t) -> std::string {
        if (t == "M105\n")
            return "ok T:20 /0 B:20 /0\n";
        if (t.rfind("N5000 ", 0) == 0 && !asked.exchange(true))
            return "Resend: 3\nok\n";
        return t.rfind("N", 0) == 0 ? "ok\n" : "";
    });
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines(6000, "G1 X1");
    ASSERT_TRUE(rig.PrintToEnd(lines, 20000));
    EXPECT_EQ(rig.final.load(), -1.0f);
}

// A printer that asks for a line it took long ago lost its place: none of the lines it took goes again, and
// the print ends naming the line. A request for the line just taken may answer an ok that was the refusal's
// (its request lost to line noise): the lines go again, which a printer that has them refuses by their
// number, and the print goes on.
TEST(QueueProtocol, ARequestForALineThePrinterTookLongAgoEndsThePrint)
{
    struct Case
    {
        char const* what;
        int asked; ///< the line asked for when line 200 arrives
        float final;
    };
    for (auto const& row : {Case{"50 lines back", 150, -1.0f}, Case{"the line just taken", 199, 1.0f}})
    {
        SCOPED_TRACE(row.what);
        std::atomic<bool> asked{false};
        std::string const request = "Resend: " + std::to_string(row.asked) + "\n";
        Rig rig([&](std::string const& t) -> std::string {
            if (t.rfind("N200 ", 0) == 0 && !asked.exchange(true))
                return "ok\n" + request;
            return MarlinOk(t);
        });
        ASSERT_TRUE(rig.started);
        std::vector<std::string> lines;
        for (int i = 0; i < 400; ++i)
            lines.push_back("G1 X" + std::to_string(i));
        ASSERT_TRUE(rig.PrintToEnd(lines));
        EXPECT_EQ(rig.final.load(), row.final);
        auto const numbered = Numbered(rig.io.Written());
        for (int line = row.asked; row.final < 0 && line <= 200; ++line)
        {
            std::string const prefix = "N" + std::to_string(line) + " ";
            EXPECT_EQ(std::count_if(numbered.begin(), numbered.end(),
                                    [&](auto const& l) { return l.rfind(prefix, 0) == 0; }),
                      1)
                << "line " << line << " written again";
        }
        if (row.final < 0)
            EXPECT_NE(rig.comm->GetPrintFailure().find("which it had already taken"), std::string::npos)
                << rig.comm->GetPrintFailure();
    }
}

// A printer that answers the handshake and refuses every numbered line, as one that reads another protocol
// does: at the resend limit the connection ends, its reason the failure of a print still open or else in the
// log, and nothing more is written.
TEST(QueueProtocol, APrinterThatTakesNoLineEndsTheConnectionAtTheResendLimit)
{
    struct Case
    {
        char const* what;
        EVendor vendor;
        bool printing;
        char const* refusal;
        char const* line; ///< the line the reason names
    };
    for (auto const& row :
         {Case{"Marlin, idle", EVendor::Marlin, false,
               "Error:checksum mismatch, Last Line: 0\nResend: 1\nok\n", "M110"},
          Case{"Marlin, printing", EVendor::Marlin, true,
               "Error:checksum mismatch, Last Line: 0\nResend: 1\nok\n", "M110"},
          Case{"Repetier, idle", EVendor::Repetier, false, "Error:Wrong checksum\nResend:1\nok\n", "M80"},
          Case{"Repetier, printing", EVendor::Repetier, true, "Error:Wrong checksum\nResend:1\nok\n", "M80"}})
    {
        SCOPED_TRACE(row.what);
        std::atomic<bool> refusing{false};
        Rig rig(
            [&](std::string const& t) -> std::string {
                if (t == "M105\n")
                    return "ok T:20 /0 B:20 /0\n";
                return refusing && t.rfind("N", 0) == 0 ? row.refusal : "";
            },
            row.vendor, NoProbes());
        ASSERT_TRUE(rig.started);
        ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return !Numbered(w).empty(); }));
        std::vector<std::string> lines(10, "G1 X1");
        if (row.printing)
            rig.comm->Print(lines, [&](float p, bool f) {
                if (f)
                    rig.final = p;
            });
        refusing = true;
        rig.io.Push(row.refusal);
        ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return rig.comm->GetState() == EState::Disconnected; }))
            << "the connection goes on";
        std::string const reason =
            std::string("The printer asked for the command ") + row.line +
            " again more than 10 times and has taken no line since the connection was made; "
            "the connection was given up.";
        if (row.printing)
        {
            EXPECT_EQ(rig.final.load(), -1.0f);
            EXPECT_EQ(rig.comm->GetPrintFailure(), reason);
        }
        else
        {
            auto const notes = rig.log.Notes();
            EXPECT_NE(std::find(notes.begin(), notes.end(), reason), notes.end());
        }
        // The refused line went out once and then once for each of the 10 requests the limit allows.
        EXPECT_EQ(WrittenTimes(rig.io.Written(), "N1 "), 11);
        std::size_t const written = rig.io.Written().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(rig.io.Written().size(), written) << "written on after the end";
    }
}

TEST(QueueProtocol, LineNumbersRestartAfter65000WithATerminatedM110)
{
    Rig rig(MarlinOk);
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines(65010, "G1 X1");
    ASSERT_TRUE(rig.PrintToEnd(lines, 120000));
    EXPECT_EQ(rig.final.load(), 1.0f);
    auto const written = rig.io.Written();
    auto const reset = std::find(written.begin(), written.end(), std::string("M110 N0\n"));
    ASSERT_NE(reset, written.end());
    // A temperature poll, which carries no number, may go out between the numbered lines.
    auto const isNumbered = [](std::string const& line) { return line.rfind("N", 0) == 0; };
    auto const before = std::find_if(std::make_reverse_iterator(reset), written.rend(), isNumbered);
    ASSERT_NE(before, written.rend());
    EXPECT_EQ(before->rfind("N65000 ", 0), 0u) << *before;
    auto const after = std::find_if(std::next(reset), written.end(), isNumbered);
    ASSERT_NE(after, written.end());
    EXPECT_EQ(after->rfind("N1 ", 0), 0u) << *after;
}

TEST(QueueProtocol, ALineRefusedJustBeforeTheNumbersRestartGoesAgainAndThePrintGoesOn)
{
    // The printer refuses one line once (a corrupted checksum) at or just before the last number before the
    // restart: the line goes again before "M110 N0", and the print ends.
    for (int const refused : {65000, 64998})
    {
        std::atomic<bool> asked{false};
        std::string const prefix = "N" + std::to_string(refused) + " ";
        Rig rig([&](std::string const& t) -> std::string {
            if (t.rfind(prefix, 0) == 0 && !asked.exchange(true))
                return "Error:checksum mismatch, Last Line: " + std::to_string(refused - 1) + "\nResend: " +
                       std::to_string(refused) + "\nok\n";
            return MarlinOk(t);
        });
        ASSERT_TRUE(rig.started);
        std::vector<std::string> lines(65010, "G1 X1");
        ASSERT_TRUE(rig.PrintToEnd(lines, 120000)) << "refused " << refused;
        EXPECT_EQ(rig.final.load(), 1.0f) << "refused " << refused;
        auto const written = rig.io.Written();
        auto const reset = std::find(written.begin(), written.end(), std::string("M110 N0\n"));
        ASSERT_NE(reset, written.end()) << "refused " << refused;
        EXPECT_EQ(std::count_if(written.begin(), reset, [&](std::string const& l) { return l.rfind(prefix, 0) == 0; }),
                  2)
            << "line " << refused << " went again before the restart";
    }
}

/// Prints the given head lines and a long tail of dwells, pauses once some lines are out and waits until
/// the head is parked.
::testing::AssertionResult PrintAndPark(Rig& rig, std::vector<std::string> lines)
{
    for (int i = 0; i < 3000; ++i)
        lines.push_back("G4 P0");
    rig.comm->Print(lines, nullptr);
    if (!rig.io.WaitFor([](auto const& w) { return Numbered(w).size() > 20; }))
        return ::testing::AssertionFailure() << "the print did not start";
    rig.comm->PausePrinting();
    if (!rig.io.WaitFor([](auto const& w) {
            auto const n = Numbered(w);
            return !n.empty() && CommandOf(n.back()) == "G28 X Y";
        }))
        return ::testing::AssertionFailure() << "the head was not parked";
    return ::testing::AssertionSuccess();
}

/// After a resume: the commands of the `count` numbered lines that follow the first `from`.
std::vector<std::string> CommandsAfterResume(Rig& rig, std::size_t from, std::size_t count)
{
    rig.comm->ResumePrinting();
    if (!rig.io.WaitFor([&](auto const& w) { return Numbered(w).size() >= from + count; }))
        return {};
    auto const numbered = Numbered(rig.io.Written());
    std::vector<std::string> commands;
    for (std::size_t i = from; i < from + count; ++i)
        commands.push_back(CommandOf(numbered[i]));
    return commands;
}

TEST(QueueProtocol, PauseParksTheHeadAndResumeRestoresIt)
{
    Rig rig(MarlinOk);
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(PrintAndPark(rig, {"G1 X10 Y20 Z0.3 F1200", "G1 E5"}));
    EXPECT_EQ(rig.comm->GetState(), EState::Paused);
    auto const numbered = Numbered(rig.io.Written());
    std::vector<std::string> tail;
    for (auto it = numbered.end() - 4; it != numbered.end(); ++it)
        tail.push_back(CommandOf(*it));
    EXPECT_EQ(tail, (std::vector<std::string>{"G4 P0", "G91", "G1 Z10 F800", "G28 X Y"}));
    EXPECT_EQ(CommandsAfterResume(rig, numbered.size(), 7),
              (std::vector<std::string>{"G90", "T0", "G1 X10.00 Y20.00 F800.00", "G1 Z0.30 F400.00", "G92 E5.00", "G90",
                                        "G1 F1200.00"}));
    // The queue takes the return moves first and then goes back to printing, so that no file line can
    // overtake them: the moves may be written before the state has changed.
    EXPECT_TRUE(rig.io.WaitFor([&](auto const&) { return rig.comm->GetState() == EState::Printing; }))
        << "state " << static_cast<int>(rig.comm->GetState());
    rig.comm->StopPrinting();
}

TEST(QueueProtocol, AFileInRelativePositioningResumesInRelativePositioning)
{
    Rig rig(MarlinOk);
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(PrintAndPark(rig, {"G1 X10 Y20 Z0.3 F1200", "G91"}));
    std::size_t const paused = Numbered(rig.io.Written()).size();
    // The return moves are absolute; the file then goes on in its own mode.
    EXPECT_EQ(CommandsAfterResume(rig, paused, 7),
              (std::vector<std::string>{"G90", "T0", "G1 X10.00 Y20.00 F800.00", "G1 Z0.30 F400.00", "G92 E0.00", "G91",
                                        "G1 F1200.00"}));
    rig.comm->StopPrinting();
}

TEST(QueueProtocol, PauseSavesWhereTheLastLineWrittenLeftTheHeadAndResumeGoesBackThere)
{
    // Each move goes somewhere else; line 10 selects tool 1, line 20 sets E back to 0. The printer
    // holds the ok of file line 40, so that is the last line written when the pause comes.
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; ++i)
    {
        if (i == 10)
            lines.push_back("T1");
        else if (i == 20)
            lines.push_back("G92 E0");
        else
            lines.push_back("G1 X" + std::to_string(i) + " Y" + std::to_string(2 * i) + " Z" + std::to_string(i / 10) +
                            "." + std::to_string(i % 10) + " E" + std::to_string(i) + " F" + std::to_string(1000 + i));
    }
    std::string const held = lines[39];
    std::atomic<bool> holding{true};
    Rig rig(
        [&](std::string const& text) -> std::string {
            if (text == "M105\n")
                return "ok T:20 /0 B:20 /0\n";
            if (text.rfind("N", 0) != 0)
                return "";
            return CommandOf(text) == held && holding ? "" : "ok\n";
        },
        EVendor::Marlin, NoProbes());
    ASSERT_TRUE(rig.started);
    rig.comm->Print(lines, nullptr);
    ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) {
        auto const n = Numbered(w);
        return !n.empty() && CommandOf(n.back()) == held;
    }));
    rig.comm->PausePrinting();
    for (int i = 0; i < 500 && rig.comm->GetState() != EState::Paused; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(rig.comm->GetState(), EState::Paused);
    holding = false;
    rig.io.Push("ok\n");
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) {
        auto const n = Numbered(w);
        return !n.empty() && CommandOf(n.back()) == "G28 X Y";
    }));
    std::size_t const parked = Numbered(rig.io.Written()).size();
    rig.comm->ResumePrinting();
    ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return Numbered(w).size() >= parked + 8; }));
    auto const numbered = Numbered(rig.io.Written());
    std::vector<std::string> resume;
    for (std::size_t i = parked; i < parked + 8; ++i)
        resume.push_back(CommandOf(numbered[i]));
    // E in the file's own numbers: G92 E0 at line 20 moved the origin, and line 40 goes to E40.
    EXPECT_EQ(resume, (std::vector<std::string>{"G90", "T1", "G1 X40.00 Y80.00 F800.00", "G1 Z4.00 F400.00", "G92 E40.00",
                                                "G90", "G1 F1040.00", "G1 X41 Y82 Z4.1 E41 F1041"}));
    // Every file line once, in order, around the pause.
    ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) {
        auto const n = Numbered(w);
        return !n.empty() && CommandOf(n.back()) == lines.back();
    }));
    std::vector<std::string> file;
    auto const all = Numbered(rig.io.Written());
    for (std::size_t i = 0; i < all.size(); ++i)
        if ((i < parked || i >= parked + 7) && std::find(lines.begin(), lines.end(), CommandOf(all[i])) != lines.end())
            file.push_back(CommandOf(all[i]));
    EXPECT_EQ(file, lines);
    rig.comm->StopPrinting();
}

TEST(QueueProtocol, FanToolsAndHeatingCommands)
{
    Rig rig(MarlinOk);
    ASSERT_TRUE(rig.started);
    std::vector<float> fans;
    std::mutex mutex;
    rig.comm->SetGetFanSpeedCallback([&](float f) {
        std::lock_guard<std::mutex> lock(mutex);
        fans.push_back(f);
    });
    std::vector<float> progress;
    std::vector<std::string> lines = {"M106 S255", "M106", "T1", "M109 T2 S200", "G1 X1"};
    std::atomic<float> final{9};
    rig.comm->Print(lines, [&](float p, bool f) {
        if (f)
            final = p;
        else
            progress.push_back(p);
    });
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return final != 9; }));
    EXPECT_EQ(final.load(), 1.0f);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(fans, (std::vector<float>{100.0f, 0.0f}));
    }
    auto const numbered = Numbered(rig.io.Written());
    EXPECT_TRUE(std::any_of(numbered.begin(), numbered.end(),
                            [](auto const& l) { return CommandOf(l) == "M109 T2 S200"; })); // sent unchanged
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())); // priority lines leave it alone
}

TEST(QueueProtocol, TemperaturePollsAreSpacedAndNotDoubled)
{
    CommunicationTimings t = Quick();
    t.temperaturePollMs = 100;
    t.readFailuresBeforeProbe = 1000; // probes would answer with temperatures too
    auto const start = std::chrono::steady_clock::now();
    Rig rig(MarlinOk, EVendor::Marlin, t);
    ASSERT_TRUE(rig.started);
    // The polls keep coming, at most one per interval: whenever the written lines are looked at, they hold
    // no more polls than the time since the start allows (the time is taken after the lines, and a busy
    // machine only delays polls).
    std::ptrdiff_t excess = std::numeric_limits<std::ptrdiff_t>::min();
    bool const polling = rig.io.WaitFor(
        [&](auto const& written) {
            auto const numbered = Numbered(written);
            std::ptrdiff_t const polls = std::count_if(numbered.begin(), numbered.end(),
                                                       [](auto const& l) { return CommandOf(l) == "M105"; });
            auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
            excess = std::max(excess, polls - (2 + ms / t.temperaturePollMs));
            return polls >= 4;
        },
        30000);
    EXPECT_TRUE(polling) << "four polls";
    EXPECT_LE(excess, 0) << "more polls than one per interval";
}

// Marlin's line numbers as the firmware keeps them: the next number it expects, any other refused with a
// request for that one, and the commands it ran. The arrivals of the line that holds `faulty` meet `faults`
// in turn: "refuse" (its checksum damaged), "lose" (lost on the way) or "no ok" (run, its ok lost).
struct MarlinNumbering
{
    std::string faulty;
    std::vector<std::string> faults;
    std::size_t arrivals = 0;
    unsigned long expected = 1;
    std::vector<std::string> ran;
    std::mutex mutex;

    std::string Reply(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (text == "M105\n")
            return "ok T:20.0 /0.0 B:20.0 /0.0\n";
        if (text.rfind("N", 0) != 0)
            return "";
        std::string const command = CommandOf(text);
        std::string const fault = command == faulty && arrivals < faults.size() ? faults[arrivals++] : "";
        if (fault == "lose")
            return "";
        if (fault == "refuse" || std::stoul(text.substr(1)) != expected)
            return "Error:Line Number is not Last Line Number+1, Last Line: " + std::to_string(expected - 1) +
                   "\nResend: " + std::to_string(expected) + "\nok\n";
        ++expected;
        ran.push_back(command);
        if (fault == "no ok")
            return "";
        return command == "M105" ? "ok T:20.0 /0.0 B:20.0 /0.0\n" : "ok\n";
    }
};

// A line waits for its ok, and none comes: the probe is the next numbered line, whose number a printer that
// lost a line refuses; the print ends once the printer ran every line.
TEST(QueueProtocol, TextModeLostOkOrLostLineIsFoundByANumberedProbe)
{
    struct Case
    {
        char const* what;
        char const* faulty;
        std::vector<std::string> faults;
    };
    for (auto const& row :
         {Case{"an ok lost", "G1 X4", {"no ok"}},
          Case{"the last line refused and its resent copy lost", "G1 X10", {"refuse", "lose"}}})
    {
        SCOPED_TRACE(row.what);
        MarlinNumbering printer;
        printer.faulty = row.faulty;
        printer.faults = row.faults;
        Rig rig([&](std::string const& t) { return printer.Reply(t); });
        ASSERT_TRUE(rig.started);
        std::vector<std::string> lines;
        for (int i = 1; i <= 10; ++i)
            lines.push_back("G1 X" + std::to_string(i));
        ASSERT_TRUE(rig.PrintToEnd(lines));
        EXPECT_EQ(rig.final.load(), 1.0f);
        std::lock_guard<std::mutex> lock(printer.mutex);
        std::vector<std::string> moves;
        std::copy_if(printer.ran.begin(), printer.ran.end(), std::back_inserter(moves),
                     [](std::string const& c) { return c.rfind("G1 ", 0) == 0; });
        EXPECT_EQ(moves, lines);
    }
}

// A printer whose nozzle 1 and bed stand at what the test sets, reported with every M105.
struct Thermometer
{
    std::atomic<float> nozzle1{20};
    std::atomic<float> bed{20};
    std::string Reply(std::string const& text) const
    {
        if (text == "M105\n")
            return "ok T:20 /0 B:20 /0\n";
        if (text.rfind("N", 0) != 0)
            return "";
        if (CommandOf(text) == "M105")
            return "ok T0:20.0 /0.0 T1:" + std::to_string(nozzle1.load()) + " /0.0 B:" + std::to_string(bed.load()) +
                   " /0.0\n";
        return "ok\n";
    }
};

CommunicationTimings Polling()
{
    CommunicationTimings t = NoProbes();
    t.temperaturePollMs = 20;
    t.heatingPollMs = 20;
    return t;
}

bool WroteCommand(std::vector<std::string> const& written, std::string const& command)
{
    auto const n = Numbered(written);
    return std::any_of(n.begin(), n.end(), [&](auto const& l) { return CommandOf(l) == command; });
}

TEST(QueueProtocol, ACommandDuringAHeatingWaitChangesTheTargetOnlyForTheHeaterAwaited)
{
    struct Case
    {
        char const* what;
        char const* wait;      ///< the file's blocking line
        char const* command;   ///< typed during the wait
        bool bedHeater;        ///< the heater set below is the bed, else nozzle 1
        float notYet;          ///< reported first: the file must still wait
        float done;            ///< reported then: the file goes on
    };
    for (auto const& row : {Case{"M104 for the nozzle awaited", "M109 T1 S210", "M104 T1 S220", false, 210, 220},
                            Case{"M104 for the other nozzle", "M109 T1 S210", "M104 T0 S100", false, 100, 210},
                            Case{"M104 without a tool, the active one is 0", "M109 T1 S210", "M104 S100", false, 100, 210},
                            Case{"M140 for the bed awaited", "M190 S60", "M140 S70", true, 60, 70},
                            Case{"M140 while a nozzle is awaited", "M109 T1 S210", "M140 S100", false, 100, 210}})
    {
        SCOPED_TRACE(row.what);
        Thermometer printer;
        Rig rig([&](std::string const& t) { return printer.Reply(t); }, EVendor::Marlin, Polling());
        ASSERT_TRUE(rig.started);
        std::string const replaced = std::string(row.wait).replace(2, 2, row.bedHeater ? "40" : "04");
        std::vector<std::string> lines = {row.wait, "G1 X1"};
        rig.comm->Print(lines, nullptr);
        ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, replaced); })) << replaced;
        rig.comm->ManualCommand(row.command);
        ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, row.command); }));
        (row.bedHeater ? printer.bed : printer.nozzle1) = row.notYet;
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // many polls
        EXPECT_FALSE(WroteCommand(rig.io.Written(), "G1 X1")) << "the wait ended at the wrong target";
        (row.bedHeater ? printer.bed : printer.nozzle1) = row.done;
        EXPECT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, "G1 X1"); }))
            << "the wait did not end at the target";
        rig.comm->StopPrinting();
    }
}

TEST(QueueProtocol, ABlockingHeatWithoutAToolWaitsForTheActiveNozzle)
{
    Thermometer printer; // nozzle 0 stays at 20 throughout
    Rig rig([&](std::string const& t) { return printer.Reply(t); }, EVendor::Marlin, Polling());
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines = {"T1", "M109 S210", "G1 X1"};
    rig.comm->Print(lines, nullptr);
    ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, "M104 S210"); }));
    EXPECT_FALSE(WroteCommand(rig.io.Written(), "M109 S210"));
    printer.nozzle1 = 208.0f; // exactly 2 degrees short: not yet
    auto const polls = [](std::vector<std::string> const& w) {
        auto const n = Numbered(w);
        return std::count_if(n.begin(), n.end(), [](auto const& l) { return CommandOf(l) == "M105"; });
    };
    // Several reports of nozzle 1 short of the target must not end the wait.
    auto const before = polls(rig.io.Written());
    ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return polls(w) >= before + 5; }));
    EXPECT_FALSE(WroteCommand(rig.io.Written(), "G1 X1")) << "the wait ended 2 degrees short of the target";
    printer.nozzle1 = 208.5f; // within 2 degrees
    EXPECT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, "G1 X1"); }))
        << "the wait did not follow the active nozzle";
    auto const notes = rig.log.Notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), std::string("Done Heating")), notes.end());
    rig.comm->StopPrinting();
}

TEST(QueueProtocol, RequestsTheStateRefusesChangeNothing)
{
    // The printer holds the ok of the first file line: the print stays open.
    Rig rig([](std::string const& t) -> std::string {
        if (t.rfind("N", 0) == 0 && CommandOf(t) == "G1 X1")
            return "";
        return MarlinOk(t);
    });
    ASSERT_TRUE(rig.started);
    EXPECT_FALSE(rig.comm->StopPrinting()) << "no print to stop";
    rig.comm->ResumePrinting();
    EXPECT_EQ(rig.comm->GetState(), EState::Idle);

    std::vector<std::string> first = {"G1 X1", "G1 X2"};
    rig.comm->Print(first, nullptr);
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return WroteCommand(w, "G1 X1"); }));
    std::atomic<float> second{9};
    std::vector<std::string> again = {"G1 X99"};
    rig.comm->Print(again, [&](float p, bool f) {
        if (f)
            second = p;
    });
    EXPECT_EQ(second.load(), -1.0f) << "a print over a print is refused at once";
    EXPECT_EQ(rig.comm->GetState(), EState::Printing);
    EXPECT_TRUE(rig.comm->StopPrinting());
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return rig.comm->GetState() == EState::Idle; }));
    EXPECT_FALSE(WroteCommand(rig.io.Written(), "G1 X99"));

    EXPECT_TRUE(rig.comm->Disconnect());
    EXPECT_FALSE(rig.comm->Disconnect());
    auto const notes = rig.log.Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::string("\n***** DISCONNECTING *****\n")), 2);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::string("\n***** STOP PRINTING *****\n")), 2);
}

TEST(QueueProtocol, ProgressReportsAChangeOnceAndTheEndOnce)
{
    // The printer holds the ok of the file's line: the queue reports nothing of its own.
    Rig rig([](std::string const& t) -> std::string {
        if (t.rfind("N", 0) == 0 && CommandOf(t) == "G1 X1")
            return "";
        return MarlinOk(t);
    });
    ASSERT_TRUE(rig.started);
    auto& internal = dynamic_cast<IPrinterCommunicationInternal&>(*rig.comm);
    std::vector<std::pair<float, bool>> reports;
    std::mutex mutex;
    std::vector<std::string> lines = {"G1 X1"};
    rig.comm->Print(lines, [&](float p, bool f) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.emplace_back(p, f);
    });
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return WroteCommand(w, "G1 X1"); }));
    internal.UpdateProgress(0.5f, false);
    internal.UpdateProgress(0.5f, false);
    internal.UpdateProgress(0.5005f, false); // within a thousandth
    internal.UpdateProgress(0.5f, true);
    internal.UpdateProgress(0.7f, true); // the print has ended
    rig.comm->StopPrinting();
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return rig.comm->GetState() == EState::Idle; }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(reports, (std::vector<std::pair<float, bool>>{{0.5f, false}, {0.5f, true}}));
}

TEST(QueueProtocol, AWaitForTemperatureZeroEndsAtOnce)
{
    Thermometer printer; // never warms
    Rig rig([&](std::string const& t) { return printer.Reply(t); }, EVendor::Marlin, Polling());
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines = {"M109 S0", "G1 X1"};
    ASSERT_TRUE(rig.PrintToEnd(lines, 2000));
    EXPECT_EQ(rig.final.load(), 1.0f);
    EXPECT_TRUE(WroteCommand(rig.io.Written(), "M104 S0"));
}

// A wait for 0 ends at once, also after an earlier wait left the heater's last temperature behind.
TEST(QueueProtocol, AWaitForZeroAfterAWarmWaitEndsAtOnce)
{
    Thermometer printer;
    printer.bed = 60;
    Rig rig([&](std::string const& t) { return printer.Reply(t); }, EVendor::Marlin, Polling());
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines = {"M190 S60", "M190 S0", "G1 X1"};
    ASSERT_TRUE(rig.PrintToEnd(lines));
    EXPECT_EQ(rig.final.load(), 1.0f);
    EXPECT_TRUE(WroteCommand(rig.io.Written(), "M140 S0"));
}

TEST(QueueProtocol, NoTemperaturePollWhileThePrinterSaysItPaused)
{
    Thermometer printer;
    Rig rig([&](std::string const& t) { return printer.Reply(t); }, EVendor::Marlin, Polling());
    ASSERT_TRUE(rig.started);
    auto const polls = [&] {
        auto const n = Numbered(rig.io.Written());
        return std::count_if(n.begin(), n.end(), [](auto const& l) { return CommandOf(l) == "M105"; });
    };
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return polls() >= 2; }));
    rig.io.Push("//action:pause\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the note is read, a poll may be on its way
    auto const paused = polls();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(polls(), paused) << "polled a printer that said it paused";
    rig.io.Push("//action:resume\n");
    EXPECT_TRUE(rig.io.WaitFor([&](auto const&) { return polls() > paused; }));
}

TEST(QueueProtocol, AToolChangeIsLoggedOnce)
{
    Rig rig(MarlinOk);
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines = {"T1", "T1", "G1 X1", "T0"};
    ASSERT_TRUE(rig.PrintToEnd(lines));
    auto const notes = rig.log.Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::string("Switched to tool:1")), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::string("Switched to tool:0")), 1);
}

// Marlin-like, answering M112 with its halt as Marlin's emergency parser does, and busy with the
// move to X10: its ok does not come.
std::string Halting(std::string const& text)
{
    if (text == "M112\n")
        return "Error:Printer halted. kill() called!\n";
    if (text.rfind("N", 0) == 0 && CommandOf(text) == "G1 X10")
        return "";
    return MarlinOk(text);
}

// A port on which the thread that writes M112 goes on only once the print has ended, as a thread
// held up right after the write would on a busy machine: the printer's answer is read first.
class HeldAfterStopIO : public ScriptedIO
{
public:
    using ScriptedIO::ScriptedIO;
    std::function<bool()> printEnded; // set before the stop, by the thread that stops

    bool Write(std::string const& text, int timeoutMs) override
    {
        bool const written = ScriptedIO::Write(text, timeoutMs);
        if (text == "M112\n" && printEnded)
            WaitFor([this](auto const&) { return printEnded(); }, 10000);
        return written;
    }
};

TEST(QueueProtocol, AnEmergencyStopEndsThePrintAsStoppedThoughThePrinterAnswersBeforeTheStopReturns)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> lines;
        char const* last; ///< the line written last before the stop, which holds the file
    };
    for (auto const& row : {Case{"during a heating wait", {"G28", "M109 S200", "G1 X10"}, "M104 S200"},
                            Case{"during a move", {"G28", "G1 X10", "G1 X20"}, "G1 X10"}})
    {
        SCOPED_TRACE(row.what);
        CommunicationTimings t = NoProbes();
        t.heatingPollMs = 1000000; // nothing but the stop is written while the file is held
        RigOn<HeldAfterStopIO> rig(Halting, EVendor::Marlin, t);
        ASSERT_TRUE(rig.started);
        std::vector<std::string> lines = row.lines;
        rig.comm->Print(lines, [&rig](float p, bool final) {
            if (final)
                rig.final = p;
        });
        ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, row.last); }));
        rig.io.printEnded = [&rig] { return rig.final != 9; };
        rig.comm->EmergencyStop();
        ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return rig.final != 9; }));
        EXPECT_EQ(rig.final.load(), 0.0f) << "ended as failed: " << rig.comm->GetPrintFailure();
        EXPECT_EQ(rig.comm->GetPrintFailure(), "");
        EXPECT_EQ(rig.comm->GetState(), EState::Halted);
        EXPECT_EQ(rig.io.Written().back(), "M112\n");
    }
}
} // namespace

TEST(QueueProtocol, FileLinesReportTheirProgressAndTheFilamentStillToGo)
{
    // Four lines, one of them empty: it counts for the progress and is not written. The filament still to
    // go is reported as each line is written, before its own share (2, 3 and 1 mm) is taken off.
    Rig rig(MarlinOk);
    ASSERT_TRUE(rig.started);
    std::vector<std::pair<float, bool>> reports;
    std::mutex mutex;
    std::atomic<bool> ended{false};
    std::vector<std::string> lines = {"G1 X10 E2", "", "G1 X20 E5", "G1 X30 E6"};
    rig.comm->Print(lines, [&](float p, bool f) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.emplace_back(p, f);
        if (f)
            ended = true;
    });
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return ended.load(); }));
    EXPECT_FLOAT_EQ(rig.comm->GetRemainingFilament(), 1.0f);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(reports, (std::vector<std::pair<float, bool>>{{0.5f, false}, {0.75f, false}, {1.0f, true}}));
}

// Refuses the first write of one command, as a port whose write fails does.
class RefusingIO : public ScriptedIO
{
public:
    using ScriptedIO::ScriptedIO;
    bool Write(std::string const& text, int timeoutMs) override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_refused.empty() && text.rfind("N", 0) == 0 && CommandOf(text) == "G1 X2")
            {
                _refused = text;
                return false;
            }
        }
        return ScriptedIO::Write(text, timeoutMs);
    }
    std::string Refused()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _refused;
    }

private:
    std::mutex _mutex;
    std::string _refused;
};

TEST(QueueProtocol, AFailedWriteGivesItsNumberBackAndTheLineGoesAgainAfterAReply)
{
    RigOn<RefusingIO> rig(MarlinOk, EVendor::Marlin, NoProbes());
    ASSERT_TRUE(rig.started);
    std::atomic<bool> ended{false};
    std::vector<std::string> lines = {"G1 X1", "G1 X2", "G1 X3"};
    rig.comm->Print(lines, [&](float, bool f) {
        if (f)
            ended = true;
    });
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return !rig.io.Refused().empty(); }));
    rig.io.Push("echo:busy: processing\n");
    ASSERT_TRUE(rig.io.WaitFor([&](auto const&) { return ended.load(); }));
    auto const numbered = Numbered(rig.io.Written());
    std::vector<std::string> file;
    for (auto const& line : numbered)
        if (CommandOf(line).rfind("G1", 0) == 0)
            file.push_back(line);
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[1], rig.io.Refused()) << "the same number and text again";
    EXPECT_EQ(std::stoul(file[2].substr(1)), std::stoul(file[1].substr(1)) + 1);
    auto const notes = rig.log.Notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), std::string("write failed: G1 X2")), notes.end());
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](auto const& n) { return n.rfind("write errno: ", 0) == 0; }));
}

TEST(QueueProtocol, APrinterWithOneNozzleEndsTheWaitForIt)
{
    // One nozzle, reported as "T:" with no "T1:": those reports name the nozzle awaited, however many come.
    std::atomic<float> nozzle{20};
    CommunicationTimings t = Polling();
    t.unreportedHeaterReports = 3;
    Rig rig(
        [&](std::string const& text) -> std::string {
            if (text == "M105\n")
                return "ok T:20.0 /0.0 B:20.0 /0.0\n";
            if (text.rfind("N", 0) != 0)
                return "";
            if (CommandOf(text) == "M105")
                return "ok T:" + std::to_string(nozzle.load()) + " /0.0 B:20.0 /0.0\n";
            return "ok\n";
        },
        EVendor::Marlin, t);
    ASSERT_TRUE(rig.started);
    std::atomic<float> final{9};
    std::vector<std::string> lines = {"M109 S200", "G1 X1"};
    rig.comm->Print(lines, [&](float p, bool f) {
        if (f)
            final = p;
    });
    ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, "M104 S200"); }));
    auto const polls = [](std::vector<std::string> const& w) {
        auto const n = Numbered(w);
        return std::count_if(n.begin(), n.end(), [](auto const& l) { return CommandOf(l) == "M105"; });
    };
    auto const before = polls(rig.io.Written());
    ASSERT_TRUE(rig.io.WaitFor([&](auto const& w) { return polls(w) >= before + 5; }));
    EXPECT_EQ(final.load(), 9.0f) << "the wait ended while the nozzle was cold";
    nozzle = 200;
    EXPECT_TRUE(rig.io.WaitFor([&](auto const& w) { return WroteCommand(w, "G1 X1"); }));
    EXPECT_TRUE(rig.io.WaitFor([&](auto const&) { return final.load() == 1.0f; }));
}

TEST(QueueProtocol, AnotherFirmwareGetsTheStartLinesAsCheckedTextLines)
{
    // Neither Marlin nor Repetier: framed as text lines with their checksum, and five of them go out
    // before the printer acknowledges any.
    Rig rig(Handshake, EVendor::Other, NoProbes());
    ASSERT_TRUE(rig.started);
    std::vector<std::string> lines = {"G1 X1", "G1 X2"};
    rig.comm->Print(lines, nullptr);
    ASSERT_TRUE(rig.io.WaitFor([](auto const& w) { return Numbered(w).size() >= 5; }));
    auto const written = Numbered(rig.io.Written());
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 5),
              (std::vector<std::string>{"N1 M110 *2\n", "N2 M80 *57\n", "N3 M110 *0\n", "N4 M80 *63\n",
                                        "N5 G1 X1 *68\n"}));
    rig.io.Push("ok\n");
    EXPECT_TRUE(rig.io.WaitFor([](auto const& w) { return WroteCommand(w, "G1 X2"); }));
    rig.comm->StopPrinting();
}
