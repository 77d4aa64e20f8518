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
    _text.clear();
    _ends.clear();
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
    _text.clear();
    _ends.clear();
    _time = 0;
    _filament = 0;
    _consumed = 0;
}

void GCodeFile::CopyLines(std::vector<std::string>& lines) const
{
    lines.reserve(lines.size() + _ends.size());
    std::size_t begin = 0;
    for (std::size_t end : _ends)
    {
        lines.emplace_back(_text, begin, end - begin);
        begin = end;
    }
}

long GCodeFile::ReadLine(std::FILE* file, std::string& line, uint64_t& consumed)
{
    line.clear();
    bool any = false;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF)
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

namespace
{
// Hands out the lines of a file as ReadLine cuts them, read a block at a time.
class BlockLineReader
{
public:
    explicit BlockLineReader(std::FILE* file) : _file(file), _block(kBlockSize) {}

    /// As GCodeFile::ReadLine.
    long Next(std::string& line, uint64_t& consumed)
    {
        line.clear();
        bool any = false;
        for (;;)
        {
            if (_at == _end && !_Fill())
                break;
            any = true;
            char const* const begin = _block.data() + _at;
            char const* const end = _block.data() + _end;
            char const* p = begin;
            // Leading blanks of the line are skipped, up to its end.
            if (line.empty())
                while (p < end && *p != '\n' && *p != '\r' && std::isspace(static_cast<unsigned char>(*p)))
                    ++p;
            char const* stop = p;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            line.append(p, stop);
            bool const ended = stop < end;
            std::size_t const used = static_cast<std::size_t>(stop - begin) + (ended ? 1 : 0);
            _at += used;
            consumed += used;
            if (ended)
                break;
        }
        if (!any)
            return -1;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        return static_cast<long>(line.size());
    }

private:
    static constexpr std::size_t kBlockSize = 1 << 18;

    bool _Fill()
    {
        _at = 0;
        _end = std::fread(_block.data(), 1, _block.size(), _file);
        return _end > 0;
    }

    std::FILE* _file;
    std::vector<char> _block;
    std::size_t _at = 0;
    std::size_t _end = 0;
};
} // namespace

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
        BlockLineReader reader(file.get());
        if (size > 0)
            _text.reserve(static_cast<std::size_t>(size));
        // One command is read into again and again, so a line costs no allocation of its own.
        GCodeCommand command("");
        while (_running)
        {
            long const length = reader.Next(command.text, _consumed);
            if (length < 0)
                break;
            if (length == 0 || command.text[0] == ';')
                continue;
            float const progress = size > 0 ? static_cast<float>(_consumed) / static_cast<float>(size) : 1.0f;
            if (_listener)
                _listener->OnGCodeFileListenerParsing(command.text.c_str(), progress);
            analyzer.ParseCommand(command);
            _time = analyzer.PrintingTime();
            _filament = analyzer.Filament();
            _text += command.text;
            _ends.push_back(_text.size());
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
