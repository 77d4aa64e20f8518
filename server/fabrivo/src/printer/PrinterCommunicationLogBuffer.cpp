/*
 * Writes each record of the printer's communication as one text line into two temporary logs, a
 * short one for the main program to read while it grows and a longer one beside it. Add formats
 * the record, appends it to both files and then has _TruncateLogs cut a log that has passed its
 * limit. The short log's path goes out ahead of its first line, and a stop and a resume message
 * frame each cut of it. Line counters trigger the cuts, but _RemoveHalfOfFile halves by bytes, so
 * the counts after a cut are estimates.
 */
#include "server/fabrivo/printer/PrinterCommunicationLogBuffer.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "ipc/messages/MonitoringMessages.h"

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <iterator>
#include <sstream>

namespace Fabrivo::Server
{

namespace
{

constexpr std::uint64_t kShortLimit = 500;
constexpr std::uint64_t kFullLimit = 10000;

char const* _DirectionWord(int kind)
{
    switch (kind) {
    case 1: return "send";
    case 2: return "recv";
    case 3: return "info";
    default: return "";
    }
}

template <typename M> void _Send(TrevSDK::IPC::ICommunicationChannel& channel, std::unique_ptr<M> message)
{
    std::unique_ptr<TrevSDK::IPC::IMessage> base(std::move(message));
    channel._SendMessage(base);
}

} // namespace

// A record of kind 1 gives, for example, "14:03:07.045 send : G28 X" in local time. A kind without
// a word leaves its place empty, so two spaces stand before the colon.
std::string FormatCommunicationLogLine(Fabrivo::Printer::LogData const& record)
{
    using namespace std::chrono;
    auto const seconds = time_point_cast<std::chrono::seconds>(record.time);
    auto millis = duration_cast<milliseconds>(record.time - seconds).count();
    std::time_t const t = system_clock::to_time_t(seconds);
    if (millis < 0)
        millis += 1000;
    std::tm local{};
    localtime_r(&t, &local);
    std::ostringstream line;
    line << std::put_time(&local, "%H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis << ' '
         << _DirectionWord(record.kind) << " : " << record.text;
    return line.str();
}

PrinterCommunicationLogBuffer::PrinterCommunicationLogBuffer(TrevSDK::IPC::ICommunicationChannel& channel,
                                                             TrevSDK::Common::Logging::ILogger& logger,
                                                             std::chrono::milliseconds cutPause)
    : _channel(channel), _logger(logger), _cutPause(cutPause),
      _path(TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath())
{
    _short.open(_path, std::ios::out | std::ios::trunc);
    _full.open(_path + "_full", std::ios::out | std::ios::trunc);
}

PrinterCommunicationLogBuffer::~PrinterCommunicationLogBuffer()
{
    _short.flush();
    _full.flush();
}

bool PrinterCommunicationLogBuffer::Add(Fabrivo::Printer::LogData const& record)
{
    // The constructor has already opened the file, so the path names an existing log when the main
    // program gets it.
    _SendTempLogPath();
    std::string line = FormatCommunicationLogLine(record);
    _logger.Trace(line);
    static constexpr char kUnknown[] = "Unknown command";
    auto const at = line.find(kUnknown);
    // Drops what follows the phrase, after the logger has had the whole line. sizeof counts the
    // terminating zero, hence the -1: a phrase found at 20 leaves 20 + 15 = 35 characters.
    if (at != std::string::npos)
        line.resize(at + sizeof kUnknown - 1);
    // Flushed per line because the log is read through its path, not through this stream.
    _short << line << '\n' << std::flush;
    _full << line << '\n' << std::flush;
    ++_shortLines;
    ++_fullLines;
    _TruncateLogs();
    return true;
}

void PrinterCommunicationLogBuffer::_SendTempLogPath()
{
    if (_pathSent)
        return;
    _pathSent = true;
    auto message = std::make_unique<TrevSDK::IPC::Message_CommunicationLogPath>();
    message->SetMessage(_path);
    _Send(_channel, std::move(message));
}

void PrinterCommunicationLogBuffer::_SendUpdateLog(bool start)
{
    auto message = std::make_unique<TrevSDK::IPC::Message_CommunicationLogListeningUpdate>();
    message->startListening = start;
    _Send(_channel, std::move(message));
}

void PrinterCommunicationLogBuffer::_TruncateLogs()
{
    // The main program is given the pause to stop reading the short log, but the records do not wait
    // for it: they go on into the file, and the cut is made by the first record after the pause. Cuts
    // come at most once every four pauses, so the main program reads between them while a print streams
    // thousands of lines a second.
    auto const now = std::chrono::steady_clock::now();
    // With a pause of 1 s, a request at 0 s leads to a cut at 1 s or later, and the next request
    // comes at 5 s at the earliest.
    if (!_cutRequested && _shortLines > kShortLimit && now - _lastCut >= 4 * _cutPause) {
        _SendUpdateLog(false);
        _cutRequested = true;
        _cutRequestedAt = now;
    }
    // Not an else branch: with a pause of zero, the request and the cut happen in the same call.
    if (_cutRequested && now - _cutRequestedAt >= _cutPause) {
        _short.close();
        _RemoveHalfOfFile(_path, false);
        _short.clear();
        // Appending keeps the half just written; opening with trunc would empty it.
        _short.open(_path, std::ios::out | std::ios::app);
        _shortLines /= 2;
        _cutRequested = false;
        _lastCut = now;
        _SendUpdateLog(true);
    }
    if (_fullLines > kFullLimit) {
        std::string const fullPath = _path + "_full";
        _full.close();
        _RemoveHalfOfFile(fullPath, true);
        _full.clear();
        _full.open(fullPath, std::ios::out | std::ios::app);
        _fullLines = kFullLimit / 2;
    }
}

void PrinterCommunicationLogBuffer::_RemoveHalfOfFile(std::string const& path, bool keepOld)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return;
    }
    // Cuts at a line end. In the 9 bytes "ab\ncd\nef\n" the search starts at 4, finds the newline
    // at 5 and keeps "ef\n". With no newline from the middle on, nothing is kept.
    auto const newline = bytes.find('\n', bytes.size() / 2);
    std::string const kept = newline == std::string::npos ? std::string() : bytes.substr(newline + 1);

    // The kept half is complete on disk before anything is renamed; a failed write leaves the log as it was.
    std::string const tmpPath = path + "_tmp";
    {
        std::ofstream out(tmpPath, std::ios::binary | std::ios::trunc);
        out << kept;
        out.flush();
        // Checked after the flush, since a full disk may show only when the buffer is written out.
        if (!out) {
            out.close();
            std::remove(tmpPath.c_str());
            _logger.Warning(std::string("Could not cut the communication log ") + path);
            return;
        }
    }
    if (keepOld) {
        // The numbered file is the whole log before the cut, so its newer half also opens the new
        // log.
        std::string const oldPath = path + std::to_string(_nextOldHalf);
        if (std::rename(path.c_str(), oldPath.c_str()) != 0) {
            std::remove(tmpPath.c_str());
            _logger.Warning(std::string("Could not keep the older half of ") + path);
            return;
        }
        ++_nextOldHalf;
    }
    // Renaming over the log replaces it in one step: a reader sees the old file or the new one.
    if (std::rename(tmpPath.c_str(), path.c_str()) != 0)
        _logger.Warning(std::string("Could not replace the communication log ") + path);
}

} // namespace Fabrivo::Server
