#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Fabrivo::Printer
{

/// Receives every stored line with the fraction of the file read, and ("", 2.0) at the end.
class GCodeFileListener
{
public:
    virtual ~GCodeFileListener() = default;
    virtual void OnGCodeFileListenerParsing(char const* line, float progress) = 0;
};

/// The file reader with its parser thread, the stored lines and the running totals.
class GCodeFile
{
public:
    GCodeFile() = default;
    GCodeFile(GCodeFile const&) = delete;
    GCodeFile& operator=(GCodeFile const&) = delete;
    ~GCodeFile();

    void SetListener(GCodeFileListener* listener) { _listener = listener; }
    /// Stops a running pass, drops the stored lines and starts a new pass over `path`.
    void Parse(std::string const& path);
    /// Clears the running flag and joins the parser thread.
    void Stop();
    /// Stops, drops the lines and zeroes the totals.
    void Cleanup();

    /// Reads one line (leading and trailing blanks cut) into `line`: its length, 0 for an
    /// empty line, -1 at the end of the file. Lines of any length are kept whole.
    static long ReadLine(std::FILE* file, std::string& line, uint64_t& consumed);

    std::size_t LineCount() const { return _ends.size(); }
    /// Appends the stored lines to `lines`.
    void CopyLines(std::vector<std::string>& lines) const;
    double PrintingTime() const { return _time; }
    double Filament() const { return _filament; }
    bool Failed() const { return _failed; }

private:
    void _ParsingWork();

    std::thread _thread;
    GCodeFileListener* _listener = nullptr;
    // The stored lines one after the other in one text, each ending where `_ends` says.
    std::string _text;
    std::vector<std::size_t> _ends;
    std::string _path;
    std::atomic<bool> _running{false};
    std::atomic<bool> _failed{false};
    uint64_t _consumed = 0;
    double _time = 0;
    double _filament = 0;
};

} // namespace Fabrivo::Printer
