/*
 * Checks a printer's log by sending a marker line through the printer's port, polling the log file
 * until the marker turns up, then testing the lines before it one by one. Because the marker
 * follows whatever was sent earlier, its arrival shows that the log is complete, and text glued to
 * its front reveals an unfinished line. Problems with the port or the log come back as text in
 * brackets, in the same string that carries a bad line.
 */
#include "ReceivedLines.h"

#include <QElapsedTimer>
#include <QThread>

#include <cctype>
#include <QThread>

#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace ViewsTest
{
namespace
{

std::string_view const kEndMark = "#end-of-the-test";
// Sent with its newline; the log reader strips line ends, so arrivals are compared with the form
// above.
char const kEndLine[] = "#end-of-the-test\n";

bool IsWholeNumberedLine(std::string const& line)
{
    // Four characters is the shortest whole line, such as "N1*0".
    if (line.size() < 4 || line[0] != 'N')
        return false;
    std::size_t const star = line.rfind('*');
    if (star == std::string::npos || star + 1 == line.size())
        return false;
    std::size_t digits = 1;
    while (digits < star && std::isdigit(static_cast<unsigned char>(line[digits])) != 0)
        ++digits;
    if (digits == 1)
        return false;
    // The checksum covers the bytes from 'N' up to the star, which is left out: "N2 G1 X1" gives
    // 99, so "N2 G1 X1*98" fails.
    unsigned sum = 0;
    for (std::size_t i = 0; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    std::string const written = line.substr(star + 1);
    for (char const c : written)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    return std::stoul(written) == sum;
}

/// The commands the firmware takes without a number (a temperature poll, a line-number reset, an emergency
/// stop): a host may send them outside the numbered stream.
bool IsWholeUnnumberedCommand(std::string const& line)
{
    std::string const word = line.substr(0, line.find(' '));
    return word == "M105" || word == "M110" || word == "M112";
}

std::vector<std::string> Lines(std::filesystem::path const& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

std::string FirstUnwholeLine(std::filesystem::path const& received, std::string const& port)
{
    int const fd = ::open(port.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0)
        return "(the printer's port cannot be opened: " + port + ")";
    // One less than the array size, so that the terminating null stays out of the port.
    bool const written = ::write(fd, kEndLine, sizeof kEndLine - 1) == static_cast<ssize_t>(sizeof kEndLine - 1);
    ::close(fd);
    if (!written)
        return "(the end mark cannot be written to " + port + ")";

    // The printer reads within a second; the mark is the last thing written to the port.
    QElapsedTimer waited;
    waited.start();
    std::vector<std::string> lines = Lines(received);
    while ((lines.empty() || lines.back().find(kEndMark) == std::string::npos) && waited.elapsed() < 60000)
    {
        QThread::msleep(20);
        lines = Lines(received);
    }
    if (lines.empty() || lines.back().find(kEndMark) == std::string::npos)
        return "(the end mark never arrived in " + received.string() + ")";
    // "N2 G1 X1#end-of-the-test" yields "N2 G1 X1".
    if (lines.back() != kEndMark)
        return lines.back().substr(0, lines.back().size() - kEndMark.size());
    lines.pop_back();
    // An empty line needs a text of its own, since an empty result means success.
    for (std::string const& line : lines)
        if (!IsWholeNumberedLine(line) && !IsWholeUnnumberedCommand(line))
            return line.empty() ? "(an empty line)" : line;
    return {};
}

} // namespace ViewsTest
