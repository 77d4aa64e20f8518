#pragma once
// The older RepRap printer driver: manual commands through a worker thread, a G-code file streamed
// from a printing thread of its own as numbered, checksummed lines, pause and resume by parking the
// head, and state, progress, temperatures, positions and traffic reported through callbacks.

#include "server/printer/GCodeAnalyzer.h"
#include "server/printer/PrinterTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Fabrivo::Printer
{

class GCodeFile;
class PrinterIO;

/// Axes of Home, SetPosition and Move: X, Y, Z, E.
enum RepRapPrinterAxis : int
{
    AxisX = 0,
    AxisY = 1,
    AxisZ = 2,
    AxisE = 3,
};

class RepRapPrinter
{
public:
    /// What a queued chain reports when it is done.
    enum ENotify : int
    {
        NotifyCommandDone = 0,
        NotifyTemperature = 1,
        NotifyPosition = 2,
        NotifyQuit = 3,
    };
    /// One command of a queued chain: its text (ending with a line feed) and the next command.
    struct Command
    {
        Command(std::string text, ENotify notify) : text(std::move(text)), notify(notify) {}
        std::string text;
        ENotify notify;
        std::unique_ptr<Command> next;
    };

    RepRapPrinter();
    virtual ~RepRapPrinter();
    RepRapPrinter(RepRapPrinter const&) = delete;
    RepRapPrinter& operator=(RepRapPrinter const&) = delete;

    /// The connection handshake over `io` (not owned; must outlive the driver or the next Init).
    void Init(PrinterIO* io);
    EState GetState();
    /// While not connected any state counts as 1; entering 1 closes the port.
    void SetState(EState state);

    /// Starts printing the file's lines (the file must outlive the print) and returns once the
    /// printing thread runs.
    void Run(GCodeFile* file);
    /// Parks the head (only while printing) and returns once it is parked.
    void Pause();
    /// Returns the head (only while paused) and returns once printing goes on.
    void Resume();
    /// Ends a print; a printing state becomes 2.
    void Stop();
    /// Writes M112 to the port at once, then ends a print.
    void StopEmergency();

    void Home(RepRapPrinterAxis axis);
    void GetPosition();
    void SetPosition(RepRapPrinterAxis axis, float value);
    void Move(RepRapPrinterAxis axis, float distance, float feed, bool absolute);
    void SetNozzleTemperature(float celsius, int tool);
    void SetBedTemperature(float celsius);
    /// While printing: the stored temperatures to the callback; else a temperature query.
    void GetTemperature();
    void SetTool(unsigned long tool);
    void ExtrudeFilament(float amount, float feed, int tool);
    void CalibrateXYOffset(float x, float y, int tool);
    void CalibrateXYOffsetNordax(float x, float y, int tool);
    void CalibrateXYOffsetDunsel(float x, float y, int tool);
    /// Queues `text` (a line feed appended when missing); ignored when empty or no worker runs.
    void ExeCommand(char const* text);

    /// Raw access while connected; -1 when not connected.
    int Write(char const* text, int timeoutMs);
    int Read(char* buffer, int timeoutMs);
    std::string ReadResponse(unsigned int kind, long limitMs);

    /// Ends the worker and the printing thread.
    void CleanUp();

    void SetCallbackStateChanged(std::function<void(EState)> callback);
    void SetCallbackPrintingProgress(std::function<void(float, bool)> callback);
    void SetCallbackGetPosition(std::function<void(float, float, float)> callback);
    void SetCallbackGetTemperature(std::function<void(Temperatures)> callback);
    void SetCallbackPrintingResponseReceived(std::function<void(char const*)> callback);
    void SetCallbackPrintingCommandSend(std::function<void(char const*)> callback);
    void SetCallbackCommandDone(std::function<void(char const*)> callback);

    void SetVendor(int vendor) { m_vendor = vendor >= 2 ? 2 : (vendor < 0 ? 0 : vendor); }
    int GetVendor() const { return m_vendor; }
    void SetTemperatureMonitor(bool on) { m_temperatureMonitor = on; }
    void SetTemperatureInterval(long ms) { m_temperatureInterval = ms; }
    long GetTemperatureInterval() const { return m_temperatureInterval; }
    int GetNozzleCount() const { return m_nozzleCount; }
    double GetRemainingTime() const { return m_remainingTime; }
    double GetRemainingFilament() const { return m_remainingFilament; }
    /// Milliseconds without a complete answer after which the printer counts as lost.
    void SetMaximumWaitingTime(long ms) { m_maxWait = ms; }

    /// The answer kind of a command text (3 heating wait, 1 probing, 2 temperature query, 0 other);
    /// also takes the active tool from a "T0" or "T1" in it.
    unsigned CheckCommandType(std::string const& text);
    /// A complete answer of the kind: ends with a line feed and holds an answer marker (and, for
    /// kinds 2 and 3, a temperature).
    static bool IsResponseReady(std::string const& text, unsigned kind);
    /// The line a resend request in `answer` names: the first line that begins with "Resend" or
    /// "rs"; -1 when there is none or it names no number.
    static int ResendRequest(std::string const& answer);

    // ---- for tests ----
    /// The numbered lines kept for resending, oldest first, as written.
    std::vector<std::string> _GetHistory() const;
    std::uint64_t _GetDroppedLines() const;
    Temperatures _GetStoredTemperatures() const;

protected:
    struct HistoryLine
    {
        std::string text;
        long answerMs;
        unsigned kind;
    };

    void AppendCommand(std::unique_ptr<Command> chain);
    void ClearAsyncCommands();
    void QuitAsyncWork();
    void AsyncWork();
    void NotifyCommand(Command const& first, std::string const& answers, bool dropped);

    void QuitPrintingThread();
    void PrintingWork();
    void OnPrintingPreview();
    void OnPrintingDone(bool complete);
    void OnPause();
    void OnResume();
    /// Writes the line numbered and checksummed and keeps it in the history; its answer kind (0 for a
    /// short write).
    unsigned SendCommand(std::string const& text, int lineNumber, long answerMs);
    /// Hands a non-empty answer to its callback; the line of a resend request in it, or -1.
    int CheckAnswer(std::string const& answer);
    /// A plain command and its answer (kind 0, no limit).
    std::string SendPlain(std::string const& text);

    std::string ReadAnswer(unsigned kind);
    std::string ReadAnswerForWaitCommand(unsigned kind);
    /// Stores the temperatures of `answer`; whether it held a bed and whether it held "T:" / the
    /// other nozzle.
    void ParseTemperatures(std::string const& answer, bool* bed, bool* nozzle, bool* other);
    void OnRefreshTemperaturesAll(std::string const& answer);
    void NotifyTemperatures();
    /// Clears connected and enters state 1.
    void Lost();
    bool Stopping() const { return m_abortRead; }

private:
    static long NowMs();
    void WriteRaw(std::string const& text);

    std::atomic<int> m_state{int(EState::Disconnected)};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_printing{false};
    PrinterIO* m_io = nullptr;
    std::mutex m_ioWriteMutex;
    std::mutex m_ioReadMutex;
    GCodeFile* m_file = nullptr;
    std::vector<std::string> m_lines;
    std::unique_ptr<GCodeAnalyzer> m_analyzer;

    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
    std::deque<std::unique_ptr<Command>> m_queue;
    bool m_runAsync = false;
    std::thread m_asyncThread;

    std::thread m_printingThread;
    std::mutex m_printMutex;
    std::condition_variable m_replyCondition;
    std::condition_variable m_continueCondition;
    int m_request = 0;
    bool m_printStarted = false; // the printing thread of the last Run has begun
    std::atomic<bool> m_abortRead{false};

    mutable std::mutex m_historyMutex;
    std::deque<HistoryLine> m_history;
    std::size_t m_historyLimit = 80;
    std::uint64_t m_droppedLines = 0;

    std::atomic<long> m_temperatureInterval{5000};
    std::atomic<bool> m_temperatureMonitor{true};
    std::atomic<long> m_lastTemperatureTime{0};
    std::atomic<int> m_nozzleCount{1};
    std::atomic<int> m_perToolQuery{1};
    std::atomic<int> m_activeTool{0};
    std::atomic<float> m_nozzle1{0}, m_nozzle2{0}, m_bed{0};

    bool m_parkRelative = false;
    float m_parkX = 0, m_parkY = 0, m_parkZ = 0, m_parkE = 0, m_parkFeed = 0;
    std::atomic<double> m_remainingTime{0};
    std::atomic<double> m_remainingFilament{0};
    std::atomic<int> m_vendor{0};
    std::atomic<long> m_maxWait{90000};

    std::recursive_mutex m_mutex;
    std::function<void(EState)> m_onState;
    std::function<void(float, bool)> m_onProgress;
    std::function<void(float, float, float)> m_onPosition;
    std::function<void(Temperatures)> m_onTemperature;
    std::function<void(char const*)> m_onResponse;
    std::function<void(char const*)> m_onSent;
    std::function<void(char const*)> m_onDone;
};

} // namespace Fabrivo::Printer
