#include "GCodeFile.h"

#include "server/printer/GCodeAnalyzer.h"

#include <cctype>
#include <memory>

namespace Fabrivo::Printer
{

GCodeFile::~GCodeFile()
{
    Stop();
}

void GCodeFile::Parse(std::string const& path)
{
    Stop();
    _lines.clear();
    _time = 0;
    _filament = 0;
    _consumed = 0;
    _failed = false;
    _path = path;
    _running = true;
    _thread = std::thread([this] { _ParsingWork(); });
}

void GCodeFile::Stop()
{
    if (_thread.joinable())
    {
        _running = false;
        _thread.join();
    }
}

void GCodeFile::Cleanup()
{
    Stop();
    _lines.clear();
    _time = 0;
    _filament = 0;
    _consumed = 0;
}

long GCodeFile::ReadLine(std::FILE* file, std::string& line, uint64_t& consumed)
{
    line.clear();
    bool any = false;
    int c = 0;
    // The file belongs to the parsing thread alone: no stream lock per character.
    while ((c = getc_unlocked(file)) != EOF)
    {
        ++consumed;
        any = true;
        if (c == '\n' || c == '\r')
            break;
        if (line.empty() && std::isspace(static_cast<unsigned char>(c)))
            continue;
        line += static_cast<char>(c);
    }
    if (!any)
        return -1;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return static_cast<long>(line.size());
}

void GCodeFile::_ParsingWork()
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(_path.c_str(), "rb"), &std::fclose);
    if (!file)
        _failed = true;
    else
    {
        std::fseek(file.get(), 0, SEEK_END);
        long const size = std::ftell(file.get());
        std::fseek(file.get(), 0, SEEK_SET);
        GCodeAnalyzer analyzer;
        std::string line;
        while (_running)
        {
            long const length = ReadLine(file.get(), line, _consumed);
            if (length < 0)
                break;
            if (length == 0 || line[0] == ';')
                continue;
            float const progress = size > 0 ? static_cast<float>(_consumed) / static_cast<float>(size) : 1.0f;
            if (_listener)
                _listener->OnGCodeFileListenerParsing(line.c_str(), progress);
            analyzer.ParseCommand(line);
            _lines.push_back(std::move(line));
            _time = analyzer.PrintingTime();
            _filament = analyzer.Filament();
        }
        if (std::ferror(file.get()))
            _failed = true;
    }
    file.reset();
    if (_listener)
        _listener->OnGCodeFileListenerParsing("", 2.0f);
    _running = false;
}

} // namespace Fabrivo::Printer
