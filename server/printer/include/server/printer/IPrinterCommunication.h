#pragma once

#include "server/printer/ILog.h"
#include "server/printer/PrinterTypes.h"
#include "server/printer/Response.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Fabrivo::Printer
{

/// How long the command queue waits for replies, and what it allows the printer. The defaults are
/// those of a real printer; tests shorten the waits to make lost replies cheap.
struct CommunicationTimings
{
    int replyWaitMs = 500;          ///< one wait for replies per pass of the queue
    int readFailuresBeforeProbe = 5; ///< reply waits without an acknowledgement before a probe for a lost one
    int handshakeReadMs = 4000;      ///< the handshake waits three times as long for an answer in all
    int temperaturePollMs = 2000;   ///< interval of the temperature polls
    int heatingPollMs = 250;        ///< interval of the temperature polls while a heating wait holds the file
    int resendLimit = 10;           ///< requests for one line again, beyond which the print ends
    int lineBufferSize = 95;        ///< characters of a text-mode line, number and checksum included (Marlin's)
    int unreportedHeaterReports = 20; ///< reports in a row without the heater awaited that end the wait
};

/// What a printer's "//action:" line asks the host for.
enum class EHostAction
{
    Pause,
    Resume,
    Cancel,
};

/// What the command queue uses of the communication object that owns it.
class IPrinterCommunicationInternal
{
public:
    virtual EStateInternal GetStateInternal() = 0;
    /// Requests a transition; true when it was granted.
    virtual bool ProceedState(EStateInternal state) = 0;
    virtual void AddEepromValue(unsigned long position, float value) = 0;
    virtual void UpdateTemperatures(Temperatures const& temperatures) = 0;
    virtual void UpdateFanSpeed(float percent) = 0;
    /// The heater and the target of the heating wait that the queue is about to enter.
    virtual void NoteHeatingWait(HeatingWait::EHeater /*heater*/, float /*target*/) {}
    /// Print progress; a final report (1 done, 0 stopped, -1 refused or lost) ends the print.
    virtual void UpdateProgress(float fraction, bool final) = 0;
    /// Ends the print with the final report -1 and `reason`, which GetPrintFailure gives afterwards;
    /// false when no print was open.
    virtual bool FailPrint(std::string const& reason) = 0;
    virtual void UpdateRemainingPrintingTime(float seconds) = 0;
    virtual void UpdateRemainingFilament(float millimetres) = 0;
    /// The printer's own knob asked for a pause, a resume or a cancel ("//action:..."): followed as if
    /// the user had pressed Pause, Resume or Stop; a cancel's stop has kStoppedAtThePrinterText as its
    /// reason.
    virtual void FollowHostAction(EHostAction action) = 0;
    /// Hands over the replies that arrived, filtered; false when none came within the timeout.
    virtual bool ReadResponses(std::deque<Response>& responses, int timeoutMs) = 0;
    virtual ILog& GetLog() = 0;
    virtual IIO& GetIO() = 0;
    virtual CommunicationTimings const& GetTimings() const = 0;

protected:
    ~IPrinterCommunicationInternal() = default;
};

/// One connection to a printer: handshake, state machine, reader thread and command queue.
class IPrinterCommunication
{
public:
    virtual ~IPrinterCommunication() = default;
    /// Handshake (an "ok" or "T:" reply to M105, asked again after a boot banner), then starts the
    /// reader and the queue.
    virtual bool Start(EVendor vendor) = 0;
    /// Why Start failed, as said after "The printer": "did not answer", or that it restarted as the
    /// port opened and then did not answer in time; empty after a successful start.
    virtual std::string GetStartFailure() const = 0;
    /// Ends the connection; false when it was already disconnected.
    virtual bool Disconnect() = 0;
    virtual void PausePrinting() = 0;
    virtual void ResumePrinting() = 0;
    virtual bool StopPrinting() = 0;
    /// Writes M112 to the printer at once, ahead of everything queued, stops the print and leaves
    /// the connection halted: nothing more is sent until a new connection is made.
    virtual void EmergencyStop() = 0;
    /// Starts printing `lines`; `progress` gets (fraction, false) and one final report
    /// (1 all acknowledged, 0 stopped, -1 refused or lost) — at once with -1 when refused.
    virtual void Print(std::vector<std::string>& lines, std::function<void(float, bool)> progress) = 0;
    virtual void ManualCommand(std::string const& command) = 0;
    /// Why the last print ended with -1 (the printer halted or restarted, a line it kept refusing,
    /// a line too long for it, the connection lost, a halted printer), or why it ended with 0 when the
    /// printer's own cancel stopped it (kStoppedAtThePrinterText); empty otherwise.
    virtual std::string GetPrintFailure() const = 0;
    virtual void SetStateChangedCallback(std::function<void(EState)> callback) = 0;
    virtual void ResetStateChangedCallback() = 0;
    virtual EState GetState() = 0;
    virtual void SetGetTemperaturesCallback(std::function<void(Temperatures)> callback) = 0;
    virtual void ResetGetTemperaturesCallback() = 0;
    virtual void SetGetFanSpeedCallback(std::function<void(float)> callback) = 0;
    virtual void ResetGetFanSpeedCallback() = 0;
    virtual float GetRemainingPrintingTime() = 0;
    virtual float GetRemainingFilament() = 0;
    /// The heater that a heating wait holds the print for, while one does; heater None otherwise.
    virtual HeatingWait GetHeatingWait() { return {}; }
    /// The cached EEPROM value, or the largest finite float when there is none.
    virtual float GetEepromValue(unsigned long position) const = 0;
    virtual void ClearEepromValue(unsigned long position) = 0;
};

/// Serves every vendor; the vendor is given to Start. `log` and `io` must outlive it.
std::unique_ptr<IPrinterCommunication> CreateRepetierPrinterCommunication(ILog& log, IIO& io,
                                                                          CommunicationTimings timings = {});

/// The command queue of one connection.
class ICommandProcessingQueue
{
public:
    virtual ~ICommandProcessingQueue() = default;
    virtual void Run(EVendor vendor) = 0;
    /// Joins the thread; the communication must already be in a state that ends the loop.
    virtual void Stop() = 0;
    virtual void AddLinesPrinting(std::vector<std::string>& lines) = 0;
    virtual void AddLinePriority(std::string const& line) = 0;
    void AddLinePriority(char const* line) { AddLinePriority(std::string(line)); }
};

std::unique_ptr<ICommandProcessingQueue> CreateCommandProcessingQueue(IPrinterCommunicationInternal& communication);

} // namespace Fabrivo::Printer
