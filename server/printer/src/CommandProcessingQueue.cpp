#include "CommandQueueTypes.h"

#include "server/printer/GCodeAnalyzer.h"
#include "server/printer/IPrinterCommunication.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>
#include <iomanip>
#include <mutex>
#include <thread>

namespace Fabrivo::Printer
{

std::string StripCommand(std::string const& line)
{
    std::string text = line.substr(0, line.find(';'));
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    std::size_t const first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    std::size_t const last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

namespace
{
using Clock = std::chrono::steady_clock;
using S = EStateInternal;

constexpr uint64_t kLineNumberLimit = 65000;
constexpr std::size_t kHistory = 4096;
/// Text mode: how far the lines taken as acknowledged may run ahead of the printer. An ok names no line:
/// the ok that follows a resend request lost to line noise looks like the refused line's, and each such
/// ok puts the count one line ahead until the printer asks again. A request further back than this is
/// for a line the printer took.
constexpr uint64_t kAcknowledgeSlack = 8;

std::string Fixed2(float value)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << value;
    return out.str();
}

bool StartsWith(std::string const& text, char const* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

/// Why a print ends when the printer asks again for a line the host no longer holds.
std::string NoLongerHeld(uint64_t line)
{
    return "The printer asked again for line " + std::to_string(line) +
           " of the protocol, which is no longer held; the print was stopped.";
}

/// Why a print ends when the printer asks again for a line it had acknowledged: it lost its place
/// (a restart whose banner did not arrive), and whatever the host writes again may run twice.
std::string AlreadyTaken(std::string const& line)
{
    return "The printer asked again for " + line +
           ", which it had already taken: it has lost its place in the file (it may have restarted), and the "
           "print was stopped so that no line runs twice.";
}

/// The name of the heater a wait is for, as the user counts them.
char const* HeaterName(int heater)
{
    return heater == 0 ? "nozzle 1" : heater == 1 ? "nozzle 2" : "the bed";
}

class CommandProcessingQueueImp : public ICommandProcessingQueue
{
public:
    explicit CommandProcessingQueueImp(IPrinterCommunicationInternal& communication) : _comm(communication) {}
    ~CommandProcessingQueueImp() override { Stop(); }

    void Run(EVendor vendor) override
    {
        _vendor = vendor;
        _thread = std::thread([this] { _Processing(); });
        if (vendor != EVendor::Repetier)
        {
            AddLinePriority(std::string("M110"));
            AddLinePriority(std::string("M80"));
        }
    }

    void Stop() override
    {
        if (_thread.joinable())
            _thread.join();
    }

    void AddLinesPrinting(std::vector<std::string>& lines) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _analyzer = GCodeAnalyzer();
        _sent = GCodeAnalyzer();
        _activeTool = 0;
        _sentTool = 0;
        _remainingTime = 0;
        _remainingFilament = 0;
        // A new file starts without the heating waits of an earlier one; the wait is the queue thread's,
        // which clears it before it takes the file's first line.
        _waitCleared = true;
        std::size_t const n = lines.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            std::string const line = StripCommand(lines[i]);
            if (line.empty())
                continue;
            _analyzer.ParseCommand(line);
            float const time = static_cast<float>(_analyzer.PrintingTime());
            float const filament = _analyzer.Filament();
            _printing.push_back(Command{line, static_cast<float>(i) / static_cast<float>(n), time - _remainingTime,
                                        filament - _remainingFilament, false, i + 1});
            _remainingTime = time;
            _remainingFilament = filament;
        }
        _printing.push_back(Command{"", 1.0f, 0, 0, false});
    }

    void AddLinePriority(std::string const& line) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _priority.push_back(Command{line, 0, 0, 0, true});
    }

private:
    /// A write that waits for the printer's acknowledgement.
    struct Outstanding
    {
        enum EKind
        {
            Line,  ///< a numbered line
            Probe, ///< a numbered M105 whose reply settles the lines before it (text mode)
            Reset, ///< the unnumbered line-number reset
        };
        uint64_t number = 0;
        EKind kind = Line;
        std::string text;
        uint64_t fileLine = 0; ///< 0 for priority commands
        int copies = 1;        ///< Repetier: how often it was written under its number
    };

    bool _TextMode() const { return _vendor != EVendor::Repetier; }
    std::size_t _Limit() const { return _vendor == EVendor::Marlin ? 1 : 5; }

    void _Log(std::string const& text, ILog::EMessageType type) { _comm.GetLog().Log(text, type); }

    bool _WriteCommand(std::string const& text)
    {
        _Log(text, ILog::Command);
        if (_comm.GetIO().Write(text, 1000))
            return true;
        _Log("write errno: " + std::to_string(errno) + "\n", ILog::Internal);
        return false;
    }

    std::string _Frame(uint64_t number, std::string const& command) const
    {
        std::string text = "N" + std::to_string(number) + " " + command + " ";
        if (_vendor == EVendor::Repetier)
            return text;
        unsigned char sum = 0;
        for (char c : text)
            sum ^= static_cast<unsigned char>(c);
        return text + "*" + std::to_string(sum) + "\n";
    }

    bool _WriteBufferedCommand(std::string const& command, uint64_t fileLine = 0)
    {
        std::string const firstLine = command.substr(0, command.find('\n'));
        std::string const body = _TextMode() ? StripCommand(firstLine) : firstLine;
        uint64_t const number = _lineCounter + 1;
        std::string const text = _Frame(number, body);
        if (!_WriteCommand(text))
        {
            _Log("write failed: " + command, ILog::Internal);
            return false;
        }
        _lineCounter = number;
        _Sent();
        _outstanding.push_back(Outstanding{number, Outstanding::Line, text, fileLine});
        if (fileLine != 0)
            _lastFileLine = _outstanding.back();
        if (_TextMode())
        {
            _history.push_back(Outstanding{number, Outstanding::Line, text, fileLine});
            if (_history.size() > kHistory)
                _history.pop_front();
        }
        return true;
    }

    // Looks at a command on its way into pending: fan, tools, blocking heating and new targets.
    // Returns false when taking file lines must stop for this pass. Runs under the queue lock,
    // so calls that reach callbacks are left in `_deferred` for after it.
    bool _Inspect(Command& command, S state)
    {
        std::string& line = command.line;
        if (StartsWith(line, "M106"))
        {
            float s = 0;
            ExtractValueAfter(line, 'S', s);
            _deferred.push_back([this, s] { _comm.UpdateFanSpeed(s / 2.55f); });
        }
        if (command.priority)
        {
            if (state == S::Heating)
                _UpdateHeating(line);
            return true;
        }
        if (StartsWith(line, "T"))
        {
            int tool = _activeTool;
            if (!ExtractValueAfter(line, 'T', tool))
                _Log("No tool index found.", ILog::Internal);
            else if (tool != _activeTool)
            {
                _activeTool = tool;
                _Log("Switched to tool:" + std::to_string(tool), ILog::Internal);
            }
        }
        bool const nozzle = StartsWith(line, "M109");
        bool const bed = StartsWith(line, "M190");
        if (!nozzle && !bed)
            return true;
        float target = 0;
        ExtractValueAfter(line, 'S', target);
        HeatingWait::EHeater heater = HeatingWait::Bed;
        _waitLine = _Describe(command.fileLine, line);
        _unreported = 0;
        if (nozzle)
        {
            int tool = _activeTool;
            if (!ExtractValueAfter(line, 'T', tool))
            {
                tool = _activeTool;
                _Log("using active nozzle:" + std::to_string(tool) + " " + std::to_string(_activeTool), ILog::Internal);
            }
            // The queue only follows two nozzles; a wait for another one would never end, so
            // such a command goes to the printer as it is and the printer waits itself.
            if (tool != 0 && tool != 1)
                return true;
            line[3] = '4';
            _Log("_ReplaceBlockingCommand:" + std::to_string(tool), ILog::Internal);
            (tool == 1 ? _wait.nozzle1 : _wait.nozzle0) = true;
            heater = tool == 1 ? HeatingWait::Nozzle1 : HeatingWait::Nozzle0;
        }
        else
        {
            line[2] = '4';
            _wait.bed = true;
        }
        _wait.target = target;
        _Log("Replaced M109|M190 with M104|M140.", ILog::Information);
        _Log(_wait.GetLog(), ILog::Information);
        _deferred.push_back([this, heater, target] {
            _comm.NoteHeatingWait(heater, target);
            _comm.ProceedState(S::Heating);
        });
        return false;
    }

    void _UpdateHeating(std::string const& line)
    {
        float target = _wait.target;
        if (line.find("M104") != std::string::npos)
        {
            int tool = _activeTool;
            if (!ExtractValueAfter(line, 'T', tool))
            {
                tool = _activeTool;
                _Log("_Update Heating for unspecified tool, using active tool:" + std::to_string(tool), ILog::Internal);
            }
            bool const allowed = tool == 0 ? !_wait.nozzle1 : tool == 1 ? !_wait.nozzle0 : !(_wait.nozzle0 || _wait.nozzle1);
            if (allowed && ExtractValueAfter(line, 'S', target))
                _wait.target = target;
        }
        else if (_wait.bed && line.find("M140") != std::string::npos && ExtractValueAfter(line, 'S', target))
            _wait.target = target;
    }

    void _Intake(S state)
    {
        std::size_t const limit = _Limit();
        if (_outstanding.size() >= limit && !_pending.empty())
            return;
        std::size_t free = _outstanding.size() >= limit ? 0 : limit - _outstanding.size();
        if (free > 0 && _pending.size() < free)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_waitCleared)
            {
                _wait.Clear();
                _waitCleared = false;
            }
            bool filesOpen = true;
            while (_pending.size() < free)
            {
                if (!_priority.empty())
                {
                    Command command = std::move(_priority.front());
                    _priority.pop_front();
                    _Inspect(command, state);
                    _pending.push_back(std::move(command));
                }
                else if (filesOpen && state == S::Printing && !_printing.empty())
                {
                    Command command = std::move(_printing.front());
                    _printing.pop_front();
                    bool const more = command.line.empty() || _Inspect(command, state);
                    _pending.push_back(std::move(command));
                    if (!more || _pending.back().line.empty())
                        filesOpen = false;
                }
                else
                    break;
            }
        }
        for (auto& action : _deferred)
            action();
        _deferred.clear();
        while (!_pending.empty() && !_writesBlocked && _outstanding.size() < limit)
        {
            Command& front = _pending.front();
            if (front.line.empty())
            {
                // The end of the file: done once every line written is acknowledged.
                if (_outstanding.empty() && _resendFrom == 0)
                {
                    _completed = true;
                    _comm.ProceedState(S::Stopping);
                }
                break;
            }
            if (_TextMode() && StripCommand(front.line.substr(0, front.line.find('\n'))).empty())
            {
                _pending.pop_front();
                continue;
            }
            if (!_WriteBufferedCommand(front.line, front.fileLine))
            {
                _writesBlocked = true;
                break;
            }
            if (!front.priority)
            {
                _comm.UpdateProgress(front.progress, false);
                std::lock_guard<std::mutex> lock(_mutex);
                _TakeSent(front.line);
                _comm.UpdateRemainingPrintingTime(_remainingTime);
                _remainingTime -= front.time;
                _comm.UpdateRemainingFilament(_remainingFilament);
                _remainingFilament -= front.filament;
            }
            _pending.pop_front();
        }
    }

    // Re-sends written lines from the resend position, as far as the in-flight limit allows.
    void _WriteResends()
    {
        while (_resendFrom != 0 && !_writesBlocked && _outstanding.size() < _Limit())
        {
            if (_resendFrom > _lineCounter)
            {
                _resendFrom = 0;
                break;
            }
            Outstanding const* held = _Held(_resendFrom);
            if (held)
                _Sent();
            if (!held || !_WriteCommand(held->text))
            {
                _writesBlocked = held != nullptr;
                if (!held)
                    _resendFrom = 0;
                break;
            }
            _outstanding.push_back(*held);
            ++_resendFrom;
        }
        if (_resendFrom > _lineCounter)
            _resendFrom = 0;
    }

    Outstanding const* _Held(uint64_t number) const
    {
        if (_history.empty() || number < _history.front().number || number > _history.back().number)
            return nullptr;
        return &_history[static_cast<std::size_t>(number - _history.front().number)];
    }

    /// The heater the heating wait looks at: 0 and 1 the nozzles, 2 the bed; -1 when none is awaited.
    int _AwaitedHeater() const
    {
        if (_wait.target == 0)
            return -1;
        return _wait.nozzle0 ? 0 : _wait.nozzle1 ? 1 : _wait.bed ? 2 : -1;
    }

    void _ReportTemperatures(Response const& reply)
    {
        Response::Pair n0{}, n1{}, bed{};
        if (!reply.GetTemperatures(_vendor, n0, n1, bed))
            return;
        _lastTemperature = Clock::now();
        Temperatures t;
        t.values = {bed[0], bed[1], n0[0], n0[1], n1[0], n1[1]};
        _comm.UpdateTemperatures(t);
        // A report that does not name the heater awaited: a printer with fewer heaters than the file.
        int const awaited = _AwaitedHeater();
        std::string const& text = reply.GetText();
        bool const named = awaited == 0 || (awaited == 1 && text.find("T1:") != std::string::npos) ||
                           (awaited == 2 && text.find("B:") != std::string::npos);
        _unreported = awaited < 0 || named ? 0 : _unreported + 1;
        _wait.bedTemperature = bed[0];
        _wait.nozzle0Temperature = n0[0];
        _wait.nozzle1Temperature = n1[0];
    }

    /// Ends the print with `why` and forgets the lines the printer holds against us; the line
    /// numbers start again once nothing is in flight.
    void _FailPrint(std::string const& why)
    {
        _comm.FailPrint(why);
        _ForgetLines();
        _resetPending = true;
        _endPrint = true;
    }

    void _ForgetLines()
    {
        _outstanding.clear();
        _requested = 0;
        _resendFrom = 0;
        _refusedOk = false;
        _resendLine = 0;
        _resendCount = 0;
        _DropFileLines();
    }

    /// Drops the file's lines, taken or not; the priority commands stay.
    void _DropFileLines()
    {
        std::deque<Command> kept;
        for (auto& c : _pending)
            if (c.priority)
                kept.push_back(std::move(c));
        _pending.swap(kept);
        std::lock_guard<std::mutex> lock(_mutex);
        _printing.clear();
    }

    /// The printer booted again (its banner): it has lost the print, its line numbers start from
    /// nothing and it is cold and unhomed, so nothing more of the file goes to it.
    void _OnRestart()
    {
        _Log("+ the printer restarted", ILog::Internal);
        if (_IsPrintOpen(_comm.GetStateInternal()))
            _comm.FailPrint("The printer restarted during the print; the rest of the file was not sent.");
        _ForgetLines();
        _history.clear();
        _lineCounter = 0;
        _lastAcknowledged = 0;
        _acknowledged = 0;
        _endPrint = _IsPrintOpen(_comm.GetStateInternal());
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _priority.clear();
        }
    }

    static bool _IsPrintOpen(S state)
    {
        return state == S::Printing || state == S::Heating || state == S::Paused || state == S::PauseRequested ||
               state == S::ResumeRequested || state == S::Stopping;
    }

    /// A write that starts the wait for an acknowledgement restarts its clock.
    void _Sent()
    {
        _refusedOk = false;
        if (_outstanding.empty())
            _lastAnswer = Clock::now();
    }

    /// The analyser state after the last file line written, and the tool it leaves selected.
    void _TakeSent(std::string const& line)
    {
        _sent.ParseCommand(line);
        if (StartsWith(line, "T"))
            ExtractValueAfter(line, 'T', _sentTool);
    }

    static std::string _Describe(uint64_t fileLine, std::string const& body)
    {
        return fileLine != 0 ? "line " + std::to_string(fileLine) + " of the file (" + body + ")"
                             : "the command " + body;
    }

    std::string _Describe(Outstanding const& line) const
    {
        std::string body = StripCommand(line.text);
        std::size_t const space = body.find(' ');
        std::size_t star = body.rfind('*');
        if (star == std::string::npos || star < space)
            star = body.size(); // a Repetier line carries no checksum
        if (space != std::string::npos)
            body = StripCommand(body.substr(space + 1, star - space - 1));
        return _Describe(line.fileLine, body);
    }

    void _HandleTextReply(Response const& reply)
    {
        switch (reply.GetKind())
        {
        case Response::Ok:
        {
            _lastAnswer = Clock::now();
            Response::Pair n0{}, n1{}, bed{};
            bool const temperatures = reply.GetTemperatures(_vendor, n0, n1, bed);
            if (_refusedOk && !temperatures)
            {
                // The plain ok that follows a resend request answers the refused line, whose slot the
                // request already freed; firmware that sends none leaves the next ok to the line.
                _refusedOk = false;
                break;
            }
            _refusedOk = false;
            auto probe = _outstanding.end();
            if (temperatures)
                for (auto it = _outstanding.begin(); it != _outstanding.end(); ++it)
                    if (it->kind == Outstanding::Probe)
                    {
                        probe = it;
                        break;
                    }
            _lineTaken = _lineTaken || !_outstanding.empty();
            auto const last = probe != _outstanding.end() ? probe + 1
                              : _outstanding.empty()      ? _outstanding.end()
                                                          : _outstanding.begin() + 1;
            for (auto it = _outstanding.begin(); it != last; ++it)
                if (it->kind != Outstanding::Reset)
                    _acknowledged = std::max(_acknowledged, it->number);
            // the probe's reply settles what came before
            _outstanding.erase(_outstanding.begin(), last);
            _ReportTemperatures(reply);
            break;
        }
        case Response::Resend:
        {
            _lastAnswer = Clock::now();
            int32_t const n = reply.GetNumber();
            if (n <= 0 || static_cast<uint64_t>(n) == _lineCounter + 1)
                break; // the printer waits for the next new line: nothing to write again
            Outstanding const* held = _Held(static_cast<uint64_t>(n));
            if (!held)
            {
                _FailPrint(static_cast<uint64_t>(n) <= _lineCounter
                               ? NoLongerHeld(static_cast<uint64_t>(n))
                               : _NumberingLost(static_cast<uint64_t>(n)));
                break;
            }
            if (static_cast<uint64_t>(n) + kAcknowledgeSlack <= _acknowledged)
            {
                // The printer took this line long ago: it lost its place, and what is written again may run
                // twice.
                _FailPrint(AlreadyTaken(_Describe(*held)));
                break;
            }
            if (!_CountResend(static_cast<uint64_t>(n), *held))
                break;
            // The printer refused the lines from n on (a probe among them): they are written again, and
            // their slots are free.
            _outstanding.erase(std::remove_if(_outstanding.begin(), _outstanding.end(),
                                              [n](Outstanding const& o) {
                                                  return o.kind != Outstanding::Reset &&
                                                         o.number >= static_cast<uint64_t>(n);
                                              }),
                               _outstanding.end());
            _refusedOk = true;
            _resendFrom = static_cast<uint64_t>(n);
            break;
        }
        case Response::Temperature:
            _ReportTemperatures(reply);
            break;
        case Response::Error:
            if (reply.IsFirmwareStop())
                _OnFirmwareStop(reply);
            break;
        default:
            if (reply.GetText().find("busy:") != std::string::npos)
                _lastAnswer = Clock::now(); // working on a long command: its ok is not lost
            break;
        }
    }

    /// Why the print ends when the printer asks for a line the host never wrote under that number: its
    /// numbering no longer matches the host's (a damaged line-number reset). Named by the line of the file
    /// it refused, where the print stops.
    std::string _NumberingLost(uint64_t n) const
    {
        auto const refused = std::find_if(_outstanding.begin(), _outstanding.end(),
                                          [](Outstanding const& o) { return o.kind != Outstanding::Reset; });
        if (refused == _outstanding.end())
            return NoLongerHeld(n);
        // A refused poll names no place in the file: the print stops after the last file line written.
        std::string const where =
            refused->fileLine == 0 && _lastFileLine.fileLine != 0 ? " after " + _Describe(_lastFileLine) + "." : ".";
        return "The printer refused " + _Describe(*refused) + " and asked for its line " + std::to_string(n) +
               ", which the host never wrote: its line numbers no longer match the host's, and the print was "
               "stopped" +
               where;
    }

    /// The firmware stopped itself: it takes nothing more until it is reset.
    void _OnFirmwareStop(Response const& reply)
    {
        std::string const text = StripCommand(reply.GetText());
        _comm.FailPrint("The printer stopped: " + text);
        _ForgetLines();
        _comm.ProceedState(S::Halted);
    }

    /// Whether a line number from a reply names a line written; one beyond the last line written is
    /// line noise in the reply, logged and ignored.
    bool _Written(int32_t number)
    {
        if (number <= 0)
            return false;
        if (static_cast<uint64_t>(number) <= _lineCounter)
            return true;
        _Log("+ reply for line " + std::to_string(number) + ", beyond the last line written (" +
                 std::to_string(_lineCounter) + "), ignored",
             ILog::Internal);
        return false;
    }

    /// Repetier acknowledges a line once it has executed it ("ok N"), and the lines before it with it;
    /// the line it asked for has then arrived. Numbers only grow: the ok that answers a line-number
    /// command names that number again.
    void _Acknowledge(int32_t number)
    {
        if (!_Written(number))
            return;
        uint64_t const n = static_cast<uint64_t>(number);
        if (n >= _requested)
            _requested = 0;
        _lastAnswer = Clock::now();
        _lineTaken = true;
        _resetUnconfirmed = false;
        _lastAcknowledged = std::max(_lastAcknowledged, n);
        while (!_outstanding.empty() && _outstanding.front().number <= _lastAcknowledged)
            _outstanding.pop_front();
    }

    /// "skip N": Repetier did not take this copy of line N. Either an earlier copy arrived, and N is
    /// acknowledged with the lines before it; or the printer waits for a line it asked for and
    /// discards every later one, which acknowledges nothing. It never discards the line it waits for.
    /// A line written once cannot have arrived before: its skip is such a discard, and the request for
    /// the line the printer waits for was lost on the way, so the unacknowledged lines go again.
    void _Skipped(int32_t number)
    {
        if (!_Written(number))
            return;
        uint64_t const n = static_cast<uint64_t>(number);
        auto const line = std::find_if(_outstanding.begin(), _outstanding.end(),
                                       [n](Outstanding const& o) { return o.number == n; });
        if (line == _outstanding.end() || (_requested != 0 && n > _requested))
            return;
        if (_requested == 0 && line->copies == 1)
        {
            _Log("+ line " + std::to_string(n) +
                     " skipped: a request for an earlier line was lost; written again",
                 ILog::Internal);
            _requested = _outstanding.front().number;
            _lastAnswer = Clock::now();
            _WriteAgainFrom(_outstanding.begin());
            return;
        }
        _Acknowledge(number);
    }

    /// Counts a request for `line` (held as `held`); false, with the print ended naming the line,
    /// once it was asked for in a row more often than the limit allows.
    bool _CountResend(uint64_t line, Outstanding const& held)
    {
        if (line == _resendLine)
            ++_resendCount;
        else
        {
            _resendLine = line;
            _resendCount = 1;
        }
        if (_resendCount <= _comm.GetTimings().resendLimit)
            return true;
        std::string const asked = "The printer asked for " + _Describe(held) + " again more than " +
                                  std::to_string(_comm.GetTimings().resendLimit) + " times";
        if (!_lineTaken)
            _GiveUpConnection(
                asked + " and has taken no line since the connection was made; the connection was given up.");
        else if (_TextMode())
            _FailPrint(asked + "; the print was stopped.");
        else
            _GiveUpFrom(line, asked + "; the print was stopped.");
        return false;
    }

    /// The printer refused the first line it was sent for good: it takes nothing the host writes (it reads
    /// another protocol), and every later line would go the same way. The connection ends, with the reason
    /// as the failure of a print still open or else in the log.
    void _GiveUpConnection(std::string const& why)
    {
        if (!_comm.FailPrint(why))
            _Log(why, ILog::Information);
        _ForgetLines();
        _comm.ProceedState(S::ConnectionLost);
    }

    /// The printer refused line n and drops every later one until n arrives: the reader is put back
    /// at a packet's start ("reset"), and n and the lines after it go again from what was written.
    /// The printer keeps its numbering: the lines it holds before n are neither renumbered nor sent
    /// twice.
    void _RepetierResend(int32_t requested)
    {
        _lastAnswer = Clock::now();
        if (requested <= 0)
            return;
        uint64_t const n = static_cast<uint64_t>(requested);
        if (n == _lineCounter + 1)
            return; // the printer waits for the next new line: nothing to write again
        auto const held = std::find_if(_outstanding.begin(), _outstanding.end(),
                                       [n](Outstanding const& o) { return o.number == n; });
        if (held == _outstanding.end())
        {
            if (_resetUnconfirmed && n > _lineCounter + 1)
            {
                // The line-number reset did not arrive: the printer still counts the old numbers. Written
                // again once only: a second request could be late, and a second reset taken after the
                // printer took lines of the first would number it back behind them.
                _resetUnconfirmed = false;
                _Log("+ line-number reset lost; written again", ILog::Internal);
                _WriteCommand("reset");
                _WriteCommand("M110 N0");
                for (auto const& line : _outstanding)
                    _WriteCommand(line.text);
                return;
            }
            _comm.FailPrint(n <= _lastAcknowledged
                                ? AlreadyTaken("line " + std::to_string(n) + " of the protocol")
                                : NoLongerHeld(n));
            _DropFileLines();
            _endPrint = true;
            return;
        }
        if (!_CountResend(n, *held))
            return;
        _requested = n;
        _Sent();
        _WriteAgainFrom(held);
    }

    /// Puts the printer's reader back at a packet's start ("reset") and writes the held lines from
    /// `from` on again, as they were written; false when a write failed.
    bool _WriteAgainFrom(std::deque<Outstanding>::iterator from)
    {
        bool written = _WriteCommand("reset");
        for (auto it = from; it != _outstanding.end(); ++it)
        {
            ++it->copies;
            written = _WriteCommand(it->text) && written;
        }
        return written;
    }

    /// Ends the print at line n, which the printer refused for good: it waits for n and drops what
    /// comes after, so the host's numbering goes back to just before n and the next command takes
    /// n. The lines before n stay held until acknowledged.
    void _GiveUpFrom(uint64_t n, std::string const& why)
    {
        _comm.FailPrint(why);
        _outstanding.erase(std::remove_if(_outstanding.begin(), _outstanding.end(),
                                          [n](Outstanding const& o) { return o.number >= n; }),
                           _outstanding.end());
        _lineCounter = n - 1;
        _resendLine = 0;
        _resendCount = 0;
        _DropFileLines();
        _endPrint = true;
    }

    void _HandleRepetierReply(Response const& reply)
    {
        switch (reply.GetKind())
        {
        case Response::Ok:
            _Acknowledge(reply.GetNumber());
            break;
        case Response::Skip:
            _Skipped(reply.GetNumber());
            break;
        case Response::Resend:
            _RepetierResend(reply.GetNumber());
            break;
        case Response::Temperature:
            _ReportTemperatures(reply);
            break;
        case Response::Wait:
            // The printer is idle with an empty buffer: a line still unacknowledged was lost, or its
            // ok was. Written again, it is executed or answered with "skip"; either frees its slot.
            if (!_outstanding.empty())
            {
                _Log("+ idle printer: unacknowledged lines written again", ILog::Internal);
                _WriteAgainFrom(_outstanding.begin());
            }
            break;
        case Response::Error:
            // A refusal is followed by its resend request, which answers it; a stop ends the print.
            if (reply.IsFirmwareStop())
                _OnFirmwareStop(reply);
            break;
        case Response::Eeprom:
        {
            unsigned long position = 0;
            float value = 0;
            if (reply.GetEeprom(position, value))
                _comm.AddEepromValue(position, value);
            break;
        }
        default:
            break;
        }
    }

    void _HandleReply(Response const& reply)
    {
        _Log(reply.GetText(), ILog::Reply);
        std::string const& text = reply.GetText();
        if (text.find("action:pause") != std::string::npos)
            _printerPaused = true;
        else if (text.find("action:resume") != std::string::npos)
            _printerPaused = false;
        if (_comm.GetStateInternal() == S::Halted)
            return; // a halted printer's replies are only logged
        if (reply.IsStartBanner())
            return _OnRestart();
        std::string const action = reply.GetHostAction();
        if (action == "pause")
            _comm.FollowHostAction(EHostAction::Pause);
        else if (action == "resume")
            _comm.FollowHostAction(EHostAction::Resume);
        else if (action == "cancel")
            _comm.FollowHostAction(EHostAction::Cancel);
        if (_TextMode())
            _HandleTextReply(reply);
        else
            _HandleRepetierReply(reply);
    }

    void _StateActions(S state)
    {
        switch (state)
        {
        case S::Heating:
        {
            if (_unreported >= _comm.GetTimings().unreportedHeaterReports && _AwaitedHeater() >= 0)
            {
                _comm.FailPrint("The printer reports no temperature of " +
                                std::string(HeaterName(_AwaitedHeater())) + ", which " + _waitLine +
                                " waits for; the print was stopped.");
                _DropFileLines();
                _wait.Clear();
                _unreported = 0;
                _endPrint = true;
                break;
            }
            bool done = _wait.target == 0;
            if (!done && (_wait.nozzle0 || _wait.nozzle1 || _wait.bed))
            {
                float const current = _wait.nozzle0 ? _wait.nozzle0Temperature
                                      : _wait.nozzle1 ? _wait.nozzle1Temperature
                                                      : _wait.bedTemperature;
                done = std::fabs(current - _wait.target) < 2.0f;
            }
            if (done)
            {
                _Log("Done Heating", ILog::Information);
                _comm.ProceedState(S::Printing);
                _wait.Clear();
                _Log(_wait.GetLog(), ILog::Information);
            }
            break;
        }
        case S::PauseRequested:
        {
            _comm.ProceedState(S::Paused);
            {
                // The printer stops where the last file line written leaves it; file lines already
                // taken but not yet written go out before the parking moves.
                std::lock_guard<std::mutex> lock(_mutex);
                GCodeAnalyzer at = _sent;
                int tool = _sentTool;
                for (auto const& c : _pending)
                    if (!c.priority && !c.line.empty())
                    {
                        at.ParseCommand(c.line);
                        if (StartsWith(c.line, "T"))
                            ExtractValueAfter(c.line, 'T', tool);
                    }
                _saved.relative = at.Relative();
                _saved.x = at.X() - at.OffsetX();
                _saved.y = at.Y() - at.OffsetY();
                _saved.z = at.Z() - at.OffsetZ();
                _saved.e = at.E() - at.OffsetE();
                _saved.f = at.FeedRate();
                _saved.tool = tool;
            }
            _Log("Saved printer state:x:" + Fixed2(_saved.x) + "\ny:" + Fixed2(_saved.y) + "\nz:" + Fixed2(_saved.z) +
                     "\ne:" + Fixed2(_saved.e) + "\nf:" + Fixed2(_saved.f) + "\n" +
                     (_saved.relative ? "relative" : "absolute") + "\n",
                 ILog::Internal);
            for (char const* c : {"G4 P0", "G91", "G1 Z10 F800", "G28 X Y"})
                AddLinePriority(std::string(c));
            break;
        }
        case S::ResumeRequested:
            // Resumed by the user after the printer's own pause: the printer goes on, and so do the polls.
            _printerPaused = false;
            AddLinePriority(std::string("G90"));
            AddLinePriority("T" + std::to_string(_saved.tool));
            AddLinePriority("G1 X" + Fixed2(_saved.x) + " Y" + Fixed2(_saved.y) + " F" + Fixed2(800));
            AddLinePriority("G1 Z" + Fixed2(_saved.z) + " F" + Fixed2(400));
            AddLinePriority("G92 E" + Fixed2(_saved.e));
            AddLinePriority(std::string(_saved.relative ? "G91" : "G90"));
            AddLinePriority("G1 F" + Fixed2(_saved.f));
            _comm.ProceedState(S::Printing);
            break;
        case S::Stopping:
        {
            _Log("Printer State requests exit", ILog::Internal);
            _DropFileLines();
            _wait.Clear();
            _comm.UpdateProgress(_completed ? 1.0f : 0.0f, true);
            _completed = false;
            _comm.ProceedState(S::Connected);
            break;
        }
        default:
            break;
        }
    }

    /// Writes the probe for a lost reply; false (the connection given up) when even that fails.
    /// In text mode the probe is the next numbered line, an M105: a printer that lost a line refuses
    /// its number and asks for the lost one; a printer whose ok was lost runs it and reports
    /// temperatures, which settle the lines before it. Repetier's unacknowledged lines go again from
    /// the oldest, since a printer that waits for a line it asked for (its request lost on the way)
    /// drops or skips any other: it runs the line it waits for and skips those it has.
    bool _Probe()
    {
        _Log("+ Lots of Read Failures", ILog::Internal);
        bool written = false;
        if (_TextMode())
        {
            written = _WriteBufferedCommand("M105");
            if (written)
            {
                // An earlier probe still waiting was lost, or its reply was: the new one's reply settles
                // the same lines, and waiting for both would wait for ever.
                auto const probe = std::prev(_outstanding.end());
                _outstanding.erase(
                    std::remove_if(_outstanding.begin(), probe,
                                   [](Outstanding const& o) { return o.kind == Outstanding::Probe; }),
                    probe);
                _outstanding.back().kind = Outstanding::Probe;
                _history.back().kind = Outstanding::Probe;
            }
        }
        else if (!_outstanding.empty())
        {
            // Written as if the printer had asked for the oldest: until it shows that it has that one, a
            // skip of a later line may be one it discarded before these copies came.
            _Log("+ no answer: unacknowledged lines written again", ILog::Internal);
            if (_requested == 0)
                _requested = _outstanding.front().number;
            written = _WriteAgainFrom(_outstanding.begin());
        }
        else
            written = _WriteBufferedCommand("M105");
        if (written)
        {
            _readFailures = 0;
            _lastAnswer = Clock::now();
            return true;
        }
        _Log("+ Write Failed after multiple read fail => disconnect", ILog::Internal);
        _Log("+ Printer State requests disconnect", ILog::Internal);
        _comm.FailPrint(kConnectionLostText);
        _comm.ProceedState(S::ConnectionLost);
        return false;
    }

    /// A line waits for its ok: when none came for as long as the read failures allow, whatever else
    /// the printer says (waits, temperatures), the ok is taken as lost and probed for (in Repetier's
    /// protocol with a new numbered line, whose ok acknowledges the lines before it, or whose refusal
    /// names the first line lost).
    bool _AnswerOverdue(S state) const
    {
        if (_outstanding.empty() || state == S::Paused)
            return false;
        auto const& t = _comm.GetTimings();
        return Clock::now() - _lastAnswer >= std::chrono::milliseconds(static_cast<int64_t>(t.replyWaitMs) *
                                                                       t.readFailuresBeforeProbe);
    }

    void _ReadFailure(S state)
    {
        if (!_outstanding.empty())
            return; // the clock of the oldest line decides (_AnswerOverdue)
        if (_readFailures >= _comm.GetTimings().readFailuresBeforeProbe && !_Probe())
            return;
        if (state != S::Paused)
        {
            _Log("+ .", ILog::Internal);
            ++_readFailures;
        }
    }

    /// A halted printer gets nothing more: what waited for it is dropped, and an open print ends as
    /// stopped (a firmware halt has already ended it with its own text).
    void _Halted()
    {
        if (_haltHandled)
            return;
        _haltHandled = true;
        _ForgetLines();
        _history.clear();
        _pending.clear();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _priority.clear();
        }
        _resetPending = false;
        _endPrint = false;
        _wait.Clear();
        _comm.UpdateProgress(0, true);
        _Log(std::string("The printer is ") + kHaltedText + ".", ILog::Information);
    }

    void _LineNumberReset()
    {
        if (!_outstanding.empty() || _resendFrom != 0)
            return;
        _lineCounter = 0;
        _lastAcknowledged = 0;
        _acknowledged = 0;
        _requested = 0;
        _history.clear();
        if (_TextMode())
        {
            // Unnumbered and terminated, and acknowledged like a line before anything follows.
            if (_WriteCommand("M110 N0\n"))
                _outstanding.push_back(Outstanding{0, Outstanding::Reset, "M110 N0\n"});
        }
        else
        {
            _WriteCommand("reset");
            _WriteCommand("M110 N0");
            _resetUnconfirmed = true;
        }
        _resetPending = false;
    }

    /// The interval of the temperature polls; while the file waits at a heater, it goes on as soon as
    /// a report shows the target.
    int _PollInterval(S state) const
    {
        auto const& t = _comm.GetTimings();
        return state == S::Heating ? std::min(t.heatingPollMs, t.temperaturePollMs) : t.temperaturePollMs;
    }

    /// Whether a poll could go now: the printer has not paused itself and no M105 waits.
    bool _MayPoll(S state)
    {
        // A heating wait needs its reports, also after the printer said it paused: without them it never
        // ends.
        if ((_printerPaused && state != S::Heating) || state == S::Halted)
            return false;
        for (auto const& o : _outstanding)
            if (StripCommand(o.text).find("M105") != std::string::npos)
                return false;
        std::lock_guard<std::mutex> lock(_mutex);
        return std::none_of(_priority.begin(), _priority.end(), [](Command const& c) { return c.line == "M105"; });
    }

    void _PollTemperature(S state)
    {
        auto const now = Clock::now();
        if (now - _lastTemperature < std::chrono::milliseconds(_PollInterval(state)) || !_MayPoll(state))
            return;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _priority.push_back(Command{"M105", 0, 0, 0, true});
        }
        _Log("+ inserting temperature" + std::to_string(_outstanding.size()), ILog::Internal);
        _lastTemperature = now;
    }

    /// How long this pass waits for replies: not at all when the pass changed the state (the new
    /// state's actions and lines come next), and not past the next temperature poll, so that a heating
    /// wait polls at its interval and the file goes on within it of the target.
    int _ReplyWait(S passState)
    {
        int const wait = _comm.GetTimings().replyWaitMs;
        S const state = _comm.GetStateInternal();
        if (state != passState)
            return 0;
        if (!_MayPoll(state))
            return wait;
        auto const due = std::chrono::duration_cast<std::chrono::milliseconds>(
                             _lastTemperature + std::chrono::milliseconds(_PollInterval(state)) - Clock::now())
                             .count();
        return static_cast<int>(std::clamp<int64_t>(due + 1, 0, wait));
    }

    void _Processing()
    {
        _lastTemperature = Clock::now();
        _lastAnswer = Clock::now();
        if (_vendor == EVendor::Repetier)
        {
            // "N1 M80" is line 1 of the one numbering: the next line is 2, and it is held like any
            // other until acknowledged.
            _WriteCommand("reset");
            _WriteCommand("M110 N0");
            _resetUnconfirmed = true;
            if (_WriteCommand("N1 M80"))
            {
                _lineCounter = 1;
                _Sent();
                _outstanding.push_back(Outstanding{1, Outstanding::Line, "N1 M80", 0});
            }
        }
        S state = _comm.GetStateInternal();
        for (;;)
        {
            if (state == S::Disconnected || state == S::Disconnecting || state == S::ConnectionLost)
            {
                _pending.clear();
                _outstanding.clear();
                // A print that is still open ends here: lost, or stopped by the disconnect.
                if (state == S::ConnectionLost)
                    _comm.FailPrint(kConnectionLostText);
                else
                    _comm.UpdateProgress(0, true);
                return;
            }
            if (_lineCounter >= kLineNumberLimit)
                _resetPending = true;
            state = _comm.GetStateInternal();
            if (state == S::Halted)
                _Halted();
            else
            {
                if (_endPrint && (state == S::Connected || _comm.ProceedState(S::Stopping)))
                    _endPrint = false;
                // Lines the printer refused go again before the line numbers restart, which waits for them.
                if (_TextMode())
                    _WriteResends();
                if (!_resetPending)
                {
                    if (_resendFrom == 0)
                        _Intake(state);
                    _StateActions(state);
                }
            }
            std::deque<Response> batch;
            if (_comm.ReadResponses(batch, _ReplyWait(state)))
            {
                for (auto const& reply : batch)
                    _HandleReply(reply);
                _writesBlocked = false;
                _readFailures = 0;
            }
            else if (state != S::Halted)
                _ReadFailure(state);
            state = _comm.GetStateInternal();
            if (state != S::Halted && _AnswerOverdue(state))
                _Probe();
            if (_resetPending && state != S::Halted)
                _LineNumberReset();
            _PollTemperature(state);
            state = _comm.GetStateInternal();
        }
    }

    IPrinterCommunicationInternal& _comm;
    EVendor _vendor = EVendor::Marlin;
    std::thread _thread;

    std::mutex _mutex; // guards the members up to the loop state below
    std::deque<Command> _printing;
    std::deque<Command> _priority;
    GCodeAnalyzer _analyzer;
    struct
    {
        bool relative = false;
        float x = 0, y = 0, z = 0, e = 0, f = 0;
        int tool = 0;
    } _saved;
    GCodeAnalyzer _sent; // the analyser after the last file line written
    int _activeTool = 0;
    int _sentTool = 0; // the tool the last file line written leaves selected
    float _remainingTime = 0;
    float _remainingFilament = 0;
    bool _waitCleared = false; // a new file was added: the heating wait of the one before is to go

    // Loop state: the queue thread alone uses these.
    uint64_t _lastAcknowledged = 0;
    uint64_t _requested = 0; // Repetier: the line asked for, until the printer shows it has it; 0 for none
    bool _resetUnconfirmed = false; // Repetier: "M110 N0" written, and no line acknowledged since
    bool _printerPaused = false;
    uint64_t _acknowledged = 0; // text mode: the last line of this numbering that the printer acknowledged
    std::string _waitLine;      // the file line of the heating wait, as the reasons name it
    int _unreported = 0;        // temperature reports in a row that did not name the heater awaited
    bool _lineTaken = false; // the printer acknowledged a line of this connection
    TemperatureInfo _wait;
    std::deque<Command> _pending;
    std::deque<Outstanding> _outstanding;
    std::deque<Outstanding> _history;
    Outstanding _lastFileLine; // the last line of the file written, whatever the numbering since
    uint64_t _lineCounter = 0;
    uint64_t _resendFrom = 0;
    bool _resetPending = false;
    bool _haltHandled = false;
    bool _endPrint = false;  // a failed print still has to leave its state
    bool _refusedOk = false; // a resend request came, and no write since: an ok now answers the refused line
    uint64_t _resendLine = 0; // the line the printer asked for last, and how often in a row
    int _resendCount = 0;
    Clock::time_point _lastAnswer; // the last ok, resend request or busy note, or the write that began a wait
    bool _writesBlocked = false;
    bool _completed = false;
    int _readFailures = 0;
    Clock::time_point _lastTemperature;
    std::vector<std::function<void()>> _deferred;
};
} // namespace

std::unique_ptr<ICommandProcessingQueue> CreateCommandProcessingQueue(IPrinterCommunicationInternal& communication)
{
    return std::make_unique<CommandProcessingQueueImp>(communication);
}

} // namespace Fabrivo::Printer
