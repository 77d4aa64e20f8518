#include "CommandQueueTypes.h"
#include "server/printer/IPrinterCommunication.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace Fabrivo::Printer
{
namespace
{
using S = EStateInternal;

// The reply queue between the reader thread and the command queue.
class MTQueue
{
public:
    void AddMessages(std::deque<Response>& batch)
    {
        if (batch.empty())
            return;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (auto& r : batch)
                _queue.push_back(std::move(r));
        }
        batch.clear();
        _cv.notify_one();
    }
    bool ReadAll(std::deque<Response>& out, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (timeoutMs < 0)
            _cv.wait(lock, [this] { return !_queue.empty(); });
        else
            _cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !_queue.empty(); });
        if (_queue.empty())
            return false;
        out.swap(_queue);
        _queue.clear();
        return true;
    }

private:
    std::deque<Response> _queue;
    std::mutex _mutex;
    std::condition_variable _cv;
};

// Serialises the writes of the queue thread and of an emergency stop, so that no line is cut.
class LockedIO : public IIO
{
public:
    explicit LockedIO(IIO& io) : _io(io) {}
    bool Write(std::string const& text, int timeoutMs) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _io.Write(text, timeoutMs);
    }
    bool Read(std::string& text, int timeoutMs) override { return _io.Read(text, timeoutMs); }
    bool IsBroken() const override { return _io.IsBroken(); }

private:
    IIO& _io;
    std::mutex _mutex;
};

bool IsHandshakeReply(std::string const& line)
{
    return line.rfind("ok", 0) == 0 || line.find("T:") != std::string::npos;
}

class PrinterCommunicationImp : public IPrinterCommunication, public IPrinterCommunicationInternal
{
public:
    PrinterCommunicationImp(ILog& log, IIO& io, CommunicationTimings timings)
        : _log(log), _io(io), _timings(timings), _queue(CreateCommandProcessingQueue(*this))
    {
    }
    ~PrinterCommunicationImp() override
    {
        if (GetStateInternal() != S::Disconnected)
            Disconnect();
        if (_reader.joinable())
            _reader.join();
        _queue->Stop();
    }

    /// A board that resets as its port opens (DTR) loses the first M105 while its bootloader runs, then
    /// prints its banner: once the banner has been quiet for a moment without an answer, M105 goes again.
    /// Not at once: a printer that did not reset sends the banner it printed before the port opened, and
    /// its answer to the first M105 follows, which a second one would double.
    bool Start(EVendor vendor) override
    {
        using Clock = std::chrono::steady_clock;
        _vendor = vendor;
        _io.Write("M105\n", 0);
        std::string received;
        bool answered = false;
        bool booted = false;
        bool askAgain = false;
        int asked = 1;
        int const totalMs = 3 * _timings.handshakeReadMs;
        int const quietMs = std::min(500, _timings.handshakeReadMs);
        auto const end = Clock::now() + std::chrono::milliseconds(totalMs);
        while (!answered)
        {
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                break;
            std::string chunk;
            int const wait =
                static_cast<int>(std::min<int64_t>(left, askAgain ? quietMs : _timings.handshakeReadMs));
            if (!_io.Read(chunk, wait))
            {
                if (_io.IsBroken())
                    return false;
                if (askAgain)
                {
                    askAgain = false;
                    _log.Log("+ the printer booted: asked again\n", ILog::Internal);
                    _io.Write("M105\n", 0);
                    ++asked;
                }
                continue;
            }
            received += chunk;
            std::size_t start = 0;
            for (std::size_t lineEnd; (lineEnd = received.find('\n', start)) != std::string::npos;
                 start = lineEnd + 1)
            {
                Response const line(received.substr(start, lineEnd - start + 1));
                if (IsHandshakeReply(line.GetText()))
                    answered = true;
                else if (line.IsStartBanner())
                    booted = askAgain = true;
            }
            received.erase(0, start);
        }
        if (!answered)
        {
            _log.Log("+ printer did not answer the handshake\n", ILog::Internal);
            std::lock_guard<std::mutex> lock(_mutex);
            _startFailure = booted ? "restarted as its port was opened and did not answer within " +
                                         std::to_string((totalMs + 999) / 1000) + " s"
                                   : "did not answer";
            return false;
        }
        // The first M105 may have come through after all (a printer slow to take commands after its banner):
        // its late answer is taken here, not by the queue as the ok of its first line.
        auto const drained = Clock::now() + std::chrono::milliseconds(quietMs);
        for (std::string late; asked > 1 && Clock::now() < drained && _io.Read(late, quietMs);)
            ;
        ProceedState(S::Connected);
        _reader = std::thread([this] { _ReaderWork(); });
        _queue->Run(vendor);
        return true;
    }

    bool Disconnect() override
    {
        _log.Log("\n***** DISCONNECTING *****\n", ILog::Internal);
        // A print still open on a lost connection ends as lost, also when the disconnect comes before
        // the queue has seen the loss.
        if (GetStateInternal() == S::ConnectionLost)
            FailPrint(kConnectionLostText);
        if (!ProceedState(S::Disconnecting))
            return false;
        _queue->Stop();
        if (_reader.joinable())
            _reader.join();
        return ProceedState(S::Disconnected);
    }

    /// While the file waits at a heater, the pause is kept and taken once the wait ends, before the
    /// file's next line; a resume before then withdraws it.
    void PausePrinting() override
    {
        bool proceeded = false;
        bool kept = false;
        {
            std::lock_guard<std::mutex> lock(_stateMutex);
            if (_internal == S::Heating)
                kept = _pauseAfterHeating = true;
            else
                proceeded = _ProceedLocked(S::PauseRequested);
        }
        if (kept)
            _log.Log("\n***** PAUSING ONCE HEATED *****\n", ILog::Internal);
        if (proceeded)
        {
            _log.Log("\n***** PAUSING *****\n", ILog::Internal);
            _Announce();
        }
    }
    void ResumePrinting() override
    {
        bool proceeded = false;
        bool withdrawn = false;
        {
            std::lock_guard<std::mutex> lock(_stateMutex);
            if (_pauseAfterHeating)
            {
                _pauseAfterHeating = false;
                withdrawn = true;
            }
            else
                proceeded = _ProceedLocked(S::ResumeRequested);
        }
        if (withdrawn)
            _log.Log("\n***** PAUSE WITHDRAWN *****\n", ILog::Internal);
        if (proceeded)
        {
            _log.Log("\n***** RESUMING *****\n", ILog::Internal);
            _Announce();
        }
    }
    bool StopPrinting() override
    {
        _log.Log("\n***** STOP PRINTING *****\n", ILog::Internal);
        return ProceedState(S::Stopping);
    }
    /// M112 kills the firmware: it takes nothing more until it is reset, and the queue sends it nothing.
    /// The connection is halted before M112 goes out, since the printer answers it with a halt of its
    /// own ("Error:Printer halted. kill() called!") that the queue may read at once: found in a halted
    /// connection it is only logged, and the print ends as stopped, however late this thread goes on.
    /// The state change reaches the callback once M112 is written.
    void EmergencyStop() override
    {
        {
            std::lock_guard<std::mutex> lock(_stateMutex);
            if (_Ends(_internal))
                return;
            _log.Log("\n***** EMERGENCY STOP *****\n", ILog::Internal);
            _ProceedLocked(S::Halted);
        }
        _lockedIO.Write("M112\n", 1000);
        _Announce();
    }

    void Print(std::vector<std::string>& lines, std::function<void(float, bool)> progress) override
    {
        std::string const refused = _vendor == EVendor::Repetier ? std::string() : _FindTooLongLine(lines);
        if (!refused.empty() || !ProceedState(S::Printing))
        {
            std::string const reason = !refused.empty()                  ? refused
                                       : GetStateInternal() == S::Halted ? std::string("The printer is ") + kHaltedText + "."
                                                                         : std::string();
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _failure = reason;
            }
            if (!reason.empty())
                _log.Log(reason, ILog::Information);
            if (progress)
                progress(-1, true);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _progress = std::move(progress);
            _lastProgress = 0;
            _failure.clear();
        }
        // Repetier keeps one numbering from the connection's start, and takes a numbered M110 as the number
        // of its last line: written again (a resend, a wait), it would number the printer back behind lines
        // it already holds.
        if (_vendor != EVendor::Repetier)
            _queue->AddLinePriority("M110");
        _queue->AddLinePriority("M80");
        _queue->AddLinesPrinting(lines);
    }
    std::string GetStartFailure() const override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _startFailure;
    }
    std::string GetPrintFailure() const override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _failure;
    }
    void ManualCommand(std::string const& command) override
    {
        _queue->AddLinePriority("M80");
        _queue->AddLinePriority(command);
    }

    void SetStateChangedCallback(std::function<void(EState)> callback) override { _Set(_stateChanged, std::move(callback)); }
    void ResetStateChangedCallback() override { _Set(_stateChanged, {}); }
    EState GetState() override
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        return _public;
    }
    void SetGetTemperaturesCallback(std::function<void(Temperatures)> callback) override
    {
        _Set(_temperatures, std::move(callback));
    }
    void ResetGetTemperaturesCallback() override { _Set(_temperatures, {}); }
    void SetGetFanSpeedCallback(std::function<void(float)> callback) override { _Set(_fan, std::move(callback)); }
    void ResetGetFanSpeedCallback() override { _Set(_fan, {}); }
    float GetRemainingPrintingTime() override { return _remainingTime; }
    HeatingWait GetHeatingWait() override
    {
        if (GetStateInternal() != S::Heating)
            return {};
        std::lock_guard<std::mutex> lock(_heatingMutex);
        return _heatingWait;
    }
    float GetRemainingFilament() override { return _remainingFilament; }
    float GetEepromValue(unsigned long position) const override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto const it = _eeprom.find(position);
        return it == _eeprom.end() ? std::numeric_limits<float>::max() : it->second;
    }
    void ClearEepromValue(unsigned long position) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _eeprom.erase(position);
    }

    // IPrinterCommunicationInternal
    EStateInternal GetStateInternal() override
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        return _internal;
    }
    bool ProceedState(EStateInternal requested) override
    {
        {
            std::lock_guard<std::mutex> lock(_stateMutex);
            if (!_ProceedLocked(requested))
                return false;
        }
        _Announce();
        return true;
    }
    void AddEepromValue(unsigned long position, float value) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _eeprom[position] = value;
    }
    void NoteHeatingWait(HeatingWait::EHeater heater, float target) override
    {
        std::lock_guard<std::mutex> lock(_heatingMutex);
        _heatingWait.heater = heater;
        _awaitedTarget = target;
        _ShowHeater();
    }
    void UpdateTemperatures(Temperatures const& temperatures) override
    {
        {
            std::lock_guard<std::mutex> lock(_heatingMutex);
            _temperaturesSeen = temperatures;
            _ShowHeater();
        }
        auto callback = _Get(_temperatures);
        if (callback)
            callback(temperatures);
    }
    void UpdateFanSpeed(float percent) override
    {
        auto callback = _Get(_fan);
        if (callback)
            callback(percent);
    }
    void UpdateProgress(float fraction, bool final) override
    {
        std::function<void(float, bool)> callback;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_progress || !(final || std::abs(fraction - _lastProgress) > 0.001f))
                return;
            callback = _progress;
            _lastProgress = fraction;
            if (final)
                _progress = nullptr;
        }
        callback(fraction, final);
    }
    bool FailPrint(std::string const& reason) override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_progress)
                return false; // no print open: nothing to end
            _failure = reason;
        }
        _log.Log(reason, ILog::Information);
        UpdateProgress(-1, true);
        return true;
    }
    void FollowHostAction(EHostAction action) override
    {
        _log.Log(std::string("+ the printer asks for ") + (action == EHostAction::Pause    ? "a pause"
                                                           : action == EHostAction::Resume ? "a resume"
                                                                                           : "a cancel"),
                 ILog::Internal);
        if (action == EHostAction::Pause)
            PausePrinting();
        else if (action == EHostAction::Resume)
            ResumePrinting();
        else if (_IsPrintOpen(GetStateInternal()))
        {
            // Stopped as the user's Stop stops, with the reason that tells the two apart.
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _failure = kStoppedAtThePrinterText;
            }
            StopPrinting();
        }
    }
    void UpdateRemainingPrintingTime(float seconds) override { _remainingTime = seconds; }
    void UpdateRemainingFilament(float millimetres) override { _remainingFilament = millimetres; }
    bool ReadResponses(std::deque<Response>& responses, int timeoutMs) override
    {
        std::deque<Response> batch;
        if (!_replies.ReadAll(batch, timeoutMs))
            return false;
        // A request for a line the printer acknowledged before it in the batch, or one already asked for
        // in the batch, is stale. Only an ok names a line the printer has: a skip may name a line it
        // discarded while it waited for another one. A request followed by the ok of its line stays: until
        // that ok, the printer waits for the line and discards the later ones, and their skips say so.
        std::set<int32_t> acknowledged;
        std::set<int32_t> passed;
        responses.clear();
        for (auto& r : batch)
        {
            if (r.GetKind() == Response::Ok)
                acknowledged.insert(r.GetNumber());
            if (r.GetKind() == Response::Resend)
            {
                if (acknowledged.count(r.GetNumber()) || passed.count(r.GetNumber()))
                {
                    _log.Log("dropping resend request", ILog::Internal);
                    continue;
                }
                passed.insert(r.GetNumber());
            }
            responses.push_back(std::move(r));
        }
        return !responses.empty();
    }
    ILog& GetLog() override { return _log; }
    IIO& GetIO() override { return _lockedIO; }
    CommunicationTimings const& GetTimings() const override { return _timings; }

private:
    template <class F> void _Set(F& slot, F value)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        slot = std::move(value);
    }
    template <class F> F _Get(F const& slot) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return slot;
    }

    /// The transition to `requested`, under _stateMutex. The end of a heating wait with a pause kept
    /// for it goes on to the pause request. A change of the public state is queued for _Announce.
    bool _ProceedLocked(S requested)
    {
        if (!IsTransitionAllowed(_internal, requested))
            return false;
        bool const pauseNow = requested == S::Printing && _internal == S::Heating && _pauseAfterHeating;
        if (_internal == S::Heating)
            _pauseAfterHeating = false;
        EState const before = _public;
        _Enter(requested);
        if (pauseNow)
            _Enter(S::PauseRequested);
        if (_public != before)
            _announcements.push_back(_public);
        return true;
    }
    void _Enter(S state)
    {
        _internal = state;
        _log.Log("+ Printer State Changed to: " + std::to_string(static_cast<int>(state)), ILog::Internal);
        _public = PublicStateOf(state, _public);
    }
    /// Hands the state changes queued by the transitions to the callback, in the order of the
    /// transitions. Transitions happen on several threads (the queue's, the callers'), and a thread
    /// can be held up between its transition and its call: the first thread to arrive delivers every
    /// change waiting, also those queued while it calls; the others leave theirs to it. A callback that
    /// makes a transition itself finds its change delivered after it returns.
    void _Announce()
    {
        {
            std::lock_guard<std::mutex> lock(_stateMutex);
            if (_announcing || _announcements.empty())
                return;
            _announcing = true;
        }
        for (;;)
        {
            EState next;
            {
                std::lock_guard<std::mutex> lock(_stateMutex);
                if (_announcements.empty())
                {
                    _announcing = false;
                    return;
                }
                next = _announcements.front();
                _announcements.pop_front();
            }
            auto callback = _Get(_stateChanged);
            try
            {
                if (callback)
                    callback(next);
            }
            catch (...)
            {
                std::lock_guard<std::mutex> lock(_stateMutex);
                _announcing = false;
                throw;
            }
        }
    }

    /// The refusal of a file with a line that does not fit the printer's line buffer once it carries
    /// the largest line number and checksum, naming the line; empty when every line fits. The printer
    /// would lose the end of such a line and refuse its checksum at every resend.
    std::string _FindTooLongLine(std::vector<std::string> const& lines) const
    {
        constexpr std::size_t kFrame = std::char_traits<char>::length("N65000  *255");
        std::size_t const limit = static_cast<std::size_t>(std::max(_timings.lineBufferSize, 0));
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            std::string const command = StripCommand(lines[i].substr(0, lines[i].find('\n')));
            if (!command.empty() && command.size() + kFrame > limit)
                return "Line " + std::to_string(i + 1) + " is too long for the printer: with its number and checksum it has " +
                       std::to_string(command.size() + kFrame) + " characters, and the printer's line buffer holds " +
                       std::to_string(limit) + ". Nothing was printed.";
        }
        return {};
    }

    static bool _IsPrintOpen(S state)
    {
        return state == S::Printing || state == S::Heating || state == S::Paused ||
               state == S::PauseRequested || state == S::ResumeRequested;
    }

    static bool _Ends(S state) { return state == S::Disconnected || state == S::Disconnecting || state == S::ConnectionLost; }

    void _ReaderWork()
    {
        std::string buffer;
        S state = GetStateInternal();
        while (!_Ends(state))
        {
            std::string chunk;
            bool got = false;
            while (!got && !_Ends(state))
            {
                got = _io.Read(chunk, 2000);
                if (!got && _io.IsBroken())
                {
                    // A read error or a hang-up: the printer is gone.
                    _log.Log("+ read failed: connection lost\n", ILog::Internal);
                    ProceedState(S::ConnectionLost);
                }
                state = GetStateInternal();
            }
            if (!got)
                break;
            buffer += chunk;
            std::deque<Response> batch;
            std::size_t start = 0;
            for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
                batch.emplace_back(buffer.substr(start, end - start + 1));
            buffer.erase(0, start);
            _replies.AddMessages(batch);
        }
    }

    /// The awaited heater's figures from the last temperature report, under _heatingMutex. Until the
    /// printer reports the new target, the target is the one of the command that started the wait.
    void _ShowHeater()
    {
        Temperatures const& t = _temperaturesSeen;
        switch (_heatingWait.heater)
        {
        case HeatingWait::Nozzle0:
            _heatingWait.current = t.Nozzle0Current();
            _heatingWait.target = t.Nozzle0Target();
            break;
        case HeatingWait::Nozzle1:
            _heatingWait.current = t.Nozzle1Current();
            _heatingWait.target = t.Nozzle1Target();
            break;
        case HeatingWait::Bed:
            _heatingWait.current = t.BedCurrent();
            _heatingWait.target = t.BedTarget();
            break;
        case HeatingWait::None:
            return;
        }
        if (_heatingWait.target == 0)
            _heatingWait.target = _awaitedTarget;
    }

    ILog& _log;
    IIO& _io;
    LockedIO _lockedIO{_io};
    CommunicationTimings _timings;
    EVendor _vendor = EVendor::Marlin;

    std::mutex _stateMutex;
    S _internal = S::Disconnected;
    EState _public = EState::None;
    bool _pauseAfterHeating = false; // a pause asked for during a heating wait
    std::deque<EState> _announcements; // state changes not yet handed to the callback, oldest first
    bool _announcing = false;          // a thread is handing them over

    std::thread _reader;
    MTQueue _replies;

    mutable std::mutex _mutex; // EEPROM values, callback slots and progress
    float _lastProgress = 0;
    std::atomic<float> _remainingFilament{0};
    std::atomic<float> _remainingTime{0};
    std::map<unsigned long, float> _eeprom;
    std::function<void(float, bool)> _progress;
    std::string _failure; // why the last print ended with -1
    std::string _startFailure;
    std::function<void(EState)> _stateChanged;
    std::function<void(Temperatures)> _temperatures;
    std::function<void(float)> _fan;

    std::mutex _heatingMutex;
    HeatingWait _heatingWait;       // the heater of the last heating wait; shown only while one runs
    float _awaitedTarget = 0;       // the target of the command that started it
    Temperatures _temperaturesSeen; // the last temperature report

    std::unique_ptr<ICommandProcessingQueue> _queue; // last: its thread uses everything above
};
} // namespace

std::unique_ptr<IPrinterCommunication> CreateRepetierPrinterCommunication(ILog& log, IIO& io, CommunicationTimings timings)
{
    return std::make_unique<PrinterCommunicationImp>(log, io, timings);
}

} // namespace Fabrivo::Printer
