#pragma once

#include "common/logging/ILogger.h"
#include "ipc/CommunicationChannel.h"
#include "server/printer/PrinterTypes.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace Fabrivo::Server
{

/// Writes every line exchanged with the printer into two text files in a fresh temporary path: a
/// short log that the main program shows and re-reads while it grows (its path goes out as
/// "CommunicationLog.Update" with the first record), and a full log beside it ("_full"). Past 500
/// records the short log keeps its newer half: "CommunicationLog.ListeningUpdate" false asks the main
/// program to stop reading, the first record at least the cut pause later makes the cut, and true
/// follows it; records never wait for the pause, and a cut follows the last one after four pauses at
/// the earliest. Past 10000 records the full log keeps its newer half, its older halves kept beside it
/// under its path followed by 0, 1 and so on. A cut replaces a log by renaming a finished copy over
/// it, so a log is never lost half-written. Records must come from one thread at a time.
class PrinterCommunicationLogBuffer
{
public:
    /// Opens both files, truncating them. `cutPause` is how long the main program is given to stop
    /// reading the short log before it is replaced (at least; the cut waits for the next record). Throws std::runtime_error when no temporary
    /// folder can be made.
    PrinterCommunicationLogBuffer(TrevSDK::IPC::ICommunicationChannel& channel,
                                  TrevSDK::Common::Logging::ILogger& logger,
                                  std::chrono::milliseconds cutPause = std::chrono::milliseconds(500));
    ~PrinterCommunicationLogBuffer();
    PrinterCommunicationLogBuffer(PrinterCommunicationLogBuffer const&) = delete;
    PrinterCommunicationLogBuffer& operator=(PrinterCommunicationLogBuffer const&) = delete;

    /// Formats and stores one record ("HH:MM:SS.mmm dir : text"); returns true.
    bool Add(Fabrivo::Printer::LogData const& record);

    /// The short log's path; the full log is this path followed by "_full".
    std::string const& GetPath() const { return _path; }

private:
    void _SendTempLogPath();
    void _SendUpdateLog(bool start);
    void _TruncateLogs();
    void _RemoveHalfOfFile(std::string const& path, bool keepOld);

    TrevSDK::IPC::ICommunicationChannel& _channel;
    TrevSDK::Common::Logging::ILogger& _logger;
    std::chrono::milliseconds _cutPause;
    std::string _path;
    std::ofstream _short;
    std::ofstream _full;
    bool _pathSent = false;
    std::uint64_t _shortLines = 0;
    std::uint64_t _fullLines = 0;
    bool _cutRequested = false; ///< the main program was told to stop reading the short log
    std::chrono::steady_clock::time_point _cutRequestedAt;
    std::chrono::steady_clock::time_point _lastCut; ///< the end of the last cut of the short log
    /// The suffix of the next older half of the full log.
    unsigned _nextOldHalf = 0;
};

/// One log line of `record`: local "%H:%M:%S", ".", milliseconds (3 digits), " ", "send"/"recv"/"info"
/// (empty for other directions), " : ", the text.
std::string FormatCommunicationLogLine(Fabrivo::Printer::LogData const& record);

} // namespace Fabrivo::Server
