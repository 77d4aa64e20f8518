#include "LogTail.h"

#include <fstream>

namespace Printer
{
namespace
{

/// The complete lines of `text` from `begin` on.
std::vector<std::string> CompleteLines(std::string const& text, std::size_t begin)
{
    std::vector<std::string> lines;
    while (begin < text.size())
    {
        std::size_t const end = text.find('\n', begin);
        if (end == std::string::npos)
            break; // a line still being written is taken once it is complete
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

/// Bytes [from, to) of the file.
bool ReadRange(std::ifstream& in, std::streamoff from, std::streamoff to, std::string& out)
{
    out.resize(static_cast<std::size_t>(to - from));
    in.clear();
    in.seekg(from);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return in.gcount() == static_cast<std::streamsize>(out.size());
}

/// Where the lines after the last line equal to `lastLine` begin, searching back from the end; -1 when
/// the search reaches the file's first byte first. `tail` holds the file from `base` to its end;
/// `needMore` is set when the search would have to look before `base`.
std::streamoff FindAfter(std::string const& tail, std::streamoff base, std::streamoff size,
                         std::string const& lastLine, bool& needMore)
{
    needMore = false;
    std::streamoff position = size - 10;
    while (position > 0)
    {
        if (position < base)
        {
            needMore = true;
            return -1;
        }
        if (tail[static_cast<std::size_t>(position - base)] != '\n')
        {
            --position;
            continue;
        }
        std::size_t const begin = static_cast<std::size_t>(position - base) + 1;
        std::size_t const end = tail.find('\n', begin);
        std::string_view const line(tail.data() + begin,
                                    (end == std::string::npos ? tail.size() : end) - begin);
        if (line == lastLine && end != std::string::npos)
            return base + static_cast<std::streamoff>(end) + 1;
        position -= 8; // no line is that short, so no line start is skipped
    }
    return -1;
}

} // namespace

std::optional<std::vector<std::string>> ReadLinesAfter(std::string const& path, std::string const& lastLine)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff const size = in.tellg();
    if (size < 0)
        return std::nullopt;
    std::string text;
    if (!lastLine.empty() && size >= 10)
    {
        for (std::streamoff window = 4096;; window *= 2)
        {
            std::streamoff const base = window >= size ? 0 : size - window;
            if (!ReadRange(in, base, size, text))
                return std::nullopt;
            bool needMore = false;
            std::streamoff const after = FindAfter(text, base, size, lastLine, needMore);
            if (after >= 0)
                return CompleteLines(text, static_cast<std::size_t>(after - base));
            if (!needMore || base == 0)
                break;
        }
    }
    if (!ReadRange(in, 0, size, text))
        return std::nullopt;
    return CompleteLines(text, 0);
}

} // namespace Printer
