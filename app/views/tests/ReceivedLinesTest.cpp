// The check of the scripted printer's log of arrived lines, against a printer that is written to directly:
// whole checksummed lines and the unnumbered polls pass, a line left half-written is found.
#include "PrinterScenarioSupport.h"
#include "ReceivedLines.h"
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace ViewsTest
{
namespace
{

/// Writes `text` to the printer's port and closes it, as a host that quits.
void WriteAndClose(std::string const& port, std::string const& text)
{
    int const fd = ::open(port.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << port;
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

/// The log check after `text` was written to a fresh scripted printer in `name`.
std::string CheckAfter(char const* name, std::string const& text)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / name;
    std::filesystem::path const received = folder / "received.log";
    ScriptedPrinter printer(folder, 1000.0, 0, {"--received", received.string()});
    if (!printer.error.empty())
        return "(no printer: " + printer.error + ")";
    WriteAndClose(printer.port, text);
    return FirstUnwholeLine(received, printer.port);
}

} // namespace

TEST(ReceivedLines, WholeChecksummedLinesAndUnnumberedPollsPass)
{
    // "N1 M110" xors to 34, "N2 G1 X1" to 99.
    EXPECT_EQ(CheckAfter("received-whole", "M105\nN1 M110*34\nN2 G1 X1*99\nM105\n"), "");
}

TEST(ReceivedLines, ALineLeftHalfWrittenIsFound)
{
    EXPECT_EQ(CheckAfter("received-half", "N1 M110*34\nN2 G1 X1"), "N2 G1 X1");
}

TEST(ReceivedLines, ALineWithAWrongChecksumIsFound)
{
    EXPECT_EQ(CheckAfter("received-wrong", "N1 M110*34\nN2 G1 X1*98\n"), "N2 G1 X1*98");
}

} // namespace ViewsTest
